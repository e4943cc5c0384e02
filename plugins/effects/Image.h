// Image.h: "Image", a textured screen-aligned picture: placed, sized, turned, tinted,
// blended and faded in and out.
//
//   resource  "Texture" (Texture2D): the picture
//   vars      "Position" Vector: centre in viewport fractions, (0.5, 0.5) the middle
//             "Size" Vector: width and height in viewport fractions (default (0.5, 0.5))
//             "Angle" Keyframes: degrees, over the effect's time (default 0)
//             "Color" Color: tint and opacity (default white)
//             "Blend" String: "alpha" (default), "add", "multiply" or "none"
//             "FadeIn", "FadeOut" Number: seconds of fading after the begin and before
//             the end (default 0: none)
#pragma once

#include "script/Effect.h"
#include "vars/Vars.h"

class CTextureResource;

namespace OrbEffects {

class CImage : public CEffect {
public:
    static constexpr const char* kClassName = "Image";

    CImage();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    // The opacity factor of the fades at an effect time.
    float FadeAt(float fEffectTime) const;

private:
    OrbVars::CVarVector m_position{OrbVars::Vector{0.5f, 0.5f, 0.0f}};
    OrbVars::CVarVector m_size{OrbVars::Vector{0.5f, 0.5f, 0.0f}};
    OrbVars::CVarKeyframes m_angle{0.0f};
    OrbVars::CVarColor m_color;
    OrbVars::CVarString m_blend{"alpha"};
    OrbVars::CVarNumber m_fadeIn{0.0f};
    OrbVars::CVarNumber m_fadeOut{0.0f};
    CTextureResource* m_pTexture = nullptr;
    unsigned m_src = 6, m_dst = 7;
};

}  // namespace OrbEffects
