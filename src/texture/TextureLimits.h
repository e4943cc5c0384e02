// TextureLimits.h: the largest texture side the loaders create.
//
// That is the device's GL_MAX_TEXTURE_SIZE, lowered by the size cap when one is set. The cap
// lets a run (or a test) behave like a device with smaller textures; 0 means no cap.
#pragma once

namespace UtilGL::Texturing {

void SetTextureSizeCap(int nMaxSize);
int GetMaxTextureSize();

}  // namespace UtilGL::Texturing
