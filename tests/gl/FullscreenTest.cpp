// Full-screen windows switch the display mode and hide the cursor; every way out brings
// both back: Destroy (also from Escape), a failed Create, and an exit without Destroy.
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "GLTestSupport.h"
#include "platform/win32/DisplayModes.h"
#include "platform/win32/x11/WindowRecord.h"

namespace {

// ShowCursor answers with the counter after the change; undo the probe at once.
int CursorCounter() {
    const int counter = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return counter;
}

class FullscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        originalWidth = GetSystemMetrics(SM_CXSCREEN);
        originalHeight = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_NE(originalWidth, 800) << "the test server starts in another mode";
        ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    }
    void TearDown() override {
        UtilGL::RenderContext::Delete();
        ChangeDisplaySettingsA(nullptr, 0);
    }
    void ExpectOriginalMode() {
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), originalWidth);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), originalHeight);
        EXPECT_EQ(CursorCounter(), 0);
    }

    LogCapture log;
    int originalWidth = 0, originalHeight = 0;
};

TEST_F(FullscreenTest, FullScreenSwitchesTheModeUntilDestroy) {
    CWindowGL window;
    ASSERT_NE(window.Create("full", nullptr, 800, 600, true, 0), nullptr);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    EXPECT_EQ(CursorCounter(), -1);
    EXPECT_NE(log.Text().find("\n  Switching to fullscreen.\n  Hiding cursor.\n  Creating."), std::string::npos);
    EXPECT_TRUE(window.Destroy());
    EXPECT_NE(log.Text().find("\n  Exiting fullscreen mode.\n  Releasing device context."), std::string::npos);
    ExpectOriginalMode();
}

TEST_F(FullscreenTest, AFullScreenWindowIsAPopupOrAChild) {
    CWindowGL window;
    ASSERT_NE(window.Create("popup", nullptr, 800, 600, true, 0), nullptr);
    EXPECT_TRUE(orb::x11::FromHandle(window.GetHWND())->style & WS_POPUP);
    CWindowGL child;
    ASSERT_NE(child.Create("child", window.GetHWND(), 800, 600, true, 0), nullptr);
    EXPECT_TRUE(orb::x11::FromHandle(child.GetHWND())->style & WS_CHILD);
    EXPECT_EQ(CursorCounter(), -2);
    EXPECT_TRUE(child.Destroy());
    EXPECT_TRUE(window.Destroy());
    ExpectOriginalMode();
}

TEST_F(FullscreenTest, ASizeTheDisplayCannotTakeGivesTheErrorAndNoWindow) {
    CWindowGL window;
    EXPECT_EQ(window.Create("odd", nullptr, 801, 599, true, 0), nullptr);
    EXPECT_NE(log.Text().find("\nERROR - Error setting fullscreen mode."), std::string::npos);
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
    ExpectOriginalMode();
}

TEST_F(FullscreenTest, AFailedCreateAfterTheSwitchRestoresModeAndCursor) {
    CWindowGL window;
    // A parent that is no window makes the window creation itself fail.
    EXPECT_EQ(window.Create("orphan", reinterpret_cast<HWND>(0x10), 800, 600, true, 0), nullptr);
    EXPECT_NE(log.Text().find("\n  ERROR - CreateWindowEx() failed."), std::string::npos);
    ExpectOriginalMode();
}

// Here, where no other suite switches the mode meanwhile.
TEST_F(FullscreenTest, ZeroSizeTakesTheFullScreenWorkArea) {
    CWindowGL large;
    ASSERT_NE(large.Create("large", nullptr, 0, 0, false, 0), nullptr);
    EXPECT_EQ(large.GetWidth(), GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(large.GetHeight(), GetSystemMetrics(SM_CYFULLSCREEN));
    large.Destroy();
}

class EscapeWindow : public CWindowGL {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            Destroy();
            return 0;
        }
        return CWindowGL::WindowProc(hwnd, message, wParam, lParam);
    }
};

TEST_F(FullscreenTest, EscapeHandledByDestroyRestoresModeAndCursor) {
    EscapeWindow window;
    ASSERT_NE(window.Create("escape", nullptr, 640, 480, true, 0), nullptr);
    PostMessageA(window.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 1);
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT || (DispatchMessageA(&msg), false);
    EXPECT_TRUE(quit);
    EXPECT_EQ(window.GetHWND(), nullptr);
    ExpectOriginalMode();
}

// A process that leaves without Destroy, by exit or by a fatal signal, still restores. Each
// step runs in a child of its own, so every one has its own X connection.
int InChild(int (*body)(int), int argument, int* pSignal) {
    pid_t child = fork();
    if (child == 0)
        exit(body(argument));
    int status = 0;
    waitpid(child, &status, 0);
    *pSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ScreenWidthInEighths(int) { return GetSystemMetrics(SM_CXSCREEN) / 8; }

constexpr int kSwitchFailed = 42;

int SwitchAndLeave(int signalNumber) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL || GetSystemMetrics(SM_CXSCREEN) != 640)
        return kSwitchFailed;
    if (signalNumber)
        raise(signalNumber);
    return 0;
}

TEST(FullscreenExit, LeavingWithoutDestroyRestoresTheMode) {
    int signal = 0;
    const int original = InChild(ScreenWidthInEighths, 0, &signal);
    ASSERT_GT(original, 0);
    ASSERT_NE(original, 640 / 8);
    for (int signalNumber : {0, SIGTERM, SIGSEGV}) {
        const int result = InChild(SwitchAndLeave, signalNumber, &signal);
        // A sanitizer's crash handler, which still gets the signal, ends with an exit code.
        if (signalNumber)
            EXPECT_TRUE(signal == signalNumber || (result != 0 && result != kSwitchFailed)) << signalNumber;
        else
            EXPECT_EQ(result, 0);
        EXPECT_EQ(InChild(ScreenWidthInEighths, 0, &signal), original) << "after signal " << signalNumber;
    }
}

} // namespace
