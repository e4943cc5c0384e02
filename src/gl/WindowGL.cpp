/*
 * Opens Win32 windows that share one OpenGL render context and tracks which of them that context
 * is current on. The render context must exist and RegisterClass must have succeeded before
 * Create; Create does not make its window active, so SetAsActiveWindow has to follow before
 * drawing. Messages enter StaticWindowProc, which finds the object through the window's user data
 * and hands them to WindowProc. The viewport is context state, so each window remembers its own
 * request and replays it on activation or when the render size override changes. Destroy takes
 * back what Create set up, down to the shared window count.
 */
#include "gl/WindowGL.h"

#include "platform/win32/DisplayModes.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Library.h"

#include "gl/RenderContext.h"
#include "gl/States.h"
#include "gl/Transforming.h"
#include "log/Logger.h"

#include <GL/glu.h>

namespace {

bool ContextExists() { return UtilGL::RenderContext::GetHGLRC() != nullptr; }

// Rounds a non-negative value to the nearest integer, halves upward: 2.5 becomes 3.0 and gives 3,
// 2.4 becomes 2.9 and gives 2.
int Nearest(float value) { return static_cast<int>(value + 0.5f); }

// Takes the same bottom-left based rectangle as glViewport, so callers flip y first. The scissor
// test stays on in the context until disabled, hence the explicit else branch: without it a
// viewport would inherit the clipping of the one before.
void ApplyScissor(bool bScissor, int x, int y, int width, int height) {
    if (bScissor) {
        glScissor(x, y, width, height);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace

bool CWindowGL::RegisterClass() {
    ClassData& data = *GetClassData();
    // The flag lives in the shared class data, so a repeated call succeeds without registering the
    // class twice.
    if (data.registered)
        return true;
    // Set here rather than with the class data, which a plugin library takes without the
    // window code.
    data.windowClass.lpfnWndProc = &CWindowGL::StaticWindowProc;
    if (!RegisterClassA(&data.windowClass)) {
        CLogger::Instance().Write("\nERROR - CWindowGL::RegisterClass(). Error on ::RegisterClass().");
        return false;
    }
    data.registered = true;
    return true;
}

bool CWindowGL::UnregisterClass() {
    ClassData& data = *GetClassData();
    if (!data.registered) {
        CLogger::Instance().Write("\nWARNING - CWindowGL::UnregisterClass(). Class isn't registered.");
        return true;
    }
    // Windows refuses this while a window of the class still exists. The flag then stays set, so
    // the call can be repeated once the windows are destroyed.
    if (!UnregisterClassA(data.windowClass.lpszClassName, GetModuleHandleA(nullptr))) {
        CLogger::Instance().Write("\nERROR - CWindowGL::UnregisterClass(). Error on ::UnregisterClass().");
        return false;
    }
    data.registered = false;
    return true;
}

LRESULT CALLBACK CWindowGL::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<CWindowGL*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Messages sent during CreateWindowExA arrive before Create has stored the object pointer.
    // Answering 0 to WM_CREATE lets creation go on; Create passes its own WM_CREATE to WindowProc
    // later, when the object is ready.
    if (!window)
        return message == WM_CREATE ? 0 : DefWindowProcA(hwnd, message, wParam, lParam);
    if (window->m_messageHook && window->m_hookEnabled)
        window->m_messageHook(hwnd, message, wParam, lParam);
    return window->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT CWindowGL::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 1;
    case WM_SIZE:
        // The GL calls below act on whichever window the context is current on, so a resize of an
        // inactive window must not touch them. Its viewport is re-applied when it is activated.
        // For the active window, a resize replaces any custom viewport with the full area and
        // turns scissoring off.
        if (GetClassData()->activeWindow == this) {
            SetCenteredViewport(1.0f, 1.0f, false);
            LoadResizeProjection();
        }
        return 1;
    case WM_CLOSE:
        Destroy();
        return 1;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void CWindowGL::LoadResizeProjection() {
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_PROJECTION);
    // gluPerspective multiplies onto the current matrix, so it depends on the ClearMatrix call
    // before it. Depths from 1 to 3000 units are kept.
    gluPerspective(60.0, GetAspect(), 1.0, 3000.0);
}

// Undoes the fullscreen part of Create when a later step fails. Null settings return to the
// display mode stored in the registry. ShowCursor keeps a counter, so exactly one TRUE must answer
// the one FALSE in Create.
void CWindowGL::RestoreDisplay() {
    ChangeDisplaySettingsA(nullptr, 0);
    ShowCursor(TRUE);
}

HWND CWindowGL::Create(const char* szTitle, HWND hParent, int nWidth, int nHeight, bool bFullscreen,
                       unsigned nRefreshRate) {
    CLogger& log = CLogger::Instance();
    if (!ContextExists()) {
        log.Write("\nERROR - CWindowGL::Create() called when no render context available.");
        return nullptr;
    }
    const char* title = szTitle ? szTitle : "";
    m_viewX = m_viewY = 0.0f;
    m_viewWidth = m_viewHeight = 1.0f;
    if (nWidth == 0)
        nWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    if (nHeight == 0)
        nHeight = GetSystemMetrics(SM_CYFULLSCREEN);

    log.Write("\n\nCreating new CWindowGL window \"%s\".", title);
    log.Write("\n  Properties:");
    log.Write("\n    Width        : %u.", static_cast<unsigned>(nWidth));
    log.Write("\n    Height       : %u.", static_cast<unsigned>(nHeight));
    log.Write("\n    Fullscreen?  : %s.", bFullscreen ? "Yes" : "No");
    log.Write("\n    Refresh rate : %u.", nRefreshRate);

    DWORD style, exStyle = 0;
    if (!bFullscreen) {
        if (hParent) {
            style = WS_CHILD;
        } else {
            style = WS_OVERLAPPEDWINDOW;
            exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        }
    } else {
        log.Write("\n  Switching to fullscreen.");
        DEVMODEA mode{};
        mode.dmSize = sizeof(DEVMODEA);
        mode.dmPelsWidth = static_cast<DWORD>(nWidth);
        mode.dmPelsHeight = static_cast<DWORD>(nHeight);
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        // The frequency counts only when its flag is in dmFields; with a rate of 0 the choice is
        // left to the system.
        if (nRefreshRate != 0) {
            mode.dmDisplayFrequency = nRefreshRate;
            mode.dmFields |= DM_DISPLAYFREQUENCY;
        }
        // A failure here returns before the cursor is hidden and with the mode unchanged, so
        // nothing has to be restored. Every failure after this block must call RestoreDisplay when
        // fullscreen.
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            ShowError("Error setting fullscreen mode.");
            return nullptr;
        }
        log.Write("\n  Hiding cursor.");
        ShowCursor(FALSE);
        if (hParent) {
            style = WS_CHILD;
        } else {
            style = WS_POPUP;
            exStyle = WS_EX_APPWINDOW;
        }
    }
    // OpenGL windows need both clip styles, so that drawing does not spill over child or sibling
    // windows.
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

    ClassData& data = *GetClassData();
    log.Write("\n  Creating.");
    HWND hwnd = CreateWindowExA(exStyle, data.windowClass.lpszClassName, title, style, 0, 0, nWidth, nHeight,
                                hParent, nullptr, data.windowClass.hInstance, nullptr);
    if (!hwnd) {
        log.Write("\n  ERROR - CreateWindowEx() failed.");
        if (bFullscreen)
            RestoreDisplay();
        return nullptr;
    }

    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    log.Indent(2);
    log.Write("\n  Setting pixel format.");
    HDC hdc = GetDC(hwnd);
    // Must precede wglMakeCurrent, which requires a device context whose pixel format matches the
    // render context.
    if (!UtilGL::RenderContext::SetPixelFormat(hdc)) {
        log.Write(" ERROR!");
        if (bFullscreen)
            RestoreDisplay();
        log.Unindent(2);
        ReleaseDC(hwnd, hdc);
        // The user data is not set yet, so the resulting WM_DESTROY goes to DefWindowProcA and
        // posts no quit message.
        DestroyWindow(hwnd);
        return nullptr;
    }
    log.Unindent(2);

    log.Write("\n  Setting private user data.");
    // Reset before the object is attached to the window, so a hook from an earlier use cannot
    // fire. A hook therefore has to be set after Create.
    m_messageHook = nullptr;
    m_hookEnabled = false;
    // SetWindowLongPtrA returns the previous value, which is 0 for a new window and also 0 on
    // failure. Only the last error tells the two apart, so it is cleared first.
    SetLastError(0);
    if (SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)) == 0 && GetLastError() != 0) {
        log.Write("\n  ERROR - SetWindowLong() failed.");
        if (bFullscreen)
            RestoreDisplay();
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
        return nullptr;
    }

    // No later step returns null, so the handles and the open-window count change only for a
    // window that is kept.
    m_hwnd = hwnd;
    m_hdc = hdc;
    m_fullscreen = bFullscreen;
    m_title = title;
    m_refreshRate = nRefreshRate;
    ++data.openWindows;

    // The font lists belong to the context: build them with it current here, then give the
    // context back to whichever device context had it.
    HDC previousDC = wglGetCurrentDC();
    wglMakeCurrent(hdc, UtilGL::RenderContext::GetHGLRC());
    // Each window reserves its own 255 list numbers: with the initial base of 1000 the first
    // window gets 1000 to 1254 and the next starts at 1255.
    m_fontListBase = data.nextFontListBase;
    data.nextFontListBase += 255;
    // wglUseFontBitmapsA builds its lists from the font selected in the device context, so the
    // font must be selected first. The glyph of character c ends up in list m_fontListBase + c.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    log.Write("\n  Creating fonts.");
    GLUtil::States::SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    log.Write(wglUseFontBitmapsA(hdc, 0, 255, m_fontListBase) == 1 ? "\n OK." : "\n Error!");
    if (previousDC)
        wglMakeCurrent(previousDC, UtilGL::RenderContext::GetHGLRC());
    else
        wglMakeCurrent(nullptr, nullptr);
    // The context is current on no window now, whatever was active before.
    if (data.activeWindow && data.activeWindow->m_hdc != previousDC)
        data.activeWindow = nullptr;

    m_isClone = false;
    // CREATESTRUCTA puts height before width and y before x, hence the order of these values.
    CREATESTRUCTA cs{nullptr, data.windowClass.hInstance, nullptr, hParent, nHeight, nWidth, 0, 0,
                     static_cast<LONG>(style), title, data.windowClass.lpszClassName, exStyle};
    // Called directly, since the system's own WM_CREATE came before the object was attached. The
    // call is virtual, so an override sees the message with m_hwnd and m_hdc already filled in.
    WindowProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    log.Write("\nWindow succesfully created.\n");
    return hwnd;
}

bool CWindowGL::Destroy() {
    CLogger& log = CLogger::Instance();
    ClassData& data = *GetClassData();
    if (m_isClone) {
        log.Write("\n\nDestroying window clone %s. Handle %u.", m_title.c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hwnd)));
        m_isClone = false;
        m_hwnd = nullptr;
        m_hdc = nullptr;
        m_viewX = m_viewY = 0.0f;
        m_viewWidth = m_viewHeight = 1.0f;
        m_messageHook = nullptr;
        m_hookEnabled = false;
        m_scissor = false;
        m_aspect = 1.333f;
        return true;
    }
    if (!IsValid()) {
        log.Write("\nERROR - CWindowGL::Destroy() called when object not valid.");
        return false;
    }
    // From here a failing step is only recorded: the teardown runs to its end, and the result is
    // false if a checked step failed.
    bool failed = false;
    log.Write("\n\nDestroying window %s. Handle %u.", m_title.c_str(),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hwnd)));
    if (m_fullscreen) {
        log.Write("\n  Exiting fullscreen mode.");
        if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) {
            log.Write(" Error!");
            failed = true;
        }
        ShowCursor(TRUE);
        m_fullscreen = false;
    }
    // Has to come before the context is detached below, because GL calls need a current context.
    glDeleteLists(m_fontListBase, 255);
    if (data.activeWindow == this) {
        // Detaches the context before its device context is released, and clears the shared
        // pointer so that SetRenderSize cannot reach a destroyed window.
        wglMakeCurrent(nullptr, nullptr);
        data.activeWindow = nullptr;
    }
    log.Write("\n  Releasing device context.");
    if (!ReleaseDC(m_hwnd, m_hdc)) {
        log.Write(" Error!");
        failed = true;
    }
    HWND hwnd = m_hwnd;
    // Cleared before DestroyWindow: its WM_DESTROY re-enters WindowProc, and a WM_CLOSE
    // that led here must not find a window to destroy twice.
    m_hdc = nullptr;
    m_hwnd = nullptr;
    log.Write("\n  Calling DestroyWindow().");
    if (!DestroyWindow(hwnd)) {
        log.Write(" Error!");
        failed = true;
    }
    // Cleared only after DestroyWindow, so an enabled hook still sees the messages sent during
    // destruction.
    m_messageHook = nullptr;
    --data.openWindows;
    log.Write("\nWindow destroyed.");
    return !failed;
}

bool CWindowGL::SetAsActiveWindow() {
    ClassData& data = *GetClassData();
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::SetAsActiveWindow() called when object not valid.");
        return false;
    }
    // Skips the context switch when nothing changes; the viewport is not re-applied in that case.
    if (data.activeWindow == this)
        return true;
    if (wglMakeCurrent(m_hdc, UtilGL::RenderContext::GetHGLRC()) != 1) {
        CLogger::Instance().Write("\nERROR - CWindowGL::SetAsActiveWindow(). Error on wglMakeCurrent().");
        return false;
    }
    data.activeWindow = this;
    // The context still holds the viewport of the window that was active before. This must follow
    // wglMakeCurrent, so that it acts on the new window.
    ReapplyViewport();
    return true;
}

int CWindowGL::GetRenderWidth() {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::GetRenderWidth() called when object not valid.");
        return 0;
    }
    int overrideWidth = GetClassData()->renderWidth;
    return overrideWidth > 0 ? overrideWidth : GetWidth();
}

int CWindowGL::GetRenderHeight() {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::GetRenderHeight() called when object not valid.");
        return 0;
    }
    int overrideHeight = GetClassData()->renderHeight;
    return overrideHeight > 0 ? overrideHeight : GetHeight();
}

bool CWindowGL::SetViewport(float fX, float fY, float fWidth, float fHeight, bool bScissor) {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::SetViewport() called when object not valid.");
        return false;
    }
    const int W = GetRenderWidth();
    const int H = GetRenderHeight();
    const int px = Nearest(fX * W);
    const float height = fHeight * H;
    // GL measures y from the bottom, the caller from the top. With H = 600, fY = 0 and fHeight =
    // 0.5 the height is 300 and py is 600 - (0 + 300) = 300, the upper half.
    const int py = Nearest(H - (fY * H + height));
    const int pw = Nearest(W * fWidth);
    const int ph = Nearest(height);
    glViewport(px, py, pw, ph);
    ApplyScissor(bScissor, px, py, pw, ph);
    m_scissor = bScissor;
    m_viewX = fX;
    m_viewY = fY;
    m_viewWidth = fWidth;
    m_viewHeight = fHeight;
    // Makes ReapplyViewport use the fractions, so the area scales with the render size.
    m_pixelViewport = false;
    return true;
}

bool CWindowGL::SetViewport(int nX, int nY, int nWidth, int nHeight, bool bScissor) {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::SetViewport() called when object not valid.");
        return false;
    }
    const int W = GetRenderWidth();
    const int H = GetRenderHeight();
    m_pixelX = nX;
    m_pixelY = nY;
    m_pixelWidth = nWidth;
    m_pixelHeight = nHeight;
    m_pixelViewport = true;
    // Keeps the fractions in step with the pixels, but a size of 0 would divide by zero, so the
    // old fractions then stay.
    if (W > 0 && H > 0) {
        m_viewX = static_cast<float>(nX) / W;
        m_viewY = static_cast<float>(nY) / H;
        m_viewWidth = static_cast<float>(nWidth) / W;
        m_viewHeight = static_cast<float>(nHeight) / H;
    }
    // Flips y to GL's bottom-left origin: with H = 600, nY = 10 and nHeight = 100 the lower edge
    // is at 490.
    glViewport(nX, H - nY - nHeight, nWidth, nHeight);
    ApplyScissor(bScissor, nX, H - nY - nHeight, nWidth, nHeight);
    m_scissor = bScissor;
    return true;
}

bool CWindowGL::SetCenteredViewport(float fWidth, float fHeight, bool bScissor) {
    // Half the size is taken off the centre: a width of 0.5 starts at 0.25 and ends at 0.75, a
    // width of 1 starts at 0.
    return SetViewport(0.5f - fWidth * 0.5f, 0.5f - fHeight * 0.5f, fWidth, fHeight, bScissor);
}

// Replays the last request in the form it was made: a pixel viewport keeps its size and its
// distance from the top-left corner, a fractional one is computed anew from the current render
// size.
bool CWindowGL::ReapplyViewport() {
    if (m_pixelViewport)
        return SetViewport(m_pixelX, m_pixelY, m_pixelWidth, m_pixelHeight, m_scissor);
    return SetViewport(m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_scissor);
}

void CWindowGL::SetRenderSize(int nWidth, int nHeight) {
    ClassData& data = *GetClassData();
    data.renderWidth = nWidth;
    data.renderHeight = nHeight;
    // With no active window the new size is merely stored; it takes effect when SetAsActiveWindow
    // re-applies a viewport.
    if (data.activeWindow)
        data.activeWindow->ReapplyViewport();
}
