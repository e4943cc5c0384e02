// RenderContextSettings.cpp: the render context's requested settings and what it reports,
// apart from its creation, so that code that only reads them (the state cache, effects in a
// plugin library) takes none of the window and context code.
#include "gl/RenderContext.h"

#include <iterator>

#include "gl/UtilGL.h"

namespace UtilGL::RenderContext {

bool SetDestinationAlphaBits(unsigned nBits) {
    CUtilGL::Instance()->alphaBits = static_cast<int>(nBits);
    return true;
}

bool SetMultisampling(int nSamples) {
    CUtilGL::Instance()->samples = nSamples;
    return true;
}

int GetMultisampling() { return CUtilGL::Instance()->samples; }

bool GetPixelFormatDescriptor(PIXELFORMATDESCRIPTOR* pDescriptor) {
    const CUtilGL& gl = *CUtilGL::Instance();
    if (gl.colorBits < 1 || !pDescriptor)
        return false;
    *pDescriptor = gl.pixelFormat;
    return true;
}

HGLRC GetHGLRC() { return CUtilGL::Instance()->hglrc; }

std::string GetVendor() { return CUtilGL::Instance()->vendor; }
std::string GetRenderer() { return CUtilGL::Instance()->renderer; }

int GetMultisamplingModeCount() { return static_cast<int>(CUtilGL::Instance()->multisamplingModes.size()); }

bool GetMultisamplingMode(int nIndex, int* pSamples, int* pPixelFormat) {
    const auto& modes = CUtilGL::Instance()->multisamplingModes;
    if (nIndex < 0 || nIndex >= static_cast<int>(modes.size()))
        return false;
    auto mode = modes.begin();
    std::advance(mode, nIndex);
    if (pSamples)
        *pSamples = mode->first;
    if (pPixelFormat)
        *pPixelFormat = mode->second;
    return true;
}

CGLExtensions& GetExtensions() { return CUtilGL::Instance()->extensions; }

int GetTextureUnitCount() {
    if (!CUtilGL::Instance()->extensions.GL_ARB_multitexture)
        return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return units;
}

} // namespace UtilGL::RenderContext
