// SoundModule.h: CSoundModule, one playable sound made by CSoundSystem::LoadSound.
//
// The virtual-table order is part of the binary contract with plugins. Volumes are percent
// (0 to 100), times are seconds, and GetFFT fills 512 magnitudes of the latest 1024 samples
// played. Music modules cannot tell or move their position: those calls log a warning and
// fail.
#pragma once

#include <string>

class CSoundModule {
public:
    virtual ~CSoundModule() = default;
    virtual std::string GetName() = 0;
    virtual bool IsValid() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsStopped() = 0;
    // Releases the sound from the library and the sound system; the object stays.
    virtual bool Free() = 0;
    virtual bool GetVolume(float* pfOutVolume) = 0;
    virtual bool SetVolume(float fPercent) = 0;
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual bool GetPlayPos(float* pfOutSeconds) = 0;
    virtual bool GetPlayLength(float* pfOutSeconds) = 0;
    virtual bool SetPlayPos(float fSeconds) = 0;
    virtual bool GetFFT(float* pfOutBuffer) = 0;
};
