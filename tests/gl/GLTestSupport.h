// GLTestSupport.h: what the gl suites share: the log captured in memory, a context created
// the way the player creates it, and pixels read back.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "log/Logger.h"

// The log goes into a zeroed block while the object lives.
class LogCapture {
public:
    LogCapture() : m_buffer(4 << 20, '\0') { CLogger::Instance().OpenMemory(m_buffer.data(), static_cast<int>(m_buffer.size()) - 1); }
    ~LogCapture() { CLogger::Instance().Close(); }
    std::string Text() const { return std::string(m_buffer.data()); }
    // Forgets what was written so far.
    void Clear() {
        CLogger::Instance().Close();
        std::fill(m_buffer.begin(), m_buffer.end(), '\0');
        CLogger::Instance().OpenMemory(m_buffer.data(), static_cast<int>(m_buffer.size()) - 1);
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    std::vector<char> m_buffer;
};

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
