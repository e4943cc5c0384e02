// CaptureEncoder.cpp: muxers, encoders, the picture conversion and the sound's framing.
#include "capture/CaptureEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <filesystem>

namespace {

// x264's speed preset keeps the encoder ahead of the renderer; its threads are x264's own.
const char* const kH264Preset = "superfast";
// In bits per second; given only to formats that are not lossless.
constexpr int64_t kAacBitRate = 192000;
// Sound goes to encoders that take any frame size in blocks of this many frames.
constexpr int kDefaultAudioFrameSize = 1024;
constexpr int kConverterThreads = 4;

// Read-back pictures to the encoder's pixels, in slices on threads of the converter's own: on one
// thread the conversion alone would hold the encoder to under 200 pictures a second.
SwsContext* NewPictureConverter(int nWidth, int nHeight, AVPixelFormat pixelFormat)
{
    // Allocated empty and set up through options, because the thread count can only be given this
    // way; the options must all be in place before sws_init_context.
    SwsContext* converter = sws_alloc_context();
    if (converter == nullptr) {
        return nullptr;
    }
    av_opt_set_int(converter, "srcw", nWidth, 0);
    av_opt_set_int(converter, "srch", nHeight, 0);
    av_opt_set_pixel_fmt(converter, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(converter, "dstw", nWidth, 0);
    av_opt_set_int(converter, "dsth", nHeight, 0);
    av_opt_set_pixel_fmt(converter, "dst_format", pixelFormat, 0);
    // Source and destination have the same size, so the bilinear filter matters for colour planes
    // of lower resolution, as in yuv420p, where they have half the width and height.
    av_opt_set_int(converter, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND, 0);
    av_opt_set_int(converter, "threads", kConverterThreads, 0);
    if (sws_init_context(converter, nullptr, nullptr) < 0) {
        sws_freeContext(converter);
        return nullptr;
    }
    return converter;
}

std::string ErrorText(int nError)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(nError, text, sizeof text);
    return text;
}

} // namespace

CCaptureEncoder::~CCaptureEncoder()
{
    Release();
}

// Checks names only and opens nothing, so a size or sample rate that an encoder refuses shows up
// later, in Open. A null audio muxer is allowed and means that the sound goes into the video's
// file; both encoders are required.
bool CCaptureEncoder::IsAvailable(const CaptureFormat& format, std::string* pError)
{
    for (const char* muxer : {format.szVideoMuxer, format.szAudioMuxer}) {
        if (muxer != nullptr && av_guess_format(muxer, nullptr, nullptr) == nullptr) {
            *pError = std::string("this system's FFmpeg libraries cannot write ") + muxer + " files, which " +
                      format.szKind + " needs";
            return false;
        }
    }
    for (const char* encoder : {format.szVideoEncoder, format.szAudioEncoder}) {
        if (avcodec_find_encoder_by_name(encoder) == nullptr) {
            *pError = std::string("this system's FFmpeg libraries have no ") + encoder + " encoder, which " +
                      format.szKind + " needs";
            return false;
        }
    }
    return true;
}

// Starts from the released state, so an encoder can be opened again and its time stamps restart at
// 0. Once the outputs are being set up, a failure at any step releases everything made so far,
// though a file already created stays on disk.
bool CCaptureEncoder::Open(const CaptureFormat& format, const std::string& strPath, int nWidth, int nHeight,
                           int nFps, int nQuality, int nSampleRate, std::string* pError)
{
    Release();
    // The encoders' statistics would break into the progress line; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    if (format.szAudioMuxer != nullptr) {
        std::error_code error;
        std::filesystem::create_directories(strPath, error);
        if (error) {
            *pError = "cannot make the folder \"" + strPath + "\": " + error.message();
            return false;
        }
    }
    const std::string videoFile = VideoFileOf(format, strPath);
    const std::string audioFile = AudioFileOf(format, strPath);
    // Without an audio muxer, both encoders share the video's container. The address comparisons
    // below keep that one container from being opened, or given its header, twice.
    Output& audioOutput = format.szAudioMuxer != nullptr ? m_audioOutput : m_videoOutput;
    if (!OpenOutput(m_videoOutput, format.szVideoMuxer, videoFile, pError) ||
        (&audioOutput != &m_videoOutput && !OpenOutput(audioOutput, format.szAudioMuxer, audioFile, pError))) {
        Release();
        return false;
    }
    m_video.pOutput = &m_videoOutput;
    m_audio.pOutput = &audioOutput;
    // A header describes the streams of its container, so both encoders must have added theirs
    // before either header is written.
    if (!OpenVideo(format, nWidth, nHeight, nFps, nQuality, pError) || !OpenAudio(format, nSampleRate, pError) ||
        !WriteHeader(m_videoOutput, videoFile, pError) ||
        (&audioOutput != &m_videoOutput && !WriteHeader(audioOutput, audioFile, pError))) {
        Release();
        return false;
    }
    return true;
}

bool CCaptureEncoder::OpenOutput(Output& output, const char* szMuxer, const std::string& strFile,
                                 std::string* pError)
{
    // Naming the muxer keeps the file's extension from deciding the format. Only the container is
    // made here; WriteHeader opens the file.
    const int made = avformat_alloc_output_context2(&output.pFormat, nullptr, szMuxer, strFile.c_str());
    if (made < 0 || output.pFormat == nullptr) {
        *pError = "cannot write " + std::string(szMuxer) + " files: " + ErrorText(made);
        return false;
    }
    return true;
}

bool CCaptureEncoder::OpenVideo(const CaptureFormat& format, int nWidth, int nHeight, int nFps, int nQuality,
                                std::string* pError)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(format.szVideoEncoder);
    const AVPixelFormat pixelFormat = av_get_pix_fmt(format.szPixelFormat);
    m_video.pCodec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (m_video.pCodec == nullptr) {
        *pError = std::string("no ") + format.szVideoEncoder + " encoder";
        return false;
    }
    AVCodecContext* c = m_video.pCodec;
    c->width = nWidth;
    c->height = nHeight;
    // One tick is one picture, so the time stamps simply count pictures: at 60 fps, 120 is two
    // seconds.
    c->time_base = AVRational{1, nFps};
    c->framerate = AVRational{nFps, 1};
    c->pix_fmt = pixelFormat;
    c->gop_size = 2 * nFps; // a key frame every two seconds, for seeking
    c->thread_count = 0;    // as many as the encoder finds useful
    AVDictionary* options = nullptr;
    // Only this pixel format gets the quality and the preset; a format with other pixels ignores
    // nQuality.
    if (pixelFormat == AV_PIX_FMT_YUV420P) {
        // Rendered pictures are converted with the HD coefficients, and say so.
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        // The limited range, with luma from 16 to 235. It must agree with what the converter is
        // told below, or players show the wrong contrast.
        c->color_range = AVCOL_RANGE_MPEG;
        av_dict_set_int(&options, "crf", nQuality, 0);
        av_dict_set(&options, "preset", kH264Preset, 0);
    }
    if (std::string(format.szVideoEncoder) == "ffv1") {
        // Version 3 cuts each picture into slices that are coded in parallel.
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "12", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
    }
    // Such containers keep the codec's parameters once, in their own header. The encoder produces
    // them as it opens, so the flag has to be set before avcodec_open2.
    if (m_video.pOutput->pFormat->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(c, codec, &options);
    // avcodec_open2 takes out the options it used and leaves the others in the dictionary, so it
    // is freed on success and failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        *pError = std::string("the ") + format.szVideoEncoder + " encoder does not take " + std::to_string(nWidth) +
                  "x" + std::to_string(nHeight) + " at " + std::to_string(nFps) + " fps in " + format.szPixelFormat +
                  (pixelFormat == AV_PIX_FMT_YUV420P ? " (width and height must be even)" : "") + ": " +
                  ErrorText(opened);
        return false;
    }
    m_video.pStream = avformat_new_stream(m_video.pOutput->pFormat, nullptr);
    m_pPicture = av_frame_alloc();
    m_pReadPicture = av_frame_alloc();
    m_pConverter = NewPictureConverter(nWidth, nHeight, pixelFormat);
    // Whatever did get allocated is left in the members; Open calls Release when this returns
    // false.
    if (m_video.pStream == nullptr || m_pPicture == nullptr || m_pReadPicture == nullptr || m_pConverter == nullptr) {
        *pError = "out of memory for the picture encoder";
        return false;
    }
    if (pixelFormat == AV_PIX_FMT_YUV420P) {
        // The 1 and the 0 are the source's full range and the destination's limited one: white
        // goes from 255 to luma 235, black from 0 to 16. Brightness stays at 0, and contrast and
        // saturation at 1.0, which is 1 << 16 in 16.16 fixed point.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(m_pConverter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    m_pPicture->format = pixelFormat;
    m_pPicture->width = nWidth;
    m_pPicture->height = nHeight;
    m_pReadPicture->format = AV_PIX_FMT_BGRA;
    m_pReadPicture->width = nWidth;
    m_pReadPicture->height = nHeight;
    // Only the converted picture owns memory. The read picture has just a format and a size;
    // WriteVideo points it at the caller's pixels each time.
    if (av_frame_get_buffer(m_pPicture, 0) < 0) {
        *pError = "out of memory for the picture encoder";
        return false;
    }
    // A suggestion only: the muxer may choose another time base as it writes the header, which is
    // why Encode rescales every packet.
    m_video.pStream->time_base = c->time_base;
    m_video.pStream->avg_frame_rate = c->framerate;
    avcodec_parameters_from_context(m_video.pStream->codecpar, c);
    return true;
}

bool CCaptureEncoder::OpenAudio(const CaptureFormat& format, int nSampleRate, std::string* pError)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(format.szAudioEncoder);
    m_audio.pCodec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (m_audio.pCodec == nullptr) {
        *pError = std::string("no ") + format.szAudioEncoder + " encoder";
        return false;
    }
    AVCodecContext* c = m_audio.pCodec;
    c->sample_rate = nSampleRate;
    c->sample_fmt = av_get_sample_fmt(format.szSampleFormat);
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    // One tick is one sample per channel, matching the running count in m_nSamplesEncoded.
    c->time_base = AVRational{1, nSampleRate};
    if (!format.bLossless) {
        c->bit_rate = kAacBitRate;
    }
    if (m_audio.pOutput->pFormat->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(c, codec, nullptr);
    if (opened < 0) {
        *pError = std::string("the ") + format.szAudioEncoder + " encoder does not take stereo at " +
                  std::to_string(nSampleRate) + " Hz: " + ErrorText(opened);
        return false;
    }
    // The encoder sets frame_size as it opens, so this cannot be asked earlier. An encoder with a
    // fixed size must get exactly that many samples per block, except in the last one.
    const bool anySize = c->frame_size == 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    m_nAudioFrameSize = anySize ? kDefaultAudioFrameSize : c->frame_size;
    m_audio.pStream = avformat_new_stream(m_audio.pOutput->pFormat, nullptr);
    m_pSound = av_frame_alloc();
    if (m_audio.pStream == nullptr || m_pSound == nullptr) {
        *pError = "out of memory for the sound encoder";
        return false;
    }
    m_pSound->format = c->sample_fmt;
    m_pSound->sample_rate = nSampleRate;
    // The buffer is made for a full block; EncodeAudioFrame lowers the count for a shorter last
    // one.
    m_pSound->nb_samples = m_nAudioFrameSize;
    av_channel_layout_copy(&m_pSound->ch_layout, &stereo);
    if (av_frame_get_buffer(m_pSound, 0) < 0) {
        *pError = "out of memory for the sound encoder";
        return false;
    }
    m_audio.pStream->time_base = c->time_base;
    avcodec_parameters_from_context(m_audio.pStream->codecpar, c);
    return true;
}

bool CCaptureEncoder::WriteHeader(Output& output, const std::string& strFile, std::string* pError)
{
    AVFormatContext* f = output.pFormat;
    // Muxers with this flag open their files themselves, as the one for numbered pictures does, so
    // there is no file to open here, nor to close in Release.
    if (!(f->oformat->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&f->pb, strFile.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            *pError = "cannot write \"" + strFile + "\": " + ErrorText(opened);
            return false;
        }
    }
    AVDictionary* options = nullptr;
    // The index at the front, so that a player starts before it has the whole file.
    av_dict_set(&options, "movflags", "+faststart", 0);
    av_dict_set(&options, "start_number", "0", 0);
    // Options that a muxer does not know stay in the dictionary without an error, so the same two
    // can be offered to every format.
    const int written = avformat_write_header(f, &options);
    av_dict_free(&options);
    if (written < 0) {
        *pError = "cannot write \"" + strFile + "\": " + ErrorText(written);
        return false;
    }
    // Finish writes a trailer only where this is set, as a trailer without a header is not
    // allowed.
    output.bHeaderWritten = true;
    return true;
}

// Sends one frame and writes every packet that is ready; a null frame tells the encoder that no
// more will come and brings out what it still holds. One frame may give no packet or several,
// because encoders look ahead.
bool CCaptureEncoder::Encode(Encoder& encoder, AVFrame* pFrame)
{
    if (avcodec_send_frame(encoder.pCodec, pFrame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        return false;
    }
    bool done = true;
    for (;;) {
        const int got = avcodec_receive_packet(encoder.pCodec, packet);
        // EAGAIN means that the encoder wants more input, EOF that it has been emptied; both are
        // the normal end. Draining this far each time keeps the next avcodec_send_frame from being
        // refused.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
            break;
        }
        if (got < 0) {
            done = false;
            break;
        }
        // From the encoder's ticks to the stream's: with 1/60 and 1/15360, picture 2 gets time
        // stamp 512.
        av_packet_rescale_ts(packet, encoder.pCodec->time_base, encoder.pStream->time_base);
        packet->stream_index = encoder.pStream->index;
        // Takes over the packet's data and leaves it blank, so the same packet serves the next
        // round. It also holds packets back as needed to put picture and sound in time order.
        if (av_interleaved_write_frame(encoder.pOutput->pFormat, packet) < 0) {
            done = false;
            break;
        }
    }
    av_packet_free(&packet);
    return done;
}

// Expects rows of 4 * width bytes without padding, the bottom row first. After one failure every
// further call returns false at once, until Finish or Open resets the state.
bool CCaptureEncoder::WriteVideo(const uint8_t* pBgra)
{
    if (m_bFailed) {
        return false;
    }
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a new one in that case, so that queued pictures are not overwritten.
    if (av_frame_make_writable(m_pPicture) < 0) {
        m_bFailed = true;
        return false;
    }
    // Rows from the top: start at the last row read back and step backwards.
    const int stride = 4 * m_nWidth;
    // For 4 x 3 pixels the stride is 16: reading starts at byte 32 and goes on at 16 and 0, which
    // turns the picture over without a copy. The cast is needed because AVFrame has no const data
    // pointers; the picture is only a source here.
    m_pReadPicture->data[0] = const_cast<uint8_t*>(pBgra) + static_cast<ptrdiff_t>(m_nHeight - 1) * stride;
    m_pReadPicture->linesize[0] = -stride;
    m_pPicture->pts = m_nPictures++;
    if (sws_scale_frame(m_pConverter, m_pPicture, m_pReadPicture) < 0 || !Encode(m_video, m_pPicture)) {
        m_bFailed = true;
    }
    return !m_bFailed;
}

// Needs at least nFrames samples per channel pending; WriteAudio's loop and Finish both take the
// number from the buffer's size.
bool CCaptureEncoder::EncodeAudioFrame(int nFrames)
{
    if (av_frame_make_writable(m_pSound) < 0) {
        return false;
    }
    m_pSound->nb_samples = nFrames;
    const int16_t* in = m_pendingSamples.data();
    // Planar float has one plane per channel and a range of -1 to 1: 16384 becomes 0.5 and -32768
    // becomes -1.
    if (m_pSound->format == AV_SAMPLE_FMT_FLTP) {
        auto* left = reinterpret_cast<float*>(m_pSound->data[0]);
        auto* right = reinterpret_cast<float*>(m_pSound->data[1]);
        for (int i = 0; i < nFrames; ++i) {
            left[i] = in[2 * i] / 32768.0f;
            right[i] = in[2 * i + 1] / 32768.0f;
        }
    } else {
        // Any other sample format of the table has to be interleaved 16-bit, as the samples are
        // copied unchanged.
        std::copy_n(in, 2 * static_cast<size_t>(nFrames), reinterpret_cast<int16_t*>(m_pSound->data[0]));
    }
    m_pSound->pts = m_nSamplesEncoded;
    m_nSamplesEncoded += nFrames;
    m_pendingSamples.erase(m_pendingSamples.begin(), m_pendingSamples.begin() + 2 * static_cast<ptrdiff_t>(nFrames));
    return Encode(m_audio, m_pSound);
}

// Callers deliver a picture's worth of sound, encoders want blocks of their own size, and the rest
// waits in m_pendingSamples. With 735 per call and blocks of 1024, the first call encodes nothing;
// the second has 1470, encodes one block and keeps 446.
bool CCaptureEncoder::WriteAudio(const int16_t* pSamples, int nFrames)
{
    if (m_bFailed) {
        return false;
    }
    m_pendingSamples.insert(m_pendingSamples.end(), pSamples, pSamples + 2 * static_cast<ptrdiff_t>(nFrames));
    while (!m_bFailed && static_cast<int>(m_pendingSamples.size() / 2) >= m_nAudioFrameSize) {
        m_bFailed = !EncodeAudioFrame(m_nAudioFrameSize);
    }
    return !m_bFailed;
}

// Needs a successful Open before it, since it flushes both encoders. It ends in Release, so the
// object can be opened again afterwards.
bool CCaptureEncoder::Finish(std::string* pError)
{
    bool done = !m_bFailed;
    // The last, shorter block of sound; every encoder of the table takes one.
    if (done && !m_pendingSamples.empty()) {
        done = EncodeAudioFrame(static_cast<int>(m_pendingSamples.size() / 2));
    }
    // The call stands to the left of && so that it runs even after an earlier failure; the other
    // way round, the encoder would not be flushed.
    done = Encode(m_video, nullptr) && done;
    done = Encode(m_audio, nullptr) && done;
    // When picture and sound share a container, m_audioOutput has none of its own and is skipped,
    // so the trailer is written once. It is written after a failure too, to complete what is
    // already in the file.
    for (Output* output : {&m_videoOutput, &m_audioOutput}) {
        if (output->pFormat != nullptr && output->bHeaderWritten) {
            done = av_write_trailer(output->pFormat) == 0 && done;
            output->bHeaderWritten = false;
        }
    }
    Release();
    if (!done) {
        *pError = "the encoder or the file failed while writing";
    }
    return done;
}

// Works from any half-opened state, because the FFmpeg functions used here accept null and the
// ones given an address set the pointer back to null. The streams belong to their container and go
// with it, so resetting the Encoder structs is enough for them.
void CCaptureEncoder::Release()
{
    avcodec_free_context(&m_video.pCodec);
    avcodec_free_context(&m_audio.pCodec);
    m_video = Encoder{};
    m_audio = Encoder{};
    for (Output* output : {&m_videoOutput, &m_audioOutput}) {
        if (output->pFormat != nullptr) {
            // The file has to be closed before its context is freed, as avformat_free_context does
            // not close it.
            if (output->pFormat->pb != nullptr && !(output->pFormat->oformat->flags & AVFMT_NOFILE)) {
                avio_closep(&output->pFormat->pb);
            }
            avformat_free_context(output->pFormat);
        }
        *output = Output{};
    }
    sws_freeContext(m_pConverter);
    m_pConverter = nullptr;
    av_frame_free(&m_pReadPicture);
    av_frame_free(&m_pPicture);
    av_frame_free(&m_pSound);
    m_pendingSamples.clear();
    m_nPictures = 0;
    m_nSamplesEncoded = 0;
    m_bFailed = false;
}
