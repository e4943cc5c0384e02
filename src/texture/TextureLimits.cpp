// TextureLimits.cpp: device texture size limit, the optional cap below it, the renderer
// that cannot take anisotropy.
#include "texture/TextureLimits.h"

#include <GL/gl.h>

#include <cstring>

namespace UtilGL::Texturing {

namespace {
int g_nSizeCap = 0;
}

void SetTextureSizeCap(int nMaxSize)
{
    g_nSizeCap = nMaxSize > 0 ? nMaxSize : 0;
}

int GetMaxTextureSize()
{
    GLint nDeviceLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nDeviceLimit);
    if (g_nSizeCap > 0 && g_nSizeCap < nDeviceLimit)
        return g_nSizeCap;
    return nDeviceLimit;
}

bool AnisotropyStallsTheRenderer()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
}

}  // namespace UtilGL::Texturing
