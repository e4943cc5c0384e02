// OutputMemory.cpp: COutputMemory, writes into a fixed-capacity block it does not own.
#include "log/Output.h"

#include <cstring>

// Closing first resets the length, so each block is filled from its start, and a rejected block
// leaves the stream closed. Capacity 0 is accepted: the stream is then open, but no byte fits.
bool COutputMemory::Open(void* buffer, int capacity)
{
    Close();
    if (buffer == nullptr || capacity < 0) {
        return false;
    }
    m_pBuffer = static_cast<char*>(buffer);
    m_nCapacity = capacity;
    return true;
}

bool COutputMemory::Close()
{
    m_pBuffer = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
    return true;
}

bool COutputMemory::WriteByte(char c)
{
    if (m_pBuffer == nullptr || m_nLength >= m_nCapacity) {
        return false;
    }
    m_pBuffer[m_nLength++] = c;
    return true;
}

namespace {
constexpr int kWordSize = 4;
}

// A word is written whole or not at all: a partial tail never lands in the block.
bool COutputMemory::WriteInt(int value)
{
    // With capacity 10 and length 8, the 2 bytes left are refused and the length stays 8, so a
    // later WriteByte still succeeds.
    if (m_pBuffer == nullptr || m_nLength >= m_nCapacity || m_nCapacity - m_nLength < kWordSize) {
        return false;
    }
    std::memcpy(m_pBuffer + m_nLength, &value, kWordSize);
    m_nLength += kWordSize;
    return true;
}

bool COutputMemory::WriteFloat(float value)
{
    int bits = 0;
    std::memcpy(&bits, &value, kWordSize);
    return WriteInt(bits);
}

int COutputMemory::WriteRawData(int elementSize, int elementCount, const void* source)
{
    if (m_pBuffer == nullptr || m_nLength < 0 || m_nLength >= m_nCapacity || elementSize <= 0 || elementCount <= 0) {
        return 0;
    }
    // Widened before multiplying: 65536 * 65536 would not fit an int. Once capped by room, the
    // value does.
    const long long wanted = static_cast<long long>(elementSize) * elementCount;
    const int room = m_nCapacity - m_nLength;
    const int n = wanted < room ? static_cast<int>(wanted) : room;
    std::memcpy(m_pBuffer + m_nLength, source, static_cast<size_t>(n));
    m_nLength += n;
    // Counts whole elements only, though a cut one leaves its first bytes: three of 4 bytes with
    // room for 10 store 10 and return 2.
    return n / elementSize;
}

bool COutputMemory::WriteString(const std::string& text)
{
    bool textWritten = true;
    if (!text.empty()) {
        // The text goes as one element, so 1 means all of it fitted. Empty text skips this, since
        // size 0 would return 0.
        textWritten = WriteRawData(static_cast<int>(text.size()), 1, text.data()) == 1;
    }
    if (!WriteByte('\0')) {
        return false;
    }
    return textWritten;
}
