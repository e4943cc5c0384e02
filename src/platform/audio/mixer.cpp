// mixer.cpp: the channels' sum in the output format, with volume, pan and looping.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/AudioLibrary.h"

namespace audio {

namespace {

// Holds the channels in a map by handle and turns those that are playing into output blocks. The
// control calls look a channel up with Find and change its fields under m_lock, so a change takes
// effect when Mix next gets the lock. Mix lets MixChannel pull frames from each playing decoder,
// which also leaves behind the mono history GetRecent reads and the block timing GetHeardPosition
// needs. Play, Pause, Stop and SetPosition clear bMixed, so that timing from before the change is
// not used after it. The counter below is shared by the whole process: two mixers draw handles
// from one sequence.
std::atomic<uint32_t> g_nNextHandle{1};

// The mix to 16-bit samples, clamped and truncated toward zero; eight at a time where SSE2
// is there, since this runs over every sample played and the compiler leaves it scalar.
void ToSamples(const float* pSum, int16_t* pOut, size_t nCount)
{
    // Shared by both loops: the scalar one takes up where the vector one stops, so 20 values go as
    // two groups of eight and four single ones.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32767.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    auto clamped = [&](const float* p) { return _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(p), scale), low), high); };
    for (; i + 8 <= nCount; i += 8) {
        // Truncation, not rounding, matches the cast in the scalar loop: 0.5 gives 16383.5 and so
        // 16383 in either, and -0.5 gives -16383.
        const __m128i first = _mm_cvttps_epi32(clamped(pSum + i));
        const __m128i second = _mm_cvttps_epi32(clamped(pSum + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), _mm_packs_epi32(first, second));
    }
#endif
    for (; i < nCount; ++i) {
        const float level = pSum[i] * 32767.0f;
        pOut[i] = static_cast<int16_t>(level > 32767.0f ? 32767.0f : (level < -32768.0f ? -32768.0f : level));
    }
}

} // namespace

Mixer::Mixer(int nRate) : m_nRate(nRate) {}

// The caller must hold m_lock, and may use the pointer only while it does, since Remove can erase
// the channel. The mutex is not recursive, so a method holding it cannot call another public
// method that locks.
Mixer::Channel* Mixer::Find(uint32_t nHandle)
{
    const auto found = m_channels.find(nHandle);
    return found == m_channels.end() ? nullptr : &found->second;
}

uint32_t Mixer::Add(ChannelKind kind, std::unique_ptr<Decoder> pDecoder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    uint32_t handle = g_nNextHandle++;
    // Matters once the 32-bit counter has wrapped: 0 is passed over, and so is a handle still in
    // use here.
    while (handle == 0 || m_channels.count(handle))
        handle = g_nNextHandle++;
    Channel& channel = m_channels[handle];
    channel.kind = kind;
    channel.pDecoder = std::move(pDecoder);
    return handle;
}

bool Mixer::Remove(uint32_t nHandle, ChannelKind kind)
{
    // Declared before the guard's block so that it outlives the guard: tearing down a decoder can
    // take long, and Mix would wait for the lock meanwhile.
    std::unique_ptr<Decoder> decoder;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_channels.find(nHandle);
        // A handle of the other kind is refused like an unknown one, and its channel stays.
        if (found == m_channels.end() || found->second.kind != kind)
            return false;
        decoder = std::move(found->second.pDecoder);
        m_channels.erase(found);
    }
    return true; // the decoder is destroyed here, outside the lock
}

int Mixer::Exists(uint32_t nHandle, ChannelKind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    return channel && channel->kind == kind ? BASS_OK : BASS_ERROR_HANDLE;
}

int Mixer::Play(uint32_t nHandle, bool bRestart)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    // Without a restart a stopped or paused channel goes on from its position. If the rewind
    // fails, the channel keeps its state and position.
    if (bRestart || channel->bEnded) {
        if (!channel->pDecoder->Seek(0))
            return BASS_ERROR_POSITION;
        channel->position = 0;
        channel->bEnded = false;
    }
    // Cleared even for a channel already playing: the heard position is unavailable until the next
    // block is mixed.
    channel->bMixed = false;
    channel->state = BASS_ACTIVE_PLAYING;
    return BASS_OK;
}

int Mixer::SetLoop(uint32_t nHandle, bool bLoop)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    channel->bLoop = bLoop;
    return BASS_OK;
}

int Mixer::Pause(uint32_t nHandle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    if (channel->state != BASS_ACTIVE_PLAYING)
        return BASS_ERROR_NOPLAY;
    channel->bMixed = false;
    channel->state = BASS_ACTIVE_PAUSED;
    return BASS_OK;
}

int Mixer::Resume(uint32_t nHandle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    if (channel->state != BASS_ACTIVE_PAUSED)
        return BASS_ERROR_NOPAUSE;
    // bMixed needs no clearing here, as Pause did so and no block was mixed since.
    channel->state = BASS_ACTIVE_PLAYING;
    return BASS_OK;
}

int Mixer::Stop(uint32_t nHandle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    // The position stays, so a Play without restart continues from here.
    channel->bMixed = false;
    channel->state = BASS_ACTIVE_STOPPED;
    return BASS_OK;
}

int Mixer::Prebuffer(uint32_t nHandle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    // Runs under the lock like every decoder call, so a block due meanwhile waits for it.
    channel->pDecoder->Prebuffer();
    return BASS_OK;
}

int Mixer::GetState(uint32_t nHandle, int* pOut)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    *pOut = channel->state;
    return BASS_OK;
}

int Mixer::GetVolumePan(uint32_t nHandle, int* pVolume, int* pPan)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    *pVolume = channel->volume;
    *pPan = channel->pan;
    return BASS_OK;
}

int Mixer::SetVolumePan(uint32_t nHandle, int nVolume, int nPan)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    channel->volume = nVolume;
    channel->pan = nPan;
    return BASS_OK;
}

// Gives the next frame to be mixed, which runs ahead of what is heard; GetHeardPosition takes the
// latency off.
int Mixer::GetPosition(uint32_t nHandle, int64_t* pFrame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    *pFrame = channel->position;
    return BASS_OK;
}

int Mixer::SetPosition(uint32_t nHandle, int64_t nFrame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    const int64_t length = channel->pDecoder->GetLength();
    // A negative length means the decoder does not know it, as with MIDI, and then its Seek alone
    // decides. A position equal to the length is let through to Seek.
    if (nFrame < 0 || (length >= 0 && nFrame > length) || !channel->pDecoder->Seek(nFrame))
        return BASS_ERROR_POSITION;
    channel->position = nFrame;
    // Otherwise the next Play would take the channel for one that ended and rewind it, losing this
    // position.
    channel->bEnded = false;
    channel->bMixed = false;
    return BASS_OK;
}

int Mixer::GetLength(uint32_t nHandle, int64_t* pFrames)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    *pFrames = channel->pDecoder->GetLength();
    // The negative length is still written to pFrames along with the error.
    return *pFrames < 0 ? BASS_ERROR_NOTAVAIL : BASS_OK;
}

int Mixer::GetName(uint32_t nHandle, const char** pOut)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    *pOut = channel->pDecoder->GetName();
    return BASS_OK;
}

int Mixer::GetRecent(uint32_t nHandle, float* pOut, int nFrames)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    const size_t count = std::min<size_t>(static_cast<size_t>(nFrames), kHistoryFrames);
    // historyAt is the slot written next, so the oldest wanted frame lies count slots behind it.
    // The ring's size is added first to keep the unsigned value from going below zero: at slot
    // 100, 512 frames start at (100 + 2048 - 512) % 2048 = 1636. Slots not yet written read as
    // silence.
    size_t at = (channel->historyAt + kHistoryFrames - count) % kHistoryFrames;
    for (size_t i = 0; i < count; ++i, at = (at + 1) % kHistoryFrames)
        pOut[i] = channel->history[at];
    return BASS_OK;
}

void Mixer::SetKindVolume(ChannelKind kind, int nVolume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    (kind == ChannelKind::Music ? m_nMusicVolume : m_nStreamVolume) = nVolume;
}

void Mixer::SetMasterVolume(int nVolume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nMasterVolume = nVolume;
}

int Mixer::GetMasterVolume()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nMasterVolume;
}

void Mixer::SetOutputLatency(int nFrames)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Used only to work out heard positions; the mix itself does not depend on it.
    m_nLatencyFrames = nFrames;
}

int Mixer::GetHeardPosition(uint32_t nHandle, int64_t nNanoseconds, double* pFrame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = Find(nHandle);
    if (!channel)
        return BASS_ERROR_HANDLE;
    if (!channel->bMixed)
        return BASS_ERROR_NOTAVAIL;
    // Past the end of what was mixed the device has nothing more of this channel to play: a
    // playing channel is held up there, one that ended has nothing more to tell once its
    // last frame was heard.
    const double since = static_cast<double>(nNanoseconds - channel->mixedAt) * 1e-9 * m_nRate;
    // A channel that is not playing but still has bMixed set is one that ended inside MixChannel.
    // With 300 frames in its last block and a latency of 2048, it is unavailable from 2348 frames
    // after the mix.
    if (channel->state != BASS_ACTIVE_PLAYING && since >= channel->mixedFrames + m_nLatencyFrames)
        return BASS_ERROR_NOTAVAIL;
    // At 44100 Hz, 10 ms after a block that began at frame 88200, with 1024 frames mixed and a
    // latency of 2048, the result is 88200 + 441 - 2048 = 86593. Just after a start from frame 0
    // it is negative.
    const double played = std::min(since, static_cast<double>(channel->mixedFrames));
    *pFrame = static_cast<double>(channel->mixedFrom) + played - m_nLatencyFrames;
    return BASS_OK;
}

void Mixer::Remember(Channel& channel, const float* pFrames, int nFrames)
{
    const size_t count = std::min<size_t>(static_cast<size_t>(nFrames), kHistoryFrames);
    // A block longer than the ring keeps only its end: of 3000 frames the first 952 are skipped.
    const float* source = pFrames + 2 * (static_cast<size_t>(nFrames) - count);
    float* history = channel.history.data();
    // In at most two runs up to the ring's end, so that each is a plain loop.
    for (size_t rest = count; rest > 0;) {
        // With historyAt at 2000, 100 frames go in as runs of 48 and 52, and historyAt ends at 52.
        const size_t run = std::min(rest, kHistoryFrames - channel.historyAt);
        float* to = history + channel.historyAt;
        for (size_t i = 0; i < run; ++i)
            to[i] = 0.5f * (source[2 * i] + source[2 * i + 1]);
        source += 2 * run;
        rest -= run;
        channel.historyAt = (channel.historyAt + run) % kHistoryFrames;
    }
}

void Mixer::MixChannel(Channel& channel, int nFrames, int64_t nNanoseconds, bool bFirst)
{
    channel.bMixed = true;
    // Taken before rendering moves the position on, as it must name the block's first frame.
    channel.mixedFrom = channel.position;
    channel.mixedFrames = nFrames;
    channel.mixedAt = nNanoseconds;
    // The first channel of a block renders straight into the sum; the others beside it.
    if (!bFirst)
        m_scratch.resize(2 * static_cast<size_t>(nFrames));
    float* frames = bFirst ? m_sum.data() : m_scratch.data();
    int done = 0;
    while (done < nFrames) {
        // Fewer frames than asked for count as the decoder's end. With 300 left of a loop and a
        // block of 1024, the first pass gives 300, Seek(0) follows and the second pass gives 724,
        // which is then the position.
        const int got = channel.pDecoder->Render(frames + 2 * done, nFrames - done);
        done += got;
        channel.position += got;
        if (done == nFrames)
            break;
        // A looping channel starts again at once; one that cannot, or may not, has ended.
        if (!channel.bLoop || (got == 0 && channel.position == 0) || !channel.pDecoder->Seek(0)) {
            // Reached too by a looping channel that yields nothing from frame 0; without that test
            // the loop would never finish.
            channel.state = BASS_ACTIVE_STOPPED;
            channel.bEnded = true;
            break;
        }
        channel.position = 0;
    }
    // A channel that ended in this block is heard no further than its last frame.
    if (channel.bEnded)
        channel.mixedFrames = done;
    // Must come before the gains: for the first channel frames is m_sum itself, which is scaled in
    // place below.
    Remember(channel, frames, done);

    const float kindVolume = (channel.kind == ChannelKind::Music ? m_nMusicVolume : m_nStreamVolume) / 100.0f;
    const float gain = channel.volume / 100.0f * kindVolume * (m_nMasterVolume / 255.0f);
    // Pan only lowers the opposite side. Volume 80, kind volume 50 and master 255 give a gain of
    // 0.4; pan 25 then makes left 0.3 and leaves right at 0.4.
    const float left = gain * (channel.pan > 0 ? 1.0f - channel.pan / 100.0f : 1.0f);
    const float right = gain * (channel.pan < 0 ? 1.0f + channel.pan / 100.0f : 1.0f);
    float* sum = m_sum.data();
    if (bFirst) {
        // m_sum still holds earlier samples past the rendered frames, and later channels add to
        // the whole block.
        std::fill(sum + 2 * done, sum + 2 * static_cast<size_t>(nFrames), 0.0f);
        // Full volume, centred, leaves the frames as they are.
        if (left != 1.0f || right != 1.0f)
            for (int i = 0; i < done; ++i) {
                sum[2 * i] *= left;
                sum[2 * i + 1] *= right;
            }
    } else {
        // Only up to done, as the scratch buffer beyond it holds nothing of this channel.
        for (int i = 0; i < done; ++i) {
            sum[2 * i] += frames[2 * i] * left;
            sum[2 * i + 1] += frames[2 * i + 1] * right;
        }
    }
}

void Mixer::Mix(int16_t* pOut, int nFrames)
{
    // The steady clock, because GetHeardPosition subtracts this time from one on the same clock.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Mix(pOut, nFrames, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void Mixer::Mix(int16_t* pOut, int nFrames, int64_t nNanoseconds)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sum.resize(2 * static_cast<size_t>(nFrames));
    bool bSummed = false;
    for (auto& [handle, channel] : m_channels)
        if (channel.state == BASS_ACTIVE_PLAYING) {
            MixChannel(channel, nFrames, nNanoseconds, !bSummed);
            // Set even if the channel ended without a frame, since MixChannel has then filled the
            // sum with silence.
            bSummed = true;
        }
    // With nothing playing, no channel has overwritten the previous block, which would sound
    // again.
    if (!bSummed)
        std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    // The sum is clamped only here, so loud channels may pass full scale in between and be brought
    // back by others.
    ToSamples(m_sum.data(), pOut, m_sum.size());
}

} // namespace audio
