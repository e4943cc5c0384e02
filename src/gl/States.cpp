// States.cpp: the render state cache: Set skips what is already so, defaults load with each context.
#include "gl/States.h"

#include "gl/RenderContext.h"
#include "gl/UtilGL.h"
#include "log/Logger.h"

namespace GLUtil {

// Every cached value starts as kInvalid, which no listed value equals, so the first Set of a state
// reaches OpenGL. The blend pair starts at OpenGL's own initial factors, and scale 1 with bias 0
// leaves colours unchanged.
StateCache::StateCache()
    : values{}, locked{}, unitValues{}, unitLocked{}, blendSrc(GL_ONE), blendDst(GL_ZERO), colorBias{0, 0, 0, 0},
      colorScale{1, 1, 1, 1} {
    for (unsigned& value : values)
        value = kInvalid;
    for (auto& unit : unitValues)
        for (unsigned& value : unit)
            value = kInvalid;
}

namespace States {
namespace {

// Enumerated values, in code order; kNone ends a shorter list.
constexpr GLenum kNone = 0xFFFFFFFFu;
// The position in each of these tables is the number callers pass to Set, so reordering one
// changes the meaning of existing calls. CULLMODE 1, for example, is GL_BACK.
constexpr GLenum kCullModes[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
constexpr GLenum kFrontFaces[] = {GL_CW, GL_CCW};
constexpr GLenum kShadeModels[] = {GL_FLAT, GL_SMOOTH};
constexpr GLenum kPolygonModes[] = {GL_POINT, GL_LINE, GL_FILL};
constexpr GLenum kDepthFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum kBuffers[] = {GL_NONE, GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// Destination colour (4, 5) comes before the alpha factors, unlike the GL enum order.
constexpr GLenum kBlendFactors[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR,          GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,     GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
constexpr GLenum kTexGenModes[] = {GL_OBJECT_LINEAR, GL_EYE_LINEAR, GL_SPHERE_MAP, GL_NORMAL_MAP_ARB,
                                   GL_REFLECTION_MAP_ARB};

// Capabilities of the on/off global states; 0 for the enumerated ones.
constexpr GLenum kCapabilities[StateCache::kGlobalStates] = {
    GL_CULL_FACE, 0, 0, 0, 0, GL_BLEND, GL_FOG, GL_DEPTH_TEST, 0, 0, GL_STENCIL_TEST, 0, 0, GL_ALPHA_TEST,
    GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7, 0, 0};

// Indexed directly by ETexUnitState from TEXTURE1D to TEXGEN_R, so Q must stand before R here as
// it does in the enum.
constexpr GLenum kUnitCapabilities[] = {GL_TEXTURE_1D,    GL_TEXTURE_2D,    GL_TEXTURE_3D,    GL_TEXTURE_CUBE_MAP_ARB,
                                        GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R};
// Indexed by the distance from TEXGENMODE_S: TEXGENMODE_Q is 10, TEXGENMODE_S is 8, and entry 2 is
// GL_Q.
constexpr GLenum kTexGenCoords[] = {GL_S, GL_T, GL_Q, GL_R};

// In EState order. Enumerated entries are table positions: the 2 for POLYGONMODE is GL_FILL, the 1
// for ZFUNC is GL_LESS, and the last two give the blend factors GL_ONE and GL_ZERO.
constexpr unsigned kDefaults[StateCache::kGlobalStates] = {1, 1, 1, 1, 2, 0, 0, 1, 1, 1, 0, 2, 2,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

// The table's length comes from its type, so adding an entry widens the accepted range by itself.
// On failure out is left untouched.
template <size_t N>
bool Lookup(const GLenum (&table)[N], unsigned value, GLenum& out) {
    if (value >= N)
        return false;
    out = table[value];
    return true;
}

void Toggle(GLenum capability, unsigned value) {
    if (value)
        glEnable(capability);
    else
        glDisable(capability);
}

// Issues the OpenGL call of a global state; false for a value outside its list.
bool Apply(StateCache& cache, EState state, unsigned value) {
    GLenum mapped = 0;
    switch (state) {
    case CULLMODE:
        if (!Lookup(kCullModes, value, mapped))
            return false;
        glCullFace(mapped);
        return true;
    case FRONTFACE:
        if (!Lookup(kFrontFaces, value, mapped))
            return false;
        glFrontFace(mapped);
        return true;
    case SHADEMODEL:
        if (!Lookup(kShadeModels, value, mapped))
            return false;
        glShadeModel(mapped);
        return true;
    case POLYGONMODE:
        if (!Lookup(kPolygonModes, value, mapped))
            return false;
        glPolygonMode(GL_FRONT_AND_BACK, mapped);
        return true;
    case ZBUFFERWRITE:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        return true;
    case ZFUNC:
        if (!Lookup(kDepthFuncs, value, mapped))
            return false;
        glDepthFunc(mapped);
        return true;
    case READBUFFER:
        if (!Lookup(kBuffers, value, mapped))
            return false;
        glReadBuffer(mapped);
        return true;
    case DRAWBUFFER:
        if (!Lookup(kBuffers, value, mapped))
            return false;
        glDrawBuffer(mapped);
        return true;
    // glBlendFunc takes both factors at once, so the cache remembers the pair and changing one
    // sends the other again. From GL_ONE and GL_ZERO, SRCBLEND 6 sends GL_SRC_ALPHA with GL_ZERO;
    // DSTBLEND 7 then sends GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA.
    case SRCBLEND:
    case DSTBLEND:
        if (!Lookup(kBlendFactors, value, mapped))
            return false;
        (state == SRCBLEND ? cache.blendSrc : cache.blendDst) = mapped;
        glBlendFunc(cache.blendSrc, cache.blendDst);
        return true;
    // The remaining states are the on/off ones, each with an entry in kCapabilities. A new
    // enumerated state needs its own case, or its 0 would be toggled as a capability.
    default:
        Toggle(kCapabilities[state], value);
        return true;
    }
}

// Checks nothing: a generation mode must already be within kTexGenModes, which SetChanged tests
// and LoadDefaults meets with its constant. The call affects whichever unit is active in OpenGL.
void ApplyUnit(ETexUnitState state, unsigned value) {
    if (state <= TEXGEN_R)
        Toggle(kUnitCapabilities[state], value);
    else
        glTexGeni(kTexGenCoords[state - TEXGENMODE_S], GL_TEXTURE_GEN_MODE, static_cast<GLint>(kTexGenModes[value]));
}

// Selects a unit for LoadDefaults; the texturing info keeps the choice.
void SelectUnit(CUtilGL& gl, int nUnit) {
    if (gl.extensions.glActiveTextureARB)
        gl.extensions.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(nUnit));
    // Set picks its cache row by this number, so it must follow OpenGL's active unit, or values
    // would be recorded for the wrong one.
    gl.activeTextureUnit = nUnit;
}

} // namespace

bool SetChanged(EState state, unsigned value) {
    // Tested before the id indexes any array; the unsigned cast makes a negative id fail too.
    if (static_cast<unsigned>(state) >= StateCache::kGlobalStates) {
        CLogger::Instance().Write("\nWARNING - GLUtil::States::Set(): Invalid state change. State = %u, value = %u.",
                                  static_cast<unsigned>(state), value);
        return false;
    }
    StateCache& cache = CUtilGL::Instance()->states;
    // Repeats the test of the inline Set, so a direct call also respects locks and skips unchanged
    // values.
    if (cache.locked[state] || cache.values[state] == value)
        return true;
    if (!Apply(cache, state, value)) {
        CLogger::Instance().Write("\nWARNING - GLUtil::States::Set(): Invalid state change. State = %u, value = %u.",
                                  static_cast<unsigned>(state), value);
        return false;
    }
    // Recorded only after Apply accepted the value, so a rejected one leaves cache and OpenGL as
    // they were.
    cache.values[state] = value;
    return true;
}

bool SetChanged(ETexUnitState state, unsigned value) {
    CUtilGL& gl = *CUtilGL::Instance();
    const int unit = gl.activeTextureUnit;
    const bool validState = static_cast<unsigned>(state) < StateCache::kUnitStates;
    // The generation modes have five values, 0 to 4; the on/off states below them take any number.
    if (!validState || (state >= TEXGENMODE_S && value > 4)) {
        CLogger::Instance().Write(
            "\nWARNING - GLUtil::States::Set() Invalid texturingunit state change. State = %u, value = %u.",
            static_cast<unsigned>(state), value);
        return false;
    }
    // Units past the cache's eight are passed through uncached.
    if (unit < 0 || unit >= StateCache::kUnits) {
        // There is no cache row for such a unit, so each call reaches OpenGL and no lock can hold
        // it back.
        ApplyUnit(state, value);
        return true;
    }
    StateCache& cache = gl.states;
    if (cache.unitLocked[unit][state] || cache.unitValues[unit][state] == value)
        return true;
    ApplyUnit(state, value);
    cache.unitValues[unit][state] = value;
    return true;
}

// Changes only the cache and makes no OpenGL call. The blend pair stays as it was; LoadDefaults
// puts it right by sending both factors.
bool Invalidate() {
    StateCache& cache = CUtilGL::Instance()->states;
    for (int i = 0; i < StateCache::kGlobalStates; ++i) {
        cache.values[i] = StateCache::kInvalid;
        cache.locked[i] = false;
    }
    for (int unit = 0; unit < StateCache::kUnits; ++unit)
        for (int i = 0; i < StateCache::kUnitStates; ++i) {
            cache.unitValues[unit][i] = StateCache::kInvalid;
            cache.unitLocked[unit][i] = false;
        }
    return true;
}

// Needs the context current and the extension table filled. Locked states are left alone and
// matching ones skipped, so sending everything takes a call to Invalidate first.
bool LoadDefaults() {
    CUtilGL& gl = *CUtilGL::Instance();
    StateCache& cache = gl.states;
    for (int i = 0; i < StateCache::kGlobalStates; ++i) {
        if (cache.locked[i] || cache.values[i] == kDefaults[i])
            continue;
        // The result can be ignored because every default lies within its state's table.
        Apply(cache, static_cast<EState>(i), kDefaults[i]);
        cache.values[i] = kDefaults[i];
    }
    const bool multitexture = gl.extensions.GL_ARB_multitexture != 0;
    const int units = UtilGL::RenderContext::GetTextureUnitCount();
    // Stops at the smaller of the driver's count and the cache's rows: 4 units load 0 to 3, 16
    // units load 0 to 7.
    for (int unit = 0; unit < units && unit < StateCache::kUnits; ++unit) {
        if (multitexture)
            SelectUnit(gl, unit);
        for (ETexUnitState target : {TEXTURE1D, TEXTURE2D, TEXTURE3D, TEXTURECUBEMAP})
            Set(target, 0);
        for (int i = TEXGEN_S; i <= TEXGENMODE_R; ++i) {
            // Generation is switched off, and mode 1 is GL_EYE_LINEAR, OpenGL's own initial mode.
            const unsigned wanted = i <= TEXGEN_R ? 0 : 1;
            if (cache.unitLocked[unit][i] || cache.unitValues[unit][i] == wanted)
                continue;
            ApplyUnit(static_cast<ETexUnitState>(i), wanted);
            cache.unitValues[unit][i] = wanted;
        }
    }
    if (multitexture)
        SelectUnit(gl, 0);
    // Not cached: nothing else changes these.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes filled polygons slightly away in depth, so lines drawn over the same surface aren't
    // hidden by it.
    glPolygonOffset(1.0f, 1.0f);
    glLineWidth(1.0f);
    // Normals are brought back to unit length after the modelview transform, so a scaled world
    // matrix doesn't change the lighting.
    glEnable(GL_NORMALIZE);
    for (int i = 0; i < 4; ++i) {
        cache.colorBias[i] = 0.0f;
        cache.colorScale[i] = 1.0f;
    }
    // SetPixelFormat may have lowered the count to 1, in which case this stays off.
    if (UtilGL::RenderContext::GetMultisampling() > 1)
        glEnable(GL_MULTISAMPLE_ARB);
    return true;
}

// Each channel is scaled first and then shifted: with scale 0.5 and bias 0.25, an input of 1
// becomes 0.75. The colour isn't cached, so every call reaches OpenGL.
void SetColor(float r, float g, float b, float a) {
    const StateCache& cache = CUtilGL::Instance()->states;
    glColor4f(r * cache.colorScale[0] + cache.colorBias[0], g * cache.colorScale[1] + cache.colorBias[1],
              b * cache.colorScale[2] + cache.colorBias[2], a * cache.colorScale[3] + cache.colorBias[3]);
}

} // namespace States
} // namespace GLUtil
