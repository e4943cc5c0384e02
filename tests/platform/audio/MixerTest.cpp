// The mixer's output samples: the sum scaled to 16 bits, clamped, truncated toward zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

// Plays the given frames (left and right interleaved) once.
class FramesDecoder : public audio::Decoder {
public:
    explicit FramesDecoder(std::vector<float> frames) : m_frames(std::move(frames)) {}
    int Render(float* pOut, int nFrames) override
    {
        const size_t count = std::min(m_frames.size() - m_nAt, 2 * static_cast<size_t>(nFrames));
        std::copy_n(m_frames.begin() + static_cast<long>(m_nAt), count, pOut);
        m_nAt += count;
        return static_cast<int>(count / 2);
    }
    bool Seek(int64_t nFrame) override
    {
        m_nAt = 2 * static_cast<size_t>(nFrame);
        return m_nAt <= m_frames.size();
    }
    int64_t GetLength() const override { return static_cast<int64_t>(m_frames.size() / 2); }

private:
    std::vector<float> m_frames;
    size_t m_nAt = 0;
};

} // namespace

// Every sample of an odd-sized block (the tail after whole groups of eight too): levels
// inside the range, on its edges, beyond them, and the rounding toward zero.
TEST(Mixer, SamplesAreTheSumScaledClampedAndTruncated)
{
    const std::vector<float> levels = {0.0f,    1.0f,   -1.0f,  1.5f,     -1.5f,      0.5f,      -0.5f,
                                       1e-5f,   -1e-5f, 100.0f, -100.0f,  0.999999f,  -0.999999f, 0.25f,
                                       -0.25f,  0.123f, -0.123f, 3e-5f,   -3e-5f,     -1.00002f, 1.00002f,
                                       0.7071f, -0.7071f, 0.9f, -0.9f,    2.0f};
    ASSERT_EQ(levels.size() % 2, 0u);
    const int frames = static_cast<int>(levels.size() / 2);
    audio::Mixer mixer(44100);
    const uint32_t channel = mixer.Add(audio::ChannelKind::Stream, std::make_unique<FramesDecoder>(levels));
    mixer.Play(channel, true);
    std::vector<int16_t> out(levels.size());
    mixer.Mix(out.data(), frames, 0);
    for (size_t i = 0; i < levels.size(); ++i) {
        const float expected = std::trunc(std::clamp(levels[i] * 32767.0f, -32768.0f, 32767.0f));
        EXPECT_EQ(out[i], static_cast<int16_t>(expected)) << "level " << levels[i];
    }
}

// Channels summed with their volume, pan, kind and master volumes; one ending inside the
// block adds nothing after its last frame, whichever of the channels it is.
TEST(Mixer, ChannelsAddWithTheirVolumesAndPanAndEndWhereTheirFramesDo)
{
    constexpr int kFrames = 40;
    struct Case {
        const char* name;
        int musicVolume, streamVolume, masterVolume;
        int firstVolume, firstPan, firstFrames;
        int secondVolume, secondPan, secondFrames;
    };
    const Case cases[] = {
        {"full volume, centred", 100, 100, 255, 100, 0, kFrames, 100, 0, kFrames},
        {"panned apart", 100, 100, 255, 80, -100, kFrames, 60, 50, kFrames},
        {"kind and master volumes", 50, 25, 128, 100, 20, kFrames, 90, -30, kFrames},
        {"the first ends early", 100, 100, 255, 100, 0, 9, 70, 40, kFrames},
        {"the second ends early", 100, 100, 255, 70, 0, kFrames, 100, -60, 13},
        {"both end early", 100, 100, 255, 100, 0, 5, 100, 0, 3},
        {"one silent by volume", 100, 100, 255, 0, 0, kFrames, 100, 0, kFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> first(2 * static_cast<size_t>(c.firstFrames));
        std::vector<float> second(2 * static_cast<size_t>(c.secondFrames));
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = 0.6f * std::sin(0.3f * static_cast<float>(i));
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = 0.5f * std::cos(0.7f * static_cast<float>(i));
        audio::Mixer mixer(44100);
        const uint32_t a = mixer.Add(audio::ChannelKind::Music, std::make_unique<FramesDecoder>(first));
        const uint32_t b = mixer.Add(audio::ChannelKind::Stream, std::make_unique<FramesDecoder>(second));
        mixer.SetKindVolume(audio::ChannelKind::Music, c.musicVolume);
        mixer.SetKindVolume(audio::ChannelKind::Stream, c.streamVolume);
        mixer.SetMasterVolume(c.masterVolume);
        mixer.SetVolumePan(a, c.firstVolume, c.firstPan);
        mixer.SetVolumePan(b, c.secondVolume, c.secondPan);
        // Mixed twice from the top, so that a sum left from the block before would show.
        std::vector<int16_t> out(2 * kFrames);
        mixer.Play(a, true);
        mixer.Play(b, true);
        mixer.Mix(out.data(), kFrames, 0);
        mixer.Play(a, true);
        mixer.Play(b, true);
        mixer.Mix(out.data(), kFrames, 0);

        const auto gains = [&](int kindVolume, int volume, int pan) {
            const float gain = volume / 100.0f * (kindVolume / 100.0f) * (c.masterVolume / 255.0f);
            return std::pair<float, float>{gain * (pan > 0 ? 1.0f - pan / 100.0f : 1.0f),
                                           gain * (pan < 0 ? 1.0f + pan / 100.0f : 1.0f)};
        };
        const auto [firstLeft, firstRight] = gains(c.musicVolume, c.firstVolume, c.firstPan);
        const auto [secondLeft, secondRight] = gains(c.streamVolume, c.secondVolume, c.secondPan);
        for (size_t i = 0; i < out.size(); ++i) {
            const bool bLeft = i % 2 == 0;
            float level = 0.0f;
            if (i < first.size())
                level += first[i] * (bLeft ? firstLeft : firstRight);
            if (i < second.size())
                level += second[i] * (bLeft ? secondLeft : secondRight);
            const float expected = std::trunc(std::clamp(level * 32767.0f, -32768.0f, 32767.0f));
            ASSERT_EQ(out[i], static_cast<int16_t>(expected)) << "sample " << i;
        }
    }
}

// The spectrum's input: the latest frames the channel played, each the mean of its left and
// right before volume and pan, oldest first, across blocks and the wrap of the history.
TEST(Mixer, RecentFramesAreTheLatestPlayedMixedToMono)
{
    constexpr int kBlock = 700; // blocks that do not divide the history
    constexpr int kBlocks = 7;
    std::vector<float> frames(2 * kBlock * kBlocks);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(i % 2 ? i : -static_cast<float>(i)) / static_cast<float>(frames.size());
    audio::Mixer mixer(44100);
    const uint32_t channel = mixer.Add(audio::ChannelKind::Stream, std::make_unique<FramesDecoder>(frames));
    mixer.SetVolumePan(channel, 40, 70);
    mixer.Play(channel, true);
    std::vector<int16_t> out(2 * kBlock);
    std::vector<float> recent(audio::Mixer::kHistoryFrames);
    for (int block = 1; block <= kBlocks; ++block) {
        mixer.Mix(out.data(), kBlock, 0);
        for (int count : {512, audio::Mixer::kHistoryFrames}) {
            ASSERT_EQ(0, mixer.GetRecent(channel, recent.data(), count));
            const int played = block * kBlock;
            for (int i = std::max(0, count - played); i < count; ++i) {
                const size_t frame = static_cast<size_t>(played - count + i);
                ASSERT_EQ(recent[static_cast<size_t>(i)], 0.5f * (frames[2 * frame] + frames[2 * frame + 1]))
                    << "block " << block << ", " << count << " frames, at " << i;
            }
        }
    }
}
