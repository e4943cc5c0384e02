// TextureUnit.h: selection of the active texture unit. The render state cache keys its
// per-unit states by the unit stored here (CUtilGL's active texture unit).
#pragma once

namespace UtilGL::Texturing {

// False for a negative unit, without GL_ARB_multitexture, or at or above the device's
// GL_MAX_TEXTURE_UNITS_ARB; otherwise selects it with glActiveTextureARB and stores it.
bool SetActiveTextureUnit(int nUnit);
int GetActiveTextureUnit();
// Stores the unit without selecting it (a reset of the texturing info).
void SetActiveTextureUnitRecord(int nUnit);

}  // namespace UtilGL::Texturing
