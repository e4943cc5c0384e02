// AuthorOverlay.h: the author mode's overlay: what it says and how it is drawn.
//
// The text is built from plain values (so it is tested without a window) and drawn over the
// finished frame with the window's bitmap-font display lists, on a dark band at the top
// left. Drawing leaves every OpenGL state as it found it, so the state cache stays true.
#pragma once

#include <string>
#include <vector>

class CEffect;
class CWindowGL;

// The names of the effects active at fTime (begin <= t < end, layer not hidden), one line
// per layer in ascending order: "layer 2: intro, logo".
std::vector<std::string> DescribeActiveLayers(const std::vector<CEffect*>& effects,
                                              const std::vector<int>& hiddenLayers, float fTime);

struct OverlayFacts {
    double dDemoTime = 0.0;
    double dDemoLength = 0.0;
    bool bPaused = false;
    double dFrameMilliseconds = 0.0;
    double dFramesPerSecond = 0.0;
    std::vector<std::string> layers;  // from DescribeActiveLayers
    std::string strLastError;         // may hold several lines
};

std::vector<std::string> OverlayLines(const OverlayFacts& facts);

// Draws the lines over the window's current frame, before the buffers are swapped.
void DrawOverlay(CWindowGL& window, const std::vector<std::string>& lines);
