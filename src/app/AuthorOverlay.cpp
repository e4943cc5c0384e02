// AuthorOverlay.cpp: the overlay's lines and their drawing with the window's font lists.
#include "app/AuthorOverlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "gl/WindowGL.h"
#include "script/Effect.h"

namespace {

// The core "fixed" font of the window's lists: 6 x 13 pixels a glyph.
constexpr int kLineHeight = 14;
// Has to match the font behind the window's lists, because the width of the dark box is computed
// from it and not measured.
constexpr int kGlyphWidth = 6;
constexpr int kMargin = 6;
// Long error lines are cut into pieces of this many characters.
constexpr size_t kWrapColumn = 100;

// Splits the text at its newlines and each line again at kWrapColumn. A line of 250 characters
// gives pieces of 100, 100 and 50; the very first piece gets the given prefix, the later ones two
// blanks.
void AppendWrapped(std::vector<std::string>& lines, const std::string& strText, const char* szFirstPrefix)
{
    size_t nStart = 0;
    bool bFirst = true;
    while (nStart <= strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) {
            nEnd = strText.size();
        }
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        // The body runs before the test so that an empty line still yields one output line.
        do {
            lines.push_back((bFirst ? szFirstPrefix : "  ") + strLine.substr(0, kWrapColumn));
            bFirst = false;
            strLine.erase(0, std::min(strLine.size(), kWrapColumn));
        } while (!strLine.empty());
        nStart = nEnd + 1;
    }
}

} // namespace

// Groups the names of the effects running at fTime by layer, giving lines such as "layer 3: sky,
// text". The map puts the layers in ascending order; within a layer the names keep the order of
// the effect list.
std::vector<std::string> DescribeActiveLayers(const std::vector<CEffect*>& effects,
                                              const std::vector<int>& hiddenLayers, float fTime)
{
    std::map<int, std::string> byLayer;
    for (const CEffect* pEffect : effects) {
        const int nLayer = pEffect->GetLayer();
        // The begin time counts and the end time does not: an effect from 2 to 5 s is listed at 2
        // but no longer at 5, where a successor starting at 5 takes over.
        if (std::find(hiddenLayers.begin(), hiddenLayers.end(), nLayer) != hiddenLayers.end() ||
            !(pEffect->GetBeginTime() <= fTime && fTime < pEffect->GetEndTime())) {
            continue;
        }
        std::string& strNames = byLayer[nLayer];
        strNames += (strNames.empty() ? "" : ", ") + pEffect->GetNameRef();
    }
    std::vector<std::string> lines;
    for (const auto& [nLayer, strNames] : byLayer) {
        lines.push_back("layer " + std::to_string(nLayer) + ": " + strNames);
    }
    return lines;
}

std::vector<std::string> OverlayLines(const OverlayFacts& facts)
{
    char szLine[160];
    std::vector<std::string> lines;
    std::snprintf(szLine, sizeof(szLine), "time %.3f / %.3f%s", facts.dDemoTime, facts.dDemoLength,
                  facts.bPaused ? "  (paused)" : "");
    lines.emplace_back(szLine);
    std::snprintf(szLine, sizeof(szLine), "frame %.1f ms  %.1f fps", facts.dFrameMilliseconds,
                  facts.dFramesPerSecond);
    lines.emplace_back(szLine);
    if (facts.layers.empty()) {
        lines.emplace_back("no active effect");
    }
    lines.insert(lines.end(), facts.layers.begin(), facts.layers.end());
    if (!facts.strLastError.empty()) {
        AppendWrapped(lines, facts.strLastError, "error: ");
    }
    return lines;
}

void DrawOverlay(CWindowGL& window, const std::vector<std::string>& lines)
{
    const int nWidth = window.GetWidth();
    const int nHeight = window.GetHeight();
    // Returns before any state is pushed, so no pops are owed.
    if (nWidth <= 0 || nHeight <= 0 || lines.empty()) {
        return;
    }
    size_t nColumns = 0;
    for (const std::string& strLine : lines) {
        nColumns = std::max(nColumns, strLine.size());
    }

    // The demo's own GL state has to survive the overlay. The attribute stacks do not hold the
    // matrices, so those are pushed separately below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, with the origin at the top left and y growing downwards.
    glOrtho(0.0, nWidth, nHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // The whole window, whatever viewport and scissor the demo set.
    glViewport(0, 0, nWidth, nHeight);
    for (GLenum state : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG,
                         GL_CULL_FACE, GL_TEXTURE_2D, GL_TEXTURE_1D, GL_COLOR_MATERIAL}) {
        glDisable(state);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
    // Three lines of at most 20 characters give a box 2 * 6 + 20 * 6 = 132 wide and 6 + 3 * 14 + 3
    // = 51 high.
    const float fRight = static_cast<float>(2 * kMargin + static_cast<int>(nColumns) * kGlyphWidth);
    const float fBottom = static_cast<float>(kMargin + static_cast<int>(lines.size()) * kLineHeight + kMargin / 2);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(fRight, 0.0f);
    glVertex2f(fRight, fBottom);
    glVertex2f(0.0f, fBottom);
    glEnd();

    glDisable(GL_BLEND);
    // The colour must be set before glRasterPos, which stores the current colour for the bitmaps
    // that follow.
    glColor4f(1.0f, 1.0f, 0.6f, 1.0f);
    glListBase(window.GetFontListBase());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Gives the baseline of the line: 6 + 14 - 3 = 17 for the first, 31 for the second.
        glRasterPos2i(kMargin, kMargin + static_cast<int>(i + 1) * kLineHeight - 3);
        // Each byte of the text, added to the list base, selects the list of its glyph.
        glCallLists(static_cast<GLsizei>(lines[i].size()), GL_UNSIGNED_BYTE, lines[i].data());
    }

    // Each pop acts on the stack of the mode set just before it. The final glPopAttrib brings back
    // the demo's matrix mode along with the list base and the viewport.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}
