// The whole player from the command line to the exit code, on the test display with the real
// driver, in production folders of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>

#include "app/PlayerRun.h"

namespace {

Window FindWindowNamed(Display* display, Window root, const char* name)
{
    char* title = nullptr;
    if (XFetchName(display, root, &title) && title != nullptr) {
        const bool match = std::string(title) == name;
        XFree(title);
        if (match) {
            return root;
        }
    }
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = FindWindowNamed(display, children[i], name);
        }
        XFree(children);
    }
    return found;
}

// The screen's size while the demo ran, taken when Escape was pressed.
std::pair<int, int> g_sizeWhileRunning;

// Presses Escape in the demo window once the demo is drawing frames (the log says so).
bool PressEscapeOnceRunning(const CProductionFolder& folder)
{
    std::error_code ignored;
    if (std::filesystem::file_size(folder.Path() + "/log.txt", ignored) == 0 || ignored) {
        return true;
    }
    std::ifstream log(folder.Path() + "/log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (text.find("\nFrame 10,") == std::string::npos) {
        return true;
    }
    Display* display = XOpenDisplay(nullptr);
    const Window window = FindWindowNamed(display, DefaultRootWindow(display), "Orbelune demo");
    if (window != 0) {
        g_sizeWhileRunning = {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
        XKeyEvent key{};
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.keycode = XKeysymToKeycode(display, XK_Escape);
        key.same_screen = True;
        key.type = KeyPress;
        XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
        key.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        XFlush(display);
    }
    XCloseDisplay(display);
    return window == 0; // keep trying until the window is found
}

} // namespace

TEST(Player, ACompleteRunFromLooseFilesExitsWithOneAndLogsEveryFrame)
{
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(1.0f, 640, 480));
    const std::pair<int, int> before = ScreenSize();
    const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 120);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(CountOf(run.errors, "Error!: "), 0) << run.errors;
    ASSERT_TRUE(run.hasLog);
    EXPECT_NE(run.log.find("Brenvik^Orbelune log."), std::string::npos);
    EXPECT_NE(run.log.find("Destination Alpha : 8 bits"), std::string::npos);
    EXPECT_NE(run.log.find("\nFrame 0, time "), std::string::npos);
    EXPECT_NE(run.log.find("\n  -sky\n  -title\nEndframe"), std::string::npos);
    EXPECT_NE(run.log.find("\n\nTotal texture memory usage: "), std::string::npos);
    // The closing banner is the last thing in the file.
    const size_t closed = run.log.rfind("   Log closed on ");
    ASSERT_NE(closed, std::string::npos);
    EXPECT_EQ(run.log.find('\n', run.log.find('\n', closed) + 1), run.log.size() - 2);
    EXPECT_EQ(ScreenSize(), before); // full screen at 640 x 480 during the run, restored after
}

TEST(Player, WithoutLogOptionNoLogFileIsWritten)
{
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(0.3f, 640, 480));
    const PlayerResult run = RunPlayer(folder, {"-LOG", "-nodestalpha"}, {}, 120);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_FALSE(run.hasLog);
}

TEST(Player, NoDestAlphaLeavesTheContextWithoutDestinationAlpha)
{
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(0.3f, 640, 480));
    const PlayerResult run = RunPlayer(folder, {"-nodestalpha -log"}, {}, 120);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("Destination Alpha : 0 bits"), std::string::npos);
}

TEST(Player, DataComeFromDemoDatWhenItExistsAndFromLooseFilesWhenItCannotBeRead)
{
    {
        CProductionFolder folder(TestName() + "_packed");
        folder.WriteScript(ShortScript(0.3f, 640, 480));
        folder.PackIntoDemoDat({"demo.txt", "data"});
        ASSERT_FALSE(std::filesystem::exists(folder.Path() + "/demo.txt"));
        const PlayerResult run = RunPlayer(folder, {}, {}, 120);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
    }
    {
        // A demo.dat that cannot be opened as a file (here a folder) counts as absent.
        CProductionFolder folder(TestName() + "_unreadable");
        folder.WriteScript(ShortScript(0.3f, 640, 480));
        std::filesystem::create_directory(folder.Path() + "/demo.dat");
        const PlayerResult run = RunPlayer(folder, {}, {}, 120);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
    }
}

TEST(Player, EscapeEndsTheRunInOrderWithExitCodeOne)
{
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(60.0f, 800, 600));
    const std::pair<int, int> before = ScreenSize();
    const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 100, PressEscapeOnceRunning);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("   Log closed on "), std::string::npos);
    // Full screen at the script's size whatever the script says, and the mode given back.
    EXPECT_EQ(g_sizeWhileRunning, std::make_pair(800, 600));
    EXPECT_EQ(ScreenSize(), before);
}

TEST(Player, AnErrorInTheScriptEndsWithExitCodeZeroBeforeAnyWindow)
{
    CProductionFolder folder(TestName());
    folder.WriteScript("#DemoSettings { #DemoLength = 5 }\n#Effect #Name = \"x\" #Class = \"NoSuchClass\" { #Begin = 0 #End = 5 }\n");
    const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 60);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CountOf(run.errors, "Error!: "), 1) << run.errors;
    EXPECT_EQ(run.log.find("\nFrame "), std::string::npos);
    EXPECT_EQ(run.log.find("Total texture memory"), std::string::npos); // nothing was loaded
}

TEST(Player, BadScriptsEndWithOneClearMessage)
{
    std::mt19937 noise(7);
    std::string binary(4096, '\0');
    for (char& c : binary) {
        c = static_cast<char>(noise());
    }
    std::string big(50u << 20, '\0');
    for (size_t i = 0; i < big.size(); i += 4) {
        const uint32_t value = noise();
        big.replace(i, 4, reinterpret_cast<const char*>(&value), 4);
    }
    struct Case {
        const char* what;
        const std::string* script;
    };
    const std::string empty;
    for (const Case& c : {Case{"empty", &empty}, Case{"binary", &binary}, Case{"50 MB of noise", &big}}) {
        CProductionFolder folder(TestName());
        folder.WriteScript(*c.script);
        const PlayerResult run = RunPlayer(folder, {}, {}, 240);
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(CountOf(run.errors, "Error!: "), 1) << c.what << ": " << run.errors.substr(0, 2000);
    }
}

TEST(Player, DriverChecksStopTheRunWithTheirMessage)
{
    struct Case {
        std::string environment;
        const char* message;
    };
    const Case cases[] = {
        {"MESA_GL_VERSION_OVERRIDE=1.3", "Error!: No OpenGL 1.4 compatible driver found.\nPlease install new drivers.\n"},
        {"MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map", "Error!: No ARB_texture_cube_map extension found\n"},
        {"MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_program", "Error!: No ARB_vertex_program extension found\n"},
        {"MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program", "Error!: No ARB_vertex_program extension found\n"},
    };
    for (const Case& c : cases) {
        CProductionFolder folder(TestName());
        folder.WriteScript(ShortScript(0.3f, 640, 480));
        const PlayerResult run = RunPlayer(folder, {"-log"}, {c.environment}, 60);
        EXPECT_EQ(run.exitCode, 0) << c.environment;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.environment << ": " << run.errors;
        EXPECT_EQ(CountOf(run.errors, "Error!: "), 1) << c.environment;
        EXPECT_EQ(run.log.find("\nFrame "), std::string::npos) << c.environment;
    }
}

TEST(Player, WithoutTheShadowExtensionTheDemoStillRuns)
{
    // Mesa lowers its version when GL_ARB_shadow goes (1.4 requires it): keep the version up.
    // The other two shadow-mapping extensions cannot be hidden on Mesa; the rule that needs all
    // three is covered by the driver-check suite.
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(0.3f, 640, 480));
    const PlayerResult run =
        RunPlayer(folder, {}, {"MESA_GL_VERSION_OVERRIDE=2.1", "MESA_EXTENSION_OVERRIDE=-GL_ARB_shadow"}, 60);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(CountOf(run.errors, "Error!: "), 0) << run.errors;
}

TEST(Player, WithoutAnAudioDeviceTheDemoPlaysSilentlyOnTheTimer)
{
    CProductionFolder folder(TestName());
    std::ifstream module(std::string(ORB_SAMPLE_DIR) + "/sample.mod", std::ios::binary);
    folder.Write("sample.mod", std::string((std::istreambuf_iterator<char>(module)), std::istreambuf_iterator<char>()));
    std::string script = ShortScript(1.0f, 640, 480);
    script.replace(script.find("#DemoLength"), 0, "#MusicFile = \"sample.mod\" ");
    folder.WriteScript(script);
    const PlayerResult run = RunPlayer(folder, {"-log"}, {"SDL_AUDIODRIVER=nonexistent"}, 120);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(CountOf(run.errors, "Error!: "), 0) << run.errors;
    EXPECT_EQ(CountOf(run.log, "\nWARNING - CSoundSystem::Init(): no audio device could be opened, playing without sound."), 1)
        << run.log;
    EXPECT_NE(run.log.find("\nFrame 10, time "), std::string::npos);
}

// Each ends the run after one message that names the resource (and the key at fault); none
// may hang. A FIFO is no data file: opening it would wait for a writer for ever.
TEST(Player, ResourceFailuresEndTheRunWithOneMessageNamingTheResource)
{
    struct Case {
        const char* what;
        const char* resource;
        bool fifo;
        const char* message;
    };
    const Case cases[] = {
        {"alpha texture without its mask", "#Resource #Name = \"ring\" #Class = \"Texture2DAlpha\" #File = \"data\\textures\\logo.png\"",
         false, "Error!: Parse error on resource ring. Field #AdditionalPath missing\n"},
        {"texture that is a FIFO", "#Resource #Name = \"pipe\" #Class = \"Texture2D\" #File = \"data\\textures\\pipe.png\"", true,
         "Error!: Error loading resource data\\textures\\pipe.png\n"},
    };
    for (const Case& c : cases) {
        CProductionFolder folder(TestName());
        std::string script = ShortScript(0.3f, 640, 480);
        script.replace(script.find("#Resources {") + 12, 0, std::string(" ") + c.resource + "\n");
        folder.WriteScript(script);
        if (c.fifo) {
            ASSERT_EQ(mkfifo((folder.Path() + "/data/textures/pipe.png").c_str(), 0600), 0);
        }
        const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 60);
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(CountOf(run.errors, "Error!: "), 1) << c.what << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
}

namespace {

// The demo time of the first frame the log shows, or -1.
double FirstFrameTime(const std::string& log)
{
    const size_t at = log.find("\nFrame 0, time ");
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + 15);
}

} // namespace

// -start= moves the first frame, in the author mode or not; the author mode holds at the end
// of the demo, so that run is ended with Escape.
TEST(Player, StartOptionBeginsAtThatTimeWithAndWithoutTheAuthorMode)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool (*whileRunning)(const CProductionFolder&);
    };
    const Case cases[] = {
        {"plain", {"-log", "-start=0.6"}, nullptr},
        {"author mode", {"-log", "-author", "-start=0.6"}, PressEscapeOnceRunning},
    };
    for (const Case& c : cases) {
        CProductionFolder folder(TestName());
        folder.WriteScript(ShortScript(1.0f, 640, 480));
        const PlayerResult run = RunPlayer(folder, c.arguments, {}, 120, c.whileRunning);
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.errors;
        EXPECT_EQ(CountOf(run.errors, "Error!: "), 0) << c.what << ": " << run.errors;
        const double first = FirstFrameTime(run.log);
        EXPECT_GE(first, 0.6) << c.what;
        EXPECT_LT(first, 0.8) << c.what;
    }
}

// A box whose detail is in the log says where to find it: log.txt with -log, and the option
// itself without.
TEST(Player, AResourceThatFailsNamesTheLogOrTheOptionThatWritesIt)
{
    for (const bool withLog : {true, false}) {
        CProductionFolder folder(TestName());
        std::string script = ShortScript(0.3f, 640, 480);
        script.replace(script.find("logo.png"), 8, "broken.png");
        folder.WriteScript(script);
        folder.Write("data/textures/broken.png", "no picture");
        const PlayerResult run =
            RunPlayer(folder, withLog ? std::vector<std::string>{"-log"} : std::vector<std::string>{}, {}, 60);
        EXPECT_EQ(run.exitCode, 0) << withLog;
        EXPECT_EQ(CountOf(run.errors, "Error!: "), 1) << run.errors;
        EXPECT_NE(run.errors.find(withLog ? "Error!: Error loading resource data\\textures\\broken.png\n(log.txt tells more)"
                                          : "Error!: Error loading resource data\\textures\\broken.png\n"
                                            "(start the player with -log: log.txt then tells more)"),
                  std::string::npos)
            << run.errors;
    }
}

namespace {

// Standard output and exit code of a shell command (-1 when it did not exit).
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {output, -1};
    }
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

TEST(Player, HelpVersionAndAProductionFolderNamedOnTheCommandLine)
{
    const std::string player = std::string("timeout 120 '") + ORB_PLAYER + "'";
    const auto help = RunCommand(player + " --help");
    EXPECT_EQ(help.second, 0);
    for (const char* option : {"-author", "-start=SECONDS", "-window", "-log", "--version", "[folder]"}) {
        EXPECT_NE(help.first.find(option), std::string::npos) << option << " in\n" << help.first;
    }
    const auto version = RunCommand(player + " --version");
    EXPECT_EQ(version.second, 0);
    EXPECT_EQ(version.first.compare(0, 9, "Orbelune "), 0) << version.first;

    // Started elsewhere, the player plays the folder it is given and writes its log there.
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(0.3f, 640, 480));
    const std::string sound = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ";
    const auto played = RunCommand("cd / && " + sound + player + " '" + folder.Path() + "' -log 2>&1");
    EXPECT_EQ(played.second, 1) << played.first;
    std::ifstream log(folder.Path() + "/log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nFrame 0, time "), std::string::npos);
    const auto absent = RunCommand("cd / && " + sound + player + " '" + folder.Path() + "/absent' 2>&1");
    EXPECT_EQ(absent.second, 0);
    EXPECT_NE(absent.first.find("no production folder"), std::string::npos) << absent.first;
}

// A class no library offers: the box names the line, the nearest class on offer, and why a
// library of the folder did not load.
TEST(Player, AnUnknownClassNamesTheNearestAndWhyALibraryDidNotLoad)
{
    CProductionFolder folder(TestName());
    std::string script = ShortScript(0.3f, 640, 480);
    script.replace(script.find("\"Background\""), 12, "\"BackGround\"");
    folder.WriteScript(script);
    folder.Write("broken.dll", "no library");
    const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 60);
    EXPECT_EQ(run.exitCode, 0);
    // The plugin manager's box, then the loader's.
    EXPECT_EQ(CountOf(run.errors, "Error!: "), 2) << run.errors;
    for (const char* text : {"Error!: Error instancing plugin.\nType=\"Effect\" Class=\"BackGround\"\n",
                             "Error!: Parse error on effect sky. Class unknown (BackGround)\n",
                             "\ndemo.txt line 4: BackGround: no such class; did you mean Background?\n",
                             "\nplugin broken.dll did not load: "}) {
        EXPECT_NE(run.errors.find(text), std::string::npos) << text << " in\n" << run.errors;
    }
    // The log says the same.
    EXPECT_NE(run.log.find("did you mean Background?"), std::string::npos);
}

// On the software renderer, where anisotropic filtering stalls, the player turns it off and
// says so once, naming the renderer; elsewhere it says nothing of it.
TEST(Player, TheSoftwareRendererGoesWithoutAnisotropyAndTheLogSaysSo)
{
    CProductionFolder folder(TestName());
    folder.WriteScript(ShortScript(0.3f, 640, 480));
    const PlayerResult run = RunPlayer(folder, {"-log"}, {}, 60);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const bool software = run.log.find("\n    Renderer   : llvmpipe") != std::string::npos;
    EXPECT_EQ(CountOf(run.log, "\nWARNING - Anisotropic filtering is off on the software renderer llvmpipe"),
              software ? 1 : 0)
        << run.log.substr(0, 3000);
}
