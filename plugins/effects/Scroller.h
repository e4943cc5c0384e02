// Scroller.h: "Scroller", a line of text running from right to left in the window's bitmap
// font (the display lists every CWindowGL builds for glyphs 0 to 254).
//
//   vars  "Text" String: what scrolls
//         "Speed" Number: viewport widths per second (default 0.1)
//         "Row" Number: the baseline, a fraction of the viewport from its top (default 0.9)
//         "Wave" Bool: letters bob on a sine wave (default false)
//         "Color" Color: the letters' colour; they get a dark drop shadow (default white)
#pragma once

#include "script/Effect.h"
#include "vars/Vars.h"

namespace OrbEffects {

class CScroller : public CEffect {
public:
    static constexpr const char* kClassName = "Scroller";

    CScroller();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    // Left edge of the first letter in pixels from the viewport's left, for a viewport width.
    float TextStart(float fEffectTime, int nViewportWidth) const;

private:
    // The pen advance of the window's font in pixels (the font is fixed-width).
    int MeasureAdvance(unsigned fontListBase);

    OrbVars::CVarString m_text;
    OrbVars::CVarNumber m_speed{0.1f};
    OrbVars::CVarNumber m_row{0.9f};
    OrbVars::CVarBool m_wave{false};
    OrbVars::CVarColor m_color;
    unsigned m_measuredBase = 0;
    int m_nAdvance = 0;
};

}  // namespace OrbEffects
