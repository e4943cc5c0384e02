// ProductionWatch.h: CProductionWatch, which of the production's files changed on disk.
//
// A change notification on the production's folder and every folder below it says when to
// look; a listing of the files with their sizes and modification times says what changed.
// Changes are handed out once the files have been quiet for a moment, so an editor's save
// in several writes is seen as one change.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

class CProductionWatch {
public:
    CProductionWatch() = default;
    ~CProductionWatch();
    CProductionWatch(const CProductionWatch&) = delete;
    CProductionWatch& operator=(const CProductionWatch&) = delete;

    // Watches the folder (the working directory by default); false when it cannot.
    bool Start(const std::string& strFolder = ".");
    // The files (paths relative to the folder, with '/') changed, created or removed since
    // the last changes handed out; empty while nothing changed or the files are still
    // being written.
    std::vector<std::string> TakeChanges();

private:
    struct Stamp {
        std::uintmax_t nSize = 0;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> List() const;

    std::string m_strFolder;
    HANDLE m_hNotification = nullptr;
    std::map<std::string, Stamp> m_known;
    bool m_bPending = false;
    std::chrono::steady_clock::time_point m_lastSignal;
};
