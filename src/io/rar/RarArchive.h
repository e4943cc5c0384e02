// RarArchive.h: CRarArchive, the block structure of a RAR 1.5-2.0 archive.
//
// It checks the marker block and the archive header, then walks the blocks by their sizes
// (a long block's ADD_SIZE counted), handing out file headers and skipping everything else
// (comments, sub-blocks, recovery records). A block that runs past the end of the file, or a
// file header whose CRC does not match, ends the walk: the archive is damaged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct RarFileHeader {
    enum : uint16_t {
        SplitBefore = 0x0001,
        SplitAfter = 0x0002,
        Encrypted = 0x0004,
        Solid = 0x0010,
        DictionaryMask = 0x00E0,
        Directory = 0x00E0,
        LargeSizes = 0x0100,
        UnicodeName = 0x0200,
    };

    uint16_t flags = 0;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    uint8_t unpackVersion = 0;
    uint8_t method = 0; // '0' stored .. '5' best
    std::string name;   // as stored, cut to the matching length
    int64_t dataOffset = 0;

    bool IsDirectory() const { return (flags & DictionaryMask) == Directory; }
    bool IsEncrypted() const { return (flags & Encrypted) != 0; }
    bool IsStored() const { return method == '0'; }
};

// What tells one state of an archive file from another: the file itself (device and file
// number), its size, and the times of its last change. A file rewritten in place gets a new
// change time; one replaced by another is another file.
struct RarFileIdentity {
    uint64_t device = 0;
    uint64_t fileNumber = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    // False when the file system could not tell: such a state matches no other.
    bool IsKnown() const { return size >= 0; }
    bool operator==(const RarFileIdentity&) const = default;
};

class CRarArchive {
public:
    // Names longer than this are compared by their first so many characters.
    static constexpr size_t MaxNameLength = 512;

    CRarArchive() = default;
    ~CRarArchive() { Close(); }
    CRarArchive(const CRarArchive&) = delete;
    CRarArchive& operator=(const CRarArchive&) = delete;

    // Opens the file and checks the marker block and the archive header.
    bool Open(const char* szPath);
    void Close();
    // Back to the first block after the archive header.
    void Rewind() { m_nNextBlock = m_nFirstBlock; }

    // The next file header in archive order. False at the end block, at the end of the file,
    // or when the walk meets damage.
    bool NextFile(RarFileHeader& header);

    // size bytes at offset of the file; false when they do not all lie inside it.
    bool ReadAt(int64_t offset, void* pDestination, size_t size);

    bool IsSolid() const { return m_bSolid; }
    FILE* File() const { return m_pFile; }
    int64_t FileSize() const { return m_nFileSize; }
    const RarFileIdentity& Identity() const { return m_identity; }

private:
    struct BlockStart {
        uint16_t crc;
        uint8_t type;
        uint16_t flags;
        uint16_t size;
        uint32_t addSize;
    };

    bool ReadBlockStart(BlockStart& block);
    bool ReadFileHeader(int64_t blockStart, const BlockStart& block, RarFileHeader& header);

    FILE* m_pFile = nullptr;
    int64_t m_nFileSize = 0;
    int64_t m_nNextBlock = 0;
    int64_t m_nFirstBlock = 0;
    bool m_bSolid = false;
    RarFileIdentity m_identity;
};
