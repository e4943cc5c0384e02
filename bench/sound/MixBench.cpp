// Mixing 60 s of a tracker module and of an MP3 through the mixer, offline, against
// libopenmpt rendering and FFmpeg decoding the same sound alone; loading a 5-minute MP3
// (its length and seek points from the packets) against FFmpeg decoding it whole. The goals,
// measured in pairs after the Google Benchmark cases (only the goals with --goals):
//   tracker mix <= 1.2 x libopenmpt alone; MP3 mix <= 1.15 x FFmpeg's decoder alone;
//   MP3 load <= 0.1 x FFmpeg decoding the whole file.
#include <benchmark/benchmark.h>

#include <libopenmpt/libopenmpt.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PairedGoal.h"
#include "platform/audio/mixer.h"
#include "platform/audio/stream.h"
#include "platform/audio/tracker.h"

namespace {

// Makes its test sounds in memory, a hand-built tracker module and MP3s from the ffmpeg program,
// and times the mixer against the bare libraries on them. The inputs are function statics, built
// once and shared by the benchmark cases and the goals, so both sides read the same bytes. The
// mixer and libopenmpt runs pull their 60 s in blocks of kBlock frames, while the FFmpeg runs open
// and decode the file anew each time.
constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kBlock = 1024;

using Bytes = std::vector<unsigned char>;

// High byte first, as the module format stores its 16-bit words: 64 is written as 0x00 0x40. Bits
// above the low 16 are dropped.
void Put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// A four-channel module, eight orders of one busy pattern (7.68 s each, 61 s in all): a note
// on every channel every row, two looping samples.
const Bytes& Module()
{
    static const Bytes mod = [] {
        Bytes m(20, 0);
        std::memcpy(m.data(), "bench tune", 10);
        // The format has 31 sample slots of 30 bytes each, used or not; leaving one out would
        // shift everything after it.
        for (int sample = 1; sample <= 31; ++sample) {
            m.insert(m.end(), 22, 0);
            const bool used = sample <= 2;
            Put16(m, used ? 64 : 0); // 128 bytes
            m.push_back(0);
            m.push_back(used ? 48 : 0);
            Put16(m, 0);
            Put16(m, used ? 64 : 1);
        }
        m.push_back(8);
        m.push_back(127);
        // The table has 128 entries whatever the song length of 8 above, and all name pattern 0.
        // At the default 6 ticks of 20 ms a row lasts 0.12 s, 64 rows 7.68 s and eight orders
        // 61.44 s, so the 60 s runs stay inside the song.
        for (int order = 0; order < 128; ++order)
            m.push_back(0);
        m.insert(m.end(), {'M', '.', 'K', '.'});
        static const unsigned periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel) {
                // The index moves by 3 each row, so a channel goes through all eight periods in
                // eight rows; odd channels halve the period to sound an octave higher. Row 1,
                // channel 3: (3 + 15) % 8 = 2 gives 339, halved to 169, with sample 2.
                const unsigned period = periods[(row * 3 + channel * 5) % 8] >> (channel & 1);
                const unsigned sample = 1 + (channel >> 1);
                // The 12-bit period is split over the first two bytes, and the two halves of the
                // sample number go to the top of bytes one and three. Period 428 with sample 1
                // gives 01 AC 10 00. The effect bits stay 0, so nothing changes the speed.
                m.push_back(static_cast<unsigned char>((sample & 0xF0) | (period >> 8)));
                m.push_back(static_cast<unsigned char>(period & 0xFF));
                m.push_back(static_cast<unsigned char>((sample & 0x0F) << 4));
                m.push_back(0);
            }
        for (int i = 0; i < 128; ++i) // a square wave, then a saw
            m.push_back(static_cast<unsigned char>(i < 32 ? 0x50 : (i < 64 ? 0xB0 : (i - 64) * 4 - 128)));
        return m;
    }();
    return mod;
}

// Stereo pink noise at 192 kbit/s, made by ffmpeg's encoder.
Bytes MakeMp3(int nSeconds)
{
    const std::string path = "/tmp/orbelune-mix-bench-" + std::to_string(nSeconds) + ".mp3";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=duration=" +
                                std::to_string(nSeconds) +
                                ":color=pink:amplitude=0.3:sample_rate=44100 -ac 2 -b:a 192k " + path;
    // An empty result means that the command failed; main checks for it before any timing.
    if (std::system(command.c_str()) != 0)
        return Bytes{};
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(std::istreambuf_iterator<char>(in), {});
    // The bytes are in memory by now, so the timed code needs no file.
    std::remove(path.c_str());
    return bytes;
}

const Bytes& Mp3()
{
    static const Bytes mp3 = MakeMp3(kSeconds);
    return mp3;
}

const Bytes& FiveMinuteMp3()
{
    static const Bytes mp3 = MakeMp3(300);
    return mp3;
}

void MixSixtySeconds(audio::Mixer& mixer)
{
    std::vector<int16_t> out(2 * kBlock);
    // 60 x 44100 is 2,646,000 frames, which takes 2,584 blocks of 1024, 16 frames more than asked.
    // RenderTrackerAlone uses the same loop, so both sides go through the same number of blocks.
    for (int done = 0; done < kSeconds * kRate; done += kBlock) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}

void RenderTrackerAlone(openmpt_module* module)
{
    std::vector<float> out(2 * kBlock);
    // The module stays where the run before stopped. Without going back to 0, a second run would
    // have about 1.4 s of the song left to render.
    openmpt_module_set_position_seconds(module, 0);
    for (int done = 0; done < kSeconds * kRate; done += kBlock)
        benchmark::DoNotOptimize(openmpt_module_read_interleaved_float_stereo(module, kRate, kBlock, out.data()));
}

void TrackerAlone(benchmark::State& state)
{
    openmpt_module* module = openmpt_module_create_from_memory2(Module().data(), Module().size(), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state)
        RenderTrackerAlone(module);
    openmpt_module_destroy(module);
}

void TrackerThroughMixer(benchmark::State& state)
{
    audio::Mixer mixer(kRate);
    const uint32_t channel = mixer.Add(audio::ChannelKind::Music,
                                       audio::CreateTrackerDecoder(Module().data(), Module().size(), kRate));
    for (auto _ : state) {
        mixer.Play(channel, true);
        MixSixtySeconds(mixer);
    }
}

// FFmpeg alone: demux and decode the whole file from memory, no conversion.
struct MemoryReader {
    const Bytes* file;
    size_t at;
    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto& r = *static_cast<MemoryReader*>(opaque);
        // The last piece may be shorter than asked for. After it count is 0, and FFmpeg wants
        // AVERROR_EOF for the end of the data, not 0.
        const size_t count = std::min<size_t>(static_cast<size_t>(size), r.file->size() - r.at);
        if (count == 0)
            return AVERROR_EOF;
        std::memcpy(buffer, r.file->data() + r.at, count);
        r.at += count;
        return static_cast<int>(count);
    }
};

// Demuxes and decodes the file from its start until nFrames samples came out (all of it
// with -1).
void DecodeWithFfmpeg(const Bytes& file, int64_t nFrames)
{
    MemoryReader reader{&file, 0};
    // FFmpeg may replace this buffer with another, so it must come from av_malloc and is freed
    // below through io->buffer, not through this pointer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(32768));
    AVIOContext* io = avio_alloc_context(buffer, 32768, 0, &reader, MemoryReader::Read, nullptr, nullptr);
    AVFormatContext* format = avformat_alloc_context();
    // Set before the open call, which gets no file name and reads through pb. avformat_close_input
    // leaves such a context alone, so it is freed separately below.
    format->pb = io;
    avformat_open_input(&format, nullptr, nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t decoded = 0;
    while ((nFrames < 0 || decoded < nFrames) && av_read_frame(format, packet) >= 0) {
        // One packet may give no frame or several; receiving goes on until the decoder wants more
        // input.
        if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
            while (avcodec_receive_frame(context, frame) >= 0) {
                decoded += frame->nb_samples;
                benchmark::DoNotOptimize(frame->data[0]);
            }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // The format is closed while io still exists, since it points to it. The buffer goes before
    // io, because it is reached through io.
    avformat_close_input(&format);
    av_freep(&io->buffer);
    avio_context_free(&io);
}

void Mp3FfmpegAlone(benchmark::State& state)
{
    for (auto _ : state)
        DecodeWithFfmpeg(Mp3(), -1);
}

void Mp3ThroughMixer(benchmark::State& state)
{
    audio::Mixer mixer(kRate);
    const uint32_t channel =
        mixer.Add(audio::ChannelKind::Stream, audio::CreateStreamDecoder(Mp3().data(), Mp3().size(), kRate));
    for (auto _ : state) {
        mixer.Play(channel, true);
        MixSixtySeconds(mixer);
    }
}

void Mp3Load(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(audio::CreateStreamDecoder(FiveMinuteMp3().data(), FiveMinuteMp3().size(), kRate));
}

void FiveMinuteMp3FfmpegAlone(benchmark::State& state)
{
    for (auto _ : state)
        DecodeWithFfmpeg(FiveMinuteMp3(), -1);
}

BENCHMARK(TrackerAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackerThroughMixer)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3FfmpegAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3ThroughMixer)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3Load)->Unit(benchmark::kMillisecond);
BENCHMARK(FiveMinuteMp3FfmpegAlone)->Unit(benchmark::kMillisecond);

void RunGoals()
{
    openmpt_module* module = openmpt_module_create_from_memory2(Module().data(), Module().size(), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    audio::Mixer mixer(kRate);
    const uint32_t tracker = mixer.Add(audio::ChannelKind::Music,
                                       audio::CreateTrackerDecoder(Module().data(), Module().size(), kRate));
    RunPairedGoal({"sound: 60 s of tracker music mixed / libopenmpt alone", 1.2,
                   [&] {
                       mixer.Play(tracker, true);
                       MixSixtySeconds(mixer);
                       // The mixer is shared with the MP3 pair below. A tracker still playing
                       // would be mixed, and timed, there as well.
                       mixer.Stop(tracker);
                   },
                   [&] { RenderTrackerAlone(module); }});
    openmpt_module_destroy(module);

    const uint32_t stream =
        mixer.Add(audio::ChannelKind::Stream, audio::CreateStreamDecoder(Mp3().data(), Mp3().size(), kRate));
    RunPairedGoal({"sound: 60 s of MP3 mixed / FFmpeg's decoder alone", 1.15,
                   [&] {
                       mixer.Play(stream, true);
                       MixSixtySeconds(mixer);
                       mixer.Stop(stream);
                   },
                   [&] { DecodeWithFfmpeg(Mp3(), -1); }});
    RunPairedGoal({"sound: 5-minute MP3 loaded / FFmpeg decoding it whole", 0.1,
                   [&] {
                       benchmark::DoNotOptimize(
                           audio::CreateStreamDecoder(FiveMinuteMp3().data(), FiveMinuteMp3().size(), kRate));
                   },
                   [&] { DecodeWithFfmpeg(FiveMinuteMp3(), -1); }});
}

} // namespace

int main(int argc, char** argv)
{
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    // These first calls make the files, so the encoding is done before anything is timed.
    if (Mp3().empty() || FiveMinuteMp3().empty()) {
        std::fprintf(stderr, "ffmpeg could not make the MP3 files\n");
        return 1;
    }
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    RunGoals();
    benchmark::Shutdown();
    return 0;
}
