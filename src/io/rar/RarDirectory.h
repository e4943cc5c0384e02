// RarDirectory.h: CRarDirectory, the file headers of an archive in archive order, each with the
// place where its solid chain begins, and the name matching of member requests.
//
// A compressed member that goes on from the one before (2.0 marks each such member, 1.5 only
// the archive) needs the decoder state of every compressed member back to its chain's start.
// Stored members and folders are not links of any chain: they leave the decoder alone.
#pragma once

#include <string>
#include <vector>

#include "io/rar/RarArchive.h"

class CRarDirectory {
public:
    struct Entry {
        RarFileHeader header;
        std::string key;    // the name as requests are matched against it
        int chainStart = 0; // index of the entry the decoder starts afresh at (itself if it does)
    };

    // "\" and "/" are one separator and letter case does not count; names are compared by
    // their first CRarArchive::MaxNameLength characters.
    static std::string MatchKey(const char* szName, size_t nLength);

    // Reads the archive's file headers from its first one, up to and including the first whose
    // key is stopAtKey (null: all of them). Damage ends the list where it begins.
    void Read(CRarArchive& archive, const std::string* stopAtKey);

    // The first entry with the key, or -1.
    int Find(const std::string& key) const;

    const std::vector<Entry>& Entries() const { return m_entries; }
    // Whether a member after entry index goes on from the decoder state it leaves.
    bool HasSuccessorInChain(int index) const;

private:
    std::vector<Entry> m_entries;
};
