// Rendering.h: UtilGL::Rendering, screen-aligned quads drawn under whatever matrices are
// current (loading picture, progress bars, fades).
//
// Positions and sizes are fractions of the current viewport, origin at its top-left corner;
// the angle is in degrees; the colour is 4 floats; the blend codes are those of
// GLUtil::States SRCBLEND/DSTBLEND. Lighting is left off, depth testing on, blending off.
#pragma once

class CTexture;

namespace UtilGL::Rendering {

// Textures what is drawn next with pTexture (its own Bind()), modulated by the current
// colour; null turns texturing off, so that surfaces are plain coloured.
void UseSurfaceTexture(CTexture* pTexture);

// A null texture draws a plain coloured quad; a texture is bound with its own Bind().
bool DrawQuad(CTexture* pTexture, float fX, float fY, float fWidth, float fHeight, float fAngle,
              const float* pColor, unsigned nSrcBlend, unsigned nDstBlend);
bool DrawCenteredQuad(CTexture* pTexture, float fCenterX, float fCenterY, float fWidth, float fHeight,
                      float fAngle, const float* pColor, unsigned nSrcBlend, unsigned nDstBlend);

} // namespace UtilGL::Rendering
