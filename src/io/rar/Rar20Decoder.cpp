// Rar20Decoder.cpp: the RAR 2.0 decompressor (Huffman-coded LZ77 and multimedia audio
// delta coding).
#include "io/rar/Rar20Decoder.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns a packed bit stream into bytes in the window, one symbol per loop turn, until the
// requested size is reached. ReadTables picks the block kind and builds its Huffman tables; Unpack
// then decodes audio deltas through DecodeAudio or literals and matches, and goes back to
// ReadTables when a switch symbol turns up. Matches pass through CopyString, which records the
// distances and length that later repeat symbols refer to. Tables, distances and filter state
// outlive an Unpack call, so Reset must run before a member that does not continue its
// predecessor.
const uint8_t kLengthBase[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
// Extra bits fill the gap up to the next base: index 8 covers 8 and 9 with one bit, and index 9
// starts at 10.
const uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint32_t kDistanceBase[48] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192,
                                    256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152,
                                    65536, 98304, 131072, 196608, 262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
const uint8_t kDistanceBits[48] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
                                   11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
const uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

inline uint32_t ReadExtra(CRarBitInput& input, uint32_t bits)
{
    // GetBits shows 16 bits, so no more than 16 can be taken at once; the last distance codes use
    // all of them.
    if (bits == 0)
        return 0;
    uint32_t v = input.GetBits() >> (16 - bits);
    input.AddBits(bits);
    return v;
}

} // namespace

void CRar20Decoder::Reset()
{
    std::memset(m_oldLengths, 0, sizeof(m_oldLengths));
    std::memset(m_channels, 0, sizeof(m_channels));
    std::memset(m_oldDistances, 0, sizeof(m_oldDistances));
    // The Huffman tables are not cleared here; this flag makes the next Unpack read new ones
    // before it decodes.
    m_bTablesRead = false;
    m_bAudioBlock = false;
    m_nChannels = 1;
    m_nCurrentChannel = 0;
    m_nChannelDelta = 0;
    m_nOldDistancePtr = 0;
    m_nLastDistance = 0;
    m_nLastLength = 0;
}

void CRar20Decoder::CopyString(CRarWindow& window, uint32_t length, uint32_t distance, int64_t& left)
{
    // Only the low two bits of the growing counter pick a slot, so the ring holds the last four
    // distances, those of repeated matches included.
    m_nLastDistance = m_oldDistances[m_nOldDistancePtr++ & 3] = distance;
    m_nLastLength = length;
    left -= length;
    window.Copy(distance, length);
}

bool CRar20Decoder::Unpack(CRarBitInput& input, CRarWindow& window, uint32_t nSize)
{
    // Signed, because a last match longer than what remains takes it below zero and the loop must
    // still end.
    int64_t left = nSize;
    if (!input.Need())
        return false;
    // A solid member goes on with the tables its predecessor left.
    if (!m_bTablesRead && left > 0 && !ReadTables(input))
        return false;

    while (left > 0) {
        window.FlushIfFull();
        // Need covers the look-ahead of one symbol with its extra bits. Past the data the stream
        // reads zeros, which still decode as symbols, so the overrun test is what ends a damaged
        // stream.
        if (!input.Need() || input.Overrun())
            return false;

        if (m_bAudioBlock) {
            uint32_t symbol = m_audio[m_nCurrentChannel].Decode(input);
            if (symbol == 256) {
                if (!ReadTables(input))
                    return false;
                // No sample was produced, and the new tables may belong to the other block kind,
                // so the loop starts over.
                continue;
            }
            window.Put(DecodeAudio(int(symbol)));
            if (++m_nCurrentChannel == m_nChannels)
                m_nCurrentChannel = 0;
            --left;
            continue;
        }

        uint32_t symbol = m_literals.Decode(input);
        if (symbol < 256) {
            window.Put(uint8_t(symbol));
            --left;
        } else if (symbol > 269) {
            // Symbol 280 gives index 10: length 12 + 3 plus one extra bit, so 15 or 16 before the
            // distance adjustment.
            symbol -= 270;
            uint32_t length = kLengthBase[symbol] + 3 + ReadExtra(input, kLengthBits[symbol]);
            uint32_t code = m_distances.Decode(input);
            uint32_t distance = kDistanceBase[code] + 1 + ReadExtra(input, kDistanceBits[code]);
            // The coded length leaves out what a far match adds: a coded 3 means 4 from distance
            // 0x2000 and 5 from 0x40000.
            if (distance >= 0x2000) {
                ++length;
                if (distance >= 0x40000)
                    ++length;
            }
            CopyString(window, length, distance, left);
        } else if (symbol == 269) {
            if (!ReadTables(input))
                return false;
        } else if (symbol == 256) {
            CopyString(window, m_nLastLength, m_nLastDistance, left);
        } else if (symbol < 261) {
            // Symbol 257 is the newest distance and 260 the oldest of the four. With the counter
            // at 6, 257 reads slot 5 & 3 = 1, the one written last.
            uint32_t distance = m_oldDistances[(m_nOldDistancePtr - (symbol - 256)) & 3];
            uint32_t code = m_repeats.Decode(input);
            uint32_t length = kLengthBase[code] + 2 + ReadExtra(input, kLengthBits[code]);
            if (distance >= 0x101) {
                ++length;
                if (distance >= 0x2000) {
                    ++length;
                    if (distance >= 0x40000)
                        ++length;
                }
            }
            CopyString(window, length, distance, left);
        } else {
            // Two-byte matches at short range: symbol 263 gives index 2, base 8 + 1 and three
            // extra bits, so distances 9 to 16.
            symbol -= 261;
            uint32_t distance = kShortBase[symbol] + 1 + ReadExtra(input, kShortBits[symbol]);
            CopyString(window, 2, distance, left);
        }
    }
    // The final symbol may have run past the data after the loop's own check.
    if (input.Overrun())
        return false;
    ReadTrailingTables(input);
    window.Flush();
    return true;
}

// The encoder may close a member with the table switch meant for the next solid member.
void CRar20Decoder::ReadTrailingTables(CRarBitInput& input)
{
    // Fewer than five bytes cannot hold a table switch, as the level lengths alone take 19 * 4 =
    // 76 bits.
    if (!input.Need() || input.NearEnd(5))
        return;
    if (m_bAudioBlock) {
        if (m_audio[m_nCurrentChannel].Decode(input) == 256)
            ReadTables(input);
    } else if (m_literals.Decode(input) == 269) {
        ReadTables(input);
    }
}

bool CRar20Decoder::ReadTables(CRarBitInput& input)
{
    if (!input.Need())
        return false;
    uint32_t header = input.GetBits();
    m_bAudioBlock = (header & 0x8000) != 0;
    // Without the "keep" bit the new lengths are absolute, not deltas.
    if (!(header & 0x4000))
        std::memset(m_oldLengths, 0, sizeof(m_oldLengths));
    input.AddBits(2);

    uint32_t tableSize;
    if (m_bAudioBlock) {
        m_nChannels = int((header >> 12) & 3) + 1;
        // A new block may have fewer channels than the last; a stale index would select a channel
        // whose table was not built for it.
        if (m_nCurrentChannel >= m_nChannels)
            m_nCurrentChannel = 0;
        input.AddBits(2);
        tableSize = AudioCodes * uint32_t(m_nChannels);
    } else {
        tableSize = LiteralCodes + DistanceCodes + RepeatCodes;
    }

    uint8_t levelLengths[LevelCodes];
    for (uint32_t i = 0; i < LevelCodes; ++i) {
        levelLengths[i] = uint8_t(input.GetBits() >> 12);
        input.AddBits(4);
    }
    m_levels.Build(levelLengths, LevelCodes);

    // Sized for four audio channels, 1028 lengths; the other block kind needs 374.
    uint8_t lengths[AudioCodes * 4];
    for (uint32_t i = 0; i < tableSize;) {
        if (!input.Need() || input.Overrun())
            return false;
        uint32_t code = m_levels.Decode(input);
        if (code < 16) {
            // Deltas wrap modulo 16: an old length of 14 with code 5 gives 19 & 15 = 3.
            lengths[i] = uint8_t((code + m_oldLengths[i]) & 0x0F);
            ++i;
        } else if (code == 16) {
            // Repeats the previous length: there is none before the first.
            if (i == 0)
                return false;
            uint32_t n = (input.GetBits() >> 14) + 3;
            input.AddBits(2);
            // The run is cut at tableSize, so a count that is too large cannot write past the
            // lengths.
            for (; n > 0 && i < tableSize; --n, ++i)
                lengths[i] = lengths[i - 1];
        } else {
            uint32_t n;
            // Code 17 stands for 3 to 10 zeros, code 18 for 11 to 138.
            if (code == 17) {
                n = (input.GetBits() >> 13) + 3;
                input.AddBits(3);
            } else {
                n = (input.GetBits() >> 9) + 11;
                input.AddBits(7);
            }
            for (; n > 0 && i < tableSize; --n, ++i)
                lengths[i] = 0;
        }
    }
    if (input.Overrun())
        return false;

    if (m_bAudioBlock) {
        for (int c = 0; c < m_nChannels; ++c)
            m_audio[c].Build(lengths + c * AudioCodes, AudioCodes);
    } else {
        m_literals.Build(lengths, LiteralCodes);
        m_distances.Build(lengths + LiteralCodes, DistanceCodes);
        m_repeats.Build(lengths + LiteralCodes + DistanceCodes, RepeatCodes);
    }
    // Keeps the resulting lengths, not the coded deltas, as the base for the next tables.
    std::memcpy(m_oldLengths, lengths, tableSize);
    m_bTablesRead = true;
    return true;
}

// One sample of the current channel: the filter predicts it from the channel's last deltas
// and the other channel's last delta; every 32 samples the weight whose change would have
// predicted best is nudged.
uint8_t CRar20Decoder::DecodeAudio(int delta)
{
    AudioChannel& v = m_channels[m_nCurrentChannel];
    v.byteCount++;
    // Shifted oldest first so nothing is lost. d2 is the change between the last two deltas and
    // needs d1 before it is replaced.
    v.d4 = v.d3;
    v.d3 = v.d2;
    v.d2 = v.lastDelta - v.d1;
    v.d1 = v.lastDelta;
    // Weights count in eighths, hence 8 * lastChar and the shift by 3; with all weights zero the
    // prediction is the previous sample.
    int predicted = 8 * v.lastChar + v.k[0] * v.d1 + v.k[1] * v.d2 + v.k[2] * v.d3 + v.k[3] * v.d4 + v.k[4] * m_nChannelDelta;
    predicted = (predicted >> 3) & 0xFF;

    // The symbol is subtracted modulo 256: with 100 predicted, 3 gives 97 and 255 gives 101.
    uint32_t ch = uint32_t(predicted - delta);
    int d = int(int8_t(uint8_t(delta))) * 8;

    // Entry 0 scores leaving the weights alone; each following pair scores lowering and raising
    // one weight.
    v.dif[0] += uint32_t(std::abs(d));
    v.dif[1] += uint32_t(std::abs(d - v.d1));
    v.dif[2] += uint32_t(std::abs(d + v.d1));
    v.dif[3] += uint32_t(std::abs(d - v.d2));
    v.dif[4] += uint32_t(std::abs(d + v.d2));
    v.dif[5] += uint32_t(std::abs(d - v.d3));
    v.dif[6] += uint32_t(std::abs(d + v.d3));
    v.dif[7] += uint32_t(std::abs(d - v.d4));
    v.dif[8] += uint32_t(std::abs(d + v.d4));
    v.dif[9] += uint32_t(std::abs(d - m_nChannelDelta));
    v.dif[10] += uint32_t(std::abs(d + m_nChannelDelta));

    // Needs the old lastChar, so it comes first. m_nChannelDelta is shared, which lets the next
    // channel's prediction use this one's change.
    m_nChannelDelta = v.lastDelta = int8_t(uint8_t(ch - uint32_t(v.lastChar)));
    v.lastChar = int(ch & 0xFF);

    if ((v.byteCount & 0x1F) == 0) {
        uint32_t minDif = v.dif[0];
        uint32_t best = 0;
        v.dif[0] = 0;
        for (uint32_t i = 1; i < 11; ++i) {
            if (v.dif[i] < minDif) {
                minDif = v.dif[i];
                best = i;
            }
            v.dif[i] = 0;
        }
        if (best != 0) {
            // Entries 1 and 2 map to k[0], 9 and 10 to k[4]; odd lowers and even raises, within
            // -17 to 16.
            int& k = v.k[(best - 1) / 2];
            if (best & 1) {
                if (k >= -16)
                    --k;
            } else if (k < 16) {
                ++k;
            }
        }
    }
    return uint8_t(ch);
}
