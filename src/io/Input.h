// Input.h: CInput, the read stream every data byte comes through.
//
// Implementations: CInputFile (a file on disk), CInputMemory (a block owned by someone
// else), and the archive member streams CInputZip and CInputRar (the whole member read into
// a buffer of their own at open time, then served like memory). The virtual-table order is
// part of the binary contract with plugins.
#pragma once

#include <string>

class CInput {
public:
    // The stream's own origin numbering, not the C library's.
    enum { FromStart = 0, FromEnd = 1, FromCurrent = 2 };

    virtual ~CInput() = default;
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadByte(char* pOut) = 0;
    virtual bool ReadInt(int* pOut) = 0;
    virtual bool ReadFloat(float* pOut) = 0;
    virtual int ReadRawData(int nElementSize, int nElementCount, void* pDestination) = 0;
    // Reads up to and including a zero byte; out always ends with a zero character once a
    // source is attached. Returns the bytes consumed.
    virtual int ReadString(std::string* pOut) = 0;
    virtual int GetLength() = 0;
    virtual int Tell() = 0;
    virtual bool Seek(int nOffset, int nOrigin) = 0;

protected:
    // ReadString's rule for every stream, byte by byte through ReadByte: a closed stream
    // leaves out empty, and a string cut short by the end of the data still gets its zero.
    int ReadZeroTerminated(std::string* pOut);
};
