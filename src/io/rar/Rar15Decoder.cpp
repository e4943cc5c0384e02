// Rar15Decoder.cpp: the RAR 1.5 decompressor (adaptive Huffman and LZ77, unpack versions 13
// and 15).
#include "io/rar/Rar15Decoder.h"

#include <cstring>

// A shape: the code of rank r has StartBits + i bits, where i is the first index with
// Limits[i] above the left-aligned code; Positions maps a bit count to its first rank.
struct CRar15Decoder::Shape {
    uint32_t startBits;
    // Each table's last used limit is 0xffff, above any code DecodeNum looks up because that
    // clears the low four bits, so the search stops before the zero-filled tail.
    uint32_t limits[12];
    uint32_t positions[13];
};

namespace {

const CRar15Decoder::Shape kL1 = {2, {0x8000, 0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf200, 0xffff}, {0, 0, 0, 2, 3, 5, 7, 11, 16, 20, 24, 32, 32}};
const CRar15Decoder::Shape kL2 = {3, {0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf240, 0xffff}, {0, 0, 0, 0, 5, 7, 9, 13, 18, 22, 26, 34, 36}};
// The five kHf shapes go from short codes for low ranks (4 bits at first) to a nearly flat 8-bit
// code. Each can yield rank 256, one past the 256-entry lists, so callers mask or check the
// result.
const CRar15Decoder::Shape kHf0 = {4, {0x8000, 0xc000, 0xe000, 0xf200, 0xf200, 0xf200, 0xf200, 0xf200, 0xffff}, {0, 0, 0, 0, 0, 8, 16, 24, 33, 33, 33, 33, 33}};
const CRar15Decoder::Shape kHf1 = {5, {0x2000, 0xc000, 0xe000, 0xf000, 0xf200, 0xf200, 0xf7e0, 0xffff}, {0, 0, 0, 0, 0, 0, 4, 44, 60, 76, 80, 80, 127}};
const CRar15Decoder::Shape kHf2 = {5, {0x1000, 0x2400, 0x8000, 0xc000, 0xfa00, 0xffff, 0xffff, 0xffff}, {0, 0, 0, 0, 0, 0, 2, 7, 53, 117, 233, 0, 0}};
const CRar15Decoder::Shape kHf3 = {6, {0x0800, 0x2400, 0xee00, 0xfe80, 0xffff, 0xffff, 0xffff}, {0, 0, 0, 0, 0, 0, 0, 2, 16, 218, 251, 0, 0}};
const CRar15Decoder::Shape kHf4 = {8, {0xff00, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0}};

const uint32_t kShortLen1[16] = {1, 3, 4, 4, 5, 6, 7, 8, 8, 4, 4, 5, 6, 6, 4, 0};
const uint32_t kShortXor1[15] = {0, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe, 0xff, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0};
const uint32_t kShortLen2[16] = {2, 3, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6, 4, 0};
const uint32_t kShortXor2[15] = {0, 0x40, 0x60, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0};

} // namespace

// Puts every adaptive table and average back to its starting value. In m_chSet, m_chSetB and
// m_chSetC the high byte is the value and the low byte a use count, while m_chSetA holds plain
// values.
void CRar15Decoder::Reset()
{
    for (uint32_t i = 0; i < 256; ++i) {
        m_chSet[i] = m_chSetB[i] = uint16_t(i << 8);
        m_chSetA[i] = uint16_t(i);
        m_chSetC[i] = uint16_t(((~i + 1) & 0xFF) << 8);
    }
    std::memset(m_nToPl, 0, sizeof(m_nToPl));
    std::memset(m_nToPlB, 0, sizeof(m_nToPlB));
    std::memset(m_nToPlC, 0, sizeof(m_nToPlC));
    CorrectRanks(m_chSetB, m_nToPlB);

    std::memset(m_oldDist, 0, sizeof(m_oldDist));
    m_nOldDistPtr = m_nLastDist = m_nLastLength = 0;
    m_nAvrPlcB = m_nAvrLn1 = m_nAvrLn2 = m_nAvrLn3 = m_nNumHuf = m_nBuf60 = 0;
    m_nAvrPlc = 0x3500;
    m_nMaxDist3 = 0x2001;
    m_nNhfb = m_nNlzb = 0x80;
}

// Regroups a list without moving its values: the first 32 entries get count 7, the next 32 count
// 6, down to 0 for the last 32. pNumToPlace then holds the first position of each count's group,
// for example 0 for count 7 and 224 for count 0.
void CRar15Decoder::CorrectRanks(uint16_t* pCharSet, uint8_t* pNumToPlace)
{
    for (int i = 7; i >= 0; --i)
        for (int j = 0; j < 32; ++j, ++pCharSet)
            *pCharSet = uint16_t((*pCharSet & ~0xFF) | i);
    std::memset(pNumToPlace, 0, 256);
    for (int i = 6; i >= 0; --i)
        pNumToPlace[i] = uint8_t((7 - i) * 32);
}

// Reads one variable-length code and returns its rank. With kL1 and input 0xB000, limits 0x8000
// and 0xa000 are passed, so the code has 4 bits, and (0xB000 - 0xA000) >> 12 = 1 plus positions[4]
// = 3 gives rank 4.
uint32_t CRar15Decoder::DecodeNum(CRarBitInput& input, const Shape& shape)
{
    uint32_t num = input.GetBits() & 0xFFF0;
    uint32_t bits = shape.startBits;
    uint32_t i = 0;
    while (shape.limits[i] <= num) {
        ++i;
        ++bits;
    }
    input.AddBits(bits);
    return ((num - (i ? shape.limits[i - 1] : 0)) >> (16 - bits)) + shape.positions[bits];
}

void CRar15Decoder::CopyString(CRarWindow& window, uint32_t distance, uint32_t length)
{
    m_nLeft -= length;
    window.Copy(distance, length);
}

// Clears only the state that belongs to one member. The ranked lists, averages and old distances
// carry over unless Reset is called, which is what lets a solid chain continue.
bool CRar15Decoder::Unpack(CRarBitInput& input, CRarWindow& window, uint32_t nSize)
{
    m_nLeft = nSize;
    m_nFlagsCnt = 0;
    m_nFlagBuf = 0;
    m_bStMode = false;
    m_nLCount = 0;
    if (!input.Need())
        return false;
    if (m_nLeft > 0) {
        GetFlags(input);
        m_nFlagsCnt = 8;
    }

    while (m_nLeft > 0) {
        window.FlushIfFull();
        if (!input.Need() || input.Overrun())
            return false;

        if (m_bStMode) {
            HuffDecode(input, window);
            continue;
        }
        // Flag 1 selects whichever of LongLZ and HuffDecode has been used more lately, 01 the
        // other one, and 00 ShortLZ. On a tie, as after Reset, the single bit means HuffDecode.
        if (NextFlag(input)) {
            if (m_nNlzb > m_nNhfb)
                LongLZ(input, window);
            else
                HuffDecode(input, window);
            continue;
        }
        if (NextFlag(input)) {
            if (m_nNlzb > m_nNhfb)
                HuffDecode(input, window);
            else
                LongLZ(input, window);
        } else {
            ShortLZ(input, window);
        }
    }
    if (input.Overrun())
        return false;
    window.Flush();
    return true;
}

// The flag byte's bits are taken from the top; the next byte is decoded when one runs out.
bool CRar15Decoder::NextFlag(CRarBitInput& input)
{
    if (--m_nFlagsCnt < 0) {
        GetFlags(input);
        // Seven rather than eight, because this call uses up one bit of the new byte itself.
        m_nFlagsCnt = 7;
    }
    const bool bSet = (m_nFlagBuf & 0x80) != 0;
    m_nFlagBuf <<= 1;
    return bSet;
}

void CRar15Decoder::GetFlags(CRarBitInput& input)
{
    uint32_t place = DecodeNum(input, kHf2);
    // The list has 256 entries; a larger rank only comes from damaged data.
    if (place >= 256)
        return;
    uint32_t flags;
    uint32_t newPlace;
    // The value's use count goes up by one and it swaps places with the first entry of its old
    // count group, so frequent values drift to low ranks. When the count byte wraps to 0, the list
    // is regrouped and the step repeated; the carry into the value byte is never stored.
    for (;;) {
        flags = m_chSetC[place];
        m_nFlagBuf = flags >> 8;
        newPlace = m_nToPlC[flags++ & 0xFF]++;
        if ((flags & 0xFF) != 0)
            break;
        CorrectRanks(m_chSetC, m_nToPlC);
    }
    m_chSetC[place] = m_chSetC[newPlace];
    m_chSetC[newPlace] = uint16_t(flags);
}

void CRar15Decoder::ShortLZ(CRarBitInput& input, CRarWindow& window)
{
    m_nNumHuf = 0;
    uint32_t bitField = input.GetBits();
    // After two repeats in a row, a single bit says whether the last match is repeated again. A 0
    // bit ends the run, and the shift drops it so that the normal code lookup starts at the next
    // bit.
    if (m_nLCount == 2) {
        input.AddBits(1);
        if (bitField >= 0x8000) {
            CopyString(window, m_nLastDist, m_nLastLength);
            return;
        }
        bitField <<= 1;
        m_nLCount = 0;
    }
    bitField = (bitField >> 8) & 0xFF;

    // Code 1 (table 1) or 3 (table 2) has a length that the Buf60 toggle chooses.
    uint32_t length = 0;
    // Code n matches when the top bits of bitField equal those of the table's pattern: 0xD5 starts
    // with 1101, which is code 2 in table 1. With m_nBuf60 at 0, 101 is a whole code; at 1 it
    // grows to 1010, which frees 1011 for code 14. The test for 15 comes first because the pattern
    // tables have only 15 entries.
    if (m_nAvrLn1 < 37) {
        for (;; ++length) {
            uint32_t bits = length == 1 ? m_nBuf60 + 3 : kShortLen1[length];
            if (length == 15 || ((bitField ^ kShortXor1[length]) & (~(0xFFu >> bits)) & 0xFF) == 0) {
                input.AddBits(bits);
                break;
            }
        }
    } else {
        for (;; ++length) {
            uint32_t bits = length == 3 ? m_nBuf60 + 3 : kShortLen2[length];
            if (length == 15 || ((bitField ^ kShortXor2[length]) & (~(0xFFu >> bits)) & 0xFF) == 0) {
                input.AddBits(bits);
                break;
            }
        }
    }

    if (length >= 9) {
        if (length == 9) {
            ++m_nLCount;
            CopyString(window, m_nLastDist, m_nLastLength);
            return;
        }
        if (length == 14) {
            m_nLCount = 0;
            length = DecodeNum(input, kL2) + 5;
            // Fifteen bits with the top bit forced give 0x8000 to 0xFFFF, the distances above
            // LongLZ's reach. This distance is not entered in m_oldDist.
            uint32_t distance = (input.GetBits() >> 1) | 0x8000;
            input.AddBits(15);
            m_nLastLength = length;
            m_nLastDist = distance;
            CopyString(window, distance, length);
            return;
        }
        m_nLCount = 0;
        uint32_t saveLength = length;
        // Codes 10 to 13 pick one of the last four distances, 10 the newest and 13 the oldest; the
        // mask wraps the index around the ring.
        uint32_t distance = m_oldDist[(m_nOldDistPtr - (length - 9)) & 3];
        length = DecodeNum(input, kL1) + 2;
        // Rank 255, the highest in kL1, after code 10 is not a match: it flips the toggle and
        // writes nothing.
        if (length == 0x101 && saveLength == 10) {
            m_nBuf60 ^= 1;
            return;
        }
        // The length is stored less these additions, so the decoder must add them back by the same
        // distance limits.
        if (distance > 256)
            ++length;
        if (distance >= m_nMaxDist3)
            ++length;
        m_oldDist[m_nOldDistPtr++] = distance;
        m_nOldDistPtr &= 3;
        m_nLastLength = length;
        m_nLastDist = distance;
        CopyString(window, distance, length);
        return;
    }

    m_nLCount = 0;
    // A decaying sum that settles near sixteen times the recent code: a steady 2 rests at 30 and
    // keeps table 1, a steady 3 rests at 45 and selects table 2.
    m_nAvrLn1 += length;
    m_nAvrLn1 -= m_nAvrLn1 >> 4;

    int place = int(DecodeNum(input, kHf2) & 0xFF);
    uint32_t distance = m_chSetA[place];
    // The distance used moves up one place, changing with its neighbour; rank 0 stays where it is.
    // The stored 0 to 255 then becomes a distance of 1 to 256.
    if (--place != -1) {
        uint32_t lastDistance = m_chSetA[place];
        m_chSetA[place + 1] = uint16_t(lastDistance);
        m_chSetA[place] = uint16_t(distance);
    }
    length += 2;
    m_oldDist[m_nOldDistPtr++] = ++distance;
    m_nOldDistPtr &= 3;
    m_nLastLength = length;
    m_nLastDist = distance;
    CopyString(window, distance, length);
}

void CRar15Decoder::LongLZ(CRarBitInput& input, CRarWindow& window)
{
    m_nNumHuf = 0;
    m_nNlzb += 16;
    // The counter restarts at 0x90 and the rival is halved, so recent use outweighs old use when
    // Unpack assigns the flags.
    if (m_nNlzb > 0xFF) {
        m_nNlzb = 0x90;
        m_nNhfb >>= 1;
    }
    uint32_t oldAvr2 = m_nAvrLn2;

    uint32_t length;
    uint32_t bitField = input.GetBits();
    if (m_nAvrLn2 >= 122) {
        length = DecodeNum(input, kL2);
    } else if (m_nAvrLn2 >= 64) {
        length = DecodeNum(input, kL1);
    } else if (bitField < 0x100) {
        // Eight leading zeros announce a plain 8-bit length, so 0x0014 gives 20. Otherwise the
        // number of zeros before the first 1 is the length, so 0x2000 gives 2 and takes 3 bits.
        length = bitField;
        input.AddBits(16);
    } else {
        for (length = 0; ((bitField << length) & 0x8000) == 0; ++length) {
        }
        input.AddBits(length + 1);
    }
    m_nAvrLn2 += length;
    m_nAvrLn2 -= m_nAvrLn2 >> 5;

    uint32_t place;
    if (m_nAvrPlcB > 0x28FF)
        place = DecodeNum(input, kHf2);
    else if (m_nAvrPlcB > 0x6FF)
        place = DecodeNum(input, kHf1);
    else
        place = DecodeNum(input, kHf0);
    m_nAvrPlcB += place;
    m_nAvrPlcB -= m_nAvrPlcB >> 8;

    uint32_t distance;
    uint32_t newPlace;
    for (;;) {
        distance = m_chSetB[place & 0xFF];
        newPlace = m_nToPlB[distance++ & 0xFF]++;
        if (distance & 0xFF)
            break;
        CorrectRanks(m_chSetB, m_nToPlB);
    }
    m_chSetB[place & 0xFF] = m_chSetB[newPlace];
    m_chSetB[newPlace] = uint16_t(distance);

    // The list supplies the upper 8 bits and the input the lower 7: value 0x12 with next byte 0x35
    // gives 0x1235 >> 1 = 0x091A. The shift also drops the use count's place and the eighth peeked
    // bit.
    distance = ((distance & 0xFF00) | (input.GetBits() >> 8)) >> 1;
    input.AddBits(7);

    // The threshold choice below needs this average, like oldAvr2, as it was before this match.
    uint32_t oldAvr3 = m_nAvrLn3;
    if (length != 1 && length != 4) {
        if (length == 0 && distance <= m_nMaxDist3) {
            ++m_nAvrLn3;
            m_nAvrLn3 -= m_nAvrLn3 >> 8;
        } else if (m_nAvrLn3 > 0) {
            --m_nAvrLn3;
        }
    }
    length += 3;
    if (distance >= m_nMaxDist3)
        ++length;
    if (distance <= 256)
        length += 8;
    // Set only after the length has been corrected, so the new limit applies from the next match
    // on.
    if (oldAvr3 > 0xB0 || (m_nAvrPlc >= 0x2A00 && oldAvr2 < 0x40))
        m_nMaxDist3 = 0x7F00;
    else
        m_nMaxDist3 = 0x2001;
    m_oldDist[m_nOldDistPtr++] = distance;
    m_nOldDistPtr &= 3;
    m_nLastLength = length;
    m_nLastDist = distance;
    CopyString(window, distance, length);
}

// Decodes one literal through m_chSet, with the code shape chosen by the running average of recent
// ranks. In the flagless mode it also handles the escape that ends the mode or copies a short
// match.
void CRar15Decoder::HuffDecode(CRarBitInput& input, CRarWindow& window)
{
    uint32_t bitField = input.GetBits();
    int place;
    if (m_nAvrPlc > 0x75FF)
        place = int(DecodeNum(input, kHf4));
    else if (m_nAvrPlc > 0x5DFF)
        place = int(DecodeNum(input, kHf3));
    else if (m_nAvrPlc > 0x35FF)
        place = int(DecodeNum(input, kHf2));
    else if (m_nAvrPlc > 0x0DFF)
        place = int(DecodeNum(input, kHf1));
    else
        place = int(DecodeNum(input, kHf0));
    place &= 0xFF;

    if (m_bStMode) {
        // Here rank 0 is the escape and the literals are shifted up by one. A masked rank of 0
        // with a large bitField was really 256, since a true rank 0 never has input above 0xFFF;
        // it becomes 255 after the decrement.
        if (place == 0 && bitField > 0xFFF)
            place = 0x100;
        if (--place == -1) {
            bitField = input.GetBits();
            input.AddBits(1);
            if (bitField & 0x8000) {
                m_nNumHuf = 0;
                m_bStMode = false;
                return;
            }
            uint32_t length = (bitField & 0x4000) ? 4 : 3;
            input.AddBits(1);
            uint32_t distance = DecodeNum(input, kHf2);
            // The rank gives the upper part and five raw bits the rest: rank 3 and bits 00010 make
            // 98. Neither the last match nor m_oldDist is updated.
            distance = (distance << 5) | (input.GetBits() >> 11);
            input.AddBits(5);
            CopyString(window, distance, length);
            return;
        }
    } else if (m_nNumHuf++ >= 16 && m_nFlagsCnt == 0) {
        // Reached from the seventeenth literal in a row, and only with the flag byte used up, so
        // no pending flag bits are lost; the first flag after the mode comes from a new byte.
        m_bStMode = true;
    }
    m_nAvrPlc += uint32_t(place);
    m_nAvrPlc -= m_nAvrPlc >> 8;
    m_nNhfb += 16;
    if (m_nNhfb > 0xFF) {
        m_nNhfb = 0x90;
        m_nNlzb >>= 1;
    }

    window.Put(uint8_t(m_chSet[place] >> 8));
    --m_nLeft;

    uint32_t curByte;
    uint32_t newPlace;
    // Same promotion as in GetFlags, but regrouping starts once a count passes 0xA1. Right after
    // Reset, literal 0x41 at rank 0x41 swaps with entry 0 and is stored as 0x4101, so its next use
    // has rank 0.
    for (;;) {
        curByte = m_chSet[place];
        newPlace = m_nToPl[curByte++ & 0xFF]++;
        if ((curByte & 0xFF) > 0xA1)
            CorrectRanks(m_chSet, m_nToPl);
        else
            break;
    }
    m_chSet[place] = m_chSet[newPlace];
    m_chSet[newPlace] = uint16_t(curByte);
}
