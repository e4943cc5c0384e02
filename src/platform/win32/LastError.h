// LastError.h: the calling thread's last-error code (GetLastError/SetLastError).
//
// The window and GL stand-ins set it when a call fails, with the Windows codes below, so
// that log lines that print GetLastError mean what they mean on Windows.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

#define ERROR_SUCCESS 0
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_PIXEL_FORMAT 2000
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_INVALID_INDEX 1413
#define ERROR_DC_NOT_FOUND 1425
#define ERROR_CANNOT_FIND_WND_CLASS 1407

// C functions, as on Windows.
extern "C" {

DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);

} // extern "C"

#endif // _WIN32
