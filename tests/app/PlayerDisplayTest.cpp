// The player on the desktop: full screen scaled where the screen does not offer the size (the
// sample on a plain Xvfb at 1280 x 1024 among them), the real switch where it does, a desktop
// window with -window that follows a resize, the screen's mode given back whatever signal
// ends a full-screen run, and the X server going away during a run.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/PlayerRun.h"

namespace {

// Whether the screen offers the size among its XRandR sizes.
bool ScreenOffers(int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    int count = 0;
    XRRScreenSize* sizes = XRRSizes(display, DefaultScreen(display), &count);
    bool offered = false;
    for (int i = 0; i < count; ++i) {
        offered = offered || (sizes[i].width == width && sizes[i].height == height);
    }
    XCloseDisplay(display);
    return offered;
}

// The screen size once it is back at the size, or what it is after a few seconds.
std::pair<int, int> ScreenSizeSettlingAt(std::pair<int, int> expected)
{
    std::pair<int, int> size = ScreenSize();
    for (int i = 0; i < 100 && size != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        size = ScreenSize();
    }
    return size;
}

// An Xvfb of the test's own at the size, on a display number it picks free; DISPLAY names it
// while it lives. It does not reset when its last client goes, which would refuse the next
// one for a moment.
class CPrivateXvfb {
public:
    CPrivateXvfb(int width, int height)
    {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        int told[2] = {-1, -1};
        if (pipe(told) != 0) {
            return;
        }
        m_server = fork();
        if (m_server == 0) {
            close(told[0]);
            const std::string fd = std::to_string(told[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(told[1]);
        // The number comes as a line, not always in one piece; the server fails if the
        // pipe is closed before its end.
        std::string number;
        char c = 0;
        while (m_server > 0 && read(told[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(told[0]);
        if (number.empty()) {
            return;
        }
        m_number = std::atoi(number.c_str());
        const std::string name = ":" + number;
        Display* probe = XOpenDisplay(name.c_str());
        m_running = probe != nullptr;
        if (probe == nullptr) {
            return;
        }
        XCloseDisplay(probe);
        const char* previous = getenv("DISPLAY");
        m_previous = previous != nullptr ? previous : "";
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~CPrivateXvfb()
    {
        Stop();
        if (m_running) {
            setenv("DISPLAY", m_previous.c_str(), 1);
        }
    }
    bool Running() const { return m_running; }
    // Ends the server at once, as a crash would, and removes what it leaves behind.
    void Stop()
    {
        if (m_server > 0) {
            kill(m_server, SIGKILL);
            waitpid(m_server, nullptr, 0);
            m_server = 0;
            if (m_number >= 0) {
                unlink(("/tmp/.X" + std::to_string(m_number) + "-lock").c_str());
                unlink(("/tmp/.X11-unix/X" + std::to_string(m_number)).c_str());
            }
        }
    }

private:
    std::string m_previous;
    pid_t m_server = 0;
    int m_number = -1;
    bool m_running = false;
};

// A production folder with the sample's soundtrack beside the script.
struct CMusicFolder : CProductionFolder {
    explicit CMusicFolder(const std::string& name) : CProductionFolder(name)
    {
        std::ifstream in(std::string(ORB_SAMPLE_DIR) + "/sample.mod", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        Write("sample.mod", bytes.str());
    }
};

std::string ReadLog(const CProductionFolder& folder)
{
    std::ifstream in(folder.Path() + "/log.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A script on the sample's classes with a bright sky, so that the picture shows against the
// black bars around it, and the sample's music, so that the audio library runs too.
std::string BrightScript(float seconds, int width, int height)
{
    std::ostringstream script;
    script << "A bright sky.\n"
           << "#DemoSettings { #DemoStart = 0 #DemoLength = " << seconds << " #Window = (" << width << ", " << height
           << ") #MusicFile = \"sample.mod\" }\n#Resources { }\n"
           << "#Effect #Name = \"sky\" #Class = \"Background\" { #Begin = 0 #End = " << seconds << " #Layer = 0\n"
           << "  #Var #Name = \"Top\" #Class = \"Color\" #Value = (0.8, 0.8, 0.8)\n"
           << "  #Var #Name = \"Bottom\" #Class = \"Color\" #Value = (0.8, 0.8, 0.8) }\n";
    return script.str();
}

// The top-level window with the title (the frame around the demo's picture).
Window FindTopLevel(Display* display, const char* title)
{
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name != nullptr) {
                found = std::string(name) == title ? children[i] : 0;
                XFree(name);
            }
        }
        XFree(children);
    }
    return found;
}

// What a callback sees of the running demo, on a connection of its own: the screen's size
// and the demo's window (0 while it is not up yet).
struct DemoView {
    Display* display;
    Window frame;
    std::pair<int, int> screen;
};

DemoView LookAtTheDemo()
{
    Display* display = XOpenDisplay(nullptr);
    return {display, FindTopLevel(display, "Orbelune demo"),
            {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))}};
}

bool IsBlack(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const bool black = (XGetPixel(image, 0, 0) & 0xffffff) == 0;
    XDestroyImage(image);
    return black;
}

bool LogHas(const CProductionFolder& folder, const char* text)
{
    return ReadLog(folder).find(text) != std::string::npos;
}

void SendEscape(Display* display, Window window)
{
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.keycode = XKeysymToKeycode(display, XStringToKeysym("Escape"));
    key.same_screen = True;
    key.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display);
}

// What the screen showed while the demo ran. Points are read right of x = 400 and below
// y = 300 where they can, where other suites' small test windows do not reach.
struct Seen {
    std::pair<int, int> screen;
    bool barsBlack = false;
    bool pictureLit = false;
    bool done = false;
};
Seen g_seen;

// A 1000 x 500 picture on a 1024 x 768 screen: 1024 x 512 at y = 128.
bool LookAtTheScaledScreenThenEscape(const CProductionFolder& folder)
{
    if (!LogHas(folder, "\nFrame 20,")) {
        return true;
    }
    const DemoView view = LookAtTheDemo();
    Display* display = view.display;
    g_seen.screen = view.screen;
    g_seen.barsBlack = IsBlack(display, 700, 60) && IsBlack(display, 700, 700);
    g_seen.pictureLit = !IsBlack(display, 700, 400);
    SendEscape(display, view.frame);
    XCloseDisplay(display);
    g_seen.done = true;
    return false;
}

} // namespace

TEST(PlayerDisplay, AFullScreenSizeTheScreenDoesNotOfferIsScaledOntoIt)
{
    const std::pair<int, int> before = ScreenSize();
    if (before != std::make_pair(1024, 768)) {
        GTEST_SKIP() << "the test X server starts at 1024 x 768";
    }
    CMusicFolder folder(TestName());
    folder.WriteScript(BrightScript(60.0f, 1000, 500));
    g_seen = {};
    const PlayerResult run = RunPlayer(folder, {"-log"}, {"ORBELUNE_UNATTENDED=1"}, 120, LookAtTheScaledScreenThenEscape);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("\n  Switching to fullscreen.\n  mode 1000x500 not offered: full screen at 1024x768, scaled"),
              std::string::npos)
        << run.log.substr(0, 4000);
    ASSERT_TRUE(g_seen.done);
    EXPECT_EQ(g_seen.screen, before);
    EXPECT_TRUE(g_seen.barsBlack);
    EXPECT_TRUE(g_seen.pictureLit);
    EXPECT_EQ(ScreenSize(), before);
}

namespace {

// -window at 800 x 600: the desktop window is sized by the user (here to 600 x 900, as a
// window manager would), and the picture follows at 4:3, 600 x 450 at y = 225.
bool ResizeTheWindowThenEscape(const CProductionFolder& folder)
{
    if (!LogHas(folder, "\nFrame 20,")) {
        return true;
    }
    const DemoView view = LookAtTheDemo();
    Display* display = view.display;
    const Window frame = view.frame;
    if (frame == 0) {
        XCloseDisplay(display);
        return true;
    }
    g_seen.screen = view.screen;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, frame, &attributes);
    const bool windowAtScriptSize = attributes.width == 800 && attributes.height == 600;
    XResizeWindow(display, frame, 600, 900);
    XSync(display, False);
    const int barBelow = std::min(g_seen.screen.second - 10, 700);
    for (int i = 0; i < 100 && !(g_seen.barsBlack && g_seen.pictureLit); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        g_seen.barsBlack = IsBlack(display, 500, 100) && IsBlack(display, 500, barBelow);
        g_seen.pictureLit = !IsBlack(display, 500, 400);
    }
    g_seen.barsBlack = g_seen.barsBlack && windowAtScriptSize;
    SendEscape(display, frame);
    XCloseDisplay(display);
    g_seen.done = true;
    return false;
}

} // namespace

TEST(PlayerDisplay, WindowOptionPlaysInADesktopWindowThatFollowsAResize)
{
    const std::pair<int, int> before = ScreenSize();
    CMusicFolder folder(TestName());
    folder.WriteScript(BrightScript(60.0f, 800, 600));
    g_seen = {};
    const PlayerResult run = RunPlayer(folder, {"-log", "-window"}, {"ORBELUNE_UNATTENDED=1"}, 120, ResizeTheWindowThenEscape);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("\n    Width        : 800.\n    Height       : 600.\n    Fullscreen?  : No."),
              std::string::npos);
    EXPECT_EQ(run.log.find("Switching to fullscreen"), std::string::npos);
    EXPECT_EQ(run.log.find("Hiding cursor"), std::string::npos);
    ASSERT_TRUE(g_seen.done);
    EXPECT_EQ(g_seen.screen, before);
    EXPECT_TRUE(g_seen.barsBlack);
    EXPECT_TRUE(g_seen.pictureLit);
}

namespace {

std::string SampleScript()
{
    std::ifstream in(std::string(ORB_SAMPLE_DIR) + "/demo.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo time of the last frame the log has traced, or -1.
double LastFrameTime(const CProductionFolder& folder)
{
    const std::string log = ReadLog(folder);
    const size_t at = log.rfind("\nFrame ");
    const size_t time = at == std::string::npos ? std::string::npos : log.find(", time ", at);
    return time == std::string::npos ? -1.0 : std::atof(log.c_str() + time + 7);
}

// The screen's pixels in a rectangle of the root window.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;  // 0xRRGGBB, row by row
    bool Black(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] == 0; }
    bool RowBlack(int y) const
    {
        for (int x = 0; x < width; ++x) {
            if (!Black(x, y)) {
                return false;
            }
        }
        return true;
    }
    bool ColumnBlack(int x) const
    {
        for (int y = 0; y < height; ++y) {
            if (!Black(x, y)) {
                return false;
            }
        }
        return true;
    }
    // The rows (or columns) from first to last (exclusive) are all black, or none is.
    bool BandBlack(int first, int last, bool rows, bool black) const
    {
        for (int i = first; i < last; ++i) {
            if ((rows ? RowBlack(i) : ColumnBlack(i)) != black) {
                return false;
            }
        }
        return true;
    }
};

Pixels Grab(Display* display, int x, int y, int width, int height)
{
    Pixels picture;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            picture.pixels.push_back(XGetPixel(image, column, row) & 0xffffff);
        }
    }
    XDestroyImage(image);
    return picture;
}

// What a run of the sample showed, seen once it is past its opening from black.
struct SampleSeen {
    std::pair<int, int> screen;
    Pixels picture;      // the whole screen, or the window after its resize
    std::pair<int, int> windowBefore;  // the window's size before the resize
    bool done = false;
};
SampleSeen g_sample;

bool GrabTheScreenThenEscape(const CProductionFolder& folder)
{
    if (LastFrameTime(folder) < 4.0) {
        return true;
    }
    const DemoView view = LookAtTheDemo();
    Display* display = view.display;
    g_sample.screen = view.screen;
    g_sample.picture = Grab(display, 0, 0, g_sample.screen.first, g_sample.screen.second);
    SendEscape(display, view.frame);
    XCloseDisplay(display);
    g_sample.done = true;
    return false;
}

// The window is resized to 1000 x 500: the 4:3 picture follows, 667 x 500 in the middle.
bool ResizeTheSampleWindowThenEscape(const CProductionFolder& folder)
{
    if (LastFrameTime(folder) < 4.0) {
        return true;
    }
    const DemoView view = LookAtTheDemo();
    Display* display = view.display;
    const Window frame = view.frame;
    if (frame == 0) {
        XCloseDisplay(display);
        return true;
    }
    g_sample.screen = view.screen;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, frame, &attributes);
    g_sample.windowBefore = {attributes.width, attributes.height};
    XMoveResizeWindow(display, frame, 0, 0, 1000, 500);
    XSync(display, False);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int x = 0, y = 0;
        Window child = 0;
        XGetWindowAttributes(display, frame, &attributes);
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        if (attributes.width == 1000 && attributes.height == 500) {
            g_sample.picture = Grab(display, x, y, 1000, 500);
            if (g_sample.picture.BandBlack(0, 160, false, true) && g_sample.picture.BandBlack(170, 830, false, false)) {
                break;
            }
        }
    }
    SendEscape(display, frame);
    XCloseDisplay(display);
    g_sample.done = true;
    return false;
}

PlayerResult PlaySample(const std::vector<std::string>& arguments, bool (*whileRunning)(const CProductionFolder&))
{
    CMusicFolder folder(TestName());
    folder.WriteScript(SampleScript());
    g_sample = {};
    std::vector<std::string> words = {"-log"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunPlayer(folder, words, {"ORBELUNE_UNATTENDED=1"}, 180, whileRunning);
}

// The sample at 800 x 600 on a screen that offers only 1280 x 1024, as plain Xvfb: full
// screen at the screen's mode, the 4:3 picture 1280 x 960 across the width, black bars of 32
// rows above and below.
void ExpectTheSampleScaledOntoA1280x1024Screen()
{
    const PlayerResult run = PlaySample({}, GrabTheScreenThenEscape);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("\n  mode 800x600 not offered: full screen at 1280x1024, scaled"), std::string::npos)
        << run.log.substr(0, 4000);
    ASSERT_TRUE(g_sample.done);
    EXPECT_EQ(g_sample.screen, std::make_pair(1280, 1024));
    const Pixels& screen = g_sample.picture;
    ASSERT_EQ(screen.pixels.size(), 1280u * 1024u);
    EXPECT_TRUE(screen.BandBlack(0, 32, true, true));
    EXPECT_TRUE(screen.BandBlack(32, 992, true, false));
    EXPECT_TRUE(screen.BandBlack(992, 1024, true, true));
    EXPECT_FALSE(screen.Black(0, 512) || screen.Black(1279, 512)) << "the picture fills the width";
}

// The sample with -window: a window of 800 x 600, no mode switch, the picture following the
// window's new size with bars left and right.
void ExpectTheSampleInAWindowThatFollowsAResize()
{
    const std::pair<int, int> before = ScreenSize();
    const PlayerResult run = PlaySample({"-window"}, ResizeTheSampleWindowThenEscape);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.log.find("Switching to fullscreen"), std::string::npos);
    ASSERT_TRUE(g_sample.done);
    EXPECT_EQ(g_sample.screen, before);
    EXPECT_EQ(g_sample.windowBefore, std::make_pair(800, 600));
    const Pixels& window = g_sample.picture;
    ASSERT_EQ(window.pixels.size(), 1000u * 500u);
    EXPECT_TRUE(window.BandBlack(0, 160, false, true));
    EXPECT_TRUE(window.BandBlack(170, 830, false, false));
    EXPECT_TRUE(window.BandBlack(840, 1000, false, true));
}

} // namespace

TEST(PlayerDisplay, OnPlainXvfbAt1280x1024TheSamplePlaysFullScreenScaled)
{
    CPrivateXvfb server(1280, 1024);
    if (!server.Running()) {
        GTEST_SKIP() << "no Xvfb could be started";
    }
    ExpectTheSampleScaledOntoA1280x1024Screen();
}

TEST(PlayerDisplay, OnPlainXvfbAt1280x1024TheSamplePlaysInAWindowWithWindowOption)
{
    CPrivateXvfb server(1280, 1024);
    if (!server.Running()) {
        GTEST_SKIP() << "no Xvfb could be started";
    }
    ExpectTheSampleInAWindowThatFollowsAResize();
}

TEST(PlayerDisplay, OnTheTestServerTheSamplePlaysInAWindowWithWindowOption)
{
    ExpectTheSampleInAWindowThatFollowsAResize();
}

// Where the screen offers the script's size (the Xorg dummy server), the mode is really
// switched: the picture fills the 800 x 600 screen, and the mode is given back at the end.
TEST(PlayerDisplay, WhereTheModeIsOfferedTheSampleSwitchesToIt)
{
    const std::pair<int, int> before = ScreenSize();
    if (before == std::make_pair(800, 600) || !ScreenOffers(800, 600)) {
        GTEST_SKIP() << "the test X server offers no switch to 800 x 600";
    }
    const PlayerResult run = PlaySample({}, GrabTheScreenThenEscape);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("\n  Switching to fullscreen."), std::string::npos);
    EXPECT_EQ(run.log.find("not offered"), std::string::npos);
    ASSERT_TRUE(g_sample.done);
    EXPECT_EQ(g_sample.screen, std::make_pair(800, 600));
    const Pixels& screen = g_sample.picture;
    ASSERT_EQ(screen.pixels.size(), 800u * 600u);
    EXPECT_FALSE(screen.RowBlack(0) || screen.RowBlack(599) || screen.ColumnBlack(0) || screen.ColumnBlack(799));
    EXPECT_EQ(ScreenSizeSettlingAt(before), before);
}

namespace {

// A moment of a full-screen run, told by what the log already holds.
struct Moment {
    const char* name;
    const char* logText;
};
const Moment kMoments[] = {
    {"loading", "\n  Creating fonts."},
    {"first frames", "\nFrame 0,"},
    {"mid-play", "\nFrame 300,"},
};

// Starts a full-screen run that switches the mode, waits for the moment, sends the signal;
// the result once the player has ended.
PlayerResult SignalAt(const CProductionFolder& folder, const Moment& moment, int signalNumber)
{
    const pid_t pid = SpawnPlayer(folder, {"-log"}, {"ORBELUNE_UNATTENDED=1"});
    for (int i = 0; i < 2000 && pid > 0 && !LogHas(folder, moment.logText); ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            PlayerResult gone;
            gone.errors = "the player ended before the moment";
            return gone;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, signalNumber);
    return CollectPlayer(folder, pid, 30);
}

} // namespace

// Whatever signal ends a full-screen run, at whatever moment, the process ends and the
// screen gets its mode back, SIGKILL included. Needs a server that switches to 800 x 600.
TEST(PlayerDisplay, EverySignalAtEveryMomentEndsTheRunAndGivesTheModeBack)
{
    const std::pair<int, int> before = ScreenSize();
    if (before == std::make_pair(800, 600) || !ScreenOffers(800, 600)) {
        GTEST_SKIP() << "the test X server offers no switch to 800 x 600";
    }
    CMusicFolder folder(TestName());
    folder.WriteScript(BrightScript(30.0f, 800, 600));
    for (int round = 0; round < 2; ++round) {
        for (const Moment& moment : kMoments) {
            for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGKILL}) {
                const PlayerResult run = SignalAt(folder, moment, signalNumber);
                // Ended by the signal (a sanitizer's handler ends a crash with an exit code).
                EXPECT_TRUE(run.signal == signalNumber || run.exitCode > 1)
                    << strsignal(signalNumber) << " " << moment.name << ": " << run.errors;
                EXPECT_EQ(ScreenSizeSettlingAt(before), before) << strsignal(signalNumber) << " " << moment.name;
            }
        }
    }
}

// A signal that was ignored when the player started (SIGHUP under nohup) stays ignored: the
// run goes on to its end and gives the mode back itself.
TEST(PlayerDisplay, AnInheritedIgnoredSignalIsLeftIgnored)
{
    const std::pair<int, int> before = ScreenSize();
    if (before == std::make_pair(800, 600) || !ScreenOffers(800, 600)) {
        GTEST_SKIP() << "the test X server offers no switch to 800 x 600";
    }
    CMusicFolder folder(TestName());
    folder.WriteScript(BrightScript(3.0f, 800, 600));
    sigset_t ignored;
    sigemptyset(&ignored);
    sigaddset(&ignored, SIGHUP);
    const pid_t pid = SpawnPlayer(folder, {"-log"}, {"ORBELUNE_UNATTENDED=1"}, &ignored);
    for (int i = 0; i < 2000 && !LogHas(folder, "\nFrame 10,"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ScreenSize(), std::make_pair(800, 600));
    kill(pid, SIGHUP);
    const PlayerResult run = CollectPlayer(folder, pid, 60);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.log.find("\n  Exiting fullscreen mode."), std::string::npos);
    EXPECT_EQ(ScreenSize(), before);
}

// The X server goes away mid-run: a log line, the log closed, exit code 0 (a run that did
// not complete). The server is one of the test's own.
TEST(PlayerDisplay, TheXServerGoingAwayEndsTheRunWithALogLineAndExitCodeZero)
{
    CPrivateXvfb server(800, 600);
    if (!server.Running()) {
        GTEST_SKIP() << "no Xvfb could be started";
    }
    CMusicFolder folder(TestName());
    folder.WriteScript(BrightScript(60.0f, 640, 480));
    const pid_t pid = SpawnPlayer(folder, {"-log", "-window"}, {"ORBELUNE_UNATTENDED=1"});
    for (int i = 0; i < 4000 && !LogHas(folder, "\nFrame 20,"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.Stop();
    const PlayerResult run = CollectPlayer(folder, pid, 30);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.log.find("\nERROR - The connection to the X display was lost: the demo ends."), std::string::npos)
        << run.log.substr(run.log.size() > 500 ? run.log.size() - 500 : 0);
    // Nothing follows the line: the log was closed with it.
    EXPECT_EQ(run.log.size() - run.log.rfind("the demo ends."), std::string("the demo ends.").size());
}
