// DesktopLogSink.cpp: ShowError's box and the log's window target on the desktop.
#include "app/DesktopLogSink.h"

#include <string>

#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"

void CDesktopLogSink::ShowErrorBox(const char* szText)
{
    MessageBoxA(nullptr, szText, "Error!", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

// The window's whole text is read and set again for every character: slow, but the window
// target is for short traces in a tool's own window.
void CDesktopLogSink::AppendWindowText(HWND hWindow, char c)
{
    const int length = GetWindowTextLengthA(hWindow);
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hWindow, text.data(), static_cast<int>(text.size()))));
    text.push_back(c);
    SetWindowTextA(hWindow, text.c_str());
}

void CDesktopLogSink::DestroyLogWindow(HWND hWindow)
{
    DestroyWindow(hWindow);
}
