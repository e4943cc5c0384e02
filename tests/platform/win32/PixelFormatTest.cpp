// Pixel formats and contexts on GLX: the descriptor of a chosen format, the ARB queries
// with their sample counts, and the once-per-window rule.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"

#include <GL/gl.h>

namespace {

// Takes a window from pixel format to context to drawing and checks the rules on the way. Since a
// window accepts a format only once, the fixture opens a new 64x64 window for each test and leaves
// the format unset. Request describes a wanted format, ChoosePixelFormat turns it into a number,
// and MakeCurrent sets that number and makes a context current. The ARB functions and the bitmap
// fonts work only after that last step, so tests probe them before and after it.
class PixelFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PixelFormatTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "PixelFormatTest", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        hdc = GetDC(hwnd);
    }
    void TearDown() override {
        // The order matters: the context is let go before it is deleted, and the window is
        // destroyed before its class, which cannot be unregistered while a window of it exists.
        wglMakeCurrent(nullptr, nullptr);
        if (context)
            wglDeleteContext(context);
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
        UnregisterClassA("PixelFormatTest", nullptr);
    }
    PIXELFORMATDESCRIPTOR Request(BYTE color, BYTE alpha, BYTE depth, BYTE stencil) {
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
        pfd.cColorBits = color;
        pfd.cAlphaBits = alpha;
        pfd.cDepthBits = depth;
        pfd.cStencilBits = stencil;
        return pfd;
    }
    // Can succeed only once in a test, because the window refuses a second format. The context
    // goes into the fixture's member so that TearDown deletes it. A failed ASSERT leaves this
    // helper, not the test that called it.
    void MakeCurrent(int format) {
        PIXELFORMATDESCRIPTOR pfd;
        ASSERT_TRUE(DescribePixelFormat(hdc, format, sizeof(pfd), &pfd));
        ASSERT_TRUE(SetPixelFormat(hdc, format, &pfd));
        context = wglCreateContext(hdc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(hdc, context));
    }

    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    HGLRC context = nullptr;
};

TEST_F(PixelFormatTest, TheChosenFormatMatchesTheRequest) {
    struct Case {
        BYTE color, alpha, depth, stencil;
    };
    // Colour and alpha are minimums, but depth and stencil must come out exactly: the request for
    // 16 depth bits may not be given 24.
    for (Case c : {Case{32, 8, 24, 8}, {32, 0, 16, 0}, {24, 0, 24, 0}}) {
        PIXELFORMATDESCRIPTOR request = Request(c.color, c.alpha, c.depth, c.stencil);
        const int format = ChoosePixelFormat(hdc, &request);
        ASSERT_GT(format, 0);
        PIXELFORMATDESCRIPTOR pfd;
        ASSERT_GT(DescribePixelFormat(hdc, format, sizeof(pfd), &pfd), 0);
        EXPECT_EQ(pfd.nSize, 40);
        EXPECT_GE(pfd.cColorBits, c.color);
        EXPECT_GE(pfd.cAlphaBits, c.alpha);
        EXPECT_EQ(pfd.cDepthBits, c.depth);
        EXPECT_EQ(pfd.cStencilBits, c.stencil);
        // Red, green and blue add up to 24 for the 32-bit requests too, as alpha is not part of
        // the sum.
        EXPECT_EQ(pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits, 24);
        EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
        // Mesa's software renderer marks no config slow: it counts as accelerated.
        EXPECT_FALSE(pfd.dwFlags & PFD_GENERIC_FORMAT);
    }
    static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
}

TEST_F(PixelFormatTest, AFormatIsSetOncePerWindow) {
    PIXELFORMATDESCRIPTOR request = Request(32, 8, 24, 8);
    const int format = ChoosePixelFormat(hdc, &request);
    // Zero means that no format has been set; valid format numbers start at 1.
    EXPECT_EQ(GetPixelFormat(hdc), 0);
    EXPECT_EQ(wglCreateContext(hdc), nullptr); // no format yet
    MakeCurrent(format);
    EXPECT_EQ(GetPixelFormat(hdc), format);
    // Refused even though it is the very format the window already has.
    EXPECT_FALSE(SetPixelFormat(hdc, format, &request));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), hdc);
    // The context draws into the window.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before SwapBuffers, because the back buffer's content is undefined after a swap. In
    // RGBA order index 1 is green, the colour of the clear.
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_TRUE(SwapBuffers(hdc));
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(depth, 24);
}

TEST_F(PixelFormatTest, TheARBQueriesFindMultisampledFormats) {
    PIXELFORMATDESCRIPTOR request = Request(32, 8, 24, 8);
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr); // no context current
    MakeCurrent(ChoosePixelFormat(hdc, &request));
    // The step through void (*)() keeps the compiler from warning about a cast between unlike
    // function types.
    auto extensions = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetExtensionsStringARB")));
    ASSERT_NE(extensions, nullptr);
    EXPECT_NE(std::strstr(extensions(hdc), "WGL_ARB_pixel_format"), nullptr);
    EXPECT_NE(std::strstr(extensions(hdc), "WGL_ARB_multisample"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglCreatePbufferARB"), nullptr); // not offered
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglChoosePixelFormatARB")));
    auto attribute = reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetPixelFormatAttribivARB")));
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(attribute, nullptr);
    struct Case {
        int samples;
        UINT count;
        int obtained;
    };
    // The software renderer has 4-sample formats only; a request is a minimum.
    for (Case c : {Case{64, 0, 0}, {8, 0, 0}, {4, 1, 4}, {2, 1, 4}}) {
        // Attribute and value pairs, closed by a zero. Only the sample count changes from case to
        // case.
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1,  WGL_SUPPORT_OPENGL_ARB, 1,
                                  WGL_ACCELERATION_ARB,   WGL_FULL_ACCELERATION_ARB,
                                  WGL_COLOR_BITS_ARB,     32, WGL_DEPTH_BITS_ARB,     24,
                                  WGL_DOUBLE_BUFFER_ARB,  1,  WGL_SAMPLE_BUFFERS_ARB, 1,
                                  WGL_SAMPLES_ARB,        c.samples, 0, 0};
        const FLOAT none[] = {0, 0};
        int format = 0;
        // Starts at a value no case expects, so a count left unwritten fails the check.
        UINT count = 99;
        // Finding nothing is no error: for 64 samples the call returns true with a count of 0.
        // Asking for 2 finds a format whose sample count then reads back as 4.
        ASSERT_TRUE(choose(hdc, attributes, none, 1, &format, &count));
        EXPECT_EQ(count, c.count) << c.samples;
        if (count) {
            const int query = WGL_SAMPLES_ARB;
            int samples = 0;
            ASSERT_TRUE(attribute(hdc, format, 0, 1, &query, &samples));
            EXPECT_EQ(samples, c.obtained);
        }
    }
    // An attribute the function does not know makes the call itself fail, unlike a known one that
    // no format satisfies.
    const int unknown[] = {0x7777, 1, 0};
    int format = 0;
    UINT count = 0;
    EXPECT_FALSE(choose(hdc, unknown, nullptr, 1, &format, &count));
}

TEST_F(PixelFormatTest, BitmapFontsBecomeDisplayLists) {
    PIXELFORMATDESCRIPTOR request = Request(32, 8, 24, 8);
    EXPECT_FALSE(wglUseFontBitmapsA(hdc, 0, 255, 1000)); // no context current
    MakeCurrent(ChoosePixelFormat(hdc, &request));
    // The glyphs come from the font selected into the device context, so it is chosen before the
    // lists are built.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    // Characters 0 to 254 go to lists 1000 to 1254: 'A', code 65, is list 1065, and 1255 is the
    // first one past the range.
    ASSERT_TRUE(wglUseFontBitmapsA(hdc, 0, 255, 1000));
    EXPECT_TRUE(glIsList(1000 + 'A'));
    EXPECT_TRUE(glIsList(1254));
    EXPECT_FALSE(glIsList(1255));
}

} // namespace
