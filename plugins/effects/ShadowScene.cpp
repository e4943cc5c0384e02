// ShadowScene.cpp: the scene, with shadow mapping when the host's targets exist.
#include "effects/ShadowScene.h"

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>
#include <GL/glext.h>

#include "common/TextureResource.h"
#include "gl/RenderContext.h"
#include "gl/States.h"
#include "gl/Transforming.h"
#include "log/Logger.h"
#include "texture/FBORegistry.h"
#include "texture/RenderContextData.h"
#include "texture/Rendering.h"
#include "texture/Texture2D.h"
#include "texture/TextureDepth.h"
#include "texture/TextureUnit.h"

namespace OrbEffects {

using namespace GLUtil::States;
using UtilGL::Transforming::SetMatrix;
using UtilGL::Transforming::ClearMatrix;
using UtilGL::Transforming::MATRIX_PROJECTION;
using UtilGL::Transforming::MATRIX_VIEW;
using UtilGL::Transforming::MATRIX_WORLD;

namespace {

// Draws a cube above a floor in one lit pass, or in three when shadows work: depth seen from the
// light, ambient light, then the light added through a depth comparison. LoadData finds the
// textures and builds the meshes, without which DoFrame draws nothing. The light's matrices and
// the cube's are recomputed on each use, so the passes agree only while they get the same effect
// time. The passes share the depth texture and OpenGL state, which DoFrame sets again after the
// depth pass.
const CVector3 kEye(0.0f, 5.5f, 11.0f);
const CVector3 kTarget(0.0f, 0.5f, 0.0f);
const CVector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kCubeHeight = 1.6f;

CTextureResource* SlotTexture(const CEffect& effect, const ResourceList& resources, const char* szSlot) {
    std::string name;
    effect.GetResourceSlotValue(effect.FindResourceSlot(szSlot), &name);
    CTextureResource* pResource = FindTextureResource(resources, name);
    if (!pResource) {
        CLogger::Instance().Write("\nERROR - ShadowScene::LoadData(): no texture resource \"%s\" for %s", name.c_str(),
                                  szSlot);
    }
    return pResource;
}

void BindSurface(CTextureResource* pResource) {
    UtilGL::Rendering::UseSurfaceTexture(pResource ? pResource->GetTexture() : nullptr);
}

// Texture unit 1 generates, for every vertex, its position in the light's clip space scaled
// into 0..1: the shadow map's coordinates and the depth to compare. The planes are given
// while the modelview holds the camera's view, so they apply to world positions.
void EnableShadowLookup(const CMatrix& lightClip, GLuint depthTexture) {
    UtilGL::Texturing::SetActiveTextureUnit(1);
    Set(TEXTURE2D, 1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    // Sampling now yields 1 where the generated depth is at most the stored one, else 0: depth 0.7
    // against a stored 0.5 is in shadow. GL_MODULATE multiplies the lit colour by that result.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_LUMINANCE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Maps -1..1 to 0..1 once divided by w: -1 gives 0, 0 gives 0.5. The elements not written here
    // come from CMatrix's default.
    CMatrix bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[3] = bias.m[7] = bias.m[11] = 0.5f;
    const CMatrix planes = bias * lightClip;
    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    const ETexUnitState gens[4] = {TEXGEN_S, TEXGEN_T, TEXGEN_R, TEXGEN_Q};
    const ETexUnitState modes[4] = {TEXGENMODE_S, TEXGENMODE_T, TEXGENMODE_R, TEXGENMODE_Q};
    for (int i = 0; i < 4; ++i) {
        Set(modes[i], 1);  // eye linear
        glTexGenfv(coords[i], GL_EYE_PLANE, &planes.m[i * 4]);
        Set(gens[i], 1);
    }
    UtilGL::Texturing::SetActiveTextureUnit(0);
}

// Leaves unit 0 active again, which the surface texture binding in later passes relies on.
void DisableShadowLookup() {
    UtilGL::Texturing::SetActiveTextureUnit(1);
    for (ETexUnitState state : {TEXGEN_S, TEXGEN_T, TEXGEN_R, TEXGEN_Q, TEXTURE2D}) {
        Set(state, 0);
    }
    UtilGL::Texturing::SetActiveTextureUnit(0);
}

}  // namespace

CShadowScene::CShadowScene() {
    DefineResourceSlot("Floor", "Texture2D");
    DefineResourceSlot("Texture", "Texture2D");
    DefineVar("Spin", &m_spin);
    DefineVar("Light", &m_light);
}

bool CShadowScene::LoadData(const ResourceList& resources) {
    // Both slots are looked up before the test, so two missing textures are both logged.
    m_pFloor = SlotTexture(*this, resources, "Floor");
    m_pCube = SlotTexture(*this, resources, "Texture");
    if (!m_pFloor || !m_pCube) {
        return false;
    }
    m_floor = Mesh::Plane(7.0f, 3.0f);
    m_cube = Mesh::Cube(1.0f);
    return true;
}

bool CShadowScene::Free() {
    // The resources are only forgotten here, not deleted; this class does not own them.
    m_pFloor = m_pCube = nullptr;
    m_floor = Mesh();
    m_cube = Mesh();
    return true;
}

// The handle is read only after the pointer test. Multitexture is required because the shadow
// lookup occupies unit 1 beside the surface texture.
bool CShadowScene::ShadowTargetsAvailable() {
    const CGLExtensions& gl = UtilGL::RenderContext::GetExtensions();
    const ShadowMapObjects& shadows = ShadowData();
    return gl.GL_ARB_shadow && gl.GL_ARB_depth_texture && gl.GL_EXT_framebuffer_object &&
           gl.GL_ARB_multitexture && shadows.depthFBO != 0 && shadows.depthTexture &&
           shadows.depthTexture->GetHandle() != 0;
}

CMatrix CShadowScene::CubeWorld(float fEffectTime) const {
    const float angle = m_spin.Evaluate(fEffectTime);
    // The rightmost matrix applies first: tilt about x, turn about y, then lift. A Spin of 100
    // degrees tilts the cube by 37.
    return Translation(0, kCubeHeight, 0) * Rotation(angle, 0, 1, 0) * Rotation(angle * 0.37f, 1, 0, 0);
}

CMatrix CShadowScene::LightProjection() const { return Perspective(60.0f, 1.0f, 2.0f, 40.0f); }

CMatrix CShadowScene::LightView() const {
    const OrbVars::Vector& p = m_light.Get();
    // Up is -z rather than kUp because a light straight above the target looks along y, where kUp
    // would give no sideways direction.
    return LookAt(CVector3(p.x, p.y, p.z), kTarget, CVector3(0, 0, -1));
}

void CShadowScene::SetLight(bool bAmbientOnly) {
    const OrbVars::Vector& p = m_light.Get();
    const float position[4] = {p.x, p.y, p.z, 1.0f};
    const float ambient[4] = {0.25f, 0.25f, 0.3f, 1.0f};
    const float diffuse[4] = {0.9f, 0.85f, 0.75f, 1.0f};
    const float none[4] = {0, 0, 0, 1};
    // OpenGL transforms the position by the current modelview, so the camera's view must be set
    // and the world matrix cleared before this call.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, bAmbientOnly ? ambient : none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, bAmbientOnly ? none : diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    const float white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
}

// The depth pass asks for the cube alone, so the floor receives shadows but casts none. The cube's
// world matrix is still set on return.
void CShadowScene::DrawScene(float fEffectTime, bool bCubeOnly) {
    if (!bCubeOnly) {
        ClearMatrix(MATRIX_WORLD);
        BindSurface(m_pFloor);
        m_floor.Draw();
    }
    SetMatrix(MATRIX_WORLD, CubeWorld(fEffectTime));
    BindSurface(bCubeOnly ? nullptr : m_pCube);
    m_cube.Draw();
}

bool CShadowScene::RenderDepthFromLight(float fEffectTime) {
    const ShadowMapObjects& shadows = ShadowData();
    const CGLExtensions& gl = UtilGL::RenderContext::GetExtensions();
    // The depth FBO's own colour buffer takes the (unused) colour; the depth texture is
    // attached as its depth buffer for this pass only.
    UtilGL::FBO::Bind(shadows.depthFBO, nullptr);
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                 shadows.depthTexture->GetHandle(), 0);
    const bool complete = UtilGL::FBO::CheckStatus(shadows.depthFBO);
    if (complete) {
        glViewport(0, 0, shadows.depthTexture->GetWidth(), shadows.depthTexture->GetHeight());
        // Depth writes must be on before glClear, which otherwise leaves the depth buffer
        // untouched.
        Set(ZBUFFER, 1);
        Set(ZBUFFERWRITE, 1);
        Set(ZFUNC, 3);
        Set(LIGHTING, 0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
        SetMatrix(MATRIX_PROJECTION, LightProjection());
        SetMatrix(MATRIX_VIEW, LightView());
        DrawScene(fEffectTime, true);
    }
    // Runs on failure too, and before the unbind, since it acts on the bound frame buffer. The lit
    // pass samples this texture, which must not be attached to the target being drawn.
    gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
    UtilGL::FBO::Bind(0, nullptr);
    return complete;
}

bool CShadowScene::DoFrame(CDemo*, float fEffectTime, float) {
    if (m_floor.Empty() || m_cube.Empty()) {
        return false;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    // Saved because the depth pass sets the viewport to the depth texture's size.
    glGetIntegerv(GL_VIEWPORT, viewport);
    Set(CULLING, 0);
    Set(BLENDING, 0);
    // The order matters: RenderDepthFromLight uses the depth texture without testing it. An
    // incomplete frame buffer also ends in the pass without shadows.
    m_bDrewShadows = ShadowTargetsAvailable() && RenderDepthFromLight(fEffectTime);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    const float aspect = viewport[3] > 0 ? static_cast<float>(viewport[2]) / viewport[3] : 1.0f;
    SetMatrix(MATRIX_PROJECTION, Perspective(45.0f, aspect, 1.0f, 100.0f));
    SetMatrix(MATRIX_VIEW, LookAt(kEye, kTarget, kUp));
    ClearMatrix(MATRIX_WORLD);
    Set(LIGHTING, 1);
    Set(LIGHT0, 1);
    Set(ZBUFFER, 1);
    Set(ZBUFFERWRITE, 1);
    Set(ZFUNC, 3);
    // Colour is not cleared, so whatever was drawn earlier stays behind the scene.
    glClear(GL_DEPTH_BUFFER_BIT);

    if (!m_bDrewShadows) {
        SetLight(false);
        const float ambient[4] = {0.25f, 0.25f, 0.3f, 1.0f};
        // Has to follow SetLight(false), which sets the ambient part to black.
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        DrawScene(fEffectTime, false);
    } else {
        SetLight(true);
        DrawScene(fEffectTime, false);
        // The lit pass adds the light where the depth comparison says the light reaches.
        ClearMatrix(MATRIX_WORLD);
        EnableShadowLookup(LightProjection() * LightView(), ShadowData().depthTexture->GetHandle());
        SetLight(false);
        Set(ZBUFFERWRITE, 0);
        // Source and destination are summed: a white surface's red is 0.25 in shadow, and up to
        // 0.25 + 0.9, clamped to 1, in the light.
        Set(BLENDING, 1);
        Set(SRCBLEND, 1);
        Set(DSTBLEND, 1);
        DrawScene(fEffectTime, false);
        DisableShadowLookup();
        Set(BLENDING, 0);
        Set(ZBUFFERWRITE, 1);
    }
    Set(LIGHTING, 0);
    Set(TEXTURE2D, 0);
    return true;
}

}  // namespace OrbEffects
