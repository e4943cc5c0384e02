// InputArchiveMember.cpp: the owned member buffer behind CInputZip and CInputRar.
#include "io/InputArchiveMember.h"

CInputArchiveMember::~CInputArchiveMember()
{
    // Inside a destructor the call resolves to this class's own Close, which frees the buffer.
    Close();
}

void CInputArchiveMember::Attach(char* pBuffer, int nSize)
{
    // Must run before the new pointer is stored: Close deletes whatever m_pBuffer holds, so the
    // reverse order would free the incoming buffer.
    Close();
    m_pBuffer = pBuffer;
    m_memory.Open(pBuffer, nSize);
}

bool CInputArchiveMember::Close()
{
    delete[] m_pBuffer;
    // Deleting null does nothing, so resetting the pointer lets Close run again, as it does from
    // Attach and the destructor.
    m_pBuffer = nullptr;
    return m_memory.Close();
}

bool CInputArchiveMember::IsOpen() { return m_memory.IsOpen(); }
bool CInputArchiveMember::ReadByte(char* pOut) { return m_memory.ReadByte(pOut); }
bool CInputArchiveMember::ReadInt(int* pOut) { return m_memory.ReadInt(pOut); }
bool CInputArchiveMember::ReadFloat(float* pOut) { return m_memory.ReadFloat(pOut); }
int CInputArchiveMember::ReadRawData(int nElementSize, int nElementCount, void* pDestination)
{
    return m_memory.ReadRawData(nElementSize, nElementCount, pDestination);
}
int CInputArchiveMember::ReadString(std::string* pOut) { return m_memory.ReadString(pOut); }
int CInputArchiveMember::GetLength() { return m_memory.GetLength(); }
int CInputArchiveMember::Tell() { return m_memory.Tell(); }
bool CInputArchiveMember::Seek(int nOffset, int nOrigin) { return m_memory.Seek(nOffset, nOrigin); }
