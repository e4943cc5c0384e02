// ProductionWatch.cpp: change notifications plus a comparison of file listings.
#include "app/ProductionWatch.h"

#include "platform/win32/ChangeNotification.h"

namespace {

// How long the files must be quiet before a change is handed out.
constexpr auto kQuiet = std::chrono::milliseconds(150);

// The log is written while the demo plays: it is no part of the production.
bool IsIgnored(const std::string& strPath)
{
    // The name rules look at the last part of the path only, while "log.txt" is compared with the
    // whole relative path, so a log.txt in a subfolder still counts as a change.
    const std::string strName = std::filesystem::path(strPath).filename().string();
    return strName.empty() || strName[0] == '.' || strName.back() == '~' || strPath == "log.txt";
}

} // namespace

CProductionWatch::~CProductionWatch()
{
    // Null means never started or failed, as Start replaces the invalid handle by null.
    if (m_hNotification != nullptr && m_hNotification != INVALID_HANDLE_VALUE) {
        FindCloseChangeNotification(m_hNotification);
    }
}

bool CProductionWatch::Start(const std::string& strFolder)
{
    m_strFolder = strFolder;
    m_hNotification = FindFirstChangeNotificationA(
        strFolder.c_str(), TRUE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
            FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (m_hNotification == INVALID_HANDLE_VALUE) {
        m_hNotification = nullptr;
        return false;
    }
    // Listed after the notification is in place, so a file changed during the listing still raises
    // a signal.
    m_known = List();
    return true;
}

std::vector<std::string> CProductionWatch::TakeChanges()
{
    if (m_hNotification == nullptr) {
        return {};
    }
    const auto now = std::chrono::steady_clock::now();
    // A timeout of zero only asks for the state, so the caller is not held up.
    if (WaitForSingleObject(m_hNotification, 0) == WAIT_OBJECT_0) {
        // Arms the notification again before the files are listed; a change that arrives during
        // the listing then signals for a later call.
        FindNextChangeNotification(m_hNotification);
        m_bPending = true;
        m_lastSignal = now;
    }
    // Each signal seen starts the quiet time anew: with signals at 0 and 100 ms, the changes come
    // out at 250 ms at the earliest. This keeps a file that is still being written from being
    // reported halfway.
    if (!m_bPending || now - m_lastSignal < kQuiet) {
        return {};
    }
    m_bPending = false;
    std::map<std::string, Stamp> listed = List();
    std::vector<std::string> changed;
    for (const auto& [strPath, stamp] : listed) {
        const auto known = m_known.find(strPath);
        // Either a new file or one whose size or write time differs.
        if (known == m_known.end() || !(known->second == stamp)) {
            changed.push_back(strPath);
        }
    }
    // The loop above cannot see deleted files, so the old listing is searched for paths that are
    // gone. The result may also be empty, for instance when only an ignored file changed.
    for (const auto& [strPath, stamp] : m_known) {
        if (listed.find(strPath) == listed.end()) {
            changed.push_back(strPath);
        }
    }
    m_known = std::move(listed);
    return changed;
}

std::map<std::string, CProductionWatch::Stamp> CProductionWatch::List() const
{
    namespace fs = std::filesystem;
    std::map<std::string, Stamp> listed;
    std::error_code error;
    const fs::path root(m_strFolder);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // The calls for a single file take an error code of their own, so a file that vanishes
        // during the listing neither throws nor ends the loop through error.
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) {
            continue;
        }
        // Relative to the root and with forward slashes, the form in which IsIgnored compares
        // "log.txt" and in which changes are handed out.
        const std::string strPath = it->path().lexically_relative(root).generic_string();
        if (IsIgnored(strPath)) {
            continue;
        }
        Stamp stamp;
        stamp.nSize = it->file_size(ignored);
        stamp.time = it->last_write_time(ignored);
        listed[strPath] = stamp;
    }
    return listed;
}
