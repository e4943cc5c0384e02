// GLTestSupport.h: what the gl suites share: the log captured, a context created
// the way the player creates it, and pixels read back.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "log/LogCapture.h"

// A render context and one window made current on it, as the demo does.
class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
        ASSERT_NE(window.Create("test", nullptr, 800, 600, false, 0), nullptr);
        ASSERT_TRUE(window.SetAsActiveWindow());
    }
    void TearDown() override {
        if (window.GetHWND())
            window.Destroy();
        UtilGL::RenderContext::Delete();
    }

    LogCapture log;
    CWindowGL window;
};

inline std::vector<unsigned char> ReadPixel(int x, int y) {
    std::vector<unsigned char> rgba(4);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
