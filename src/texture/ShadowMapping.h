// ShadowMapping.h: the shared render targets of shadow-casting effects: a depth texture, two
// colour textures (blur and accumulation) and three frame buffer objects to render into them.
//
// They live in CUtilGL, where plugin libraries find them; the host only creates them (while
// loading starts) and releases them (when the render context is deleted). A failed set-up
// leaves null pointers and zero handles, and nothing half made.
#pragma once

namespace UtilGL::Texturing {
class CTexture2D;
class CTextureDepth;
}

struct ShadowMapObjects {
    int depthFBO = 0;    // depth-map size, colour buffer, no depth or stencil
    int blurFBO = 0;     // colour-texture size, depth buffer only: bound with a texture
    int accumFBO = 0;    // as the blur FBO
    UtilGL::Texturing::CTextureDepth* depthTexture = nullptr;  // owned
    UtilGL::Texturing::CTexture2D* blurTexture = nullptr;      // owned, flat black
    UtilGL::Texturing::CTexture2D* accumTexture = nullptr;     // owned, flat black
};

// Supported when the driver has both GL_ARB_shadow and GL_EXT_framebuffer_object.
bool InitShadowMapping(int nDepthWidth, int nDepthHeight, int nWidth, int nHeight, int nColorBits, int nDepthBits);
// False when shadow mapping is not supported (there is nothing to release).
bool FreeShadowMapping();
