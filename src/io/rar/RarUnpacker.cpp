// RarUnpacker.cpp: stored copies, decompression through the window, the size plausibility rule.
#include "io/rar/RarUnpacker.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "io/rar/RarPassword.h"

namespace {

constexpr int MinUnpackVersion = 13;
constexpr int MaxUnpackVersion = 20;
// The most a packed byte can expand to: a one-bit "repeat the last match" code of about 300
// bytes, eight to a byte. A larger declared size cannot be real and is not allocated.
constexpr uint64_t MaxExpansion = 2400;
constexpr uint64_t ExpansionSlack = 4096;

} // namespace

bool CRarUnpacker::IsPlausibleSize(const RarFileHeader& header)
{
    if (header.unpackedSize > uint32_t(INT_MAX))
        return false;
    if (header.IsStored())
        return header.IsEncrypted() ? header.packedSize >= header.unpackedSize : header.packedSize == header.unpackedSize;
    return header.unpackedSize <= uint64_t(header.packedSize) * MaxExpansion + ExpansionSlack;
}

bool CRarUnpacker::Unpack(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain,
                          const CRarPasswordCopy& password)
{
    if (header.unpackVersion < MinUnpackVersion || header.unpackVersion > MaxUnpackVersion)
        return false;
    if (!IsPlausibleSize(header) || (header.flags & (RarFileHeader::SplitBefore | RarFileHeader::SplitAfter)))
        return false;
    if (header.IsEncrypted()) {
        if (!password.IsPresent())
            return false;
        m_crypt.SetKey(header.unpackVersion, password.Text(), password.Length());
    }
    bool ok = header.IsStored() ? CopyStored(archive, header, pOutput) : Decompress(archive, header, pOutput, bContinuesChain);
    m_crypt.Wipe();
    return ok;
}

bool CRarUnpacker::CopyStored(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput)
{
    if (!pOutput)
        return true;
    if (!header.IsEncrypted())
        return archive.ReadAt(header.dataOffset, pOutput, header.unpackedSize);
    // Decrypted in whole cipher blocks; the padding after the last byte is dropped.
    uint8_t chunk[4096];
    for (uint32_t done = 0; done < header.unpackedSize;) {
        size_t n = std::min<size_t>(sizeof(chunk), header.packedSize - done);
        n -= n % m_crypt.BlockSize();
        if (n == 0 || !archive.ReadAt(header.dataOffset + done, chunk, n))
            return false;
        m_crypt.Decrypt(chunk, n);
        size_t useful = std::min<size_t>(n, header.unpackedSize - done);
        std::memcpy(pOutput + done, chunk, useful);
        done += uint32_t(useful);
    }
    return true;
}

bool CRarUnpacker::Decompress(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain)
{
    if (!bContinuesChain) {
        m_window.Reset();
        m_decoder15.Reset();
        m_decoder20.Reset();
    }
    if (!m_input.Begin(archive.File(), header.dataOffset, header.packedSize, header.IsEncrypted() ? &m_crypt : nullptr))
        return false;
    m_window.BeginMember(pOutput, header.unpackedSize);
    if (header.unpackVersion >= 20)
        return m_decoder20.Unpack(m_input, m_window, header.unpackedSize);
    return m_decoder15.Unpack(m_input, m_window, header.unpackedSize);
}
