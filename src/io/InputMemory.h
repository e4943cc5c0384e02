// InputMemory.h: CInputMemory, a read stream over a block the stream does not own.
#pragma once

#include "io/Input.h"

class CInputMemory : public CInput {
public:
    CInputMemory() = default;
    ~CInputMemory() override = default;

    // The block must stay alive while the stream is open; a null block leaves it closed.
    bool Open(const void* pData, int nLength);

    bool IsOpen() override;
    bool Close() override;
    bool ReadByte(char* pOut) override;
    bool ReadInt(int* pOut) override;
    bool ReadFloat(float* pOut) override;
    int ReadRawData(int nElementSize, int nElementCount, void* pDestination) override;
    int ReadString(std::string* pOut) override;
    int GetLength() override;
    int Tell() override;
    bool Seek(int nOffset, int nOrigin) override;

private:
    int m_nLength = 0;
    int m_nPosition = 0;
    const char* m_pData = nullptr;
};
