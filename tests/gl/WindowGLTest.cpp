// The output window: creation and destruction, viewports in both forms read back from
// OpenGL, the render-size override, font lists, the active window and window messages.
#include "GLCallCounter.h"
#include "GLTestSupport.h"
#include "gl/Transforming.h"
#include "platform/win32/x11/WindowRecord.h"

#include <unistd.h>

namespace {

// Holds left or bottom-left corner and size, in the order glGetIntegerv returns them for viewport
// and scissor.
struct Box {
    GLint x, y, w, h;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
// Lets a failed comparison print the four numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

Box GetBox(GLenum which) {
    GLint v[4];
    glGetIntegerv(which, v);
    return {v[0], v[1], v[2], v[3]};
}

void DispatchPending() {
    MSG msg;
    // Handles what is queued now and returns without waiting for more. A WM_QUIT ends the loop and
    // is taken off the queue without being dispatched.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
        DispatchMessageA(&msg);
}

// A plain TEST and not the fixture, since the fixture would create the render context that has to
// be absent here.
TEST(WindowGL, CreateWithoutRenderContextFails) {
    LogCapture log;
    CWindowGL window;
    EXPECT_EQ(window.Create("none", nullptr, 320, 240, false, 0), nullptr);
    EXPECT_EQ(log.Text(), "\nERROR - CWindowGL::Create() called when no render context available.");
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
}

TEST_F(GLWindowTest, CreateLogsAndCountsTheWindow) {
    const std::string text = log.Text();
    for (const char* line : {"\n\nCreating new CWindowGL window \"test\".", "\n    Width        : 800.",
                             "\n    Height       : 600.", "\n    Fullscreen?  : No.", "\n    Refresh rate : 0.",
                             "\n  Creating.", "\n    Setting pixel format.", "\n  Setting private user data.",
                             "\n  Creating fonts.\n OK.", "\nWindow succesfully created.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 1);
    // The window's user data holds the address of its object, so the object must stay at that
    // address for as long as the window exists.
    EXPECT_EQ(GetWindowLongPtrA(window.GetHWND(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    EXPECT_EQ(window.GetWidth(), 800);
    EXPECT_EQ(window.GetHeight(), 600);
    char title[16];
    GetWindowTextA(window.GetHWND(), title, sizeof(title));
    EXPECT_STREQ(title, "test");
}

TEST_F(GLWindowTest, RelativeViewportIsFlippedToTheBottomLeftOrigin) {
    ASSERT_TRUE(window.SetViewport(0.0f, 0.125f, 1.0f, 0.75f, true));
    // The top edge is 0.125 * 600 = 75 and the height 0.75 * 600 = 450. OpenGL counts from the
    // bottom, which gives 600 - 75 - 450 = 75.
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{0, 75, 800, 450}));
    EXPECT_EQ(GetBox(GL_SCISSOR_BOX), (Box{0, 75, 800, 450}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // Half of 800 by 600 is 400 by 300, with margins of 200 and 150. Passing false also switches
    // off the scissor test that the call before left on.
    ASSERT_TRUE(window.SetCenteredViewport(0.5f, 0.5f, false));
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{200, 150, 400, 300}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLWindowTest, PixelViewportStaysInPixelsWhenReapplied) {
    // Whole numbers choose the pixel form of SetViewport, while floats are fractions of the render
    // size. Here y is 600 - 20 - 50 = 530.
    ASSERT_TRUE(window.SetViewport(10, 20, 100, 50, true));
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{10, 530, 100, 50}));
    EXPECT_EQ(GetBox(GL_SCISSOR_BOX), (Box{10, 530, 100, 50}));
    // The new size applies the stored viewport again. Only the flip depends on the height, so y
    // becomes 256 - 20 - 50 = 186 and the rest stays.
    CWindowGL::SetRenderSize(256, 256);
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{10, 186, 100, 50}));
    // The override is static and outlives the window, so it is taken back with 0, 0 before the
    // next test.
    CWindowGL::SetRenderSize(0, 0);
}

TEST_F(GLWindowTest, RenderSizeOverrideReappliesTheRelativeViewport) {
    ASSERT_TRUE(window.SetViewport(0.0f, 0.0f, 1.0f, 1.0f, false));
    // A relative viewport is worked out again from the fractions, so the full window becomes 256
    // by 256 at once.
    CWindowGL::SetRenderSize(256, 256);
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{0, 0, 256, 256}));
    EXPECT_EQ(window.GetRenderWidth(), 256);
    CWindowGL::SetRenderSize(0, 0);
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{0, 0, 800, 600}));
    EXPECT_EQ(window.GetRenderHeight(), 600);
}

TEST_F(GLWindowTest, EachWindowTakesTheNext255FontLists) {
    CWindowGL second;
    ASSERT_NE(second.Create("second", nullptr, 320, 240, false, 0), nullptr);
    // Each window takes 255 numbers: the first starts at 1000, the second at 1255, and the next
    // would start at 1510.
    EXPECT_EQ(window.GetFontListBase(), 1000u);
    EXPECT_EQ(second.GetFontListBase(), 1255u);
    ASSERT_TRUE(second.SetAsActiveWindow());
    // glIsList asks the current context. Both windows use the same one, so the lists of both are
    // visible.
    EXPECT_TRUE(glIsList(1000 + 'A'));
    EXPECT_TRUE(glIsList(1255 + 'A'));
    EXPECT_TRUE(second.Destroy());
    // Destroying the second window left it unable to serve as the active one, so the first is made
    // current before the lists are queried.
    ASSERT_TRUE(window.SetAsActiveWindow());
    EXPECT_FALSE(glIsList(1255 + 'A'));
    // Destroy() deletes the lists but does not hand their numbers back, so the next base stays at
    // 1510.
    EXPECT_EQ(CWindowGL::GetClassData()->nextFontListBase, 1510u);
}

TEST_F(GLWindowTest, TheActiveWindowIsNotMadeCurrentAgain) {
    ResetGLCalls();
    EXPECT_TRUE(window.SetAsActiveWindow());
    // The window is already active from the fixture, so the call succeeds without reaching
    // wglMakeCurrent.
    EXPECT_EQ(CountGLCalls("wglMakeCurrent"), 0);
    EXPECT_EQ(CWindowGL::GetClassData()->activeWindow, &window);
}

TEST_F(GLWindowTest, AspectIsClampedAndDefaultsNear1333) {
    EXPECT_EQ(window.GetAspect(), 1.333f);
    // Zero, a negative and a small positive value all end at the lower limit of 0.01, so the
    // aspect stays positive.
    for (float value : {0.0f, -2.0f, 0.005f}) {
        window.SetAspect(value);
        EXPECT_EQ(window.GetAspect(), 0.01f) << value;
    }
    window.SetAspect(2.0f);
    EXPECT_EQ(window.GetAspect(), 2.0f);
}

TEST_F(GLWindowTest, ResizeOfTheActiveWindowResetsViewportAndProjection) {
    ASSERT_TRUE(MoveWindow(window.GetHWND(), 0, 0, 400, 300, TRUE));
    // Size messages still in the queue have to be handled before the viewport is read back.
    DispatchPending();
    EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{0, 0, 400, 300}));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The resize leaves the projection matrix selected, so code that runs after it cannot count on
    // GL_MODELVIEW.
    EXPECT_EQ(mode, GL_PROJECTION);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // gluPerspective(60, 1.333, 1, 3000): f = cot(30 degrees).
    EXPECT_NEAR(projection[5], 1.7320508f, 1e-4f);
    // The stored aspect of 1.333 is used and not 400 / 300; the tolerance is tight enough to tell
    // the two apart.
    EXPECT_NEAR(projection[0], 1.7320508f / 1.333f, 1e-4f);
}

// A desktop window keeps its picture at the aspect it was made with, however the user sizes
// it: the picture is the largest of that aspect in the window, centred, and it is what the
// viewport and the render size follow. The resize comes from another client, as from the
// window manager.
TEST_F(GLWindowTest, AResizedDesktopWindowKeepsItsPictureAspect) {
    // The frame is the outer X window that a user resizes; the picture is placed inside it.
    const Window frame = orb::x11::FromHandle(window.GetHWND())->frame;
    ASSERT_NE(frame, None);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    struct Case { int width, height; Box picture; };  // picture: left, top, width, height
    // The windows start at 800 by 600, an aspect of 4:3. At 1000 by 600 the height allows 800,
    // leaving bars of 100; at 400 by 600 the width allows 300, leaving bars of 150.
    const Case cases[] = {
        {1000, 600, {100, 0, 800, 600}},   // wider: bars left and right
        {400, 600, {0, 150, 400, 300}},    // taller: bars above and below
        {1024, 768, {0, 0, 1024, 768}},    // the same aspect: no bars
    };
    for (const Case& c : cases) {
        XResizeWindow(other, frame, static_cast<unsigned>(c.width), static_cast<unsigned>(c.height));
        // This waits until the server has handled the request, but the event must still reach the
        // window's own connection, hence the polling below.
        XSync(other, False);
        Box picture{};
        // Tries up to 100 times with 10 ms between, about a second, and stops as soon as the
        // picture fits. The empty box equals no case, so the loop runs at least once.
        for (int i = 0; i < 100 && !(picture == c.picture); ++i) {
            usleep(10 * 1000);
            DispatchPending();
            RECT rect;
            ASSERT_TRUE(GetWindowRect(window.GetHWND(), &rect));
            picture = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        }
        EXPECT_EQ(picture, c.picture) << c.width;
        EXPECT_EQ(window.GetRenderWidth(), c.picture.w);
        EXPECT_EQ(window.GetRenderHeight(), c.picture.h);
        // The window itself is moved and sized to the picture, so its viewport starts at 0, 0 and
        // the bars lie outside it.
        EXPECT_EQ(GetBox(GL_VIEWPORT), (Box{0, 0, c.picture.w, c.picture.h})) << c.width;
    }
    XCloseDisplay(other);
}

TEST_F(GLWindowTest, ResizeOfAnInactiveWindowChangesNothing) {
    CWindowGL second;
    ASSERT_NE(second.Create("second", nullptr, 320, 240, false, 0), nullptr);
    // Makes sure that the second window is not the active one, whatever creating it did.
    ASSERT_TRUE(window.SetAsActiveWindow());
    const Box before = GetBox(GL_VIEWPORT);
    // The message is passed straight to the procedure. It counts as handled, yet the shared
    // context keeps the active window's viewport.
    EXPECT_EQ(second.WindowProc(second.GetHWND(), WM_SIZE, 0, MAKELPARAM(100, 100)), 1);
    EXPECT_EQ(GetBox(GL_VIEWPORT), before);
    second.Destroy();
}

TEST_F(GLWindowTest, CloseDestroysTheWindowAndPostsQuit) {
    // Saved first, because the object forgets its handle when the window is destroyed.
    HWND hwnd = window.GetHWND();
    EXPECT_EQ(window.WindowProc(hwnd, WM_CLOSE, 0, 0), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
    EXPECT_EQ(CWindowGL::GetClassData()->activeWindow, nullptr);
    MSG msg;
    // Taking WM_QUIT off the queue also keeps it from ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_NE(log.Text().find("\nWindow destroyed."), std::string::npos);
}

TEST_F(GLWindowTest, DestroyTwiceReportsTheInvalidObject) {
    EXPECT_TRUE(window.Destroy());
    log.Clear();
    EXPECT_FALSE(window.Destroy());
    EXPECT_EQ(log.Text(), "\nERROR - CWindowGL::Destroy() called when object not valid.");
    // The failed second call must not lower the count again, or it would fall below zero.
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
}

TEST_F(GLWindowTest, CallsOnAnInvalidObjectOnlyLog) {
    CWindowGL empty;
    log.Clear();
    // On an object without a window the getters return 0 and the actions return false, each adding
    // one error line in call order.
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetRenderHeight(), 0);
    EXPECT_FALSE(empty.SetViewport(0.0f, 0.0f, 1.0f, 1.0f, false));
    EXPECT_FALSE(empty.SetAsActiveWindow());
    EXPECT_EQ(log.Text(), "\nERROR - CWindowGL::GetWidth() called when object not valid."
                          "\nERROR - CWindowGL::GetRenderHeight() called when object not valid."
                          "\nERROR - CWindowGL::SetViewport() called when object not valid."
                          "\nERROR - CWindowGL::SetAsActiveWindow() called when object not valid.");
}

TEST_F(GLWindowTest, StylesFollowParentAndMode) {
    const DWORD top = orb::x11::FromHandle(window.GetHWND())->style;
    // The style is a mask of several bits, so it is compared whole; a test for non-zero would pass
    // with just one of them set.
    EXPECT_EQ(top & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(top & WS_CLIPCHILDREN);
    CWindowGL child;
    ASSERT_NE(child.Create("child", window.GetHWND(), 100, 80, false, 0), nullptr);
    const DWORD style = orb::x11::FromHandle(child.GetHWND())->style;
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_EQ(child.GetWidth(), 100);
    // The child goes before its parent, which TearDown() destroys.
    child.Destroy();
}

TEST_F(GLWindowTest, MessageHookSeesMessagesBeforeWindowProc) {
    // Static because the hook is a lambda without captures, which can reach only variables of
    // static storage.
    static UINT seen = 0;
    window.SetMessageHook(
        [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
            seen = message;
            return 0;
        },
        true);
    // SendMessageA returns after the message has been handled, so the result can be checked
    // without a message loop.
    SendMessageA(window.GetHWND(), WM_USER + 7, 0, 0);
    EXPECT_EQ(seen, static_cast<UINT>(WM_USER + 7));
}

} // namespace
