// SoundSystem.h: the sound subsystem's front door.
//
// CSoundSystem owns the audio device (opened at 44100 Hz for the demo window) and turns a
// sound file read from a stream into a playable module (SoundModule.h): a tracker or MIDI
// music module, or a sampled stream, chosen by the file's extension. It lists the modules
// that exist but does not own them: whoever asked for one deletes it, and the module takes
// itself off the list. Plugin libraries receive the host's object and reach it through
// Instance() once they have set the override.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32Types.h"

class CInput;
class CSoundModule;

class CSoundSystem {
public:
    // The override when one is set, otherwise a static instance created on first use.
    static CSoundSystem& Instance();
    static void SetInstanceOverride(CSoundSystem* pSoundSystem);

    CSoundSystem() = default;
    // Releases a device still open; the listed modules are not deleted.
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Opens the default output device for the window, releasing one already open first.
    bool Init(HWND hWnd);
    // True if a device was released.
    bool Free();
    // Master volume in percent, 0 to 100.
    bool SetVolume(float fPercent);
    // Reads the whole input into a buffer the new module keeps. Null before Init, for an
    // unknown extension (compared without regard to case) and for what cannot be decoded.
    CSoundModule* LoadSound(CInput* pInput, const std::string& strExtension);
    // Takes the first entry equal to the module off the list; called by the modules.
    bool RemoveModule(CSoundModule* pModule);

    bool IsInitialised() const { return m_bInitialised; }
    const std::vector<CSoundModule*>& GetModules() const { return m_modules; }

private:
    static CSoundSystem* s_pOverride;  // SoundSystemOverride.cpp

    bool m_bInitialised = false;
    std::vector<CSoundModule*> m_modules; // in creation order, not owned
};
