// TextureDepth.cpp: depth texture creation and release.
#include "texture/TextureDepth.h"

#include <GL/glext.h>

#include "log/Logger.h"
#include "texture/TextureLimits.h"
#include "texture/TextureRegistry.h"

namespace UtilGL::Texturing {

// Both sides are fixed before OpenGL is asked for anything, and the members are written last, so a
// failed call leaves the object as it was.
bool CTextureDepth::Create(int nWidth, int nHeight, int nComponentSize)
{
    CLogger& log = CLogger::Instance();
    log.Write("\nCreating empty %dx%dx%dbpp depth texture:", nWidth, nHeight, nComponentSize);
    // Each side is lowered on its own, so the proportions may change: with a limit of 4096, 8192 x
    // 1024 becomes 4096 x 1024. Callers must take the real size from GetWidth and GetHeight.
    const int nLimit = GetMaxTextureSize();
    if (nWidth > nLimit) {
        log.Write("\n  Card doesn't support %u width depth textures. Setting width to %u.", nWidth, nLimit);
        nWidth = nLimit;
    }
    if (nHeight > nLimit) {
        log.Write("\n  Card doesn't support %u height depth textures. Setting height to %u.", nHeight, nLimit);
        nHeight = nLimit;
    }

    GLuint handle = 0;
    glGenTextures(1, &handle);
    if (handle == 0) {
        log.Write("ERROR - CTextureDepth::Create():\nUnable to generate new opengl texture handle.");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, handle);
    log.Write("\n Got handle %u. Setting up parameters.", handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is created, while OpenGL's default minifying filter expects mipmaps; without
    // this line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    GLint internalFormat = GL_DEPTH_COMPONENT24;
    switch (nComponentSize) {
    case 16: internalFormat = GL_DEPTH_COMPONENT16; break;
    case 24: internalFormat = GL_DEPTH_COMPONENT24; break;
    case 32: internalFormat = GL_DEPTH_COMPONENT32; break;
    default:
        log.Write("\nWARNING - CTextureDepth::Create : nComponentSize must be 16, 24 or 32 (is %d)", nComponentSize);
        break;
    }
    log.Write("\n Calling glTexImage2D.");
    // The null pointer reserves storage without filling it, so the depths are undefined until
    // something is rendered or cleared into them.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, nWidth, nHeight, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);

    m_handle = handle;
    m_width = nWidth;
    m_height = nHeight;
    return true;
}

// Deletes the handle directly, past the registry. Zeroing it makes a second call harmless, which
// the destructor needs after an explicit Free.
bool CTextureDepth::Free()
{
    if (m_handle == 0)
        return true;
    glDeleteTextures(1, &m_handle);
    m_handle = 0;
    m_width = 0;
    m_height = 0;
    return true;
}

bool CTextureDepth::AddRef()
{
    return AddTextureRef(m_handle);
}

bool CTextureDepth::Release()
{
    return ReleaseTexture(m_handle);
}

}  // namespace UtilGL::Texturing
