// Scroller.cpp: the scrolling line.
#include "effects/Scroller.h"

#include <cmath>

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

#include "gl/States.h"
#include "gl/Transforming.h"
#include "gl/WindowGL.h"

namespace OrbEffects {

using namespace GLUtil::States;

namespace {

// Draws a line of text as bitmap glyphs from the window's font lists, moving left as effect time
// grows. DoFrame sets up one unit per pixel with the origin at the bottom left, then places each
// letter at TextStart plus its index times one shared letter width. MeasureAdvance finds that
// width by drawing a letter, and has to run after the pixel projection is set because its raster
// position goes through the current matrices.
void UsePixelSpace(int nWidth, int nHeight) {
    CMatrix ortho;
    ortho.m[0] = 2.0f / static_cast<float>(nWidth);
    ortho.m[3] = -1.0f;
    ortho.m[5] = 2.0f / static_cast<float>(nHeight);
    ortho.m[7] = -1.0f;
    ortho.m[10] = -1.0f;
    UtilGL::Transforming::SetMatrix(UtilGL::Transforming::MATRIX_PROJECTION, ortho);
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_VIEW);
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_WORLD);
}

// A raster position may be set only inside the viewport; further left it is reached by
// moving the pen with an empty bitmap.
void MoveRaster(float x, float y) {
    if (x >= 0.0f) {
        glRasterPos2f(x, y);
        return;
    }
    glRasterPos2f(0.0f, y);
    // A bitmap of no size draws nothing but still moves the raster position by x. With x = -5 the
    // pen goes from 0 to -5 and stays valid, so a letter cut by the left edge still shows.
    glBitmap(0, 0, 0, 0, x, 0, nullptr);
}

}  // namespace

CScroller::CScroller() {
    DefineVar("Text", &m_text);
    DefineVar("Speed", &m_speed);
    DefineVar("Row", &m_row);
    DefineVar("Wave", &m_wave);
    DefineVar("Color", &m_color);
}

bool CScroller::LoadData(const ResourceList&) {
    // Forces a new measurement on the next frame.
    m_measuredBase = 0;
    m_nAdvance = 0;
    return true;
}

bool CScroller::Free() { return LoadData(ResourceList()); }

float CScroller::TextStart(float fEffectTime, int nViewportWidth) const {
    // Speed counts viewport widths per second. At width 800 and speed 0.25 the text starts at 800,
    // the right edge, and reaches 0 after 4 seconds.
    return static_cast<float>(nViewportWidth) * (1.0f - fEffectTime * m_speed.Get());
}

int CScroller::MeasureAdvance(unsigned fontListBase) {
    // The width is kept per font list base, so another font is measured afresh.
    if (m_measuredBase == fontListBase && m_nAdvance > 0) {
        return m_nAdvance;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLubyte letter = 'M';
    GLfloat position[4] = {0, 0, 0, 0};
    // Colour writes are off while the letter is drawn, so measuring leaves no mark in the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glRasterPos2f(0.0f, 0.0f);
    glListBase(fontListBase);
    glCallLists(1, GL_UNSIGNED_BYTE, &letter);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_measuredBase = fontListBase;
    // The raster position is in window coordinates, so the viewport's left edge is taken off: 108
    // in a viewport starting at 100 gives 8.
    m_nAdvance = static_cast<int>(std::lround(position[0] - static_cast<float>(viewport[0])));
    if (m_nAdvance <= 0) {
        m_nAdvance = 8;  // a font that did not build draws nothing; keep the layout sane
    }
    return m_nAdvance;
}

bool CScroller::DoFrame(CDemo*, float fEffectTime, float) {
    CWindowGL* pWindow = CWindowGL::GetClassData()->activeWindow;
    const std::string& text = m_text.Get();
    if (!pWindow || pWindow->GetFontListBase() == 0 || text.empty()) {
        return false;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0) {
        return false;
    }
    UsePixelSpace(viewport[2], viewport[3]);
    Set(LIGHTING, 0);  // the raster colour is lit too while lighting is on
    Set(ZBUFFER, 0);
    Set(BLENDING, 0);
    Set(TEXTURE2D, 0);
    const int advance = MeasureAdvance(pWindow->GetFontListBase());
    glListBase(pWindow->GetFontListBase());

    const float start = TextStart(fEffectTime, viewport[2]);
    // Row counts from the top while y counts from the bottom: at height 600, row 0.9 gives 60.
    const float baseline = static_cast<float>(viewport[3]) * (1.0f - m_row.Get());
    const OrbVars::Color& c = m_color.Get();
    // The dark copy of the whole line goes first, one pixel right and down, so it can't cover a
    // bright letter.
    for (int pass = 0; pass < 2; ++pass) {
        const float offset = pass == 0 ? 1.0f : 0.0f;
        if (pass == 0) {
            SetColor(c.r * 0.15f, c.g * 0.15f, c.b * 0.15f, c.a);
        } else {
            // OpenGL stores the current colour when a raster position is set, so the colour must
            // be chosen before MoveRaster.
            SetColor(c.r, c.g, c.b, c.a);
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const float x = start + static_cast<float>(i) * advance;
            if (x < -advance || x > viewport[2]) {
                continue;
            }
            float y = baseline;
            if (m_wave.Get()) {
                // The swing is one letter width either way; at 0.35 radians per letter, a full
                // wave spans about 18 letters.
                y += std::sin(fEffectTime * 4.0f + static_cast<float>(i) * 0.35f) * advance;
            }
            // MoveRaster only handles positions off the left edge, so letters whose baseline is
            // outside vertically are skipped.
            if (y < 0.0f || y >= viewport[3]) {
                continue;
            }
            MoveRaster(x + offset, y - offset);
            const GLubyte glyph = static_cast<GLubyte>(text[i]);
            if (glyph < 255) {
                glCallLists(1, GL_UNSIGNED_BYTE, &glyph);
            }
        }
    }
    Set(ZBUFFER, 1);
    return true;
}

}  // namespace OrbEffects
