// RarChainState.cpp: where the decoder goes on from, and what it keeps on the way.
#include "io/rar/RarChainState.h"

#include <new>

#include "io/rar/Crc32.h"
#include "io/rar/RarPassword.h"

namespace {

bool IsChainLink(const RarFileHeader& header) { return !header.IsDirectory() && !header.IsStored(); }

// A new[] block of the member's unpacked size, null when there is no memory for it.
std::unique_ptr<char[]> NewBlock(const RarFileHeader& header)
{
    return std::unique_ptr<char[]>(new (std::nothrow) char[header.unpackedSize]);
}

bool MatchesCrc(const char* pBytes, const RarFileHeader& header)
{
    return RarCrc::Of(pBytes, header.unpackedSize) == header.crc;
}

} // namespace

CRarChainState::CRarChainState(const CRarDirectory& directory, bool bKeep)
    : m_directory(directory), m_bKeep(bKeep), m_members(directory.Entries().size())
{
}

RarMemberBytes CRarChainState::Extract(CRarArchive& archive, int index, const CRarPasswordCopy& password)
{
    std::unique_ptr<char[]> block = Unpacked(archive, index, password);
    if (!block)
        return {};
    return {std::move(block), int(m_directory.Entries()[size_t(index)].header.unpackedSize)};
}

std::unique_ptr<char[]> CRarChainState::Unpacked(CRarArchive& archive, int index, const CRarPasswordCopy& password)
{
    const RarFileHeader& header = m_directory.Entries()[size_t(index)].header;
    if (!CRarUnpacker::IsPlausibleSize(header))
        return nullptr;
    Member& member = m_members[size_t(index)];
    if (member.state == EMember::Failed)
        return nullptr;
    if (member.state == EMember::Kept) {
        // Checked when handed over, so that a member never asked for costs no check. Handed
        // over, it is no longer kept: a second request unpacks it again.
        std::unique_ptr<char[]> block = std::move(member.bytes);
        if (!MatchesCrc(block.get(), header)) {
            member.state = EMember::Failed;
            return nullptr;
        }
        member.state = EMember::Unknown;
        return block;
    }
    if (!m_unpacker) {
        m_unpacker.reset(new (std::nothrow) CRarUnpacker);
        if (!m_unpacker || !m_unpacker->Allocate()) {
            m_unpacker.reset();
            return nullptr;
        }
    }

    if (header.IsStored()) {
        std::unique_ptr<char[]> block = NewBlock(header);
        if (!block || !m_unpacker->Unpack(archive, header, reinterpret_cast<uint8_t*>(block.get()), false, password) ||
            !MatchesCrc(block.get(), header))
            return nullptr;
        return block;
    }

    if (!ReachChainPlace(archive, index, password))
        return nullptr;
    std::unique_ptr<char[]> block = NewBlock(header);
    if (!block || !UnpackThrough(archive, index, reinterpret_cast<uint8_t*>(block.get()), password))
        return nullptr;
    if (!MatchesCrc(block.get(), header)) {
        member.state = EMember::Failed;
        return nullptr;
    }
    return block;
}

bool CRarChainState::HasWorkToKeep() const
{
    for (const Member& member : m_members)
        if (member.state == EMember::Kept)
            return true;
    return m_nLastUnpacked >= 0 && m_directory.HasSuccessorInChain(m_nLastUnpacked);
}

bool CRarChainState::UnpackThrough(CRarArchive& archive, int index, uint8_t* pOutput, const CRarPasswordCopy& password)
{
    const CRarDirectory::Entry& entry = m_directory.Entries()[size_t(index)];
    if (!m_unpacker->Unpack(archive, entry.header, pOutput, index != entry.chainStart, password)) {
        m_bSound = false;
        m_nLastUnpacked = -1;
        return false;
    }
    m_nLastUnpacked = index;
    return true;
}

bool CRarChainState::ReachChainPlace(CRarArchive& archive, int index, const CRarPasswordCopy& password)
{
    const std::vector<CRarDirectory::Entry>& entries = m_directory.Entries();
    const int chainStart = entries[size_t(index)].chainStart;
    // The decoder goes on from the last member it unpacked when that one lies before index in
    // the same chain; otherwise the chain starts again.
    bool goesOn = m_nLastUnpacked >= 0 && m_nLastUnpacked < index && entries[size_t(m_nLastUnpacked)].chainStart == chainStart;
    for (int i = goesOn ? m_nLastUnpacked + 1 : chainStart; i < index; ++i) {
        const RarFileHeader& header = entries[size_t(i)].header;
        if (!IsChainLink(header))
            continue;
        Member& member = m_members[size_t(i)];
        std::unique_ptr<char[]> kept;
        if (m_bKeep && member.state == EMember::Unknown && CRarUnpacker::IsPlausibleSize(header))
            kept = NewBlock(header); // without memory for it, the member is only passed through
        if (!UnpackThrough(archive, i, reinterpret_cast<uint8_t*>(kept.get()), password))
            return false;
        if (kept) {
            member.state = EMember::Kept;
            member.bytes = std::move(kept);
        }
    }
    return true;
}
