// WindowGLSize.cpp: a window's validity, size and aspect, apart from the window code, so
// that drawing code (UtilGL::Rendering in a plugin library) takes none of the window and
// display code with it.
#include "gl/WindowGL.h"

#include "gl/RenderContext.h"
#include "log/Logger.h"

bool CWindowGL::IsValid() const { return UtilGL::RenderContext::GetHGLRC() != nullptr && m_hwnd && m_hdc; }

int CWindowGL::GetWidth() {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::GetWidth() called when object not valid.");
        return 0;
    }
    RECT rect;
    return GetWindowRect(m_hwnd, &rect) ? rect.right - rect.left : 0;
}

int CWindowGL::GetHeight() {
    if (!IsValid()) {
        CLogger::Instance().Write("\nERROR - CWindowGL::GetHeight() called when object not valid.");
        return 0;
    }
    RECT rect;
    return GetWindowRect(m_hwnd, &rect) ? rect.bottom - rect.top : 0;
}

float CWindowGL::GetAspect() {
    if (m_aspect >= 0.0f)
        return m_aspect;
    const int height = GetHeight();
    return height != 0 ? static_cast<float>(GetWidth()) / static_cast<float>(height) : 1.0f;
}

bool CWindowGL::SetAspect(float fAspect) {
    m_aspect = fAspect < 0.01f ? 0.01f : fAspect;
    return true;
}
