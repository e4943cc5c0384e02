// The decoders offline: what each format gives, how long it is, exact seeking, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/audio/SoundFiles.h"
#include "platform/audio/midi.h"
#include "platform/audio/stream.h"
#include "platform/audio/tracker.h"

using soundfiles::Bytes;

namespace {

constexpr int kRate = 44100;

std::vector<float> RenderAll(audio::Decoder& decoder, int64_t nLimit = 20 * kRate)
{
    std::vector<float> all;
    float block[2 * 1024];
    while (static_cast<int64_t>(all.size() / 2) < nLimit) {
        const int got = decoder.Render(block, 1024);
        all.insert(all.end(), block, block + 2 * got);
        if (got < 1024)
            break;
    }
    return all;
}

float Peak(const std::vector<float>& frames)
{
    float peak = 0;
    for (float sample : frames)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

TEST(TrackerDecoder, PlaysTheModuleOnceThroughWithItsTitle)
{
    const Bytes mod = soundfiles::TinyMod();
    auto decoder = audio::CreateTrackerDecoder(mod.data(), mod.size(), kRate);
    ASSERT_TRUE(decoder);
    EXPECT_STREQ("orbelune tune", decoder->GetName());
    EXPECT_NEAR(soundfiles::kTinyModSeconds * kRate, static_cast<double>(decoder->GetLength()), kRate * 0.01);
    const std::vector<float> frames = RenderAll(*decoder);
    EXPECT_NEAR(soundfiles::kTinyModSeconds * kRate, frames.size() / 2.0, kRate * 0.15);
    EXPECT_GT(Peak(frames), 0.05f);
}

// Found by the fuzzer (kept among its seeds): a module the library gives an endless duration,
// which was converted to frames regardless.
TEST(TrackerDecoder, AModuleThatLastsForEverHasNoLength)
{
    const Bytes mod = soundfiles::ReadWholeFile(ORB_TEST_SOURCE_DIR "/../../fuzz/seeds/tracker/endless-duration.mod");
    ASSERT_FALSE(mod.empty());
    auto decoder = audio::CreateTrackerDecoder(mod.data(), mod.size(), kRate);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(-1, decoder->GetLength());
    float block[2 * 256];
    EXPECT_EQ(256, decoder->Render(block, 256));
}

TEST(MidiDecoder, PlaysPlainAndRmidFiles)
{
    if (audio::FindSoundfont().empty())
        GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
    for (const Bytes& file : {soundfiles::TinyMidi(), soundfiles::TinyRmid()}) {
        auto decoder = audio::CreateMidiDecoder(file.data(), file.size(), kRate);
        ASSERT_TRUE(decoder);
        const std::vector<float> frames = RenderAll(*decoder, 5 * kRate);
        // The note lasts half a second; the player ends once its release has faded.
        EXPECT_GE(frames.size() / 2.0, 0.45 * kRate);
        EXPECT_LT(frames.size() / 2.0, 5.0 * kRate);
        EXPECT_GT(Peak(frames), 0.01f);
        EXPECT_TRUE(decoder->Seek(0));
        EXPECT_GT(Peak(RenderAll(*decoder, kRate / 4)), 0.01f);
    }
}

// Seconds from the start of the frames to the first sample louder than the threshold, or -1.
double FirstOnset(const std::vector<float>& frames, float fThreshold = 0.02f)
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (std::fabs(frames[i]) > fThreshold)
            return static_cast<double>(i / 2) / kRate;
    return -1.0;
}

TEST(MidiDecoder, SeeksToATimeThroughItsTempoChanges)
{
    if (audio::FindSoundfont().empty())
        GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
    constexpr int kNotes = 7;
    constexpr int kSlowFrom = 4;  // notes at 0, 0.5, 1, 1.5, 2, then 3 and 4 s
    const Bytes file = soundfiles::MidiNoteTrain(kNotes, kSlowFrom);
    auto decoder = audio::CreateMidiDecoder(file.data(), file.size(), kRate);
    ASSERT_TRUE(decoder);
    // How late a note sounds after it is struck, from a run through from the start: the
    // second note (the first comes later by the player's start).
    const std::vector<float> straight = RenderAll(*decoder, kRate);
    const double attack = FirstOnset(std::vector<float>(straight.begin() + kRate * 2 * 4 / 10, straight.end())) - 0.1;
    ASSERT_GE(attack, 0.0);
    ASSERT_LT(attack, 0.02);
    struct Case {
        double seconds;
        int nextNote;
    };
    // Between notes, past the tempo change, and back again; a note struck before the new
    // time is not struck again, so the next one is the first heard.
    for (const Case& c : {Case{0.75, 2}, Case{2.25, 5}, Case{3.1, 6}, Case{1.2, 3}, Case{0.0, 0}}) {
        ASSERT_TRUE(decoder->Seek(static_cast<int64_t>(c.seconds * kRate))) << c.seconds;
        const std::vector<float> frames = RenderAll(*decoder, kRate * 3 / 2);
        EXPECT_NEAR(FirstOnset(frames), soundfiles::MidiNoteTrainOnset(c.nextNote, kSlowFrom) - c.seconds + attack, 0.003)
            << c.seconds;
    }
    // The last event is a quarter (a second) after the last note at 4 s: up to there a seek
    // is made, and nothing is struck after it.
    EXPECT_TRUE(decoder->Seek(static_cast<int64_t>(4.9 * kRate)));
    EXPECT_LT(Peak(RenderAll(*decoder)), 0.02f);
    EXPECT_FALSE(decoder->Seek(static_cast<int64_t>(5.1 * kRate)));
    // A decoder that has not played yet seeks too, and a seek follows one not yet played.
    for (bool bFirstToTheStart : {false, true}) {
        auto fresh = audio::CreateMidiDecoder(file.data(), file.size(), kRate);
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(!bFirstToTheStart || fresh->Seek(0));
        ASSERT_TRUE(fresh->Seek(static_cast<int64_t>(3.1 * kRate)));
        EXPECT_NEAR(FirstOnset(RenderAll(*fresh, kRate)), 0.9 + attack, 0.003) << bFirstToTheStart;
        ASSERT_TRUE(fresh->Seek(0));
        ASSERT_TRUE(fresh->Seek(static_cast<int64_t>(1.2 * kRate)));
        EXPECT_NEAR(FirstOnset(RenderAll(*fresh, kRate)), 0.3 + attack, 0.003) << bFirstToTheStart;
    }
}

class StreamDecoder : public testing::TestWithParam<const char*> {};

TEST_P(StreamDecoder, LengthMatchesWhatItPlaysAndSeeksAreExact)
{
    const Bytes file = soundfiles::EncodedSine(GetParam(), 2.0, 1000);
    ASSERT_FALSE(file.empty()) << "ffmpeg could not make the file";
    auto decoder = audio::CreateStreamDecoder(file.data(), file.size(), kRate);
    ASSERT_TRUE(decoder);
    const int64_t length = decoder->GetLength();
    // Lossy encoders pad to whole frames; the sine itself is two seconds.
    EXPECT_NEAR(2.0 * kRate, static_cast<double>(length), 0.06 * kRate);
    // Exact: what a full decode by the reference tool gives (MPEG with or without the
    // Xing/Info header that tells the encoder's delay and padding), and what it plays.
    EXPECT_EQ(length, soundfiles::FramesDecodedByFfmpeg(file, GetParam()));
    const std::vector<float> linear = RenderAll(*decoder);
    EXPECT_EQ(length, static_cast<int64_t>(linear.size() / 2));
    EXPECT_GT(Peak(linear), 0.05f);

    for (int64_t target : {int64_t(0), int64_t(12345), int64_t(kRate + 777), length - 100}) {
        ASSERT_TRUE(decoder->Seek(target)) << target;
        float block[2 * 64];
        ASSERT_EQ(std::min<int64_t>(64, length - target), decoder->Render(block, 64)) << target;
        for (int i = 0; i < 2 * std::min<int>(64, static_cast<int>(length - target)); ++i)
            ASSERT_NEAR(linear[static_cast<size_t>(2 * target + i)], block[i], 1e-4) << "frame " << target;
    }
    EXPECT_FALSE(decoder->Seek(length + 1));
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamDecoder, testing::Values("wav", "mp3", "mp3 without Xing", "mp2", "ogg", "wma"));

TEST(Decoders, RejectWhatTheyCannotPlay)
{
    const Bytes mod = soundfiles::TinyMod();
    const Bytes midi = soundfiles::TinyMidi();
    const Bytes wav = soundfiles::EncodedSine("wav", 0.5, 440);
    const Bytes mp3 = soundfiles::EncodedSine("mp3", 0.5, 440);
    Bytes noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    const Bytes rawPcm(wav.begin() + 44, wav.end()); // the samples without their header
    // The header's sample rate (bytes 24 to 27) set to what no recording has: the resampler
    // took minutes to build its filter for the first, and the second would play for hours.
    auto withRate = [&wav](uint32_t rate) {
        Bytes file = wav;
        for (int i = 0; i < 4; ++i)
            file[24 + i] = static_cast<unsigned char>(rate >> (8 * i));
        return file;
    };

    struct Case {
        const char* name;
        Bytes data;
    };
    const Case music[] = {
        {"noise", noise}, {"module header cut", soundfiles::Truncated(mod, 600)},
        {"midi header cut", soundfiles::Truncated(midi, 12)}, {"midi track cut", soundfiles::Truncated(midi, 25)},
        {"one byte", Bytes{0x4D}},
    };
    for (const Case& c : music) {
        EXPECT_FALSE(audio::CreateTrackerDecoder(c.data.data(), c.data.size(), kRate)) << c.name;
        EXPECT_FALSE(audio::CreateMidiDecoder(c.data.data(), c.data.size(), kRate)) << c.name;
    }
    const Case streams[] = {
        {"noise", noise}, {"raw samples", rawPcm}, {"wav header cut", soundfiles::Truncated(wav, 30)},
        {"mp3 cut to its tag", soundfiles::Truncated(mp3, 100)}, {"module", mod}, {"one byte", Bytes{0x52}},
        {"wav at 536 MHz", withRate(536871070)}, {"wav at 2 Hz", withRate(2)},
    };
    for (const Case& c : streams)
        EXPECT_FALSE(audio::CreateStreamDecoder(c.data.data(), c.data.size(), kRate)) << c.name;
}

// Damaged files either fail to open or play to some end: nothing reads outside the file, and
// nothing hangs (run under the sanitizer build to see the reads).
TEST(Decoders, SurviveDamagedFiles)
{
    struct Source {
        const char* name;
        Bytes file;
        std::unique_ptr<audio::Decoder> (*create)(const void*, size_t, int);
    };
    const Source sources[] = {
        {"mod", soundfiles::TinyMod(), audio::CreateTrackerDecoder},
        {"wav", soundfiles::EncodedSine("wav", 0.3, 440), audio::CreateStreamDecoder},
        {"mp3", soundfiles::EncodedSine("mp3", 0.3, 440), audio::CreateStreamDecoder},
        {"ogg", soundfiles::EncodedSine("ogg", 0.3, 440), audio::CreateStreamDecoder},
        {"wma", soundfiles::EncodedSine("wma", 0.3, 440), audio::CreateStreamDecoder},
        {"mid", soundfiles::TinyMidi(), audio::FindSoundfont().empty() ? nullptr : audio::CreateMidiDecoder},
    };
    std::mt19937 random(20261218);
    for (const Source& source : sources) {
        if (!source.create)
            continue;
        for (int round = 0; round < 40; ++round) {
            Bytes damaged = source.file;
            const size_t cut = damaged.size() / 2 + random() % (damaged.size() / 2);
            damaged.resize(round % 2 ? cut : damaged.size());
            for (int flips = 0; flips < 1 + round % 8; ++flips)
                damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1 + random() % 255);
            auto decoder = source.create(damaged.data(), damaged.size(), kRate);
            if (!decoder)
                continue;
            RenderAll(*decoder, 10 * kRate);
            decoder->Seek(decoder->GetLength() / 2);
            float block[2 * 256];
            decoder->Render(block, 256);
        }
        SUCCEED() << source.name;
    }
}

} // namespace
