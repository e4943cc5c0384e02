// LastError.h: the calling thread's last-error code (GetLastError/SetLastError) and its text
// (FormatMessageA).
//
// The window and GL stand-ins set it when a call fails, with the Windows codes below, so
// that log lines that print GetLastError mean what they mean on Windows. A stand-in that
// has the system's own reason (the dynamic loader's message) keeps it with the code, and
// FormatMessageA gives that text back for the code.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

#define ERROR_SUCCESS 0
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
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

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// Only FORMAT_MESSAGE_FROM_SYSTEM into the caller's buffer, without inserts (Arguments is
// ignored): the text kept with the code when it is the thread's last one, else a generic
// one. Returns the characters written without the terminator, 0 when nothing fits.
DWORD FormatMessageA(DWORD dwFlags, const void* lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void* Arguments);

} // extern "C"

// Sets the last-error code and the text FormatMessageA gives for it (a stand-in's own).
void SetLastErrorWithText(DWORD dwErrCode, const char* szText);

#endif // _WIN32
