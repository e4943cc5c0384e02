// Rar15Decoder.h: CRar15Decoder, the RAR 1.5 decompressor (unpack versions 13 and 15).
//
// An LZ77 scheme with adaptive codes: fixed prefix-code shapes pick a rank, and the symbol
// at that rank moves up in its list each time it is used, so frequent symbols get short
// codes. Flag bytes choose between literals, short and long matches; running averages
// switch shapes and a "stream mode" of pure literals. The state carries over in solid chains.
#pragma once

#include <cstdint>

#include "io/rar/RarBitInput.h"
#include "io/rar/RarWindow.h"

class CRar15Decoder {
public:
    CRar15Decoder() { Reset(); }

    // Forgets everything: the start of a non-solid member.
    void Reset();
    // Decodes nSize bytes into the window. False when the stream is damaged.
    bool Unpack(CRarBitInput& input, CRarWindow& window, uint32_t nSize);

    struct Shape; // a fixed prefix-code shape (the decoder's constant tables)

private:

    uint32_t DecodeNum(CRarBitInput& input, const Shape& shape);
    void GetFlags(CRarBitInput& input);
    bool NextFlag(CRarBitInput& input);
    void ShortLZ(CRarBitInput& input, CRarWindow& window);
    void LongLZ(CRarBitInput& input, CRarWindow& window);
    void HuffDecode(CRarBitInput& input, CRarWindow& window);
    void CopyString(CRarWindow& window, uint32_t distance, uint32_t length);
    static void CorrectRanks(uint16_t* pCharSet, uint8_t* pNumToPlace);

    int64_t m_nLeft = 0;
    uint16_t m_chSet[256];
    uint16_t m_chSetA[256];
    uint16_t m_chSetB[256];
    uint16_t m_chSetC[256];
    uint8_t m_nToPl[256];
    uint8_t m_nToPlB[256];
    uint8_t m_nToPlC[256];
    uint32_t m_oldDist[4];
    uint32_t m_nOldDistPtr;
    uint32_t m_nLastDist;
    uint32_t m_nLastLength;
    uint32_t m_nAvrPlc, m_nAvrPlcB, m_nAvrLn1, m_nAvrLn2, m_nAvrLn3;
    uint32_t m_nNumHuf;
    uint32_t m_nBuf60;
    uint32_t m_nMaxDist3;
    uint32_t m_nNhfb, m_nNlzb;
    int m_nFlagsCnt;
    uint32_t m_nFlagBuf;
    bool m_bStMode;
    uint32_t m_nLCount;
};
