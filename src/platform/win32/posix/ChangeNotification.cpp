// ChangeNotification.cpp: change notifications on inotify, one descriptor per handle.
#include "platform/win32/ChangeNotification.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

// Emulates Windows folder-change handles: a handle is a heap-allocated ChangeWatch owning one
// non-blocking inotify descriptor, which FindCloseChangeNotification closes and frees.
// FindFirstChangeNotificationA translates the filter and registers the folders.
// WaitForSingleObject polls the descriptor and has Drain turn the raw events into the signalled
// flag. That flag stays set, so further waits succeed at once, until FindNextChangeNotification
// clears it.
struct ChangeWatch {
    int fd = -1;
    uint32_t mask = 0;
    bool subtree = false;
    bool signalled = false;
    std::map<int, std::string> folders;  // watch descriptor -> folder
};

// Several inotify events stand for one Windows filter bit: FILE_NOTIFY_CHANGE_SIZE alone gives
// IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB. A filter with none of the four bits tested here gives 0,
// which FindFirstChangeNotificationA refuses.
uint32_t InotifyMask(DWORD dwFilter)
{
    uint32_t mask = 0;
    if (dwFilter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (dwFilter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
    return mask;
}

void AddFolder(ChangeWatch& watch, const std::string& folder)
{
    // New folders are seen in order to watch them as well.
    const int wd = inotify_add_watch(watch.fd, folder.c_str(), watch.mask | (watch.subtree ? IN_CREATE : 0u));
    // A folder that cannot be watched is left out; creation fails only if the map ends up empty.
    if (wd >= 0)
        watch.folders[wd] = folder;
}

void AddTree(ChangeWatch& watch, const std::string& root)
{
    AddFolder(watch, root);
    if (!watch.subtree)
        return;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error))
            AddFolder(watch, it->path().string());
    }
}

// Reads every event waiting; true when there was one.
bool Drain(ChangeWatch& watch)
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t got = read(watch.fd, buffer, sizeof(buffer));
        // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of
        // stalling the caller.
        if (got <= 0)
            return any;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: len counts the name with its padding, and is 0 when the
            // event carries no name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The kernel dropped events here, so what changed is unknown; it counts as a change.
            if (event->mask & IN_Q_OVERFLOW) {
                any = true;
                continue;
            }
            const auto folder = watch.folders.find(event->wd);
            if (watch.subtree && (event->mask & IN_ISDIR) && (event->mask & IN_CREATE) && event->len > 0 &&
                folder != watch.folders.end())
                AddTree(watch, folder->second + "/" + event->name);
            // With a subtree, IN_CREATE may be subscribed without being in the filter: under a
            // size-only filter a new folder gets watched but does not signal.
            if (event->mask & watch.mask)
                any = true;
        }
    }
}

} // namespace

HANDLE FindFirstChangeNotificationA(LPCSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter)
{
    if (!lpPathName)
        return INVALID_HANDLE_VALUE;
    std::string root(lpPathName);
    for (char& c : root)
        if (c == '\\')
            c = '/';
    auto* watch = new ChangeWatch;
    watch->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch->mask = InotifyMask(dwNotifyFilter);
    watch->subtree = bWatchSubtree != FALSE;
    if (watch->fd < 0 || watch->mask == 0) {
        if (watch->fd >= 0)
            close(watch->fd);
        delete watch;
        return INVALID_HANDLE_VALUE;
    }
    // An empty path means the working directory.
    AddTree(*watch, root.empty() ? "." : root);
    if (watch->folders.empty()) {
        close(watch->fd);
        delete watch;
        return INVALID_HANDLE_VALUE;
    }
    return watch;
}

BOOL FindNextChangeNotification(HANDLE hChangeHandle)
{
    if (!hChangeHandle || hChangeHandle == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* watch = static_cast<ChangeWatch*>(hChangeHandle);
    Drain(*watch);
    watch->signalled = false;
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE hChangeHandle)
{
    if (!hChangeHandle || hChangeHandle == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* watch = static_cast<ChangeWatch*>(hChangeHandle);
    // Closing the descriptor also releases every watch added to it.
    close(watch->fd);
    delete watch;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    if (!hHandle || hHandle == INVALID_HANDLE_VALUE)
        return WAIT_FAILED;
    auto* watch = static_cast<ChangeWatch*>(hHandle);
    if (!watch->signalled) {
        pollfd waiting{watch->fd, POLLIN, 0};
        // 0xFFFFFFFF is Windows' INFINITE, which poll expresses as -1.
        const int timeout = dwMilliseconds == 0xFFFFFFFFu ? -1 : static_cast<int>(dwMilliseconds);
        if (poll(&waiting, 1, timeout) > 0)
            watch->signalled = Drain(*watch);
    }
    return watch->signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
