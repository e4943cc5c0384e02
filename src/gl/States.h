// States.h: GLUtil::States, the render state cache shared by the host and every plugin.
//
// Each Set compares the requested value with the cached one and reaches OpenGL only when
// it differs, so effects can state what they need before each draw for free. States are
// small integers with enumerated values, mapped here to the OpenGL calls. The cache data
// live in the process-wide CUtilGL; UtilGL::RenderContext::Create invalidates the cache and
// loads the defaults with the new context current. A change made behind the cache's back
// (a direct OpenGL call) is invisible to it.
#pragma once

#include "gl/UtilGL.h"

namespace GLUtil {

namespace States {

enum EState {
    CULLING = 0,
    CULLMODE,
    FRONTFACE,
    SHADEMODEL,
    POLYGONMODE,
    BLENDING,
    FOG,
    ZBUFFER,
    ZBUFFERWRITE,
    ZFUNC,
    STENCILBUFFER,
    READBUFFER,
    DRAWBUFFER,
    ALPHATEST,
    LIGHTING,
    LIGHT0,
    LIGHT1,
    LIGHT2,
    LIGHT3,
    LIGHT4,
    LIGHT5,
    LIGHT6,
    LIGHT7,
    SRCBLEND,
    DSTBLEND
};

// Per texture unit; the coordinates go S, T, Q, R (Q before R).
enum ETexUnitState {
    TEXTURE1D = 0,
    TEXTURE2D,
    TEXTURE3D,
    TEXTURECUBEMAP,
    TEXGEN_S,
    TEXGEN_T,
    TEXGEN_Q,
    TEXGEN_R,
    TEXGENMODE_S,
    TEXGENMODE_T,
    TEXGENMODE_Q,
    TEXGENMODE_R
};

// The part of Set that reaches OpenGL or warns.
bool SetChanged(EState state, unsigned value);
bool SetChanged(ETexUnitState state, unsigned value);

// On/off states take any value (non-zero is on); enumerated ones reject values outside
// their list with a warning and change nothing. A locked state reports success. The test
// for an unchanged value is inline: effects call Set many times per frame.
inline bool Set(EState state, unsigned value) {
    const StateCache& cache = CUtilGL::Instance()->states;
    const unsigned id = static_cast<unsigned>(state);
    if (id < StateCache::kGlobalStates && (cache.values[id] == value || cache.locked[id]))
        return true;
    return SetChanged(state, value);
}

// Applies to the active texture unit (CUtilGL::activeTextureUnit).
inline bool Set(ETexUnitState state, unsigned value) {
    const CUtilGL& gl = *CUtilGL::Instance();
    const unsigned id = static_cast<unsigned>(state);
    const unsigned unit = static_cast<unsigned>(gl.activeTextureUnit);
    if (id < StateCache::kUnitStates && unit < StateCache::kUnits &&
        (gl.states.unitValues[unit][id] == value || gl.states.unitLocked[unit][id]))
        return true;
    return SetChanged(state, value);
}
bool Invalidate();
bool LoadDefaults();
// glColor4f of the colour through the cache's scale and bias.
void SetColor(float r, float g, float b, float a);

} // namespace States
} // namespace GLUtil
