// LoadingScreenPacer.cpp: the visible-step and frame-rate test of the loading screen.
#include "app/LoadingScreenPacer.h"

#include <cmath>

namespace {

// Compares a new bar with the last one drawn, in whole pixels: 166.2 and 166.9 both count as 166,
// so nothing moved. ShouldDraw changes nothing; the caller must report each finished frame through
// Drawn.
int WholePixels(float fWidth)
{
    return static_cast<int>(std::floor(fWidth));
}

} // namespace

bool CLoadingScreenPacer::ShouldDraw(float fBarWidth, bool bComplete, double dNowSeconds) const
{
    if (!m_bDrawn) {
        return true;
    }
    const bool bMoved = WholePixels(fBarWidth) != m_nLastBarPixels;
    // A complete bar skips the wait, but not the pixel test.
    return bMoved && (bComplete || dNowSeconds - m_dLastDrawSeconds >= kFrameSeconds);
}

void CLoadingScreenPacer::Drawn(float fBarWidth, double dNowSeconds)
{
    m_bDrawn = true;
    m_nLastBarPixels = WholePixels(fBarWidth);
    m_dLastDrawSeconds = dNowSeconds;
}
