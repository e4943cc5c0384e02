// Full-screen windows switch the display mode, or where the display does not offer it cover
// the screen with the picture scaled, and hide the cursor; every way out brings both back:
// Destroy (also from Escape), a failed Create, an exit without Destroy, any signal.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "GLTestSupport.h"
#include "platform/win32/DisplayModes.h"
#include "platform/win32/x11/WindowRecord.h"

#include <X11/Xutil.h>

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

// A size the display does not offer keeps the display's mode: the window covers the screen
// and its picture, at the asked-for aspect, fills it in one direction with black bars in the
// other. Render size and viewport are the picture's.
TEST_F(FullscreenTest, ASizeTheDisplayDoesNotOfferIsScaledOntoTheScreen) {
    struct Case { int width, height; };
    for (const Case c : {Case{1000, 500}, Case{600, 600}, Case{801, 599}}) {
        CWindowGL window;
        log.Clear();
        ASSERT_NE(window.Create("scaled", nullptr, c.width, c.height, true, 0), nullptr) << c.width;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), originalWidth);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), originalHeight);
        EXPECT_EQ(CursorCounter(), -1);
        char line[128];
        std::snprintf(line, sizeof(line), "\n  Switching to fullscreen.\n  mode %dx%d not offered: full screen at %dx%d, scaled\n  Hiding cursor.",
                      c.width, c.height, originalWidth, originalHeight);
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();

        // The largest picture of the aspect that fits, centred.
        const double scale = std::min(static_cast<double>(originalWidth) / c.width,
                                      static_cast<double>(originalHeight) / c.height);
        const int width = static_cast<int>(c.width * scale + 0.5), height = static_cast<int>(c.height * scale + 0.5);
        EXPECT_NEAR(window.GetWidth(), width, 1) << c.width;
        EXPECT_NEAR(window.GetHeight(), height, 1) << c.width;
        RECT rect;
        ASSERT_TRUE(GetWindowRect(window.GetHWND(), &rect));
        EXPECT_NEAR(rect.left, (originalWidth - window.GetWidth()) / 2, 1);
        EXPECT_NEAR(rect.top, (originalHeight - window.GetHeight()) / 2, 1);
        ASSERT_TRUE(window.SetAsActiveWindow());
        EXPECT_EQ(window.GetRenderWidth(), window.GetWidth());
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], window.GetWidth());
        EXPECT_EQ(viewport[3], window.GetHeight());

        EXPECT_TRUE(window.Destroy());
        ExpectOriginalMode();
    }
}

// What the desktop sees is a window over the whole screen, black where the picture is not.
TEST_F(FullscreenTest, TheScaledWindowCoversTheScreenWithBlackBars) {
    CWindowGL window;
    ASSERT_NE(window.Create("bars", nullptr, 1000, 500, true, 0), nullptr);
    ASSERT_TRUE(window.SetAsActiveWindow());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(window.GetHDC());
    glFinish();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    auto pixel = [&](int x, int y) {
        XImage* image = XGetImage(other, DefaultRootWindow(other), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long value = image ? XGetPixel(image, 0, 0) & 0xffffff : 0x123456;
        if (image)
            XDestroyImage(image);
        return value;
    };
    const int top = (originalHeight - window.GetHeight()) / 2;
    EXPECT_EQ(pixel(originalWidth / 2, 2), 0u);
    EXPECT_EQ(pixel(originalWidth / 2, originalHeight - 3), 0u);
    EXPECT_EQ(pixel(originalWidth / 2, top + 4), 0xffffffu);
    XCloseDisplay(other);
    EXPECT_TRUE(window.Destroy());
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

// The mode comes back from the watchdog once the process has gone: allow it a moment.
int WidthAfterTheWatchdog(int original) {
    int signal = 0, width = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        width = InChild(ScreenWidthInEighths, 0, &signal);
        if (width == original)
            break;
        usleep(20 * 1000);
    }
    return width;
}

TEST(FullscreenExit, LeavingWithoutDestroyRestoresTheMode) {
    int signal = 0;
    const int original = InChild(ScreenWidthInEighths, 0, &signal);
    ASSERT_GT(original, 0);
    ASSERT_NE(original, 640 / 8);
    for (int signalNumber : {0, SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT, SIGKILL}) {
        const int result = InChild(SwitchAndLeave, signalNumber, &signal);
        // A sanitizer's crash handler, which still gets the signal, ends with an exit code.
        if (signalNumber)
            EXPECT_TRUE(signal == signalNumber || (result != 0 && result != kSwitchFailed)) << signalNumber;
        else
            EXPECT_EQ(result, 0);
        EXPECT_EQ(WidthAfterTheWatchdog(original), original) << "after signal " << signalNumber;
    }
}

} // namespace
