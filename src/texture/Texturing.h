// Texturing.h: the texture subsystem, for a newcomer to start from.
//
// It owns everything the render context holds besides its state cache:
// - image textures (CTexture2D::Load: FreeImage decoding over a CInput, the device limit,
//   mipmaps by the driver, GLU or the box filter (BoxFilter.h), anisotropy, compression)
//   and flat and depth textures (LoadFlat, CTextureDepth);
// - the texture registry: one OpenGL texture per loaded name, holder counts, the first
//   loader's properties, and the texture memory total (emptied by every context creation);
// - the active texture unit selection the state cache keys its unit states by;
// - frame buffer objects (CFBO) and their small integer handles (UtilGL::FBO);
// - the shadow-mapping targets shared with shadow-casting plugins.
// It does not own the render context, the window or the state cache (gl/), nor the streams
// images are read from (io/). Every step is logged; no texture error raises a message box.
#pragma once

#include "texture/FBO.h"
#include "texture/FBORegistry.h"
#include "texture/ShadowMapping.h"
#include "texture/Texture.h"
#include "texture/Texture2D.h"
#include "texture/TextureDepth.h"
#include "texture/TextureLimits.h"
#include "texture/TextureRegistry.h"
#include "texture/TextureUnit.h"
