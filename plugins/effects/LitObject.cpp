// LitObject.cpp: the lit object.
#include "effects/LitObject.h"

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

#include "common/TextureResource.h"
#include "gl/States.h"
#include "gl/Transforming.h"
#include "log/Logger.h"
#include "texture/Texture2D.h"

namespace OrbEffects {

using namespace GLUtil::States;
using UtilGL::Transforming::SetMatrix;

namespace {

// The ring texture's picture is a disc with a transparent centre: a square of its outer
// size carries it.
constexpr float kRingOuter = 2.3f;

// Reads the resource name from a slot and looks it up. An optional slot with no name, or with
// "empty", succeeds and sets *ppOut to null, so callers must take null as "not wanted". A name
// that isn't found is logged and fails, even for an optional slot.
bool FindSlotTexture(const CEffect& effect, const ResourceList& resources, const char* szSlot, bool bOptional,
                     CTextureResource** ppOut) {
    std::string name;
    effect.GetResourceSlotValue(effect.FindResourceSlot(szSlot), &name);
    if (bOptional && (name.empty() || name == "empty")) {
        *ppOut = nullptr;
        return true;
    }
    *ppOut = FindTextureResource(resources, name);
    if (!*ppOut) {
        CLogger::Instance().Write("\nERROR - LitObject::LoadData(): no texture resource \"%s\" for %s", name.c_str(),
                                  szSlot);
    }
    return *ppOut != nullptr;
}

void SetMaterial(float r, float g, float b, float a) {
    const float diffuse[4] = {r, g, b, a};
    // A quarter of the diffuse colour, so parts turned away from the light stay dim but keep their
    // tint.
    const float ambient[4] = {r * 0.25f, g * 0.25f, b * 0.25f, a};
    const float specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
}

}  // namespace

CLitObject::CLitObject() {
    DefineResourceSlot("Texture", "Texture2D");
    DefineResourceSlot("Ring", "Texture2DAlpha");
    DefineVar("Shape", &m_shape);
    DefineVar("Spin", &m_spin);
    DefineVar("Tilt", &m_tilt);
    DefineVar("Distance", &m_distance);
    DefineVar("Light", &m_light);
}

bool CLitObject::LoadData(const ResourceList& resources) {
    // "Texture" is required and "Ring" may be absent. The meshes are built here once, so a change
    // of "Shape" needs another LoadData.
    if (!FindSlotTexture(*this, resources, "Texture", false, &m_pTexture) ||
        !FindSlotTexture(*this, resources, "Ring", true, &m_pRing)) {
        return false;
    }
    const std::string& shape = m_shape.Get();
    if (shape == "sphere") {
        m_mesh = Mesh::Sphere(1.0f, 48, 24);
    } else if (shape == "torus") {
        m_mesh = Mesh::Torus(1.0f, 0.4f, 64, 24);
    } else if (shape == "cube") {
        m_mesh = Mesh::Cube(0.8f);
    } else {
        CLogger::Instance().Write("\nERROR - LitObject::LoadData(): unknown shape \"%s\"", shape.c_str());
        return false;
    }
    // Plane takes half the side, so the square is 4.6 wide. It clears the torus, which reaches 1 +
    // 0.4 = 1.4 from the centre. Without a ring texture the mesh stays empty and DoFrame skips it.
    m_ring = m_pRing ? Mesh::Plane(kRingOuter, 1.0f) : Mesh();
    return true;
}

bool CLitObject::Free() {
    // The textures are only let go, not deleted. With the pointer null and the mesh empty, DoFrame
    // returns false until the next load.
    m_pTexture = m_pRing = nullptr;
    m_mesh = Mesh();
    m_ring = Mesh();
    return true;
}

CMatrix CLitObject::WorldAt(float fEffectTime) const {
    // The right-hand factor acts first: the object spins about its own y axis, then that axis is
    // tilted about x. In the other order the tilted axis itself would swing round with the spin.
    return Rotation(m_tilt.Get(), 1, 0, 0) * Rotation(m_spin.Evaluate(fEffectTime), 0, 1, 0);
}

bool CLitObject::DoFrame(CDemo*, float fEffectTime, float) {
    UtilGL::Texturing::CTexture2D* pTexture = m_pTexture ? m_pTexture->GetTexture() : nullptr;
    if (!pTexture || m_mesh.Empty()) {
        return false;
    }
    SetMatrix(UtilGL::Transforming::MATRIX_PROJECTION, Perspective(45.0f, ViewportAspect(), 0.5f, 200.0f));
    // The camera stays at the origin and the scene moves back: a distance of 6 puts the object's
    // centre at z = -6, within the 0.5 to 200 depth range.
    SetMatrix(UtilGL::Transforming::MATRIX_VIEW, Translation(0, 0, -m_distance.Evaluate(fEffectTime)));
    // The light is placed while the modelview holds the view alone: it stays with the camera.
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_WORLD);
    const OrbVars::Color& light = m_light.Get();
    // The last component is 0, which makes the light directional: its rays come from the upper
    // left, in front of the object, and don't weaken with distance.
    const float position[4] = {-4.0f, 3.0f, 6.0f, 0.0f};
    const float colour[4] = {light.r, light.g, light.b, 1.0f};
    const float ambient[4] = {0.15f, 0.15f, 0.18f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    SetMatrix(UtilGL::Transforming::MATRIX_WORLD, WorldAt(fEffectTime));

    Set(LIGHTING, 1);
    Set(LIGHT0, 1);
    Set(ZBUFFER, 1);
    Set(ZBUFFERWRITE, 1);
    Set(ZFUNC, 3);
    // Both sides are drawn, so the flat ring also shows from below.
    Set(CULLING, 0);
    Set(SHADEMODEL, 1);
    Set(BLENDING, 0);
    Set(TEXTURE2D, 1);
    pTexture->Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // White leaves the light's colour unchanged, and GL_MODULATE then multiplies it by the
    // texture.
    SetMaterial(1, 1, 1, 1);
    m_mesh.Draw();

    UtilGL::Texturing::CTexture2D* pRing = m_pRing ? m_pRing->GetTexture() : nullptr;
    if (pRing && !m_ring.Empty()) {
        // Transparent, so drawn after the object and without writing depth.
        Set(BLENDING, 1);
        Set(SRCBLEND, 6);
        Set(DSTBLEND, 7);
        Set(ZBUFFERWRITE, 0);
        // The depth test is still on, so the object hides the part of the ring behind it.
        pRing->Bind();
        m_ring.Draw();
        // Must be turned on again: with depth writes off, glClear would leave the depth buffer
        // uncleared.
        Set(ZBUFFERWRITE, 1);
        Set(BLENDING, 0);
    }
    Set(LIGHTING, 0);
    Set(TEXTURE2D, 0);
    return true;
}

}  // namespace OrbEffects
