// Blur.h: "Blur", post-processing of what the layers below drew: the frame so far is copied
// into a texture, blurred at half size through a frame buffer object (a horizontal and a
// vertical pass, each into a texture of its own) and laid back over the frame.
//
//   vars  "Mode" String: "blur" (default) lays the blurred frame over the sharp one with
//                        the strength as its opacity; "glow" adds it, so bright parts bloom
//         "Radius" Number: taps on each side of a pixel, 1 to 8 (default 3)
//         "Strength" Keyframes: 0 (nothing) to 1 (default 1)
// Without frame buffer objects (GL_EXT_framebuffer_object) the effect draws nothing and
// says so once in the log.
#pragma once

#include "script/Effect.h"
#include "texture/Texture2D.h"
#include "vars/Vars.h"

namespace OrbEffects {

class CBlur : public CEffect {
public:
    static constexpr const char* kClassName = "Blur";

    CBlur();
    std::string GetClassName() const override { return kClassName; }
    bool LoadData(const ResourceList& resources) override;
    bool Free() override;
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

    bool IsReady() const { return m_nFBO != 0; }
    // Weights of the taps from the centre outwards; they sum to 1 over both sides.
    static std::vector<float> TapWeights(int nRadius);

private:
    // One blur pass from a texture into the frame buffer object with another as its target.
    void BlurPass(UtilGL::Texturing::CTexture2D& source, UtilGL::Texturing::CTexture2D& target, bool bHorizontal);

    OrbVars::CVarString m_mode{"blur"};
    OrbVars::CVarNumber m_radius{3.0f};
    OrbVars::CVarKeyframes m_strength{1.0f};
    UtilGL::Texturing::CTexture2D m_frame;   // the frame so far, at the viewport's size
    UtilGL::Texturing::CTexture2D m_passH;   // half size
    UtilGL::Texturing::CTexture2D m_passV;   // half size
    int m_nFBO = 0;
    int m_nWidth = 0, m_nHeight = 0;         // the viewport's size at LoadData
    bool m_bGlow = false;
};

}  // namespace OrbEffects
