// LogDesktopSink.h: CLogDesktopSink, what the log hands to the desktop: ShowError's message
// box and the window target's text.
//
// The log sits below every desktop layer, so the program installs the desktop's sink
// (app/DesktopLogSink.h) before it logs. Without one, ShowError writes the box's caption and
// text on standard error, as the box itself does when unattended, and the window target
// drops what it is given. Each library has its own copy of the log code, so the sink is the
// installing module's own: a plugin library that opens a window target installs one too.
#pragma once

#include "platform/win32/Win32Types.h"

class CLogDesktopSink {
public:
    virtual ~CLogDesktopSink() = default;
    // The error box captioned "Error!" with the error icon, task-modal and top-most; returns
    // once the user dismissed it.
    virtual void ShowErrorBox(const char* szText) = 0;
    // The window's whole text with c appended.
    virtual void AppendWindowText(HWND hWindow, char c) = 0;
    virtual void DestroyLogWindow(HWND hWindow) = 0;
};

// Null removes the sink. The sink must outlive its use.
void SetLogDesktopSink(CLogDesktopSink* pSink);
