// RarWindow.h: CRarWindow, the 1 MiB sliding window every decoder writes through.
//
// In a solid archive the window carries over from member to member, so it outlives each
// decoder run. Decoded bytes are flushed to the member's output block (or dropped, for a
// solid predecessor that was not asked for) before the window can wrap over them.
#pragma once

#include <cstdint>
#include <cstring>

class CRarWindow {
public:
    static constexpr uint32_t Size = 0x100000;
    static constexpr uint32_t Mask = Size - 1;

    CRarWindow() = default;
    ~CRarWindow() { delete[] m_pData; }
    CRarWindow(const CRarWindow&) = delete;
    CRarWindow& operator=(const CRarWindow&) = delete;

    bool Allocate();
    // The start of a non-solid member: nothing before it can be referenced.
    void Reset();
    // pOutput (null: discard) receives the next nSize decoded bytes.
    void BeginMember(uint8_t* pOutput, uint32_t nSize);

    void Put(uint8_t b)
    {
        m_pData[m_nPtr] = b;
        m_nPtr = (m_nPtr + 1) & Mask;
    }

    void Copy(uint32_t nDistance, uint32_t nLength)
    {
        uint32_t src = (m_nPtr - nDistance) & Mask;
        // Common case: source and destination apart and neither wraps. Anything else goes
        // byte by byte, which repeats the bytes a short distance refers to.
        bool apart = src + nLength <= m_nPtr || (src >= m_nPtr + nLength && src + nLength <= Size);
        if (apart && m_nPtr + nLength <= Size) {
            std::memcpy(m_pData + m_nPtr, m_pData + src, nLength);
            m_nPtr = (m_nPtr + nLength) & Mask;
            return;
        }
        while (nLength-- > 0) {
            m_pData[m_nPtr] = m_pData[src];
            m_nPtr = (m_nPtr + 1) & Mask;
            src = (src + 1) & Mask;
        }
    }

    // Decoders call this once per step; a step writes far less than half a window.
    void FlushIfFull()
    {
        if (((m_nPtr - m_nWritten) & Mask) >= Size / 2)
            Flush();
    }
    void Flush();

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_nPtr = 0;
    uint32_t m_nWritten = 0;
    uint8_t* m_pOutput = nullptr;
    uint32_t m_nOutputSize = 0;
    uint32_t m_nOutputDone = 0;
};
