// ShadowMapping.h: the shared render targets of shadow-casting effects: a depth texture, two
// colour textures (blur and accumulation) and three frame buffer objects to render into them.
//
// They live in CUtilGL (gl/ContextObjects.h), where plugin libraries find them; the host
// only creates them (while loading starts) and releases them (when the render context is
// deleted). A failed set-up leaves null pointers and zero handles, and nothing half made.
#pragma once

#include "gl/ContextObjects.h"

// Supported when the driver has both GL_ARB_shadow and GL_EXT_framebuffer_object.
bool InitShadowMapping(int nDepthWidth, int nDepthHeight, int nWidth, int nHeight, int nColorBits, int nDepthBits);
// False when shadow mapping is not supported (there is nothing to release).
bool FreeShadowMapping();
