// StreamModule.h: CStreamModule, sampled streams (WAV, MP3, OGG, ...) played through the
// library's stream calls, with positions and length in seconds.
#pragma once

#include "sound/ChannelModule.h"

class CStreamModule : public CChannelModule {
public:
    CStreamModule(HSTREAM hStream, unsigned char* pData) : CChannelModule(hStream, pData) {}
    ~CStreamModule() override;

    std::string GetName() override;
    bool IsPlaying() override;
    bool IsStopped() override;
    bool Free() override;
    bool Play() override;
    bool GetPlayLength(float* pfOutSeconds) override;
};
