// The window stand-in on X11: windows and their data, and X events turned into the
// messages the player handles. Events are sent from a second X connection, as another
// client (or the window manager) would.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/win32/LastError.h"
#include "platform/win32/Window.h"
#include "platform/win32/x11/WindowRecord.h"

namespace {

// The window handle is not kept, so messages of the child window that one test makes from the same
// class land in the same list.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// RecordingProc fills this during creation, dispatch and destruction. TearDown empties it after
// destroying the window, so the next test finds its own WM_CREATE at the front.
std::vector<Received> g_received;
std::string g_createTitle;

// A message is recorded before default handling runs, so messages sent from inside DefWindowProcA
// stand behind the one that caused them: WM_CLOSE comes first, then the WM_DESTROY it leads to.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received.push_back({message, wParam, lParam});
    // For WM_CREATE, lParam points at a structure that is valid during the call. The title is
    // therefore copied into a string here instead of being read later through the recorded lParam.
    if (message == WM_CREATE)
        g_createTitle = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpszName;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "WindowTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The class has to be registered first, since the window is created by class name.
        // Position 10, 20 and size 300 by 200 are the numbers the tests below calculate with.
        hwnd = CreateWindowExA(0, "WindowTest", "first title", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        // Some tests destroy the window themselves. If it is still there it must go before the
        // class, because a class in use cannot be unregistered, and the list is cleared last
        // because destruction adds WM_DESTROY to it.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClassA("WindowTest", nullptr);
        XCloseDisplay(other);
        g_received.clear();
    }
    // Reads the X id from the window's record, so it may be called only while hwnd is a live
    // window.
    Window XId() { return orb::x11::FromHandle(hwnd)->xid; }
    void SendFromOtherClient(XEvent& event, long mask) {
        XSendEvent(other, XId(), False, mask, &event);
        // XSendEvent only queues the request in this connection. XSync pushes it out and waits
        // until the server has handled it, so the event is on its way before Pump starts looking.
        XSync(other, False);
    }
    // Pumps until a message arrives (or a second has passed) and dispatches everything.
    std::vector<UINT> Pump(UINT until) {
        std::vector<UINT> seen;
        for (int i = 0; i < 200; ++i) {
            MSG msg;
            // The queue is emptied before the awaited message is looked for, so messages that
            // stood behind it have been dispatched too. The result lists queued messages, while
            // g_received also holds those sent straight to the window procedure.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                seen.push_back(msg.message);
                DispatchMessageA(&msg);
            }
            if (std::find(seen.begin(), seen.end(), until) != seen.end())
                break;
            // A pause of 5,000,000 ns is 5 ms, and 200 rounds of it make up the second after which
            // Pump gives up. Callers must check the returned list, because giving up is not
            // reported otherwise.
            struct timespec pause = {0, 5000000};
            nanosleep(&pause, nullptr);
        }
        return seen;
    }

    HWND hwnd = nullptr;
    Display* other = nullptr;
};

TEST_F(WindowTest, CreationSendsWMCreateWithTheCreateStruct) {
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front().message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(g_createTitle, "first title");
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    // The window rectangle and the X window have the same width of 300, so no frame is added to
    // the size asked for.
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    XWindowAttributes attributes;
    XGetWindowAttributes(other, XId(), &attributes);
    EXPECT_EQ(attributes.width, 300);
    EXPECT_NE(attributes.map_state, IsUnmapped);
}

TEST_F(WindowTest, TitleIsReadBackTruncatedToTheBuffer) {
    char buffer[32];
    // The count leaves out the terminating zero: "first title" has 11 characters.
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof(buffer)), 11);
    EXPECT_STREQ(buffer, "first title");
    ASSERT_TRUE(SetWindowTextA(hwnd, "Orbelune demo"));
    // A buffer of 5 bytes takes 4 characters and the terminator, hence "Orbe". The length query
    // still reports the full 13 characters.
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Orbe");
    EXPECT_EQ(GetWindowTextLengthA(hwnd), 13);
    char* name = nullptr;
    XFetchName(other, XId(), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Orbelune demo");
    XFree(name);
    // The address of a local array serves as a handle that belongs to no window. The buffer still
    // holds "Orbe" at this point, so the call has to empty it and not just return 0.
    EXPECT_EQ(GetWindowTextA(reinterpret_cast<HWND>(&buffer), buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(WindowTest, UserDataHoldsAWholePointer) {
    // The value needs more than 32 bits, so a store that kept just the lower half would be
    // noticed.
    const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789abcdef0LL);
    // The call returns the previous value, which is 0 for a fresh window.
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, wide), 0);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), wide);
    // Since 0 can also be a valid previous value, only the last error tells a failure apart. It is
    // cleared first so that an older error cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrA(hwnd, 4, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(WindowTest, AResizeBecomesWMSize) {
    XResizeWindow(other, XId(), 400, 250);
    XSync(other, False);
    std::vector<UINT> seen = Pump(WM_SIZE);
    ASSERT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_SIZE)), seen.end());
    // WM_SIZE has to be the last message recorded. It packs the client width into the low word of
    // lParam and the height into the high word.
    const Received& size = g_received.back();
    EXPECT_EQ(LOWORD(size.lParam), 400);
    EXPECT_EQ(HIWORD(size.lParam), 250);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 250);
}

TEST_F(WindowTest, TheCloseBoxBecomesWMCloseAndDefaultHandlingDestroys) {
    XEvent event{};
    // This is how a window manager asks a window to close: a WM_PROTOCOLS client message whose
    // first value is the WM_DELETE_WINDOW atom. Format 32 means the data is read as longs, so the
    // atom goes into data.l.
    event.xclient.type = ClientMessage;
    event.xclient.window = XId();
    event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    // With an empty mask the X server delivers the event to the client that created the window,
    // whichever events that client selected.
    SendFromOtherClient(event, NoEventMask);
    std::vector<UINT> seen = Pump(WM_CLOSE);
    ASSERT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_CLOSE)), seen.end());
    // Pump dispatched WM_CLOSE to RecordingProc, whose call of DefWindowProcA destroyed the
    // window, so nothing is left to destroy in TearDown.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(g_received.back().message, static_cast<UINT>(WM_DESTROY));
}

TEST_F(WindowTest, KeysBecomeVirtualKeyMessages) {
    struct Case {
        KeySym sym;
        WPARAM key;
    };
    // The lower-case key symbol XK_a has to arrive as 'A', because virtual key codes of letters
    // equal their capitals whatever the shift state.
    for (Case c : {Case{XK_Escape, VK_ESCAPE}, {XK_Return, VK_RETURN}, {XK_a, 'A'}, {XK_F1, VK_F1}}) {
        // Without this, the WM_KEYDOWN of the previous key could satisfy the checks for the
        // current one.
        g_received.clear();
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = XId();
        event.xkey.root = DefaultRootWindow(other);
        event.xkey.same_screen = True;
        // Keycodes depend on the server's keyboard mapping, so the code is looked up from the
        // symbol instead of being written down.
        event.xkey.keycode = XKeysymToKeycode(other, c.sym);
        SendFromOtherClient(event, KeyPressMask);
        Pump(WM_KEYDOWN);
        ASSERT_FALSE(g_received.empty());
        EXPECT_EQ(g_received.back().message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(g_received.back().wParam, c.key);
    }
}

TEST_F(WindowTest, DestroySendsWMDestroyAndPostQuitEndsTheQueue) {
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(g_received.back().message, static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(GetDC(hwnd), nullptr);
    PostQuitMessage(3);
    MSG msg;
    // WM_QUIT carries the exit code in wParam and is handed out once: the second peek finds the
    // queue empty.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PostedMessagesComeFirstAndDestroyedWindowsLoseThem) {
    PostMessageA(hwnd, WM_USER + 1, 7, 8);
    MSG msg;
    // The filter from WM_USER to WM_USER + 5 lets WM_USER + 1 through, and PM_NOREMOVE leaves it
    // queued, so the next peek must find it again. There the range 0, 0 means no filter.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    DestroyWindow(hwnd);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, ClassesAreUniqueAndStayWhileWindowsUseThem) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "WindowTest";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // The fixture's window still uses the class, so unregistering is refused here and succeeds in
    // TearDown.
    EXPECT_FALSE(UnregisterClassA("WindowTest", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A child lives inside its parent and goes with it.
    HWND child = CreateWindowExA(0, "WindowTest", "child", WS_CHILD, 5, 6, 50, 40, hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    RECT rect;
    GetWindowRect(child, &rect);
    // The child was placed at 5, 6 inside a parent at 10, 20, and the rectangle is in screen
    // coordinates: 10 + 5 = 15 and 20 + 6 = 26.
    EXPECT_EQ(rect.left, 15);
    EXPECT_EQ(rect.top, 26);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, TheCursorCounterHidesAndShows) {
    // ShowCursor returns the counter after the change, starting from 0. Two hides and two shows
    // bring it back to 0, so the test leaves the counter as it found it.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

// This test does without the fixture, whose SetUp needs a working display.
TEST(WindowWithoutDisplay, CallsFailWithoutCrashing) {
    setenv("DISPLAY", ":4094", 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Headless";
    // Registering a class succeeds without a display. Creating the window is the step that fails,
    // with its own error code.
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "Headless", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DC_NOT_FOUND));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(ShowCursor(FALSE), -1);
}

} // namespace
