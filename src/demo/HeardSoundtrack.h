// HeardSoundtrack.h: CHeardSoundtrack, the demo's soundtrack as the sound clock reads it.
#pragma once

#include "demo/SoundClock.h"

class CChannelModule;
class CSoundModule;

class CHeardSoundtrack : public CSoundClock::CSound {
public:
    // A module of another kind than the sound system's own gives no position.
    explicit CHeardSoundtrack(CSoundModule* pModule);

    bool GetPositionSeconds(double* pSeconds) override;
    bool GetHeardSeconds(int64_t nNanoseconds, double* pSeconds) override;

private:
    CChannelModule* m_pChannel;
};
