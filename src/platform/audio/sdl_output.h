// sdl_output.h: the output device, an SDL2 audio device that pulls its frames from a mixer.
//
// SDL picks the system's sound server (PipeWire, PulseAudio, ALSA); SDL_AUDIODRIVER chooses
// another, such as the "disk" driver that writes the output to SDL_DISKAUDIOFILE.
#pragma once

#include <cstdint>

namespace audio {

class Mixer;

class SdlOutput {
public:
    SdlOutput() = default;
    ~SdlOutput() { Close(); }
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // nDevice: -1 for the default device, 0 for "no sound" (played at the device's pace and
    // heard nowhere), 1.. for the system's devices in SDL's order.
    // Returns a library error code; the device starts paused.
    int Open(int nDevice, int nRate, Mixer* pMixer);
    void Start();
    void Close();
    bool IsOpen() const { return m_nDevice != 0; }

private:
    static void Pull(void* pUser, uint8_t* pStream, int nBytes);
    bool InitDriver(int nDevice);
    void QuitDriver();

    uint32_t m_nDevice = 0;
    Mixer* m_pMixer = nullptr;
    bool m_bNoSound = false;
};

} // namespace audio
