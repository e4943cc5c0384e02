// MessageBox.cpp: the system's message box behind the unattended switch, echoed on standard
// error as on Linux.
#include "platform/win32/MessageBox.h"

#include <cstdio>

#include "platform/win32/Unattended.h"

#undef MessageBoxA

int UnattendedMessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const char* text = lpText != nullptr ? lpText : "";
    const char* caption = lpCaption != nullptr ? lpCaption : "Error";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (IsUnattended()) {
        return IDOK;
    }
    return MessageBoxA(hWnd, text, caption, uType);
}
