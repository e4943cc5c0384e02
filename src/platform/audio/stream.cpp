#include "platform/audio/stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace audio {

namespace {

// Sample rates a stream may have. A header can claim any rate: half a gigahertz keeps the
// resampler building its filter for minutes, and a rate of a few hertz turns a small file into
// hours of output. Real recordings lie between these.
constexpr int kMinInputRate = 1000;
constexpr int kMaxInputRate = 768000;

// The containers the library opens as streams; FFmpeg would also take video files, images
// and guesses of raw formats.
bool IsStreamContainer(const char* szNames)
{
    static const char* const containers[] = {"wav", "aiff", "mp3", "ogg", "asf"};
    for (const char* container : containers)
        if (std::strcmp(container, szNames) == 0)
            return true;
    return false;
}

// The file in memory, read through FFmpeg's I/O callbacks.
struct MemoryFile {
    const uint8_t* pData;
    int64_t nSize;
    int64_t nPosition;

    static int Read(void* pOpaque, uint8_t* pBuffer, int nBytes)
    {
        MemoryFile& file = *static_cast<MemoryFile*>(pOpaque);
        const int64_t count = std::min<int64_t>(nBytes, file.nSize - file.nPosition);
        if (count <= 0)
            return AVERROR_EOF;
        std::memcpy(pBuffer, file.pData + file.nPosition, static_cast<size_t>(count));
        file.nPosition += count;
        return static_cast<int>(count);
    }

    static int64_t Seek(void* pOpaque, int64_t nOffset, int nWhence)
    {
        MemoryFile& file = *static_cast<MemoryFile*>(pOpaque);
        int64_t target;
        switch (nWhence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return file.nSize;
        case SEEK_SET: target = nOffset; break;
        case SEEK_CUR: target = file.nPosition + nOffset; break;
        case SEEK_END: target = file.nSize + nOffset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0 || target > file.nSize)
            return AVERROR(EINVAL);
        file.nPosition = target;
        return target;
    }
};

// Interleaved stereo frames between the resampler and the mixer. The storage only grows, so
// steady decoding writes into memory that is already there.
class FrameQueue {
public:
    size_t Frames() const { return (m_nEnd - m_nBegin) / 2; }
    void Clear() { m_nBegin = m_nEnd = 0; }

    // Room for nFrames more at the back, valid until the next call.
    float* Reserve(size_t nFrames)
    {
        if (m_nBegin > 0 && m_nEnd + 2 * nFrames > m_storage.size()) {
            std::copy(m_storage.begin() + static_cast<std::ptrdiff_t>(m_nBegin),
                      m_storage.begin() + static_cast<std::ptrdiff_t>(m_nEnd), m_storage.begin());
            m_nEnd -= m_nBegin;
            m_nBegin = 0;
        }
        if (m_nEnd + 2 * nFrames > m_storage.size())
            m_storage.resize(m_nEnd + 2 * nFrames);
        return m_storage.data() + m_nEnd;
    }

    // Keeps frames [nFrom, nTo) of those just written at the back.
    void Commit(size_t nFrom, size_t nTo)
    {
        float* back = m_storage.data() + m_nEnd;
        if (nFrom > 0)
            std::copy(back + 2 * nFrom, back + 2 * nTo, back);
        m_nEnd += 2 * (nTo - nFrom);
    }

    size_t Pop(float* pOut, size_t nFrames)
    {
        const size_t count = std::min(nFrames, Frames());
        std::copy_n(m_storage.data() + m_nBegin, 2 * count, pOut);
        m_nBegin += 2 * count;
        if (m_nBegin == m_nEnd)
            Clear();
        return count;
    }

private:
    std::vector<float> m_storage;
    size_t m_nBegin = 0;
    size_t m_nEnd = 0;
};

void SilenceLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

class StreamDecoder : public Decoder {
public:
    StreamDecoder(const void* pData, size_t nSize, int nRate)
        : m_file{static_cast<const uint8_t*>(pData), static_cast<int64_t>(nSize), 0}, m_nRate(nRate)
    {
    }

    ~StreamDecoder() override
    {
        av_frame_free(&m_pFrame);
        av_packet_free(&m_pPacket);
        swr_free(&m_pResampler);
        avcodec_free_context(&m_pCodec);
        avformat_close_input(&m_pFormat);
        if (m_pIo) {
            av_freep(&m_pIo->buffer);
            avio_context_free(&m_pIo);
        }
    }
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    bool Open()
    {
        constexpr int kIoBufferSize = 32768;
        auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (!ioBuffer)
            return false;
        m_pIo = avio_alloc_context(ioBuffer, kIoBufferSize, 0, &m_file, MemoryFile::Read, nullptr, MemoryFile::Seek);
        if (!m_pIo) {
            av_free(ioBuffer);
            return false;
        }
        m_pFormat = avformat_alloc_context();
        if (!m_pFormat)
            return false;
        m_pFormat->pb = m_pIo;
        m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure avformat_open_input frees the context and clears the pointer.
        if (avformat_open_input(&m_pFormat, nullptr, nullptr, nullptr) < 0)
            return false;
        if (!IsStreamContainer(m_pFormat->iformat->name) || avformat_find_stream_info(m_pFormat, nullptr) < 0)
            return false;
        // Ogg packets read after a seek carry timestamps whole blocks off until the demuxer
        // meets its next page position, so an Ogg stream is decoded again from its start.
        m_bTimestampsAfterSeek = std::strcmp(m_pFormat->iformat->name, "ogg") != 0;
        const AVCodec* codec = nullptr;
        m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_nStream < 0 || !codec)
            return false;
        m_pCodec = avcodec_alloc_context3(codec);
        if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, Stream()->codecpar) < 0 ||
            avcodec_open2(m_pCodec, codec, nullptr) < 0)
            return false;
        m_pFrame = av_frame_alloc();
        m_pPacket = av_packet_alloc();
        if (!m_pFrame || !m_pPacket ||
            !OpenResampler(m_pCodec->ch_layout, m_pCodec->sample_fmt, m_pCodec->sample_rate))
            return false;
        m_nStart = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
        // A stream that gives no audio at all cannot be played: its first frame is decoded
        // now, and kept for the first Render.
        if (ScansExactly() && ScanIndex())
            return SeekDemuxer(m_nStart) && FillTo(1);
        return BuildIndex();
    }

    int Render(float* pOut, int nFrames) override
    {
        FillTo(nFrames);
        return static_cast<int>(m_queue.Pop(pOut, static_cast<size_t>(nFrames)));
    }

    bool Seek(int64_t nFrame) override
    {
        if (nFrame < 0 || (m_nLength >= 0 && nFrame > m_nLength))
            return false;
        // Land a little early: an MPEG frame needs the bits of the frames before it.
        const int64_t landing = std::max<int64_t>(0, nFrame - m_nRate / 5);
        auto entry = std::upper_bound(m_index.begin(), m_index.end(), landing,
                                      [](int64_t frame, const IndexEntry& e) { return frame < e.nFrame; });
        const int64_t timestamp =
            entry == m_index.begin() || !m_bTimestampsAfterSeek ? m_nStart : std::prev(entry)->nTimestamp;
        if (!SeekDemuxer(timestamp))
            return false;
        m_nDiscardUntil = nFrame;
        return true;
    }

    int64_t GetLength() const override { return m_nLength; }
    void Prebuffer() override { FillTo(m_nRate / 2); }

private:
    AVStream* Stream() const { return m_pFormat->streams[m_nStream]; }
    int64_t ToFrames(int64_t nTimestamp) const
    {
        return av_rescale_q(nTimestamp - m_nStart, Stream()->time_base, AVRational{1, m_nRate});
    }

    // A resampler from the given input to the output format. Damaged or chained MPEG
    // streams change their channels or rate between frames, so each frame is checked.
    bool OpenResampler(const AVChannelLayout& layout, int nFormat, int nRate)
    {
        // Zeroed: the copy releases what its destination held before it copies.
        AVChannelLayout input{};
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&input, layout.nb_channels);
        else if (av_channel_layout_copy(&input, &layout) < 0)
            return false;
        swr_free(&m_pResampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const bool made = input.nb_channels > 0 && nRate >= kMinInputRate && nRate <= kMaxInputRate && nFormat >= 0 &&
                          swr_alloc_set_opts2(&m_pResampler, &stereo, AV_SAMPLE_FMT_FLT, m_nRate, &input,
                                              static_cast<AVSampleFormat>(nFormat), nRate, 0, nullptr) >= 0 &&
                          swr_init(m_pResampler) >= 0;
        av_channel_layout_uninit(&input);
        if (!made)
            swr_free(&m_pResampler);
        m_nInputFormat = nFormat;
        m_nInputRate = nRate;
        m_nInputChannels = layout.nb_channels;
        return made;
    }

    bool ResamplerFits(const AVFrame& frame) const
    {
        return m_pResampler && frame.format == m_nInputFormat && frame.sample_rate == m_nInputRate &&
               frame.ch_layout.nb_channels == m_nInputChannels;
    }

    // Decodes the whole stream once, where the packets cannot tell: its exact length, and
    // where each decoded frame's timestamp falls in the output, so that a seek can tell
    // where it landed. Container durations are estimates, and decoders drop or add priming
    // samples at the start.
    bool BuildIndex()
    {
        if (!SeekDemuxer(m_nStart))
            return false;
        m_bIndexing = true;
        while (DecodeMore())
            m_queue.Clear();
        m_bIndexing = false;
        m_nLength = m_nNextFrame;
        return m_nLength > 0 && SeekDemuxer(m_nStart);
    }

    // MPEG audio (one frame a packet, the encoder's delay and padding told to the decoder
    // from the Xing/Info header) and PCM tell their exact output from the packets alone, at
    // the stream's own rate. Other containers' packet durations are estimates.
    bool ScansExactly() const
    {
        const char* name = m_pFormat->iformat->name;
        return (std::strcmp(name, "mp3") == 0 || std::strcmp(name, "wav") == 0) && m_pCodec->sample_rate == m_nRate;
    }

    // The length and the seek index from the packets' timestamps and durations, without
    // decoding: what the decoder will give for each packet, less the samples it is told to
    // skip at the start and the end. A decoded frame keeps its packet's timestamp. False
    // when a packet lacks what that needs.
    bool ScanIndex()
    {
        if (!SeekDemuxer(m_nStart))
            return false;
        const AVRational samples{1, m_pCodec->sample_rate};
        int64_t frames = 0;
        bool complete = true;
        while (complete && av_read_frame(m_pFormat, m_pPacket) >= 0) {
            if (m_pPacket->stream_index == m_nStream) {
                complete = m_pPacket->pts != AV_NOPTS_VALUE && m_pPacket->duration > 0;
                if (complete && (m_index.empty() || m_index.back().nTimestamp < m_pPacket->pts))
                    m_index.push_back(IndexEntry{m_pPacket->pts, frames});
                int64_t skipped = 0;
                size_t sideSize = 0;
                const uint8_t* side = av_packet_get_side_data(m_pPacket, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
                if (side && sideSize >= 8)
                    skipped = static_cast<int64_t>(AV_RL32(side)) + AV_RL32(side + 4);
                const int64_t duration = av_rescale_q(m_pPacket->duration, Stream()->time_base, samples);
                frames += std::max<int64_t>(0, duration - skipped);
            }
            av_packet_unref(m_pPacket);
        }
        if (!complete || frames <= 0) {
            m_index.clear();
            return false;
        }
        m_nLength = frames;
        return true;
    }

    // Where a frame with this timestamp starts in the output.
    int64_t FrameAt(int64_t nTimestamp) const
    {
        auto entry = std::lower_bound(m_index.begin(), m_index.end(), nTimestamp,
                                      [](const IndexEntry& e, int64_t timestamp) { return e.nTimestamp < timestamp; });
        return entry != m_index.end() && entry->nTimestamp == nTimestamp ? entry->nFrame : ToFrames(nTimestamp);
    }

    bool SeekDemuxer(int64_t nTimestamp)
    {
        if (avformat_seek_file(m_pFormat, m_nStream, INT64_MIN, nTimestamp, nTimestamp, 0) < 0)
            return false;
        avcodec_flush_buffers(m_pCodec);
        if (!m_pResampler)
            return false;
        swr_close(m_pResampler);
        if (swr_init(m_pResampler) < 0)
            return false;
        m_queue.Clear();
        m_nNextFrame = ToFrames(nTimestamp);
        m_nDiscardUntil = 0;
        m_bTimestampKnown = false;
        m_bInputEnded = false;
        m_bDrained = false;
        return true;
    }

    bool FillTo(int nFrames)
    {
        while (m_queue.Frames() < static_cast<size_t>(nFrames))
            if (!DecodeMore())
                break;
        return m_queue.Frames() > 0;
    }

    // Decodes one more frame into the queue; false once nothing more will come.
    bool DecodeMore()
    {
        while (!m_bDrained) {
            const int received = avcodec_receive_frame(m_pCodec, m_pFrame);
            if (received == 0) {
                const bool appended = Append(m_pFrame, m_pFrame->nb_samples);
                av_frame_unref(m_pFrame);
                return appended;
            }
            if (received != AVERROR(EAGAIN) || m_bInputEnded) {
                m_bDrained = true;
                return Append(nullptr, 0);
            }
            if (av_read_frame(m_pFormat, m_pPacket) < 0) {
                avcodec_send_packet(m_pCodec, nullptr);
                m_bInputEnded = true;
                continue;
            }
            // A damaged packet is skipped, as a player skips a broken frame.
            if (m_pPacket->stream_index == m_nStream)
                avcodec_send_packet(m_pCodec, m_pPacket);
            av_packet_unref(m_pPacket);
        }
        return false;
    }

    // Resamples a decoded frame (or, with null, what the resampler still holds) into the
    // queue, dropping what lies before a seek target or beyond the end.
    bool Append(AVFrame* pFrame, int nSamples)
    {
        if (pFrame && !ResamplerFits(*pFrame) &&
            !OpenResampler(pFrame->ch_layout, pFrame->format, pFrame->sample_rate))
            return false;
        if (!m_pResampler)
            return false;
        if (pFrame && pFrame->best_effort_timestamp != AV_NOPTS_VALUE) {
            if (m_bIndexing && (m_index.empty() || m_index.back().nTimestamp < pFrame->best_effort_timestamp))
                m_index.push_back(IndexEntry{pFrame->best_effort_timestamp, m_nNextFrame});
            else if (!m_bIndexing && !m_bTimestampKnown)
                m_nNextFrame = FrameAt(pFrame->best_effort_timestamp);
            m_bTimestampKnown = true;
        }
        const int capacity = swr_get_out_samples(m_pResampler, nSamples);
        if (capacity <= 0)
            return pFrame != nullptr;
        auto* out = reinterpret_cast<uint8_t*>(m_queue.Reserve(static_cast<size_t>(capacity)));
        const int got = swr_convert(m_pResampler, &out, capacity,
                                    pFrame ? const_cast<const uint8_t**>(pFrame->extended_data) : nullptr, nSamples);
        int64_t keepFrom = 0;
        int64_t keepTo = std::max(got, 0);
        if (m_nNextFrame < m_nDiscardUntil)
            keepFrom = std::min<int64_t>(keepTo, m_nDiscardUntil - m_nNextFrame);
        if (m_nLength >= 0)
            keepTo = std::clamp<int64_t>(m_nLength - m_nNextFrame, keepFrom, keepTo);
        m_nNextFrame += std::max(got, 0);
        m_queue.Commit(static_cast<size_t>(keepFrom), static_cast<size_t>(keepTo));
        return true;
    }

    struct IndexEntry {
        int64_t nTimestamp;
        int64_t nFrame;
    };

    MemoryFile m_file;
    int m_nRate;
    AVIOContext* m_pIo = nullptr;
    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    SwrContext* m_pResampler = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    int m_nStream = -1;
    int m_nInputFormat = -1;
    int m_nInputRate = 0;
    int m_nInputChannels = 0;
    int64_t m_nStart = 0;
    int64_t m_nLength = -1;
    FrameQueue m_queue;
    int64_t m_nNextFrame = 0;  // the frame index of the next resampled frame
    int64_t m_nDiscardUntil = 0;
    std::vector<IndexEntry> m_index; // by timestamp, rising
    bool m_bIndexing = false;
    bool m_bTimestampsAfterSeek = true;
    bool m_bTimestampKnown = false;
    bool m_bInputEnded = false;
    bool m_bDrained = false;
};

} // namespace

std::unique_ptr<Decoder> CreateStreamDecoder(const void* pData, size_t nSize, int nRate)
{
    SilenceLibraryLog();
    std::unique_ptr<StreamDecoder> decoder(new (std::nothrow) StreamDecoder(pData, nSize, nRate));
    if (!decoder || !decoder->Open())
        return nullptr;
    return decoder;
}

} // namespace audio
