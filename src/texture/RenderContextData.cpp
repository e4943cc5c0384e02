// RenderContextData.cpp: the texture subsystem's share of the render context data.
#include "texture/RenderContextData.h"

#include "gl/UtilGL.h"

const CGLExtensions& GLExtensionTable()
{
    return CUtilGL::Instance()->extensions;
}

// Held here until CUtilGL carries them; then plugins, which share CUtilGL, share these too.
UtilGL::Texturing::TexturingInfo& TexturingData()
{
    static UtilGL::Texturing::TexturingInfo s_info;
    return s_info;
}

UtilGL::FBO::FBORegistry& FBOData()
{
    static UtilGL::FBO::FBORegistry s_registry;
    return s_registry;
}

ShadowMapObjects& ShadowData()
{
    static ShadowMapObjects s_shadows;
    return s_shadows;
}
