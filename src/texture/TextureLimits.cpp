// TextureLimits.cpp: device texture size limit, the optional cap below it, the renderer
// that cannot take anisotropy, the renderers that run on the processor.
#include "texture/TextureLimits.h"

#include <GL/gl.h>

#include <string>

#include "gl/RenderContext.h"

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
    return UtilGL::RenderContext::GetRenderer().find("llvmpipe") != std::string::npos;
}

bool RendererRunsOnTheProcessor()
{
    const std::string renderer = UtilGL::RenderContext::GetRenderer();
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

}  // namespace UtilGL::Texturing
