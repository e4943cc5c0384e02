// ChannelModule.h: CChannelModule, what music and stream modules share.
//
// Both hold the library's handle and the sound file the library plays from, in that order,
// and drive a library channel the same way for volume, pause, resume, stop and spectrum.
// Positions are the channel's in seconds: a tracker module seeks by time too, through the
// decoder's own time seek. A module is valid while it has both; Release gives back the file and the library object
// but keeps the handle value, so a released module is no longer valid.
#pragma once

#include <cstdint>

#include "platform/audio/AudioLibrary.h"
#include "sound/SoundModule.h"

class CChannelModule : public CSoundModule {
public:
    bool IsValid() override;
    bool GetVolume(float* pfOutVolume) override;
    bool SetVolume(float fPercent) override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool GetFFT(float* pfOutBuffer) override;
    bool GetPlayPos(float* pfOutSeconds) override;
    bool SetPlayPos(float fSeconds) override;

    // For a clock that follows the sound (not part of the module interface): the channel's
    // position now, and its time as heard at a moment of the steady clock (nanoseconds), in
    // seconds of the sound. Both work for music that cannot seek too; false when the library
    // cannot tell, and nothing is logged.
    bool GetChannelSeconds(double* pSeconds);
    bool GetHeardSeconds(int64_t nNanoseconds, double* pSeconds);

protected:
    // Takes ownership of pData (allocated with new[]).
    CChannelModule(DWORD hChannel, unsigned char* pData) : m_hChannel(hChannel), m_pData(pData) {}
    ~CChannelModule() override = default;
    CChannelModule(const CChannelModule&) = delete;
    CChannelModule& operator=(const CChannelModule&) = delete;

    // Frees the library object with pfnFreeChannel, the file, and the sound system's entry.
    // Call only while valid.
    void Release(void (*pfnFreeChannel)(DWORD));
    // A byte count of the channel as seconds; the library's "no position" (both 32-bit
    // halves set) has none.
    bool BytesToSeconds(QWORD qwBytes, float* pfOutSeconds);

    DWORD m_hChannel;
    unsigned char* m_pData;
};
