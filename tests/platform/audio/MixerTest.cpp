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
