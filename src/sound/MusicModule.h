// MusicModule.h: CMusicModule, tracker and MIDI music played through the library's music calls.
#pragma once

#include "sound/ChannelModule.h"

class CMusicModule : public CChannelModule {
public:
    CMusicModule(HMUSIC hMusic, unsigned char* pData) : CChannelModule(hMusic, pData) {}
    ~CMusicModule() override;

    std::string GetName() override;
    bool IsPlaying() override;
    bool IsStopped() override;
    bool Free() override;
    bool Play() override;
    bool GetPlayLength(float* pfOutSeconds) override;
    bool SetPlayPos(float fSeconds) override;
};
