// TextureLimits.h: the largest texture side the loaders create, whether the renderer can
// take anisotropic filtering, and whether it runs on the processor.
//
// That is the device's GL_MAX_TEXTURE_SIZE, lowered by the size cap when one is set. The cap
// lets a run (or a test) behave like a device with smaller textures; 0 means no cap.
#pragma once

namespace UtilGL::Texturing {

void SetTextureSizeCap(int nMaxSize);
int GetMaxTextureSize();

// Mesa's software renderer (llvmpipe, seen on 22.3) spends up to seconds per frame in its
// anisotropic probe loop where a textured triangle is seen nearly edge-on, as on the
// silhouette of any object in perspective: its filter is not bounded by the maximum
// anisotropy, so that a demo with 4 samples per pixel stalls. There textures go without
// anisotropy; the player logs it.
bool AnisotropyStallsTheRenderer();

// Mesa's software renderers (llvmpipe, softpipe): what they draw, including the mipmap levels
// they generate, is drawn on the processor.
bool RendererRunsOnTheProcessor();

}  // namespace UtilGL::Texturing
