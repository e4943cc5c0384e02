// GLTestContext.h: a real render context made current on a small window of the test X
// server, and the few seams the texture tests need on top of it: a flag of the extension
// table switched for one test, and a driver that refuses render buffer names.
#pragma once

#include <gtest/gtest.h>

#include "gl/RenderContext.h"
#include "gl/UtilGL.h"
#include "gl/WindowGL.h"

class GLTestContext {
public:
    GLTestContext() { Open(); }
    ~GLTestContext() { Close(); }
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool IsReady() const { return m_ready; }
    // Deletes the context and makes a new one, as a second demo run would.
    void Recreate()
    {
        Close();
        Open();
    }
    int WindowWidth() { return m_window.GetWidth(); }
    int WindowHeight() { return m_window.GetHeight(); }

private:
    void Open()
    {
        m_ready = UtilGL::RenderContext::Create(32, 24, 8) &&
                  m_window.Create("Texture test", nullptr, 320, 240, false, 0) != nullptr && m_window.SetAsActiveWindow();
    }
    void Close()
    {
        m_window.Destroy();
        UtilGL::RenderContext::Delete();
    }

    bool m_ready = false;
    CWindowGL m_window;
};

// One flag of the extension table set for the length of a scope, as a driver without (or
// with) that extension would report it.
class ExtensionFlagOverride {
public:
    ExtensionFlagOverride(int CGLExtensions::*flag, int value) : m_flag(flag)
    {
        CGLExtensions& ext = CUtilGL::Instance()->extensions;
        m_saved = ext.*m_flag;
        ext.*m_flag = value;
    }
    ~ExtensionFlagOverride() { CUtilGL::Instance()->extensions.*m_flag = m_saved; }
    ExtensionFlagOverride(const ExtensionFlagOverride&) = delete;
    ExtensionFlagOverride& operator=(const ExtensionFlagOverride&) = delete;

private:
    int CGLExtensions::*m_flag;
    int m_saved = 0;
};

// A driver that hands out the first nAllowed render buffer names and then none (the one way
// frame buffer object creation fails, which Mesa never does by itself).
class RenderbufferNamesRefused {
public:
    explicit RenderbufferNamesRefused(int nAllowed = 0)
    {
        CGLExtensions& ext = CUtilGL::Instance()->extensions;
        s_real = ext.glGenRenderbuffersEXT;
        s_allowed = nAllowed;
        ext.glGenRenderbuffersEXT = &Generate;
    }
    ~RenderbufferNamesRefused() { CUtilGL::Instance()->extensions.glGenRenderbuffersEXT = s_real; }
    RenderbufferNamesRefused(const RenderbufferNamesRefused&) = delete;
    RenderbufferNamesRefused& operator=(const RenderbufferNamesRefused&) = delete;

private:
    static void APIENTRY Generate(GLsizei n, GLuint* pNames)
    {
        if (s_allowed > 0) {
            --s_allowed;
            s_real(n, pNames);
            return;
        }
        for (GLsizei i = 0; i < n; ++i)
            pNames[i] = 0;
    }

    static inline decltype(CGLExtensions::glGenRenderbuffersEXT) s_real = nullptr;
    static inline int s_allowed = 0;
};
