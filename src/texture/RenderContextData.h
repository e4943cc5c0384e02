// RenderContextData.h: where the texture subsystem finds what belongs to the render
// context: its extension table, the texturing info, the frame buffer object registry and the
// shadow-mapping targets.
#pragma once

#include "gl/GLExtensions.h"
#include "texture/FBORegistry.h"
#include "texture/ShadowMapping.h"
#include "texture/TextureRegistry.h"

const CGLExtensions& GLExtensionTable();
UtilGL::Texturing::TexturingInfo& TexturingData();
UtilGL::FBO::FBORegistry& FBOData();
ShadowMapObjects& ShadowData();
