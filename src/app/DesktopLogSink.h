// DesktopLogSink.h: CDesktopLogSink, the log's desktop on the platform's message box and
// window text; the entry point installs it before anything logs.
#pragma once

#include "log/LogDesktopSink.h"

class CDesktopLogSink final : public CLogDesktopSink {
public:
    void ShowErrorBox(const char* szText) override;
    void AppendWindowText(HWND hWindow, char c) override;
    void DestroyLogWindow(HWND hWindow) override;
};
