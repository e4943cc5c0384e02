// RarWindow.cpp: the sliding window the decoders write literals and matches into.
#include "io/rar/RarWindow.h"

#include <cstring>
#include <new>

bool CRarWindow::Allocate()
{
    delete[] m_pData;
    m_pData = new (std::nothrow) uint8_t[Size];
    Reset();
    return m_pData != nullptr;
}

void CRarWindow::Reset()
{
    // Damaged data may reach back before the first byte: it reads zeros, not stale memory.
    if (m_pData)
        std::memset(m_pData, 0, Size);
    m_nPtr = m_nWritten = 0;
}

void CRarWindow::BeginMember(uint8_t* pOutput, uint32_t nSize)
{
    m_nWritten = m_nPtr;
    m_pOutput = pOutput;
    m_nOutputSize = nSize;
    m_nOutputDone = 0;
}

void CRarWindow::Flush()
{
    uint32_t pending = (m_nPtr - m_nWritten) & Mask;
    if (m_pOutput) {
        uint32_t room = m_nOutputSize - m_nOutputDone;
        if (pending > room)
            pending = room;
        uint32_t first = Size - m_nWritten < pending ? Size - m_nWritten : pending;
        std::memcpy(m_pOutput + m_nOutputDone, m_pData + m_nWritten, first);
        std::memcpy(m_pOutput + m_nOutputDone + first, m_pData, pending - first);
        m_nOutputDone += pending;
    }
    m_nWritten = m_nPtr;
}
