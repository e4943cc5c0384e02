// PlayerRun.cpp: production folders and player runs for the application suites.
#include "app/PlayerRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, Status) clash with GoogleTest's names.
#include <X11/Xlib.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error, which CollectPlayer relies on when the player left no stderr.txt.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The path is made absolute here, so it still holds after the player or a shell has changed
// directory. The name alone picks the folder: two live objects with the same name would share it,
// and the first to be destroyed would delete it for both.
CProductionFolder::CProductionFolder(const std::string& name)
    : m_path((fs::current_path() / ("production_" + name)).string())
{
    // Leftovers of an interrupted run must go first, because copy_file without options throws when
    // the target exists.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
    const fs::path sample(ORB_SAMPLE_DIR);
    for (const auto& entry : fs::directory_iterator(sample)) {
        // Only the libraries are taken from the sample's top level; a test that needs another file
        // from there, such as sample.mod, writes it itself.
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), fs::path(m_path) / entry.path().filename());
        }
    }
    fs::copy(sample / "data", fs::path(m_path) / "data", fs::copy_options::recursive);
}

CProductionFolder::~CProductionFolder()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void CProductionFolder::Write(const std::string& relative, const std::string& bytes) const
{
    const fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void CProductionFolder::PackIntoDemoDat(const std::vector<std::string>& files) const
{
    // For {"demo.txt", "data"} this ends in: demo.dat 'demo.txt' 'data'. The && turns a failed cd
    // into a non-zero status, -r descends into folders, and -X leaves out extra file attributes.
    std::string command = "cd '" + m_path + "' && zip -q -X -r demo.dat";
    for (const std::string& file : files) {
        command += " '" + file + "'";
    }
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("zip failed: " + command);
    }
    // The loose files go only after zip succeeded, so what was packed can then be found only in
    // demo.dat. remove_all is used because an entry may be a folder.
    for (const std::string& file : files) {
        fs::remove_all(fs::path(m_path) / file);
    }
}

pid_t SpawnPlayer(const CProductionFolder& folder, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, const sigset_t* pIgnored)
{
    const std::string errorsFile = folder.Path() + "/stderr.txt";
    // CollectPlayer takes the presence of log.txt as proof that this run wrote it, so an older one
    // must go. stderr.txt needs no such step: it is truncated on opening.
    fs::remove(folder.Path() + "/log.txt");

    std::vector<std::string> args = {ORB_PLAYER};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of args, which must not be changed or destroyed until
    // posix_spawn has returned. The same holds for envp and env below.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The first entry of a name is the one the child sees: the caller's words go first.
    std::vector<std::string> env = environment;
    // SDL's disk driver writes the sound to a file, so no audio device is needed. These defaults
    // stand between the caller's entries and the inherited ones: a caller's
    // SDL_AUDIODRIVER=nonexistent beats disk, and disk beats whatever the shell had set.
    env.insert(env.end(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn has no working-directory action before glibc 2.29's extension; use it.
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    // Ignored signals stay ignored across exec, as under nohup: ignore them here meanwhile.
    std::vector<int> ignored;
    // Without pIgnored the loop body never runs. The comparison with 1 matters, as sigismember
    // returns -1 for a number it does not accept.
    for (int signalNumber = 1; pIgnored != nullptr && signalNumber < NSIG; ++signalNumber) {
        if (sigismember(pIgnored, signalNumber) == 1) {
            ignored.push_back(signalNumber);
            signal(signalNumber, SIG_IGN);
        }
    }
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, so 0 is the only
    // success. argv[0] is taken as a path, without a search through PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    for (int signalNumber : ignored) {
        signal(signalNumber, SIG_DFL);
    }
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

PlayerResult CollectPlayer(const CProductionFolder& folder, pid_t pid, int timeoutSeconds,
                           bool (*whileRunning)(const CProductionFolder&))
{
    PlayerResult result;
    // A pid of -1 must not reach the calls below: waitpid would take it as any child, and kill as
    // every process it may signal.
    if (pid < 0) {
        result.errors = "could not start the player";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    bool exited = false;
    // The exit is checked before the deadline, so a player that finished just in time still counts
    // as exited. whileRunning is called once a round until it returns false, then dropped.
    while (!exited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child, so nothing writes to its files any more.
            // exited stays false, which tells a timeout (exitCode -1, signal 0) from a crash
            // (exitCode -1, signal 11 for a segmentation fault).
            waitpid(pid, &status, 0);
            break;
        }
        if (whileRunning != nullptr && !whileRunning(folder)) {
            whileRunning = nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (exited && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    if (exited && WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.errors = ReadFile(folder.Path() + "/stderr.txt");
    const std::string logFile = folder.Path() + "/log.txt";
    result.hasLog = fs::exists(logFile);
    if (result.hasLog) {
        result.log = ReadFile(logFile);
    }
    return result;
}

PlayerResult RunPlayer(const CProductionFolder& folder, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, int timeoutSeconds,
                       bool (*whileRunning)(const CProductionFolder&))
{
    // A failed start needs no check here: its -1 goes on to CollectPlayer, which turns it into a
    // result with an error text.
    return CollectPlayer(folder, SpawnPlayer(folder, arguments, environment), timeoutSeconds, whileRunning);
}

std::string TestName()
{
    // GoogleTest has a current test only while one runs, so this must be called from within a
    // test.
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::pair<int, int> ScreenSize()
{
    // A new connection each time matters: Xlib keeps the screen size it got on connecting, so an
    // old one could miss a mode change. The size is read before the close, since the macros look
    // into the Display structure.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {0, 0};
    }
    const std::pair<int, int> size{DisplayWidth(display, DefaultScreen(display)),
                                   DisplayHeight(display, DefaultScreen(display))};
    XCloseDisplay(display);
    return size;
}

int CountOf(const std::string& haystack, const std::string& text)
{
    int count = 0;
    // The search goes on behind each match, so matches do not overlap: "aa" is found twice in
    // "aaaa". The text must not be empty, or the position would never advance.
    for (size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

std::string ShortScript(float seconds, int width, int height)
{
    std::ostringstream script;
    script << "A short run on the sample's classes.\n"
           << "#DemoSettings { #DemoStart = 0 #DemoLength = " << seconds << " #Window = (" << width << ", " << height
           << ") #Fullscreen = false }\n"
           << "#Resources { #Resource #Name = \"logo\" #Class = \"Texture2D\" #File = \"data\\textures\\logo.png\" }\n"
           << "#Effect #Name = \"sky\" #Class = \"Background\" { #Begin = 0 #End = " << seconds << " #Layer = 0 }\n"
           << "#Effect #Name = \"title\" #Class = \"Image\" { #Begin = 0 #End = " << seconds << " #Layer = 1\n"
           << "  #Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = \"logo\" }\n";
    return script.str();
}
