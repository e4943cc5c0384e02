#include "platform/audio/sdl_output.h"

#include <SDL.h>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/mixer.h"

namespace audio {

// The "no sound" device is SDL's dummy driver, chosen whatever SDL_AUDIODRIVER says: it
// pulls from the mixer at the device's pace and drops what it gets, so sounds play silently.
bool SdlOutput::InitDriver(int nDevice)
{
    m_bNoSound = nDevice == 0;
    return m_bNoSound ? SDL_AudioInit("dummy") == 0 : SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void SdlOutput::QuitDriver()
{
    if (m_bNoSound)
        SDL_AudioQuit();
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlOutput::Open(int nDevice, int nRate, Mixer* pMixer)
{
    if (!InitDriver(nDevice))
        return BASS_ERROR_DRIVER;
    const char* name = nullptr;
    if (nDevice > 0) {
        if (nDevice > SDL_GetNumAudioDevices(0)) {
            QuitDriver();
            return BASS_ERROR_DEVICE;
        }
        name = SDL_GetAudioDeviceName(nDevice - 1, 0);
    }
    SDL_AudioSpec wanted{};
    wanted.freq = nRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = Pull;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No change allowed: SDL converts to whatever the device needs, so the mixer's format
    // is always the one asked for.
    m_pMixer = pMixer;
    m_nDevice = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (m_nDevice == 0) {
        QuitDriver();
        m_pMixer = nullptr;
        return BASS_ERROR_DRIVER;
    }
    // SDL tells no sound server's latency: the device buffer that is played while the next
    // block is mixed is what it reports.
    pMixer->SetOutputLatency(obtained.samples);
    return BASS_OK;
}

void SdlOutput::Start()
{
    if (m_nDevice)
        SDL_PauseAudioDevice(m_nDevice, 0);
}

void SdlOutput::Close()
{
    if (!m_nDevice)
        return;
    SDL_CloseAudioDevice(m_nDevice);
    QuitDriver();
    m_nDevice = 0;
    m_pMixer = nullptr;
}

void SdlOutput::Pull(void* pUser, uint8_t* pStream, int nBytes)
{
    auto* output = static_cast<SdlOutput*>(pUser);
    output->m_pMixer->Mix(reinterpret_cast<int16_t*>(pStream), nBytes / 4);
}

} // namespace audio
