// Output.h: the writing mirror of CInput, and COutputMemory over a fixed-capacity block.
//
// The only user is the log's memory target. The virtual-table order is part of the binary
// contract with plugins (they share the log object, which embeds a COutputMemory).
#pragma once

#include <string>

class COutput {
public:
    virtual ~COutput() = default;
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool WriteByte(char c) = 0;
    virtual bool WriteInt(int value) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual int WriteRawData(int elementSize, int elementCount, const void* source) = 0;
    virtual bool WriteString(const std::string& text) = 0;
};

class COutputMemory : public COutput {
public:
    COutputMemory() = default;
    ~COutputMemory() override { Close(); }

    // Attaches a block the stream does not own; writing starts at its beginning.
    bool Open(void* buffer, int capacity);

    bool IsOpen() override { return m_pBuffer != nullptr; }
    bool Close() override;
    bool WriteByte(char c) override;
    bool WriteInt(int value) override;
    bool WriteFloat(float value) override;
    int WriteRawData(int elementSize, int elementCount, const void* source) override;
    bool WriteString(const std::string& text) override;

    int GetLength() const { return m_nLength; }

private:
    char* m_pBuffer = nullptr;
    int m_nCapacity = 0;
    int m_nLength = 0;
};
