// FBO.h: CFBO, one frame buffer object with its optional colour, depth and stencil render
// buffers, or a packed depth-stencil texture.
//
// Creation never fails loudly: unsupported bit counts are corrected with a warning, and a
// missing OpenGL name leaves the object invalid (UtilGL::FBO::Create then discards it).
// Binding can take a 2D texture as the colour target and tells the window layer the size of
// the render target, so that the viewport follows. The field order is shared with plugins.
#pragma once

// The stand-in first: it defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

namespace UtilGL::Texturing {
class CTexture2D;
}

class CFBO {
public:
    CFBO(int nWidth, int nHeight, int nColorRBOBits, int nDepthRBOBits, int nStencilRBOBits);
    ~CFBO() = default;
    CFBO(const CFBO&) = delete;
    CFBO& operator=(const CFBO&) = delete;

    // Null texture: the colour render buffer (or none) is the colour target.
    bool Bind(UtilGL::Texturing::CTexture2D* pTexture);
    // Deletes every OpenGL object of the frame buffer and empties the fields.
    bool Destroy();

    bool IsValid() const { return m_valid; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetColorBits() const { return m_colorBits; }
    int GetDepthBits() const { return m_depthBits; }
    int GetStencilBits() const { return m_stencilBits; }
    GLuint GetFramebuffer() const { return m_framebuffer; }
    GLuint GetColorBuffer() const { return m_colorBuffer; }
    GLuint GetDepthBuffer() const { return m_depthBuffer; }
    GLuint GetStencilBuffer() const { return m_stencilBuffer; }
    GLuint GetDepthStencilTexture() const { return m_depthStencilTexture; }
    UtilGL::Texturing::CTexture2D* GetAttachedTexture() const { return m_attachedTexture; }

private:
    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    UtilGL::Texturing::CTexture2D* m_attachedTexture = nullptr;
    int m_colorBits = 0;
    int m_depthBits = 0;
    int m_stencilBits = 0;
    GLuint m_framebuffer = 0;
    GLuint m_colorBuffer = 0;
    GLuint m_depthBuffer = 0;
    GLuint m_stencilBuffer = 0;
    GLuint m_depthStencilTexture = 0;
};
