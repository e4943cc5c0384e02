// PlayerRun.h: the real player run as a child process in a production folder of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/types.h>

struct PlayerResult {
    int exitCode = -1;       // -1 when it had to be killed or a signal ended it
    int signal = 0;          // the signal that ended it, 0 when it exited
    std::string errors;      // standard error: every message box is echoed there
    std::string log;         // log.txt, empty when there is none
    bool hasLog = false;
};

// A fresh folder under the test's working directory with the sample production's plugin
// libraries and data folder, and the given demo script.
class CProductionFolder {
public:
    explicit CProductionFolder(const std::string& name);
    ~CProductionFolder();
    void WriteScript(const std::string& script) const { Write("demo.txt", script); }
    void Write(const std::string& relative, const std::string& bytes) const;
    // demo.dat made by the zip tool from files of this folder, which are then removed.
    void PackIntoDemoDat(const std::vector<std::string>& files) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Starts the player in the folder with the arguments and extra environment; the signals in
// pIgnored start ignored, as under nohup. The pid, or -1.
pid_t SpawnPlayer(const CProductionFolder& folder, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, const sigset_t* pIgnored = nullptr);
// Waits for the started player (killed after the timeout) and reads what it left.
PlayerResult CollectPlayer(const CProductionFolder& folder, pid_t pid, int timeoutSeconds,
                           bool (*whileRunning)(const CProductionFolder&) = nullptr);

// Runs the player with the arguments and extra environment ("NAME=value"); a run that takes
// longer than the timeout is killed. whileRunning is called about every 50 ms with the pid.
PlayerResult RunPlayer(const CProductionFolder& folder, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, int timeoutSeconds,
                       bool (*whileRunning)(const CProductionFolder&) = nullptr);

// Occurrences of text in haystack.
int CountOf(const std::string& haystack, const std::string& text);

// A script that plays for the given seconds on the sample's classes, in a window of the size.
std::string ShortScript(float seconds, int width, int height);

// The running test's name, for its production folder.
std::string TestName();

// The default screen's size on $DISPLAY, or 0 x 0 without one.
std::pair<int, int> ScreenSize();
