// RenderContextData.cpp: the texture subsystem's share of the render context data.
#include "texture/RenderContextData.h"

#include "gl/UtilGL.h"

const CGLExtensions& GLExtensionTable()
{
    return CUtilGL::Instance()->extensions;
}

UtilGL::Texturing::TexturingInfo& TexturingData()
{
    return CUtilGL::Instance()->texturing;
}

UtilGL::FBO::FBORegistry& FBOData()
{
    return CUtilGL::Instance()->fbos;
}

ShadowMapObjects& ShadowData()
{
    return CUtilGL::Instance()->shadowMaps;
}
