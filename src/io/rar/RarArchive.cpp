// RarArchive.cpp: walking a RAR archive's blocks to its members' headers and packed data.
#include "io/rar/RarArchive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "io/rar/Crc32.h"
#include "platform/win32/Paths.h"

namespace {

// Finds members by hopping from block to block in the file. Open checks the marker and archive
// header and leaves m_nNextBlock on the block after them; NextFile advances that offset by each
// block's full size and passes file headers to ReadFileHeader, which checks the CRC before filling
// in the result. Reads go through ReadAt, which seeks each time, so the walk does not depend on
// where other users of the same FILE left its position.
enum BlockType : uint8_t { MarkerBlock = 0x72, ArchiveHeader = 0x73, FileHeader = 0x74, EndBlock = 0x7B };

// Flag bits depend on the block type: 0x0008 means solid in the archive header but a comment in a
// file header.
enum : uint16_t { LongBlock = 0x8000, ArchiveSolid = 0x0008, ArchiveHeadersEncrypted = 0x0080, FileCommentPresent = 0x0008 };

constexpr size_t BlockStartSize = 7;
constexpr size_t ArchiveHeaderSize = 13;
// With LargeSizes set, eight more bytes lie between this fixed part and the name.
constexpr size_t FileHeaderFixedSize = 32;

const uint8_t kMarker[BlockStartSize] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before the shift, since a high byte shifted by 24 as an int would reach the
// sign bit.
inline uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

RarFileIdentity IdentityOf(FILE* pFile, int64_t nSize)
{
    RarFileIdentity identity;
    struct stat info {};
    // On failure size stays -1, so IsKnown reports false.
    if (fstat(fileno(pFile), &info) != 0)
        return identity;
    identity.device = uint64_t(info.st_dev);
    identity.fileNumber = uint64_t(info.st_ino);
    identity.size = nSize;
#ifdef _WIN32
    // These times have whole seconds only, so the nanosecond part is zero.
    identity.modifiedNs = int64_t(info.st_mtime) * 1000000000;
    identity.changedNs = int64_t(info.st_ctime) * 1000000000;
#else
    identity.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
#endif
    return identity;
}

} // namespace

bool CRarArchive::Open(const char* szPath)
{
    Close();
    m_pFile = OpenFileForReading(szPath, false);
    if (!m_pFile)
        return false;
    // The size has to be known before the first ReadAt, which checks every range against it.
    if (SeekFile(m_pFile, 0, SEEK_END) != 0 || (m_nFileSize = TellFile(m_pFile)) < 0) {
        Close();
        return false;
    }

    uint8_t marker[BlockStartSize];
    if (!ReadAt(0, marker, sizeof(marker)) || std::memcmp(marker, kMarker, sizeof(marker)) != 0) {
        Close();
        return false;
    }
    m_nNextBlock = BlockStartSize;
    BlockStart block{};
    if (!ReadBlockStart(block) || block.type != ArchiveHeader || block.size < ArchiveHeaderSize ||
        (block.flags & ArchiveHeadersEncrypted) != 0) {
        Close();
        return false;
    }
    m_bSolid = (block.flags & ArchiveSolid) != 0;
    m_nNextBlock += int64_t(block.size) + block.addSize;
    // Rewind returns here, past the marker and the archive header.
    m_nFirstBlock = m_nNextBlock;
    // Taken from the open handle rather than the path, so it describes the file being read even if
    // the path is replaced meanwhile.
    m_identity = IdentityOf(m_pFile, m_nFileSize);
    return true;
}

void CRarArchive::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nFileSize = 0;
    m_nNextBlock = m_nFirstBlock = 0;
    m_bSolid = false;
    m_identity = RarFileIdentity();
}

bool CRarArchive::NextFile(RarFileHeader& header)
{
    while (m_pFile) {
        BlockStart block{};
        if (!ReadBlockStart(block) || block.type == EndBlock)
            return false;
        // Kept before the offset moves on, because ReadFileHeader needs the start of this block.
        int64_t blockStart = m_nNextBlock;
        m_nNextBlock += int64_t(block.size) + block.addSize;
        if (block.type == FileHeader)
            return ReadFileHeader(blockStart, block, header);
    }
    return false;
}

bool CRarArchive::ReadBlockStart(BlockStart& block)
{
    uint8_t raw[BlockStartSize + 4];
    if (!ReadAt(m_nNextBlock, raw, BlockStartSize))
        return false;
    block.crc = Get16(raw);
    block.type = raw[2];
    block.flags = Get16(raw + 3);
    block.size = Get16(raw + 5);
    block.addSize = 0;
    // A size of zero would leave the walk on the same block forever.
    if (block.size < BlockStartSize)
        return false;
    // A long block has four more bytes giving the size of the data behind its header: size 32 with
    // addSize 1000 moves the walk by 1032. The sum is done in 64 bits because addSize alone can
    // fill 32.
    if (block.flags & LongBlock) {
        if (block.size < BlockStartSize + 4 || !ReadAt(m_nNextBlock + BlockStartSize, raw + BlockStartSize, 4))
            return false;
        block.addSize = Get32(raw + BlockStartSize);
    }
    // The whole block, data included, must lie inside the file.
    return m_nNextBlock + int64_t(block.size) + block.addSize <= m_nFileSize;
}

bool CRarArchive::ReadFileHeader(int64_t blockStart, const BlockStart& block, RarFileHeader& header)
{
    // The packed size at offset 7 is the same field as addSize, so a file header without LongBlock
    // is refused.
    if (block.size < FileHeaderFixedSize || !(block.flags & LongBlock))
        return false;

    // Room for the longest header start plus 512 name bytes, 552 in all; a longer header is read
    // here only that far.
    uint8_t kept[FileHeaderFixedSize + 8 + CRarArchive::MaxNameLength];
    size_t keptSize = std::min(sizeof(kept), size_t(block.size));
    if (!ReadAt(blockStart, kept, keptSize))
        return false;
    size_t nameSize = Get16(kept + 26);
    size_t nameOffset = FileHeaderFixedSize + ((block.flags & RarFileHeader::LargeSizes) ? 8 : 0);
    // The name length comes from the file, so it must fit the block before it is used.
    if (nameOffset + nameSize > block.size)
        return false;

    // The header CRC covers everything after the CRC field except a file comment, which
    // carries a CRC of its own. Read in chunks: only the fixed part and the cut name are kept.
    size_t covered = (block.flags & FileCommentPresent) ? nameOffset + nameSize : size_t(block.size);
    uint8_t chunk[1024];
    uint32_t crc = 0xFFFFFFFFu;
    // Starts at 2 to skip the CRC field itself.
    for (size_t done = 2; done < covered;) {
        size_t n = std::min(sizeof(chunk), covered - done);
        if (!ReadAt(blockStart + int64_t(done), chunk, n))
            return false;
        crc = RarCrc::Update(crc, chunk, n);
        done += n;
    }
    // The header stores just the low 16 bits of the inverted CRC-32.
    if (uint16_t(~crc) != block.crc)
        return false;

    header.flags = block.flags;
    header.dataOffset = blockStart + block.size;
    header.packedSize = Get32(kept + 7);
    header.unpackedSize = Get32(kept + 11);
    header.crc = Get32(kept + 16);
    header.unpackVersion = kept[24];
    header.method = kept[25];
    // Sizes past 4 GiB cannot be served; such a member never matches a usable request.
    if ((block.flags & RarFileHeader::LargeSizes) &&
        (Get32(kept + FileHeaderFixedSize) != 0 || Get32(kept + FileHeaderFixedSize + 4) != 0))
        return false;

    // nameOffset is 32 or 40, which leaves 520 or 512 bytes, so MaxNameLength is the limit for a
    // long name.
    size_t available = nameOffset < sizeof(kept) ? sizeof(kept) - nameOffset : 0;
    size_t length = std::min({nameSize, CRarArchive::MaxNameLength, available});
    const char* name = reinterpret_cast<const char*>(kept + nameOffset);
    // A Unicode name follows its ANSI form after a zero byte.
    length = size_t(std::find(name, name + length, '\0') - name);
    header.name.assign(name, length);
    return true;
}

bool CRarArchive::ReadAt(int64_t offset, void* pDestination, size_t size)
{
    if (offset < 0 || offset + int64_t(size) > m_nFileSize)
        return false;
    // A short read counts as failure, so on success the caller has all size bytes.
    return SeekFile(m_pFile, offset, SEEK_SET) == 0 && std::fread(pDestination, 1, size, m_pFile) == size;
}
