// InputArchiveMember.h: what CInputZip and CInputRar share: a member read whole into a
// buffer the stream owns, served through an embedded memory stream. The two differ only in
// how their Open fills the buffer.
#pragma once

#include "io/InputMemory.h"

// The largest member an archive stream reads into memory: 512 MiB, far above any texture or
// soundtrack a production ships. A hostile archive can declare gigabytes in a few bytes of
// headers; a larger declared size is refused as out of memory before anything is allocated.
constexpr unsigned long kMaxArchiveMemberBytes = 512ul * 1024 * 1024;

class CInputArchiveMember : public CInput {
public:
    ~CInputArchiveMember() override;
    CInputArchiveMember(const CInputArchiveMember&) = delete;
    CInputArchiveMember& operator=(const CInputArchiveMember&) = delete;

    bool IsOpen() override;
    // Frees the owned buffer (once) and closes the memory stream.
    bool Close() override;
    bool ReadByte(char* pOut) override;
    bool ReadInt(int* pOut) override;
    bool ReadFloat(float* pOut) override;
    int ReadRawData(int nElementSize, int nElementCount, void* pDestination) override;
    int ReadString(std::string* pOut) override;
    int GetLength() override;
    int Tell() override;
    bool Seek(int nOffset, int nOrigin) override;

protected:
    CInputArchiveMember() = default;
    // Takes ownership of a buffer allocated with new[] and serves its nSize bytes.
    void Attach(char* pBuffer, int nSize);

private:
    CInputMemory m_memory;
    char* m_pBuffer = nullptr;
};
