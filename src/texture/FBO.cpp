// FBO.cpp: frame buffer object creation, binding and release.
#include "texture/FBO.h"

#include <GL/glext.h>

#include "gl/WindowGL.h"
#include "log/Logger.h"
#include "texture/RenderContextData.h"
#include "texture/Texture2D.h"

namespace {

// Colour 24 or 32; anything else is corrected to 32.
GLenum ColorFormat(int* pBits)
{
    // The bit count is passed by pointer so that the correction reaches the constructor, which
    // stores it: a request for 16 picks GL_RGBA8 and leaves 32 for GetColorBits() to report.
    if (*pBits == 24)
        return GL_RGB8;
    if (*pBits != 32) {
        CLogger::Instance().Write("\nWARNING - CFBO::CFBO() : nColorRBOBits must be 24 or 32 (is %d)", *pBits);
        *pBits = 32;
    }
    return GL_RGBA8;
}

// Looks the count up in a table and falls back to 8 bits, writing the 8 back to the caller: 5 is
// logged as 5, then stored as 8. A count of 0 never gets here, since the constructor takes it as
// no stencil buffer.
GLenum StencilFormat(int* pBits)
{
    static const struct { int bits; GLenum format; } kStencilFormats[] = {
        {1, GL_STENCIL_INDEX1_EXT}, {4, GL_STENCIL_INDEX4_EXT}, {8, GL_STENCIL_INDEX8_EXT}, {16, GL_STENCIL_INDEX16_EXT},
    };
    for (const auto& entry : kStencilFormats) {
        if (entry.bits == *pBits)
            return entry.format;
    }
    CLogger::Instance().Write("\nWARNING - CFBO::CFBO() : nStencilRBOBits must be 1, 4, 8 or 16 (is %d)", *pBits);
    *pBits = 8;
    return GL_STENCIL_INDEX8_EXT;
}

// A render buffer with storage; false when the driver gave no name.
bool MakeRenderbuffer(GLuint* pName, GLenum format, int nWidth, int nHeight)
{
    const CGLExtensions& ext = GLExtensionTable();
    ext.glGenRenderbuffersEXT(1, pName);
    if (*pName == 0)
        return false;
    // Storage goes to whichever render buffer is bound, so the new name has to be bound first. It
    // stays bound on return.
    ext.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, *pName);
    ext.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, nWidth, nHeight);
    return true;
}

}  // namespace

// Makes the OpenGL objects but attaches none of them; Bind() does that. The extension's entry
// points must already be resolved, which UtilGL::FBO::Create checks before constructing.
CFBO::CFBO(int nWidth, int nHeight, int nColorRBOBits, int nDepthRBOBits, int nStencilRBOBits)
{
    CLogger& log = CLogger::Instance();
    const CGLExtensions& ext = GLExtensionTable();
    log.Write("\nCreating new FBO:");
    log.Write("\n  -Width   : %d", nWidth);
    log.Write("\n  -Height  : %d", nHeight);
    log.Write("\n  -Color   : %d", nColorRBOBits);
    log.Write("\n  -Depth   : %d", nDepthRBOBits);
    log.Write("\n  -Stencil : %d", nStencilRBOBits);

    ext.glGenFramebuffersEXT(1, &m_framebuffer);

    // A part that was not requested counts as OK, so a bit count of 0 does not make the object
    // invalid.
    bool bColorOK = true;
    if (nColorRBOBits != 0) {
        const GLenum format = ColorFormat(&nColorRBOBits);
        bColorOK = MakeRenderbuffer(&m_colorBuffer, format, nWidth, nHeight);
    }

    bool bDepthOK = true;
    bool bStencilOK = true;
    // Only the exact pair 24 and 8 shares one texture: 24/0 makes a depth render buffer alone,
    // 16/8 makes two render buffers. The test sees the counts before correction, so 20/8 is
    // corrected to 24/8 yet keeps separate buffers.
    const bool bPacked = nDepthRBOBits == 24 && nStencilRBOBits == 8;
    if (bPacked) {
        // Attached to both depth and stencil when the frame buffer is bound.
        glGenTextures(1, &m_depthStencilTexture);
        glBindTexture(GL_TEXTURE_2D, m_depthStencilTexture);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete for sampling.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // The null pointer reserves the storage without filling it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8_EXT, nWidth, nHeight, 0, GL_DEPTH_STENCIL_EXT,
                     GL_UNSIGNED_INT_24_8_EXT, nullptr);
    } else {
        if (nDepthRBOBits != 0) {
            if (nDepthRBOBits != 16 && nDepthRBOBits != 24 && nDepthRBOBits != 32) {
                log.Write("\nWARNING - CFBO::CFBO() : nDepthRBOBits must be 16, 24 or 32 (is %d)", nDepthRBOBits);
                nDepthRBOBits = 24;
            }
            // Every accepted precision gets 24-bit storage.
            bDepthOK = MakeRenderbuffer(&m_depthBuffer, GL_DEPTH_COMPONENT24, nWidth, nHeight);
        }
        if (nStencilRBOBits != 0) {
            const GLenum format = StencilFormat(&nStencilRBOBits);
            bStencilOK = MakeRenderbuffer(&m_stencilBuffer, format, nWidth, nHeight);
        }
    }

    log.Write("\nGot Handles:");
    log.Write("\n  FBO     : %u", m_framebuffer);
    log.Write("\n  Color   : %u", m_colorBuffer);
    if (bPacked) {
        log.Write("\n  Packed depth24stencil8 texture: %u", m_depthStencilTexture);
    } else {
        log.Write("\n  Depth   : %u", m_depthBuffer);
        log.Write("\n  Stencil : %u", m_stencilBuffer);
    }

    m_attachedTexture = nullptr;
    // An invalid object may still hold some OpenGL names, so Destroy() is needed for it too.
    m_valid = m_framebuffer != 0 && bColorOK && bDepthOK && bStencilOK;
    m_width = nWidth;
    m_height = nHeight;
    // These are the counts after correction. An accepted depth of 16 or 32 is kept as requested,
    // whatever the storage.
    m_colorBits = nColorRBOBits;
    m_depthBits = nDepthRBOBits;
    m_stencilBits = nStencilRBOBits;
}

bool CFBO::Bind(UtilGL::Texturing::CTexture2D* pTexture)
{
    if (!m_valid)
        return false;
    const CGLExtensions& ext = GLExtensionTable();
    // The attachment calls below act on the bound frame buffer, so this comes first.
    ext.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_framebuffer);
    // The colour target is set on every call. Without a texture, a m_colorBuffer of 0 detaches
    // whatever an earlier Bind() left there.
    if (pTexture)
        ext.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, pTexture->GetHandle(), 0);
    else
        ext.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_colorBuffer);
    if (m_depthBuffer != 0)
        ext.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_depthBuffer);
    if (m_stencilBuffer != 0)
        ext.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_stencilBuffer);
    if (m_depthStencilTexture != 0) {
        ext.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, m_depthStencilTexture, 0);
        ext.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, m_depthStencilTexture, 0);
    }
    // The render size follows the colour target: a 256 x 256 texture on a 512 x 512 object gives
    // 256 x 256.
    if (pTexture)
        CWindowGL::SetRenderSize(pTexture->GetWidth(), pTexture->GetHeight());
    else
        CWindowGL::SetRenderSize(m_width, m_height);
    // Kept as a plain pointer: the texture is not owned, and Destroy() only forgets it.
    m_attachedTexture = pTexture;
    // True does not mean complete; UtilGL::FBO::Bind asks CheckStatus() afterwards.
    return true;
}

// The destructor makes no OpenGL calls, so this must run before deletion while the render context
// still exists. At process exit DiscardFBOs leaves it out.
bool CFBO::Destroy()
{
    const CGLExtensions& ext = GLExtensionTable();
    if (m_framebuffer != 0)
        ext.glDeleteFramebuffersEXT(1, &m_framebuffer);
    for (GLuint* pBuffer : {&m_colorBuffer, &m_depthBuffer, &m_stencilBuffer}) {
        if (*pBuffer != 0)
            ext.glDeleteRenderbuffersEXT(1, pBuffer);
    }
    if (m_depthStencilTexture != 0)
        glDeleteTextures(1, &m_depthStencilTexture);
    m_valid = false;
    m_width = m_height = 0;
    m_attachedTexture = nullptr;
    m_colorBits = m_depthBits = m_stencilBits = 0;
    // With the names back at 0, a second call deletes nothing.
    m_framebuffer = m_colorBuffer = m_depthBuffer = m_stencilBuffer = m_depthStencilTexture = 0;
    return true;
}
