// ShadowScene.h: "ShadowScene", a cube turning over a floor under a point light. When the
// host has set up the shared shadow-mapping targets (the depth texture and its frame buffer
// object), the cube casts a shadow: its depth is rendered from the light into the depth
// texture, then the scene is drawn twice, once lit by ambient light only and once more
// with the light, masked by the depth comparison, added. Without the targets the scene is
// drawn once, lit, without shadows.
//
//   resources  "Floor" (Texture2D), "Texture" (Texture2D): the floor's and the cube's surfaces
//   vars       "Spin" Keyframes: the cube's turn in degrees (default 0)
//              "Light" Vector: the light's position (default (3, 8, 2))
#pragma once

#include "effects/EffectKit.h"
#include "script/Effect.h"
#include "vars/Vars.h"

class CTextureResource;

namespace OrbEffects {

class CShadowScene : public CEffect {
public:
    static constexpr const char* kClassName = "ShadowScene";

    CShadowScene();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    // Whether the shared shadow-mapping targets are there to draw with.
    static bool ShadowTargetsAvailable();
    // Whether the last frame was drawn with shadows.
    bool DrewShadows() const { return m_bDrewShadows; }

private:
    CMatrix CubeWorld(float fEffectTime) const;
    CMatrix LightProjection() const;
    CMatrix LightView() const;
    bool RenderDepthFromLight(float fEffectTime);
    void DrawScene(float fEffectTime, bool bCubeOnly);
    void SetLight(bool bAmbientOnly);

    OrbVars::CVarKeyframes m_spin{0.0f};
    OrbVars::CVarVector m_light{OrbVars::Vector{3.0f, 8.0f, 2.0f}};
    CTextureResource* m_pFloor = nullptr;
    CTextureResource* m_pCube = nullptr;
    Mesh m_floor, m_cube;
    bool m_bDrewShadows = false;
};

}  // namespace OrbEffects
