// PlayerRun.h: the real player run as a child process in a production folder of its own.
#pragma once

#include <string>
#include <vector>

struct PlayerResult {
    int exitCode = -1;       // -1 when it had to be killed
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

// Runs the player with the arguments and extra environment ("NAME=value"); a run that takes
// longer than the timeout is killed. whileRunning is called about every 50 ms with the pid.
PlayerResult RunPlayer(const CProductionFolder& folder, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, int timeoutSeconds,
                       bool (*whileRunning)(const CProductionFolder&) = nullptr);

// Occurrences of text in haystack.
int CountOf(const std::string& haystack, const std::string& text);

// A script that plays for the given seconds on the sample's classes, in a window of the size.
std::string ShortScript(float seconds, int width, int height);
