// RarBitInput.h: CRarBitInput, the packed data of one member read as a stream of bits.
//
// Bits are taken from the most significant end of each byte. The data is read from the
// archive in small chunks (decrypted as they arrive), so a member of any size needs only this
// buffer. Past the member's last byte the stream reads zeros; a decoder that consumes bits
// beyond the data is reading a damaged stream and must stop (Overrun).
#pragma once

#include <cstdint>
#include <cstdio>

class CRarCrypt;

class CRarBitInput {
public:
    // Bytes every decoding step may look ahead after Need().
    static constexpr uint32_t Margin = 64;

    CRarBitInput() = default;
    CRarBitInput(const CRarBitInput&) = delete;
    CRarBitInput& operator=(const CRarBitInput&) = delete;

    // Starts on nPackedSize bytes at nOffset of the archive; pCrypt (may be null) decrypts them.
    bool Begin(FILE* pFile, int64_t nOffset, uint32_t nPackedSize, CRarCrypt* pCrypt);

    // Makes sure Margin bytes lie in the buffer ahead of the read position.
    bool Need()
    {
        return m_nAddr + Margin <= m_nTop || Refill();
    }

    // The next 16 bits, not consumed.
    uint32_t GetBits() const
    {
        uint32_t v = uint32_t(m_buffer[m_nAddr]) << 16 | uint32_t(m_buffer[m_nAddr + 1]) << 8 | m_buffer[m_nAddr + 2];
        return (v >> (8 - m_nBit)) & 0xFFFF;
    }

    void AddBits(uint32_t n)
    {
        n += m_nBit;
        m_nAddr += n >> 3;
        m_nBit = n & 7;
    }

    // More bits were consumed than the member holds.
    bool Overrun() const { return m_bExhausted && m_nAddr > m_nEnd + 4; }
    // Fewer than nBytes bytes of real data are left.
    bool NearEnd(uint32_t nBytes) const { return m_bExhausted && m_nAddr + nBytes > m_nEnd; }

private:
    static constexpr uint32_t BufferSize = 0x1000;

    bool Refill();

    FILE* m_pFile = nullptr;
    CRarCrypt* m_pCrypt = nullptr;
    uint32_t m_nLeft = 0;  // packed bytes not yet read from the archive
    uint32_t m_nAddr = 0;  // read position in the buffer
    uint32_t m_nBit = 0;   // bits of m_buffer[m_nAddr] already consumed
    uint32_t m_nTop = 0;   // bytes Need() may count on
    uint32_t m_nEnd = 0;   // end of the real data once it is all in the buffer
    bool m_bExhausted = false;
    uint8_t m_buffer[BufferSize + 4] = {};
};
