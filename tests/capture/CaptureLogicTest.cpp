// CaptureLogicTest.cpp: the capture's rules that need no run: formats by name, frame
// counts, each frame's samples, the progress texts, and encoders missing from FFmpeg.
#include <gtest/gtest.h>

#include <string>

#include "capture/CaptureEncoder.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureProgress.h"
#include "capture/CaptureTiming.h"

// Checks the capture's rules by calling its functions directly, with tables of inputs and expected
// results. A path goes through FindCaptureFormat, and the format found then feeds VideoFileOf,
// AudioFileOf and CCaptureEncoder::IsAvailable. The timing tests tie frame counts and sample
// ranges together, and the last test fixes the exact wording of the progress texts.
TEST(CaptureFormat, TheNameChoosesContainerAndCodecs)
{
    struct Case {
        const char* path;
        const char* videoEncoder;
        const char* audioEncoder;
        const char* videoFile;
        const char* audioFile;
    };
    const Case cases[] = {
        {"demo.mp4", "libx264", "aac", "demo.mp4", "demo.mp4"},
        {"DEMO.MP4", "libx264", "aac", "DEMO.MP4", "DEMO.MP4"},
        {"out/demo.mkv", "ffv1", "flac", "out/demo.mkv", "out/demo.mkv"},
        {"frames/", "png", "pcm_s16le", "frames/%06d.png", "frames/sound.wav"},
    };
    for (const Case& c : cases) {
        std::string error;
        const CaptureFormat* format = FindCaptureFormat(c.path, &error);
        ASSERT_NE(format, nullptr) << c.path;
        EXPECT_STREQ(format->szVideoEncoder, c.videoEncoder) << c.path;
        EXPECT_STREQ(format->szAudioEncoder, c.audioEncoder) << c.path;
        EXPECT_EQ(VideoFileOf(*format, c.path), c.videoFile);
        EXPECT_EQ(AudioFileOf(*format, c.path), c.audioFile);
    }
    // Only the end of the name counts, so "demo.mp4.txt" is refused, and the message must still
    // mention .mp4 as a name that works.
    for (const char* unknown : {"demo.avi", "demo", "demo.mp4.txt", ""}) {
        std::string error;
        EXPECT_EQ(FindCaptureFormat(unknown, &error), nullptr) << unknown;
        EXPECT_NE(error.find(".mp4"), std::string::npos);
    }
}

TEST(CaptureFormat, AnEncoderOrContainerMissingFromTheLibrariesIsNamedInOneMessage)
{
    // This part needs FFmpeg libraries that really contain the encoders of all three formats.
    for (const char* path : {"demo.mp4", "demo.mkv", "frames/"}) {
        std::string error;
        const CaptureFormat* format = FindCaptureFormat(path, &error);
        ASSERT_NE(format, nullptr);
        EXPECT_TRUE(CCaptureEncoder::IsAvailable(*format, &error)) << path << ": " << error;
    }
    std::string error;
    // A copy, so each variant below can spoil a single field and leave the format found untouched.
    const CaptureFormat mp4 = *FindCaptureFormat("demo.mp4", &error);
    struct Case {
        CaptureFormat format;
        const char* message;
    };
    CaptureFormat noVideo = mp4;
    noVideo.szVideoEncoder = "libnonesuch264";
    CaptureFormat noAudio = mp4;
    noAudio.szAudioEncoder = "nonesuchaac";
    CaptureFormat noMuxer = mp4;
    noMuxer.szVideoMuxer = "nonesuchmp4";
    const Case cases[] = {
        {noVideo, "this system's FFmpeg libraries have no libnonesuch264 encoder, which MP4 (H.264 + AAC) needs"},
        {noAudio, "this system's FFmpeg libraries have no nonesuchaac encoder, which MP4 (H.264 + AAC) needs"},
        {noMuxer, "this system's FFmpeg libraries cannot write nonesuchmp4 files, which MP4 (H.264 + AAC) needs"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(CCaptureEncoder::IsAvailable(c.format, &message));
        EXPECT_EQ(message, c.message);
    }
}

TEST(CaptureTiming, FramesRunFromTheStartUpToNotIncludingTheLength)
{
    struct Case {
        float start, length;
        int fps;
        int64_t frames;
    };
    // A frame counts if its time lies before the length: 0.01 s at 60 fps is 0.6 frames, and frame
    // 0 makes it 1. 61.4f and 1.0f / 3 are stored slightly above their true values, so plainly
    // rounding up the exact product would give 3685 and 11.
    const Case cases[] = {
        {0.0f, 61.4f, 60, 3684}, {0.0f, 3.0f, 30, 90},   {10.0f, 12.0f, 25, 50},
        {0.0f, 0.01f, 60, 1},    {0.0f, 0.0f, 60, 0},    {5.0f, 2.0f, 60, 0},
        {0.0f, 1.0f / 3, 30, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountCaptureFrames(c.start, c.length, c.fps), c.frames) << c.start << " " << c.length;
    }
}

TEST(CaptureTiming, EachFrameOwnsItsSamplesSoNoneIsLostOrCountedTwice)
{
    for (int fps : {24, 25, 30, 60, 144}) {
        int64_t sum = 0;
        for (int64_t n = 0; n < fps * 7; ++n) {
            // A frame owns the samples from its first up to the next frame's first. At 144 fps
            // 44100 / 144 is 306.25, so frames get 306 or 307 samples, and seven seconds must
            // still add up to 308700.
            const int64_t count = FirstSampleOfFrame(n + 1, fps, 44100) - FirstSampleOfFrame(n, fps, 44100);
            EXPECT_GE(count, 44100 / fps);
            EXPECT_LE(count, 44100 / fps + 1);
            sum += count;
        }
        EXPECT_EQ(sum, 7 * 44100) << fps;
    }
}

TEST(CaptureProgress, LinesTellFramesSpeedAndTime)
{
    // 120 frames in 2 s are 60 fps, and the 3564 frames left take 59.4 s, shown as 0:59. With no
    // time elapsed there is no speed to divide by, hence the question mark in the next case.
    EXPECT_EQ(FormatProgress(120, 3684, 2.0), "frame 120/3684 (3%), 60.0 fps, 0:02 elapsed, 0:59 left");
    EXPECT_EQ(FormatProgress(0, 10, 0.0), "frame 0/10 (0%), 0.0 fps, 0:00 elapsed, ? left");
    EXPECT_EQ(FormatDuration(3725.0), "1:02:05");
    // Sizes use decimal units: 12345678 / 1000000 gives 12.3.
    EXPECT_EQ(FormatSize(12345678), "12.3 MB");
    EXPECT_EQ(FormatSize(4321), "4 KB");
    EXPECT_EQ(FormatSize(900), "900 bytes");
}
