// The log's window target on a real X window: every character appends to the window text.
#include <gtest/gtest.h>

#include "app/DesktopLogSink.h"
#include "log/Logger.h"
#include "platform/win32/Window.h"

namespace {

// Sends the log to a real window and reads the window's text back. The window procedure leaves
// everything to the default one, which keeps that text. The desktop sink is installed before the
// log opens the window and removed before it goes out of scope.
LRESULT CALLBACK PlainWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

} // namespace

TEST(LoggerWindow, NewlinesGetACarriageReturnAndCloseDestroysTheWindow)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.lpszClassName = "OrbeluneLogTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "OrbeluneLogTest", "trace:", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    CDesktopLogSink desktop;
    SetLogDesktopSink(&desktop);
    CLogger log;
    ASSERT_TRUE(log.OpenWindow(window));
    log.Indent(2);
    log.Write("\nab%d", 1);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    // The title stays in front, and the indentation follows the carriage return.
    EXPECT_STREQ(text, "trace:\n\r  ab1");

    // Close destroys the window, so the test does not; its class can then be unregistered.
    log.Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(log.GetTargetKind(), CLogger::TargetNone);
    SetLogDesktopSink(nullptr);
    UnregisterClassA("OrbeluneLogTest", nullptr);
}
