// WindowGL.h: CWindowGL, the OpenGL output window, and CWindowGL::ClassData, the state all
// such windows share.
//
// A window gives its device context a pixel format matching the render context
// (UtilGL::RenderContext::SetPixelFormat) and makes the one context current on it with
// SetAsActiveWindow. It keeps the viewport (as fractions of the render size, re-evaluated on
// every re-apply, or in pixels), 255 bitmap-font display lists and the aspect ratio.
// Messages reach WindowProc through the window's user data; derived classes (CDemo)
// override it. "Valid" means: a render context exists and the object has a window and DC.
#pragma once

#include <string>

#include "platform/win32/Window.h"

class CWindowGL {
public:
    typedef LRESULT (*MessageHook)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    struct ClassData {
        CWindowGL* activeWindow = nullptr;
        WNDCLASSA windowClass;
        bool registered = false;
        int openWindows = 0;
        unsigned nextFontListBase = 1000;
        int renderWidth = 0; // values above 0 replace the window size (frame buffer objects)
        int renderHeight = 0;

        ClassData();
    };

    // The process-wide class data: the host's static object unless a plugin points it at
    // the host's.
    static ClassData* GetClassData();
    static void SetClassData(ClassData* pClassData); // null restores the static object

    CWindowGL() = default;
    ~CWindowGL() = default; // the window is not destroyed here: call Destroy
    CWindowGL(const CWindowGL&) = delete;
    CWindowGL& operator=(const CWindowGL&) = delete;

    // Width and height are the outer size; 0 takes the full-screen work area. Full screen
    // switches the display to that size. Returns the window, or null.
    HWND Create(const char* szTitle, HWND hParent, int nWidth, int nHeight, bool bFullscreen,
                unsigned nRefreshRate);
    bool Destroy();
    bool SetAsActiveWindow();

    int GetWidth();
    int GetHeight();
    int GetRenderWidth();
    int GetRenderHeight();
    // Fractions of the render size, origin at the top-left corner.
    bool SetViewport(float fX, float fY, float fWidth, float fHeight, bool bScissor);
    // Pixels, origin at the top-left corner.
    bool SetViewport(int nX, int nY, int nWidth, int nHeight, bool bScissor);
    bool SetCenteredViewport(float fWidth, float fHeight, bool bScissor);
    bool ReapplyViewport();
    float GetAspect();
    bool SetAspect(float fAspect);

    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetHWND() const { return m_hwnd; }
    HDC GetHDC() const { return m_hdc; }
    unsigned GetFontListBase() const { return m_fontListBase; }
    const std::string& GetTitle() const { return m_title; }
    bool IsFullscreen() const { return m_fullscreen; }
    // The hook sees every message before WindowProc while enabled; its result is ignored.
    void SetMessageHook(MessageHook hook, bool bEnabled) {
        m_messageHook = hook;
        m_hookEnabled = bEnabled;
    }

    static bool RegisterClass();
    static bool UnregisterClass();
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Overrides the render size ((0, 0) removes the override) and re-applies the active
    // window's viewport.
    static void SetRenderSize(int nWidth, int nHeight);

protected:
    // What a resize of the active window leaves in the projection matrix: a 60-degree
    // perspective over the window's aspect.
    void LoadResizeProjection();

private:
    bool IsValid() const;
    void RestoreDisplay();

    bool m_isClone = false;
    HWND m_hwnd = nullptr;
    HDC m_hdc = nullptr;
    MessageHook m_messageHook = nullptr;
    bool m_hookEnabled = false;
    float m_aspect = 1.333f;
    float m_viewX = 0.0f, m_viewY = 0.0f, m_viewWidth = 1.0f, m_viewHeight = 1.0f;
    int m_pixelX = 0, m_pixelY = 0, m_pixelWidth = 0, m_pixelHeight = 0;
    bool m_pixelViewport = false;
    bool m_scissor = false;
    std::string m_title;
    bool m_fullscreen = false;
    unsigned m_refreshRate = 0;
    unsigned m_fontListBase = 0;
};
