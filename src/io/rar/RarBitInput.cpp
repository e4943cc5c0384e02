// RarBitInput.cpp: a member's packed data read through a buffer as bits, decrypted on the way.
#include "io/rar/RarBitInput.h"

#include <cstring>

#include "io/rar/RarCrypt.h"
#include "platform/win32/Paths.h"

bool CRarBitInput::Begin(FILE* pFile, int64_t nOffset, uint32_t nPackedSize, CRarCrypt* pCrypt)
{
    m_pFile = pFile;
    m_pCrypt = pCrypt;
    m_nLeft = nPackedSize;
    m_nAddr = m_nBit = m_nTop = m_nEnd = 0;
    m_bExhausted = false;
    if (SeekFile(pFile, nOffset, SEEK_SET) != 0)
        return false;
    return Refill();
}

bool CRarBitInput::Refill()
{
    // Keep the unread tail, then append what the archive still holds. Past the real data
    // the offsets stay relative to its end, so an overrun is still seen after a refill.
    uint32_t limit = m_bExhausted ? m_nEnd : m_nTop;
    uint32_t start = m_nAddr < limit ? m_nAddr : limit;
    std::memmove(m_buffer, m_buffer + start, limit - start);
    m_nAddr -= start;
    m_nTop = limit - start;
    if (m_bExhausted)
        m_nEnd = m_nTop;
    uint32_t kept = m_nTop;

    if (!m_bExhausted) {
        uint32_t room = BufferSize - kept;
        if (m_pCrypt)
            room -= room % uint32_t(m_pCrypt->BlockSize());
        uint32_t n = m_nLeft < room ? m_nLeft : room;
        if (n > 0) {
            if (std::fread(m_buffer + kept, 1, n, m_pFile) != n)
                return false;
            if (m_pCrypt)
                m_pCrypt->Decrypt(m_buffer + kept, n);
            m_nLeft -= n;
            m_nTop += n;
        }
        // A 2.0 encrypted stream ends with a partial block only when it is damaged; that tail
        // cannot be decrypted and is dropped.
        if (m_nLeft < (m_pCrypt ? m_pCrypt->BlockSize() : 1)) {
            m_bExhausted = true;
            m_nEnd = m_nTop;
        }
    }
    if (m_bExhausted) {
        // Past the data the stream reads zeros; Overrun() tells the decoder when to stop.
        std::memset(m_buffer + m_nEnd, 0, sizeof(m_buffer) - m_nEnd);
        m_nTop = BufferSize;
    }
    return true;
}
