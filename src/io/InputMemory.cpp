// InputMemory.cpp: CInputMemory, reads from a block owned by someone else.
#include "io/InputMemory.h"

#include <cstring>

namespace {
constexpr int kWordSize = 4;
}

bool CInputMemory::Open(const void* pData, int nLength)
{
    // Resets the position as well. Null data then leaves the stream closed although Open returns
    // true, so IsOpen is what tells.
    Close();
    if (pData == nullptr) {
        return true;
    }
    m_pData = static_cast<const char*>(pData);
    // A negative length gives an open but empty stream, on which every read fails.
    m_nLength = nLength < 0 ? 0 : nLength;
    return true;
}

bool CInputMemory::IsOpen()
{
    return m_pData != nullptr;
}

bool CInputMemory::Close()
{
    m_pData = nullptr;
    m_nPosition = 0;
    m_nLength = 0;
    return true;
}

bool CInputMemory::ReadByte(char* pOut)
{
    if (m_pData == nullptr || m_nPosition < 0 || m_nPosition >= m_nLength) {
        return false;
    }
    *pOut = m_pData[m_nPosition++];
    return true;
}

bool CInputMemory::ReadInt(int* pOut)
{
    // The range checks come first so that the subtraction cannot overflow after a wild seek. With
    // length 10 and position 7 only 3 bytes remain: the read fails and the position stays.
    if (m_pData == nullptr || m_nPosition < 0 || m_nPosition >= m_nLength || m_nLength - m_nPosition < kWordSize) {
        return false;
    }
    // Copied bytewise because the position need not be aligned for an int.
    std::memcpy(pOut, m_pData + m_nPosition, kWordSize);
    m_nPosition += kWordSize;
    return true;
}

// The same four raw bytes as ReadInt, as they lie.
bool CInputMemory::ReadFloat(float* pOut)
{
    int bits = 0;
    if (!ReadInt(&bits)) {
        return false;
    }
    std::memcpy(pOut, &bits, kWordSize);
    return true;
}

int CInputMemory::ReadRawData(int nElementSize, int nElementCount, void* pDestination)
{
    if (m_pData == nullptr || m_nPosition < 0 || m_nPosition >= m_nLength || nElementSize <= 0 || nElementCount <= 0) {
        return 0;
    }
    // Multiplied in 64 bits: 65536 elements of 65536 bytes would overflow an int.
    const long long wanted = static_cast<long long>(nElementSize) * nElementCount;
    const int remaining = m_nLength - m_nPosition;
    const int n = wanted < remaining ? static_cast<int>(wanted) : remaining;
    std::memcpy(pDestination, m_pData + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    // A partial last element is copied and consumed but not counted: with 10 bytes left, 3
    // elements of size 4 want 12, so 10 are copied and 2 is returned.
    return n / nElementSize;
}

int CInputMemory::ReadString(std::string* pOut)
{
    return ReadZeroTerminated(pOut);
}

int CInputMemory::GetLength()
{
    return m_nLength;
}

int CInputMemory::Tell()
{
    return m_nPosition;
}

bool CInputMemory::Seek(int nOffset, int nOrigin)
{
    if (m_pData == nullptr) {
        return false;
    }
    // The new position is stored unchecked; reads fail until a seek brings it back in range.
    // The sums wrap as the stream's 32-bit positions do, without signed overflow.
    switch (nOrigin) {
    case FromStart:
        m_nPosition = nOffset;
        return true;
    case FromEnd:
        // Offsets from the end are added, so they are normally negative: length 100 and offset -10
        // give position 90.
        m_nPosition = static_cast<int>(static_cast<unsigned>(m_nLength) + static_cast<unsigned>(nOffset));
        return true;
    case FromCurrent:
        m_nPosition = static_cast<int>(static_cast<unsigned>(m_nPosition) + static_cast<unsigned>(nOffset));
        return true;
    default:
        return false;
    }
}
