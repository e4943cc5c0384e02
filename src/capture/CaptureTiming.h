// CaptureTiming.h: how many frames a capture has and which sound samples each one owns.
#pragma once

#include <cstdint>

// The frames from the demo start up to, not including, the demo length: those whose time,
// as the demo sees it (a 32-bit float), is below the length. A 61.4 s demo at 60 fps has
// 3684 frames.
int64_t CountCaptureFrames(float fDemoStart, float fDemoLength, int nFps);

// The first sample of frame n: frames own the samples from theirs to the next one's, so
// the sound of n frames is exactly n / fps seconds long, to the sample.
int64_t FirstSampleOfFrame(int64_t nFrame, int nFps, int nSampleRate);
