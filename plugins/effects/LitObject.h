// LitObject.h: "LitObject", a textured object lit by one light, drawn through the state
// cache and the world, view and projection matrices; optionally with a ring around it.
//
//   resources  "Texture" (Texture2D): the object's surface
//              "Ring" (Texture2DAlpha): a flat ring around the object, blended by its
//              alpha; #Value = empty for none
//   vars       "Shape" String: "sphere" (default), "torus" or "cube"
//              "Spin" Keyframes: degrees about the object's own axis (default 0)
//              "Tilt" Number: degrees the axis leans towards the viewer (default 15)
//              "Distance" Keyframes: from the camera (default 6)
//              "Light" Color: the light's colour (default white)
#pragma once

#include "effects/EffectKit.h"
#include "script/Effect.h"
#include "vars/Vars.h"

class CTextureResource;

namespace OrbEffects {

class CLitObject : public CEffect {
public:
    static constexpr const char* kClassName = "LitObject";

    CLitObject();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    // The object's world matrix at an effect time.
    CMatrix WorldAt(float fEffectTime) const;

private:
    OrbVars::CVarString m_shape{"sphere"};
    OrbVars::CVarKeyframes m_spin{0.0f};
    OrbVars::CVarNumber m_tilt{15.0f};
    OrbVars::CVarKeyframes m_distance{6.0f};
    OrbVars::CVarColor m_light;
    CTextureResource* m_pTexture = nullptr;
    CTextureResource* m_pRing = nullptr;
    Mesh m_mesh;
    Mesh m_ring;
};

}  // namespace OrbEffects
