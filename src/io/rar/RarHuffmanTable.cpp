// RarHuffmanTable.cpp: building a canonical Huffman table from code lengths and decoding
// symbols with it.
#include "io/rar/RarHuffmanTable.h"

#include <cstring>

void CRarHuffmanTable::Build(const uint8_t* pLengths, uint32_t nCount)
{
    if (nCount > MaxSymbols)
        nCount = MaxSymbols;
    m_nCount = nCount;

    uint32_t lengthCount[16] = {};
    for (uint32_t i = 0; i < nCount; ++i)
        ++lengthCount[pLengths[i] & 0x0F];
    lengthCount[0] = 0;

    std::memset(m_symbols, 0, sizeof(m_symbols));
    m_limit[0] = 0;
    m_position[0] = 0;
    uint32_t upper = 0;
    for (uint32_t i = 1; i < 16; ++i) {
        upper += lengthCount[i];
        m_limit[i] = upper << (16 - i);
        upper *= 2;
        m_position[i] = m_position[i - 1] + lengthCount[i - 1];
    }

    uint32_t next[16];
    std::memcpy(next, m_position, sizeof(next));
    for (uint32_t i = 0; i < nCount; ++i) {
        uint32_t length = pLengths[i] & 0x0F;
        if (length != 0 && next[length] < MaxSymbols)
            m_symbols[next[length]++] = uint16_t(i);
    }

    // A prefix decodes the same way as the full code whenever its length fits the prefix.
    for (uint32_t prefix = 0; prefix < (1u << QuickBits); ++prefix) {
        uint32_t bits = prefix << (16 - QuickBits);
        uint32_t length = CodeLength(bits);
        m_quick[prefix] = length <= QuickBits ? uint16_t(Symbol(bits, length) | length << 12) : 0;
    }
}
