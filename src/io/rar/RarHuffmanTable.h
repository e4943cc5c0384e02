// RarHuffmanTable.h: CRarHuffmanTable, a canonical Huffman code of RAR 2.0 (lengths 1-15).
//
// Codes are assigned by length, then by symbol. A short prefix is decoded through a lookup
// table; longer codes through the per-length limits. Damaged length tables (over- or
// under-full) still decode to some symbol in range, never outside the table.
#pragma once

#include <cstdint>

#include "io/rar/RarBitInput.h"

class CRarHuffmanTable {
public:
    static constexpr uint32_t MaxSymbols = 298;

    void Build(const uint8_t* pLengths, uint32_t nCount);

    uint32_t Decode(CRarBitInput& input) const
    {
        uint32_t bits = input.GetBits();
        uint16_t quick = m_quick[bits >> (16 - QuickBits)];
        if (quick != 0) {
            input.AddBits(quick >> 12);
            return quick & 0x0FFF;
        }
        uint32_t length = CodeLength(bits);
        input.AddBits(length);
        return Symbol(bits, length);
    }

private:
    static constexpr uint32_t QuickBits = 9;

    uint32_t CodeLength(uint32_t bits) const
    {
        for (uint32_t i = 1; i < 15; ++i)
            if (bits < m_limit[i])
                return i;
        return 15;
    }

    uint32_t Symbol(uint32_t bits, uint32_t length) const
    {
        uint32_t pos = m_position[length] + ((bits - m_limit[length - 1]) >> (16 - length));
        return pos < m_nCount ? m_symbols[pos] : m_symbols[0];
    }

    uint32_t m_nCount = 0;
    uint32_t m_limit[16] = {};    // first left-aligned 16-bit code after all codes of each length
    uint32_t m_position[16] = {}; // index of each length's first symbol in m_symbols
    uint16_t m_symbols[MaxSymbols] = {};
    uint16_t m_quick[1u << QuickBits] = {}; // symbol | length << 12; 0 for longer codes
};
