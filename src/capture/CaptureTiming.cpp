// CaptureTiming.cpp: frame counts and sample ranges.
#include "capture/CaptureTiming.h"

#include <cmath>

namespace {

float FrameTime(float fDemoStart, int64_t nFrame, int nFps)
{
    return static_cast<float>(static_cast<double>(fDemoStart) + static_cast<double>(nFrame) / nFps);
}

} // namespace

int64_t CountCaptureFrames(float fDemoStart, float fDemoLength, int nFps)
{
    if (!(fDemoLength > fDemoStart)) {
        return 0;
    }
    // Near the answer by arithmetic, then exact by the times the frames will have.
    int64_t count = static_cast<int64_t>(std::ceil((static_cast<double>(fDemoLength) - fDemoStart) * nFps));
    while (count > 0 && FrameTime(fDemoStart, count - 1, nFps) >= fDemoLength) {
        --count;
    }
    while (FrameTime(fDemoStart, count, nFps) < fDemoLength) {
        ++count;
    }
    return count;
}

int64_t FirstSampleOfFrame(int64_t nFrame, int nFps, int nSampleRate)
{
    return nFrame * nSampleRate / nFps;
}
