// RarDirectory.cpp: the walk over file headers and where each solid chain begins.
#include "io/rar/RarDirectory.h"

#include <cctype>

namespace {

// The member's own flag decides; below version 20 the archive's flag can stand in for it, except
// on the first entry.
bool ContinuesSolidChain(const CRarArchive& archive, const RarFileHeader& header, bool bFirst)
{
    if (header.flags & RarFileHeader::Solid)
        return true;
    return archive.IsSolid() && header.unpackVersion < 20 && !bFirst;
}

} // namespace

std::string CRarDirectory::MatchKey(const char* szName, size_t nLength)
{
    std::string key(szName, nLength < CRarArchive::MaxNameLength ? nLength : CRarArchive::MaxNameLength);
    // The cast matters: toupper is undefined for the negative values a plain char may hold.
    for (char& c : key)
        c = (c == '\\' || c == '/') ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

void CRarDirectory::Read(CRarArchive& archive, const std::string* stopAtKey)
{
    m_entries.clear();
    archive.Rewind();
    int lastChainStart = -1;
    Entry entry;
    while (archive.NextFile(entry.header)) {
        const int index = int(m_entries.size());
        entry.key = MatchKey(entry.header.name.data(), entry.header.name.size());
        // Folders and stored members keep this value and leave lastChainStart alone, so a chain
        // runs on past them: compressed, stored, then solid compressed gives 0, 1, 0.
        entry.chainStart = index;
        if (!entry.header.IsDirectory() && !entry.header.IsStored()) {
            if (ContinuesSolidChain(archive, entry.header, index == 0) && lastChainStart >= 0)
                entry.chainStart = lastChainStart;
            else
                lastChainStart = index;
        }
        m_entries.push_back(entry);
        // Tested after the entry is added, so the match ends the list.
        if (stopAtKey && !entry.header.IsDirectory() && entry.key == *stopAtKey)
            return;
    }
}

int CRarDirectory::Find(const std::string& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].header.IsDirectory() && m_entries[i].key == key)
            return int(i);
    return -1;
}

bool CRarDirectory::HasSuccessorInChain(int index) const
{
    const int chain = m_entries[size_t(index)].chainStart;
    // The next compressed member settles it: if it starts a new chain, the decoder is reset there
    // and nothing later can use this state.
    for (size_t i = size_t(index) + 1; i < m_entries.size(); ++i)
        if (!m_entries[i].header.IsDirectory() && !m_entries[i].header.IsStored())
            return m_entries[i].chainStart == chain;
    return false;
}
