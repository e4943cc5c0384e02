// Texture.cpp: what every texture class does the same way with its handle.
#include "texture/Texture.h"

#include "gl/States.h"
#include "texture/RenderContextData.h"

bool CTexture::BaseHook(uint32_t)
{
    return true;
}

bool CTexture::BindHandle(GLuint handle)
{
    // Decided once per process: a cube map or R coordinate generation left on by earlier
    // drawing would override the 2D texture on the active unit.
    static const bool s_bCubeMaps = GLExtensionTable().GL_ARB_texture_cube_map != 0;
    if (s_bCubeMaps) {
        GLUtil::States::Set(GLUtil::States::TEXGEN_R, 0);
        GLUtil::States::Set(GLUtil::States::TEXTURECUBEMAP, 0);
    }
    glBindTexture(GL_TEXTURE_2D, handle);
    return true;
}

bool CTexture::PrioritizeHandle(GLuint handle, float fPriority)
{
    glPrioritizeTextures(1, &handle, &fPriority);
    return true;
}
