// Flash.h: "Flash", colour over the whole viewport driven by timed commands.
//
//   vars      "Color" Color: the colour of a plain <flash> (default white)
//             "Decay" Number: seconds a flash takes to fade away (default 0.5)
//             "Opening" Color, "OpeningTime" Number: the effect begins covered by this
//             colour, which clears over that many seconds (default none), so a demo can
//             open from black as it ends in black
//   commands  <flash>            a flash in "Color"
//             <flash r g b a>    a flash in that colour
//             <fade r g b a s>   the colour rises from nothing to a over s seconds and stays
//             <clear>            drops the fade
// Flashes add light; a fade is laid over the frame with its alpha (to black, to white).
#pragma once

#include "effects/CommandEffect.h"
#include "vars/Vars.h"

namespace OrbEffects {

class CFlash : public CCommandEffect {
public:
    static constexpr const char* kClassName = "Flash";

    CFlash();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    // The flash's and the fade's colours at an effect time (alpha 0: nothing drawn).
    OrbVars::Color FlashAt(float fEffectTime) const;
    OrbVars::Color FadeAt(float fEffectTime) const;
    OrbVars::Color OpeningAt(float fEffectTime) const;

protected:
    void ResetState() override;
    bool Accepts(const TextCommand& command) const override;
    void Apply(const TextCommand& command, float fStamp) override;

private:
    OrbVars::CVarColor m_varColor;
    OrbVars::CVarNumber m_varDecay{0.5f};
    OrbVars::CVarColor m_varOpening{OrbVars::Color{0, 0, 0, 0}};
    OrbVars::CVarNumber m_varOpeningTime{0.0f};
    OrbVars::Color m_flashColor{0, 0, 0, 0};
    float m_fFlashStart = 0.0f;
    bool m_bFlash = false;
    OrbVars::Color m_fadeColor{0, 0, 0, 0};
    float m_fFadeStart = 0.0f;
    float m_fFadeLength = 0.0f;
    bool m_bFade = false;
};

}  // namespace OrbEffects
