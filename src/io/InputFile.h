// InputFile.h: CInputFile, a read stream over a file on disk.
//
// Paths are Windows paths (backslashes, any letter case); they are resolved by the
// platform's file layer. Text mode reads as Windows does: CR LF arrives as LF, while the
// length stays the size on disk.
#pragma once

#include <cstdio>

#include "io/Input.h"

class CInputFile : public CInput {
public:
    CInputFile() = default;
    ~CInputFile() override;
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    bool Open(const std::string& path, bool bTextMode);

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
    FILE* m_pFile = nullptr;
    bool m_bTextMode = false; // reads go through the platform's text-mode translation
};
