// Background.h: "Background", the frame's first layer: clears colour and depth and fills
// the viewport with a vertical gradient.
//
//   vars      "Top" Color, "Bottom" Color (both default black)
//   commands  <top r g b [a]>, <bottom r g b [a]>: change one end of the gradient
#pragma once

#include "effects/CommandEffect.h"
#include "vars/Vars.h"

namespace OrbEffects {

class CBackground : public CCommandEffect {
public:
    static constexpr const char* kClassName = "Background";

    CBackground();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    const OrbVars::Color& GetTop() const { return m_top; }
    const OrbVars::Color& GetBottom() const { return m_bottom; }

protected:
    void ResetState() override;
    bool Accepts(const TextCommand& command) const override;
    void Apply(const TextCommand& command, float fStamp) override;

private:
    OrbVars::CVarColor m_varTop{OrbVars::Color{0, 0, 0, 1}};
    OrbVars::CVarColor m_varBottom{OrbVars::Color{0, 0, 0, 1}};
    OrbVars::Color m_top, m_bottom;
};

}  // namespace OrbEffects
