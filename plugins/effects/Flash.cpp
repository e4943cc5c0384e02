// Flash.cpp: flashes and fades.
#include "effects/Flash.h"

#include <algorithm>

#include "effects/EffectKit.h"
#include "texture/Rendering.h"

namespace OrbEffects {

namespace {

// Covers the viewport with up to three coloured quads: an opening cover, a flash and a fade.
// Accepts filters the commands, Apply stores a colour and start time for each, and DoFrame asks
// FlashAt, FadeAt and OpeningAt for the current alpha. Those work from the given time and the
// stored start, not from a count of frames, so a state replayed after a jump gives the same
// picture.
constexpr unsigned kSrcAlpha = 6, kOne = 1, kOneMinusSrcAlpha = 7;

// Reads four arguments unchecked; Accepts must have passed the command first.
OrbVars::Color ColorOf(const TextCommand& command) {
    return OrbVars::Color{command.args[0], command.args[1], command.args[2], command.args[3]};
}

}  // namespace

CFlash::CFlash() {
    DefineVar("Color", &m_varColor);
    DefineVar("Decay", &m_varDecay);
    DefineVar("Opening", &m_varOpening);
    DefineVar("OpeningTime", &m_varOpeningTime);
}

bool CFlash::LoadData(const ResourceList&) {
    RestartCommands();
    ResetState();
    return true;
}

bool CFlash::Free() {
    RestartCommands();
    return true;
}

void CFlash::ResetState() {
    // Dropping the flags is enough, since the stored colours and times are ignored without them.
    m_bFlash = false;
    m_bFade = false;
}

bool CFlash::Accepts(const TextCommand& c) const {
    return (c.verb == "flash" && (c.args.empty() || c.args.size() == 4)) ||
           (c.verb == "fade" && c.args.size() == 5 && c.args[4] >= 0.0f) || (c.verb == "clear" && c.args.empty());
}

void CFlash::Apply(const TextCommand& c, float fStamp) {
    if (c.verb == "flash") {
        m_flashColor = c.args.empty() ? m_varColor.Get() : ColorOf(c);
        m_fFlashStart = fStamp;
        m_bFlash = true;
    } else if (c.verb == "fade") {
        m_fadeColor = ColorOf(c);
        m_fFadeStart = fStamp;
        m_fFadeLength = c.args[4];
        m_bFade = true;
    } else {
        // Reached by "clear"; a flash in progress carries on.
        m_bFade = false;
    }
}

OrbVars::Color CFlash::FlashAt(float fEffectTime) const {
    OrbVars::Color c = m_flashColor;
    const float decay = m_varDecay.Get();
    const float age = fEffectTime - m_fFlashStart;
    // With alpha 1, decay 0.5 and age 0.2 the result is 0.6. A decay of zero or less is caught
    // before the division and shows no flash.
    c.a = (!m_bFlash || age < 0.0f || decay <= 0.0f) ? 0.0f : c.a * std::max(0.0f, 1.0f - age / decay);
    return c;
}

OrbVars::Color CFlash::FadeAt(float fEffectTime) const {
    OrbVars::Color c = m_fadeColor;
    const float age = fEffectTime - m_fFadeStart;
    if (!m_bFade || age < 0.0f) {
        c.a = 0.0f;
    } else if (m_fFadeLength > 0.0f) {
        // A fade to alpha 0.8 over 2 seconds stands at 0.2 after 0.5 seconds. With length 0 this
        // is skipped and the full colour applies at once.
        c.a *= std::min(1.0f, age / m_fFadeLength);
    }
    return c;
}

OrbVars::Color CFlash::OpeningAt(float fEffectTime) const {
    OrbVars::Color c = m_varOpening.Get();
    const float length = m_varOpeningTime.Get();
    c.a = (length <= 0.0f || fEffectTime >= length) ? 0.0f : c.a * (1.0f - std::max(0.0f, fEffectTime) / length);
    return c;
}

bool CFlash::DoFrame(CDemo*, float fEffectTime, float) {
    const OrbVars::Color flash = FlashAt(fEffectTime), fade = FadeAt(fEffectTime), opening = OpeningAt(fEffectTime);
    if (flash.a <= 0.0f && fade.a <= 0.0f && opening.a <= 0.0f) {
        return true;
    }
    UseScreenSpace();
    // Order matters: the flash adds light over the opening cover, and the fade goes last so that
    // it covers both.
    if (opening.a > 0.0f) {
        UtilGL::Rendering::DrawQuad(nullptr, 0, 0, 1, 1, 0, opening.Data(), kSrcAlpha, kOneMinusSrcAlpha);
    }
    if (flash.a > 0.0f) {
        UtilGL::Rendering::DrawQuad(nullptr, 0, 0, 1, 1, 0, flash.Data(), kSrcAlpha, kOne);
    }
    if (fade.a > 0.0f) {
        UtilGL::Rendering::DrawQuad(nullptr, 0, 0, 1, 1, 0, fade.Data(), kSrcAlpha, kOneMinusSrcAlpha);
    }
    return true;
}

}  // namespace OrbEffects
