// CaptureDecoding.cpp: demuxing, decoding and converting to RGB24 and float samples.
#include "capture/CaptureDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace {

// Reads a media file back through libavformat and libavcodec, as packed RGB24 pictures and the
// left channel as floats. DecodeCapture handles the video file first and the audio file second,
// each through its own Opened, whose destructor frees codec and demuxer on every way out. Open has
// to succeed before StreamSeconds or DecodeAll get the same Opened, because both rely on its
// stream index. DecodeAll hands each decoded frame to a callback, which appends to the result.
// ToneLevel stands apart and measures samples already decoded.
struct Opened {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    ~Opened()
    {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool Open(const std::string& file, AVMediaType type, Opened& o, std::string& error)
{
    if (avformat_open_input(&o.format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(o.format, nullptr) < 0) {
        error = "cannot open " + file;
        return false;
    }
    const AVCodec* decoder = nullptr;
    o.stream = av_find_best_stream(o.format, type, -1, -1, &decoder, 0);
    if (o.stream < 0 || decoder == nullptr) {
        error = "no stream of the kind in " + file;
        return false;
    }
    o.codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(o.codec, o.format->streams[o.stream]->codecpar);
    if (avcodec_open2(o.codec, decoder, nullptr) < 0) {
        error = "cannot decode " + file;
        return false;
    }
    return true;
}

// The stream's own duration counts in its time base: 90 units of 1/30 s give 3.0. Without one the
// container's duration serves, and 0.0 means neither is known.
double StreamSeconds(const Opened& o)
{
    const AVStream* s = o.format->streams[o.stream];
    if (s->duration != AV_NOPTS_VALUE) {
        return s->duration * av_q2d(s->time_base);
    }
    return o.format->duration != AV_NOPTS_VALUE ? o.format->duration / double(AV_TIME_BASE) : 0.0;
}

// One packet may yield no frame, one or several, so the decoder is emptied after each. The same
// AVFrame is reused, so the callback must copy what it wants to keep.
template <typename OnFrame>
void DecodeAll(Opened& o, OnFrame onFrame)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(o.codec, frame) == 0) {
            onFrame(frame);
        }
    };
    while (av_read_frame(o.format, packet) >= 0) {
        if (packet->stream_index == o.stream) {
            avcodec_send_packet(o.codec, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended. Without it, the last frames it
    // still holds back would be missing.
    avcodec_send_packet(o.codec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
}

// Interleaved formats are read as stereo, so sample 3 of the left channel is element 6; planar
// ones keep that channel alone in data[0]. Any other format reads as silence.
float Sample(const AVFrame* f, int i)
{
    switch (f->format) {
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(f->data[0])[2 * i] / 32768.0f;
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(f->data[0])[i] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(f->data[0])[2 * i] / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(f->data[0])[2 * i];
    case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(f->data[0])[i];
    default: return 0.0f;
    }
}

} // namespace

DecodedCapture DecodeCapture(const std::string& strVideoFile, const std::string& strAudioFile)
{
    DecodedCapture result;
    {
        Opened video;
        if (!Open(strVideoFile, AVMEDIA_TYPE_VIDEO, video, result.error)) {
            return result;
        }
        result.width = video.codec->width;
        result.height = video.codec->height;
        result.videoSeconds = StreamSeconds(video);
        SwsContext* converter = nullptr;
        DecodeAll(video, [&](AVFrame* f) {
            converter = sws_getCachedContext(converter, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                             f->width, f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                             nullptr);
            // Pictures tagged BT.709 need its coefficients, or their colours would shift. The
            // output is full range, and 1 << 16 is 1.0 in 16.16 fixed point, which leaves contrast
            // and saturation alone.
            if (f->colorspace == AVCOL_SPC_BT709) {
                const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
                sws_setColorspaceDetails(converter, bt709, f->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0, 1 << 16,
                                         1 << 16);
            }
            std::vector<uint8_t> rgb(static_cast<size_t>(f->width) * f->height * 3);
            uint8_t* planes[1] = {rgb.data()};
            const int strides[1] = {3 * f->width};
            sws_scale(converter, f->data, f->linesize, 0, f->height, planes, strides);
            result.frames.push_back(std::move(rgb));
        });
        sws_freeContext(converter);
    }
    Opened audio;
    // If this fails, the pictures are already in the result but ok stays false, so callers must
    // test ok first.
    if (!Open(strAudioFile, AVMEDIA_TYPE_AUDIO, audio, result.error)) {
        return result;
    }
    result.sampleRate = audio.codec->sample_rate;
    result.audioSeconds = StreamSeconds(audio);
    DecodeAll(audio, [&](AVFrame* f) {
        for (int i = 0; i < f->nb_samples; ++i) {
            result.left.push_back(Sample(f, i));
        }
    });
    result.ok = true;
    return result;
}

double ToneLevel(const std::vector<float>& samples, size_t nFirst, size_t nCount, double dHz, int nRate)
{
    const double w = 2.0 * M_PI * dHz / nRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = nFirst; i < nFirst + nCount && i < samples.size(); ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Rounding can push the power just below zero, hence the clamp. A sine of amplitude A sums to
    // about A * nCount / 2, so 0.3 over 1470 samples gives 220.5 / 735 = 0.3. nCount must not be
    // zero.
    return std::sqrt(std::max(power, 0.0)) / (nCount / 2.0);
}
