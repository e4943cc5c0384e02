// InputFile.cpp: CInputFile, reads a file on disk through the platform's file layer.
#include "io/InputFile.h"

#include "platform/win32/Paths.h"

CInputFile::~CInputFile()
{
    Close();
}

bool CInputFile::Open(const std::string& path, bool bTextMode)
{
    // Releases a file still open from an earlier call; if the new open fails, the stream is left
    // closed.
    Close();
    m_pFile = OpenFileForReading(path, bTextMode);
    if (m_pFile == nullptr) {
        return false;
    }
    m_bTextMode = bTextMode;
    // The size is measured once by seeking to the end, then the position goes back to the start
    // for the first read.
    std::fseek(m_pFile, 0, SEEK_END);
    m_nLength = static_cast<int>(std::ftell(m_pFile));
    std::fseek(m_pFile, 0, SEEK_SET);
    return true;
}

bool CInputFile::IsOpen()
{
    return m_pFile != nullptr;
}

bool CInputFile::Close()
{
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    return true;
}

bool CInputFile::ReadByte(char* pOut)
{
    if (m_pFile == nullptr) {
        return false;
    }
    // Kept as an int so that EOF stays distinct from a data byte of 0xFF.
    const int c = m_bTextMode ? ReadTextModeChar(m_pFile) : std::fgetc(m_pFile);
    if (c == EOF) {
        return false;
    }
    *pOut = static_cast<char>(c);
    return true;
}

bool CInputFile::ReadInt(int* pOut)
{
    // Asks for one four-byte element, so fewer than four remaining bytes count as zero elements
    // and give false.
    return ReadRawData(4, 1, pOut) == 1;
}

bool CInputFile::ReadFloat(float* pOut)
{
    return ReadRawData(4, 1, pOut) == 1;
}

int CInputFile::ReadRawData(int nElementSize, int nElementCount, void* pDestination)
{
    // Negative values must be stopped here, since the casts below would turn them into huge sizes.
    if (m_pFile == nullptr || nElementSize <= 0 || nElementCount <= 0) {
        return 0;
    }
    const auto size = static_cast<size_t>(nElementSize);
    const auto count = static_cast<size_t>(nElementCount);
    // The result counts whole elements, not bytes: with 10 bytes left, fread delivers 2 elements
    // of size 4.
    return static_cast<int>(m_bTextMode ? ReadTextMode(pDestination, size, count, m_pFile)
                                        : std::fread(pDestination, size, count, m_pFile));
}

int CInputFile::ReadString(std::string* pOut)
{
    return ReadZeroTerminated(pOut);
}

int CInputFile::GetLength()
{
    return m_nLength;
}

int CInputFile::Tell()
{
    return m_pFile != nullptr ? static_cast<int>(std::ftell(m_pFile)) : 0;
}

bool CInputFile::Seek(int nOffset, int nOrigin)
{
    if (m_pFile == nullptr) {
        return false;
    }
    // FromEnd is 1 and FromCurrent is 2, the reverse of SEEK_END and SEEK_CUR in the usual C
    // libraries, so the origin cannot be passed on directly.
    int whence = SEEK_SET;
    switch (nOrigin) {
    case FromStart:
        whence = SEEK_SET;
        break;
    case FromEnd:
        whence = SEEK_END;
        break;
    case FromCurrent:
        whence = SEEK_CUR;
        break;
    default:
        return false;
    }
    // The result of the seek itself is not reported: a seek before the start leaves the
    // position where it was, and the next read tells.
    std::fseek(m_pFile, nOffset, whence);
    return true;
}
