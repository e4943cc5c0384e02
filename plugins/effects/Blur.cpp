// Blur.cpp: copy, blur twice, lay back.
#include "effects/Blur.h"

#include <algorithm>
#include <cmath>

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

#include "effects/EffectKit.h"
#include "gl/RenderContext.h"
#include "gl/States.h"
#include "gl/WindowGL.h"
#include "log/Logger.h"
#include "texture/FBORegistry.h"
#include "texture/Rendering.h"

namespace OrbEffects {

using namespace GLUtil::States;

namespace {

// Blurs the picture drawn so far and blends the result back in. LoadData sizes the textures and
// the frame buffer object from the viewport, and a nonzero m_nFBO tells DoFrame that they are
// ready. DoFrame copies the back buffer into m_frame, from which BlurPass fills m_passH and then
// m_passV. Each pass sums shifted copies of its source, weighted by TapWeights, and depends on the
// additive blending that DoFrame sets beforehand.
constexpr unsigned kSrcAlpha = 6, kOne = 1, kOneMinusSrcAlpha = 7;

// Render targets want no mipmaps: linear filtering, no anisotropy.
const TextureLoadSettings kTargetSettings{32, 1, false, false};

// The weight goes into all four channels and scales the texel through GL_MODULATE. Screen y runs
// downwards and texture rows upwards, so y 0 is paired with 1 in the second texture coordinate.
void DrawTexturedQuad(UtilGL::Texturing::CTexture2D& texture, float du, float dv, float weight) {
    SetColor(weight, weight, weight, weight);
    texture.Bind();
    glBegin(GL_QUADS);
    glTexCoord2f(0 + du, 1 + dv);
    glVertex3f(0, 0, 0);
    glTexCoord2f(0 + du, 0 + dv);
    glVertex3f(0, 1, 0);
    glTexCoord2f(1 + du, 0 + dv);
    glVertex3f(1, 1, 0);
    glTexCoord2f(1 + du, 1 + dv);
    glVertex3f(1, 0, 0);
    glEnd();
}

}  // namespace

CBlur::CBlur() {
    DefineVar("Mode", &m_mode);
    DefineVar("Radius", &m_radius);
    DefineVar("Strength", &m_strength);
}

std::vector<float> CBlur::TapWeights(int nRadius) {
    nRadius = std::clamp(nRadius, 1, 8);
    std::vector<float> weights;
    float sum = 0.0f;
    // The curve widens with the radius: radius 3 gives a sigma of 2, and the outermost tap keeps
    // exp(-1.125), about 0.32 of the centre before scaling.
    const float sigma = static_cast<float>(nRadius) * 0.5f + 0.5f;
    for (int k = 0; k <= nRadius; ++k) {
        float w = std::exp(-0.5f * static_cast<float>(k * k) / (sigma * sigma));
        weights.push_back(w);
        // Taps off the centre are drawn on both sides and so count twice. Radius 1 gives 1 and
        // 0.607 with a sum of 2.213, scaled to about 0.452 and 0.274.
        sum += k == 0 ? w : 2.0f * w;
    }
    for (float& w : weights) {
        w /= sum;
    }
    return weights;
}

bool CBlur::LoadData(const ResourceList&) {
    // Releasing first lets LoadData be called again, and it leaves m_nFBO at 0 for the early
    // returns below.
    Free();
    const std::string& mode = m_mode.Get();
    if (mode != "blur" && mode != "glow") {
        CLogger::Instance().Write("\nERROR - Blur::LoadData(): unknown mode \"%s\"", mode.c_str());
        return false;
    }
    m_bGlow = mode == "glow";
    // Missing support is not a load failure: the result is true, while IsReady stays false and
    // DoFrame returns early.
    if (!UtilGL::RenderContext::GetExtensions().GL_EXT_framebuffer_object) {
        CLogger::Instance().Write("\nWARNING - Blur::LoadData(): no frame buffer objects, %s draws nothing.",
                                  GetNameRef().c_str());
        return true;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // At least 2, so that the halved sizes below never reach 0. Odd sizes round down: 801 gives
    // 400.
    m_nWidth = std::max(2, static_cast<int>(viewport[2]));
    m_nHeight = std::max(2, static_cast<int>(viewport[3]));
    const float black[4] = {0, 0, 0, 1};
    if (!m_frame.LoadFlat(m_nWidth, m_nHeight, black, false, false, &kTargetSettings) ||
        !m_passH.LoadFlat(m_nWidth / 2, m_nHeight / 2, black, false, false, &kTargetSettings) ||
        !m_passV.LoadFlat(m_nWidth / 2, m_nHeight / 2, black, false, false, &kTargetSettings)) {
        // Also releases the textures that did load before the one that failed.
        Free();
        return false;
    }
    m_nFBO = UtilGL::FBO::Create(m_nWidth / 2, m_nHeight / 2, 0, 0, 0);
    if (m_nFBO == 0) {
        CLogger::Instance().Write("\nERROR - Blur::LoadData(): no frame buffer object");
        Free();
        return false;
    }
    return true;
}

bool CBlur::Free() {
    if (m_nFBO != 0) {
        UtilGL::FBO::Delete(m_nFBO);
        // Clearing the handle keeps a second Free from deleting it again and makes IsReady false.
        m_nFBO = 0;
    }
    m_frame.Free();
    m_passH.Free();
    m_passV.Free();
    return true;
}

void CBlur::BlurPass(UtilGL::Texturing::CTexture2D& source, UtilGL::Texturing::CTexture2D& target, bool bHorizontal) {
    UtilGL::FBO::Bind(m_nFBO, &target);
    glViewport(0, 0, target.GetWidth(), target.GetHeight());
    // The taps are added to what the target holds, so it must start from zero or the last frame
    // would show through.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<float> weights = TapWeights(static_cast<int>(m_radius.Get()));
    const float texel = 1.0f / static_cast<float>(bHorizontal ? source.GetWidth() : source.GetHeight());
    // Runs over both sides and the centre: radius 3 has 4 weights, so k goes from -3 to 3 and
    // draws 7 quads. The weight is looked up by distance, abs(k).
    for (int k = -static_cast<int>(weights.size()) + 1; k < static_cast<int>(weights.size()); ++k) {
        // Taps two texels apart: the linear filter averages the texels between them.
        const float offset = static_cast<float>(k) * texel * 2.0f;
        DrawTexturedQuad(source, bHorizontal ? offset : 0.0f, bHorizontal ? 0.0f : offset, weights[std::abs(k)]);
    }
}

bool CBlur::DoFrame(CDemo*, float fEffectTime, float) {
    const float strength = std::clamp(m_strength.Evaluate(fEffectTime), 0.0f, 1.0f);
    if (!IsReady() || strength <= 0.001f) {
        return true;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The frame so far, from the back buffer.
    Set(TEXTURE2D, 1);
    m_frame.Bind();
    // The copy is limited to the texture's size, since the viewport may have grown after LoadData.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], std::min<int>(viewport[2], m_nWidth),
                        std::min<int>(viewport[3], m_nHeight));

    UseScreenSpace();
    Set(LIGHTING, 0);
    Set(ZBUFFER, 0);
    Set(CULLING, 0);
    Set(BLENDING, 1);
    // Source and destination both count in full, so the taps add up; as their weights sum to 1,
    // overall brightness is kept.
    Set(SRCBLEND, 1);
    Set(DSTBLEND, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The second pass reads what the first wrote. Each needs a target other than its source,
    // because sampling a texture while rendering into it is undefined in OpenGL.
    BlurPass(m_frame, m_passH, true);
    BlurPass(m_passH, m_passV, false);
    // The passes leave their own target and a half-size viewport behind, so both are put back
    // before drawing to the frame.
    UtilGL::FBO::Bind(0, nullptr);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    const float colour[4] = {1, 1, 1, strength};
    // With strength 0.25 and an opaque blurred texture, "blur" mixes a quarter of it with three
    // quarters of the frame, while "glow" adds that quarter to the whole frame.
    UtilGL::Rendering::DrawQuad(&m_passV, 0, 0, 1, 1, 0, colour, kSrcAlpha, m_bGlow ? kOne : kOneMinusSrcAlpha);
    return true;
}

}  // namespace OrbEffects
