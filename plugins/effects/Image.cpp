// Image.cpp: the picture.
#include "effects/Image.h"

#include <algorithm>

#include "common/TextureResource.h"
#include "effects/EffectKit.h"
#include "log/Logger.h"
#include "texture/Rendering.h"
#include "texture/Texture2D.h"

namespace OrbEffects {

// Shows one texture as a centred, turned quad. The constructor ties script names to the members,
// LoadData finds the texture and turns the blend name into codes, and DoFrame reads the remaining
// variables and scales the alpha by FadeAt. LoadData must succeed before there is anything to
// draw.
CImage::CImage() {
    DefineResourceSlot("Texture", "Texture2D");
    DefineVar("Position", &m_position);
    DefineVar("Size", &m_size);
    DefineVar("Angle", &m_angle);
    DefineVar("Color", &m_color);
    DefineVar("Blend", &m_blend);
    DefineVar("FadeIn", &m_fadeIn);
    DefineVar("FadeOut", &m_fadeOut);
}

bool CImage::LoadData(const ResourceList& resources) {
    std::string name;
    GetResourceSlotValue(FindResourceSlot("Texture"), &name);
    m_pTexture = FindTextureResource(resources, name);
    if (!m_pTexture) {
        CLogger::Instance().Write("\nERROR - Image::LoadData(): no texture resource \"%s\"", name.c_str());
        return false;
    }
    BlendCodes codes;
    if (!BlendFromName(m_blend.Get(), &codes)) {
        CLogger::Instance().Write("\nERROR - Image::LoadData(): unknown blend \"%s\"", m_blend.Get().c_str());
        return false;
    }
    // The codes are fixed at load, so a later change to "Blend" takes effect only with another
    // LoadData.
    m_src = codes.src;
    m_dst = codes.dst;
    return true;
}

bool CImage::Free() {
    // Drops the pointer without deleting the resource; DoFrame then returns false.
    m_pTexture = nullptr;
    return true;
}

float CImage::FadeAt(float fEffectTime) const {
    const float length = m_fEndTime - m_fBeginTime;
    float fade = 1.0f;
    if (m_fadeIn.Get() > 0.0f) {
        fade = std::min(fade, fEffectTime / m_fadeIn.Get());
    }
    if (m_fadeOut.Get() > 0.0f) {
        fade = std::min(fade, (length - fEffectTime) / m_fadeOut.Get());
    }
    // The lower of the two ramps wins, so overlapping fades join without a jump. For a length of
    // 10 with FadeIn 2 and FadeOut 4, both 1 s and 8 s give 0.5. Clamping covers times outside the
    // effect.
    return std::clamp(fade, 0.0f, 1.0f);
}

bool CImage::DoFrame(CDemo*, float fEffectTime, float) {
    UtilGL::Texturing::CTexture2D* pTexture = m_pTexture ? m_pTexture->GetTexture() : nullptr;
    if (!pTexture) {
        return false;
    }
    const OrbVars::Color& c = m_color.Get();
    const float colour[4] = {c.r, c.g, c.b, c.a * FadeAt(fEffectTime)};
    UseScreenSpace();
    return UtilGL::Rendering::DrawCenteredQuad(pTexture, m_position.Get().x, m_position.Get().y, m_size.Get().x,
                                               m_size.Get().y, m_angle.Evaluate(fEffectTime), colour, m_src, m_dst);
}

}  // namespace OrbEffects
