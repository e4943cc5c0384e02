// LoadingScreenPacer.h: when the loading screen is worth a new frame.
//
// The demo reports progress after every item it loads, and a frame costs a whole screen: a
// production of many small effects spent its loading time drawing. A new frame is drawn only
// when the bar has grown by a visible step (a pixel of the window) and a sixtieth of a second
// has passed since the last frame ended; the first report after the loading begins and the
// complete bar are always drawn.
#pragma once

class CLoadingScreenPacer {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Forgets the last frame: the next one is always drawn.
    void Reset() { m_bDrawn = false; }
    // Whether the bar of fBarWidth pixels (bComplete: the whole bar) at dNowSeconds deserves
    // a frame.
    bool ShouldDraw(float fBarWidth, bool bComplete, double dNowSeconds) const;
    // A frame with that bar was finished at dNowSeconds.
    void Drawn(float fBarWidth, double dNowSeconds);

private:
    bool m_bDrawn = false;
    int m_nLastBarPixels = 0;
    double m_dLastDrawSeconds = 0.0;
};
