// TextureLimits.cpp: device texture size limit and the optional cap below it.
#include "texture/TextureLimits.h"

#include <GL/gl.h>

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

}  // namespace UtilGL::Texturing
