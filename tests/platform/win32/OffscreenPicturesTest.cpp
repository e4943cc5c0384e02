// Pictures of an off-screen window read on another thread while the renderer draws on: each
// picture read is the one presented, in order, even when the reader lags behind the ring,
// and the window draws as before once the ring is given up. A process of its own: off-screen
// surfaces are chosen before the first window.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class OffscreenPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!UseOffscreenSurfaces())
            GTEST_SKIP() << "EGL offers no OpenGL pixel buffers here";
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OffscreenPicturesTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "OffscreenPicturesTest", "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        hdc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 24;
        const int format = ChoosePixelFormat(hdc, &pfd);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(hdc, format, &pfd));
        context = wglCreateContext(hdc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(hdc, context));
    }
    void TearDown() override {
        if (!hwnd)
            return;
        wglMakeCurrent(nullptr, nullptr);
        if (context)
            wglDeleteContext(context);
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
        UnregisterClassA("OffscreenPicturesTest", nullptr);
    }

    // Frame n: a clear and many blended quads of its own grey, so that its drawing takes the
    // rasteriser a while; every pixel ends at the frame's level.
    static void DrawFrame(int n) {
        const float level = static_cast<float>(Level(n)) / 255.0f;
        glClearColor(level, level, level, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glColor4f(level, level, level, 1.0f);
        for (int quad = 0; quad < 200; ++quad) {
            glBegin(GL_QUADS);
            glVertex2f(-1, -1);
            glVertex2f(1, -1);
            glVertex2f(1, 1);
            glVertex2f(-1, 1);
            glEnd();
        }
    }
    static int Level(int n) { return (n * 17) % 256; }
    // How many pixels of the picture differ from frame n's grey.
    static int Mismatches(const std::vector<uint8_t>& bgra, int n) {
        int wrong = 0;
        for (size_t i = 0; i < bgra.size(); i += 4)
            wrong += bgra[i] != Level(n) || bgra[i + 1] != Level(n) || bgra[i + 2] != Level(n);
        return wrong;
    }

    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    HGLRC context = nullptr;
};

TEST_F(OffscreenPicturesTest, EachPictureReadIsTheOnePresentedInOrderWhileTheRendererDrawsOn) {
    ASSERT_TRUE(StartOffscreenPictures(3));
    constexpr int kFrames = 12;
    std::atomic<int> presented{0};
    std::vector<int> mismatches(kFrames, -1);
    std::thread reader([&] {
        std::vector<uint8_t> picture(kWidth * kHeight * 4);
        for (int n = 0; n < kFrames; ++n) {
            // The reader lags at first: the renderer runs into the ring's end and waits.
            if (n < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (presented.load() <= n)
                std::this_thread::yield();
            if (ReadOffscreenPicture(kWidth, kHeight, picture.data()))
                mismatches[n] = Mismatches(picture, n);
        }
    });
    for (int n = 0; n < kFrames; ++n) {
        DrawFrame(n);
        PresentOffscreenPicture();
        ++presented;
    }
    reader.join();
    for (int n = 0; n < kFrames; ++n)
        EXPECT_EQ(mismatches[n], 0) << "frame " << n;

    std::vector<uint8_t> none(kWidth * kHeight * 4);
    EXPECT_FALSE(ReadOffscreenPicture(kWidth, kHeight, none.data())) << "nothing is waiting";
    StopOffscreenPictures();

    // The window draws on into the surface it kept.
    DrawFrame(kFrames);
    std::vector<uint8_t> picture(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    EXPECT_EQ(Mismatches(picture, kFrames), 0);
    EXPECT_TRUE(SwapBuffers(hdc));
}

TEST_F(OffscreenPicturesTest, ARingOfOneSurfaceIsRefusedAndChangesNothing) {
    EXPECT_FALSE(StartOffscreenPictures(1));
    PresentOffscreenPicture();
    std::vector<uint8_t> picture(kWidth * kHeight * 4);
    EXPECT_FALSE(ReadOffscreenPicture(kWidth, kHeight, picture.data()));
    DrawFrame(3);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    EXPECT_EQ(Mismatches(picture, 3), 0);
}

} // namespace
