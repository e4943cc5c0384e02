// ChangeNotification.h: file-system change notifications, the Win32 subset the author mode
// uses to see a production's files change (inotify on Linux).
//
// A handle is signalled once something changed in its folder (and, when asked, in every
// folder below it, also those created later); WaitForSingleObject with it tells whether it
// is signalled, FindNextChangeNotification re-arms it. Which file changed is not told: the
// caller compares what it knew of the files.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#endif

HANDLE FindFirstChangeNotificationA(LPCSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter);
BOOL FindNextChangeNotification(HANDLE hChangeHandle);
BOOL FindCloseChangeNotification(HANDLE hChangeHandle);
// Only change-notification handles are waited on here.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

#endif // _WIN32
