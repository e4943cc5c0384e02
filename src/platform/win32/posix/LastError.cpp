/*
 * Keeps a last error code for each thread, with an optional text that FormatMessageA returns while
 * its code is still the last error, falling back to a generic "Error N." otherwise.
 */
#include "platform/win32/LastError.h"

#include <cstdio>
#include <string>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
// The text kept with t_textCode, while that is still the last error.
thread_local DWORD t_textCode = ERROR_SUCCESS;
thread_local std::string t_text;
} // namespace

DWORD GetLastError(void) { return t_lastError; }

void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

void SetLastErrorWithText(DWORD dwErrCode, const char* szText)
{
    t_lastError = dwErrCode;
    t_textCode = dwErrCode;
    t_text = szText ? szText : "";
}

DWORD FormatMessageA(DWORD dwFlags, const void*, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void*)
{
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer || nSize == 0)
        return 0;
    std::string text = dwMessageId == t_lastError && dwMessageId == t_textCode && !t_text.empty()
                           ? t_text
                           : "Error " + std::to_string(dwMessageId) + ".";
    // Leaves room for the terminator, and the returned length counts the shortened text: an nSize
    // of 4 yields "Err" and 3.
    if (text.size() >= nSize)
        text.resize(nSize - 1);
    std::snprintf(lpBuffer, nSize, "%s", text.c_str());
    return static_cast<DWORD>(text.size());
}
