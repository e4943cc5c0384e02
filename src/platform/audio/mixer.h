// mixer.h: the channels that exist and their sum, the output format's stereo 16-bit frames.
//
// A channel is one decoder with its play state, volume, pan and position. Mix() is called by
// the output's thread (or by a caller rendering offline); every other call comes from the
// library's thread. One lock guards both, and decoders run only under it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/decoder.h"

namespace audio {

enum class ChannelKind { Music, Stream };

class Mixer {
public:
    // Frames of each channel kept for the spectrum requests: enough for the largest FFT.
    static constexpr int kHistoryFrames = 2048;

    explicit Mixer(int nRate);

    int GetRate() const { return m_nRate; }

    // Returns the new channel's handle: never 0, and never one that any mixer of this process
    // gave before, so a handle kept past its device's end cannot reach a newer channel.
    uint32_t Add(ChannelKind kind, std::unique_ptr<Decoder> pDecoder);
    bool Remove(uint32_t nHandle, ChannelKind kind);

    // Each returns a library error code (0 for success).
    int Exists(uint32_t nHandle, ChannelKind kind);
    // Starts or continues; a channel that played to its end starts again from the top.
    int Play(uint32_t nHandle, bool bRestart);
    int SetLoop(uint32_t nHandle, bool bLoop);
    int Pause(uint32_t nHandle);
    int Resume(uint32_t nHandle);
    int Stop(uint32_t nHandle);
    int Prebuffer(uint32_t nHandle);
    int GetState(uint32_t nHandle, int* pOut);
    int GetVolumePan(uint32_t nHandle, int* pVolume, int* pPan);
    int SetVolumePan(uint32_t nHandle, int nVolume, int nPan);
    int GetPosition(uint32_t nHandle, int64_t* pFrame);
    int SetPosition(uint32_t nHandle, int64_t nFrame);
    int GetLength(uint32_t nHandle, int64_t* pFrames);
    int GetName(uint32_t nHandle, const char** pOut);
    // The latest nFrames the channel played, mixed to mono, oldest first.
    int GetRecent(uint32_t nHandle, float* pOut, int nFrames);

    // Global volumes 0..100 by kind and the master volume 0..255.
    void SetKindVolume(ChannelKind kind, int nVolume);
    void SetMasterVolume(int nVolume);
    int GetMasterVolume();

    // Frames from a block's mix until its first frame is heard: the device's buffer and
    // what it reports of the sound server's. Set by the output device when it opens.
    void SetOutputLatency(int nFrames);
    // The channel's position, in frames, of the sound heard at nNanoseconds on the steady
    // clock: where its last mixed block began, plus the time since that mix, less the
    // output latency. BASS_ERROR_NOTAVAIL until the channel was mixed after its last start,
    // move or pause, and once the last frame of a channel that ended or stopped was heard.
    int GetHeardPosition(uint32_t nHandle, int64_t nNanoseconds, double* pFrame);

    // Mixes the next block; nNanoseconds (steady clock) is when the device asked for it.
    void Mix(int16_t* pOut, int nFrames, int64_t nNanoseconds);
    void Mix(int16_t* pOut, int nFrames);

private:
    struct Channel {
        ChannelKind kind;
        std::unique_ptr<Decoder> pDecoder;
        int state = 0;
        bool bLoop = false;
        int volume = 100;
        int pan = 0;
        int64_t position = 0;
        bool bEnded = false;
        // The mean of left and right before volume and pan: all the spectrum reads.
        std::vector<float> history = std::vector<float>(kHistoryFrames);
        size_t historyAt = 0;
        // The last mixed block: its first frame, its length and when it was mixed.
        bool bMixed = false;
        int64_t mixedFrom = 0;
        int mixedFrames = 0;
        int64_t mixedAt = 0;
    };

    Channel* Find(uint32_t nHandle);
    // The first channel mixed into a block sets the sum; the others add to it.
    void MixChannel(Channel& channel, int nFrames, int64_t nNanoseconds, bool bFirst);
    void Remember(Channel& channel, const float* pFrames, int nFrames);

    const int m_nRate;
    std::mutex m_lock;
    std::map<uint32_t, Channel> m_channels;
    int m_nMusicVolume = 100;
    int m_nStreamVolume = 100;
    int m_nMasterVolume = 255;
    int m_nLatencyFrames = 0;
    std::vector<float> m_sum;
    std::vector<float> m_scratch;
};

} // namespace audio
