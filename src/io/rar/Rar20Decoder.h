// Rar20Decoder.h: CRar20Decoder, the RAR 2.0 decompressor (unpack version 20).
//
// LZ77 over the shared window with canonical Huffman codes sent as deltas against the
// previous tables, and audio blocks: up to four interleaved channels, each predicted from its
// last samples by an adaptive linear filter and coded as Huffman deltas. Its state (tables,
// distances, filter) carries over to the next member of a solid archive.
#pragma once

#include <cstdint>

#include "io/rar/RarBitInput.h"
#include "io/rar/RarHuffmanTable.h"
#include "io/rar/RarWindow.h"

class CRar20Decoder {
public:
    CRar20Decoder() { Reset(); }

    // Forgets everything: the start of a non-solid member.
    void Reset();
    // Decodes nSize bytes into the window. False when the stream is damaged.
    bool Unpack(CRarBitInput& input, CRarWindow& window, uint32_t nSize);

private:
    static constexpr uint32_t LiteralCodes = 298;
    static constexpr uint32_t DistanceCodes = 48;
    static constexpr uint32_t RepeatCodes = 28;
    static constexpr uint32_t LevelCodes = 19;
    static constexpr uint32_t AudioCodes = 257;

    struct AudioChannel {
        int k[5];
        int d1, d2, d3, d4;
        int lastDelta;
        uint32_t dif[11];
        uint32_t byteCount;
        int lastChar;
    };

    bool ReadTables(CRarBitInput& input);
    void ReadTrailingTables(CRarBitInput& input);
    uint8_t DecodeAudio(int delta);
    void CopyString(CRarWindow& window, uint32_t length, uint32_t distance, int64_t& left);

    CRarHuffmanTable m_literals;
    CRarHuffmanTable m_distances;
    CRarHuffmanTable m_repeats;
    CRarHuffmanTable m_levels;
    CRarHuffmanTable m_audio[4];
    uint8_t m_oldLengths[AudioCodes * 4];
    bool m_bTablesRead;
    bool m_bAudioBlock;
    int m_nChannels;
    int m_nCurrentChannel;
    int m_nChannelDelta;
    AudioChannel m_channels[4];
    uint32_t m_oldDistances[4];
    uint32_t m_nOldDistancePtr;
    uint32_t m_nLastDistance;
    uint32_t m_nLastLength;
};
