// RarChainState.h: CRarChainState, the unpacking of an archive's members with the decoder's
// place in its solid chains, for one call or kept from call to call.
//
// A member is unpacked after the compressed members before it in its chain, in archive order.
// The state remembers the last member unpacked, so a later member of the same chain goes on
// from there instead of starting the chain again. When it keeps what it unpacks, the members
// unpacked on the way (not asked for yet) are kept until they are asked for, and CRC checked then:
// loading all members of a solid archive, in any order, then unpacks each of them once.
// Kept bytes never exceed the declared unpacked sizes of the chain's members.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "io/rar/RarDirectory.h"
#include "io/rar/RarUnpacker.h"

class CRarPasswordCopy;

// A member's unpacked bytes: a new[] block of size bytes (null when the member failed).
struct RarMemberBytes {
    std::unique_ptr<char[]> block;
    int size = 0;
};

class CRarChainState {
public:
    // bKeep: keep the members unpacked on the way (otherwise their bytes are dropped).
    CRarChainState(const CRarDirectory& directory, bool bKeep);
    CRarChainState(const CRarChainState&) = delete;
    CRarChainState& operator=(const CRarChainState&) = delete;

    // Member index of the directory, unpacked and CRC checked into a block of its unpacked
    // size that the caller owns. A null block on any failure.
    RarMemberBytes Extract(CRarArchive& archive, int index, const CRarPasswordCopy& password);

    // False after damage: the decoder's state is lost and nothing may go on from it.
    bool IsSound() const { return m_bSound; }
    // Whether anything is left that a later request would take from this state: a kept
    // member, or a member that goes on from where the decoder stands.
    bool HasWorkToKeep() const;

private:
    enum class EMember { Unknown, Kept, Failed };

    struct Member {
        EMember state = EMember::Unknown;
        std::unique_ptr<char[]> bytes;
    };

    std::unique_ptr<char[]> Unpacked(CRarArchive& archive, int index, const CRarPasswordCopy& password);
    // Unpacks entry index into pOutput (null: dropped), from the decoder's current place.
    bool UnpackThrough(CRarArchive& archive, int index, uint8_t* pOutput, const CRarPasswordCopy& password);
    // Gets the decoder to just before entry index, unpacking (and keeping) its predecessors.
    bool ReachChainPlace(CRarArchive& archive, int index, const CRarPasswordCopy& password);

    const CRarDirectory& m_directory;
    const bool m_bKeep;
    std::unique_ptr<CRarUnpacker> m_unpacker;
    std::vector<Member> m_members;
    int m_nLastUnpacked = -1; // entry the decoder state follows, -1 for none
    bool m_bSound = true;
};
