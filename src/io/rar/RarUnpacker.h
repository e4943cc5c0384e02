// RarUnpacker.h: CRarUnpacker, one member's bytes out of the archive: stored, or decompressed
// through the 1 MiB window by the decoder of its version, decrypted on the way when flagged.
//
// The window and both decoders carry over from member to member, so a solid chain is unpacked
// by one unpacker, member after member, in archive order.
#pragma once

#include <cstdint>

#include "io/rar/Rar15Decoder.h"
#include "io/rar/Rar20Decoder.h"
#include "io/rar/RarArchive.h"
#include "io/rar/RarBitInput.h"
#include "io/rar/RarCrypt.h"
#include "io/rar/RarWindow.h"

class CRarPasswordCopy;

class CRarUnpacker {
public:
    CRarUnpacker() = default;
    CRarUnpacker(const CRarUnpacker&) = delete;
    CRarUnpacker& operator=(const CRarUnpacker&) = delete;

    // The window; false when there is no memory for it.
    bool Allocate() { return m_window.Allocate(); }

    // Whether the header's sizes can be real: a larger declared size is never allocated.
    static bool IsPlausibleSize(const RarFileHeader& header);

    // Unpacks one member into pOutput (null: through the window only, the bytes dropped).
    // bContinuesChain keeps the window and decoder state of the member unpacked before.
    // False for an unsupported version, a split member, a missing password, damaged data.
    bool Unpack(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain,
                const CRarPasswordCopy& password);

private:
    bool CopyStored(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput);
    bool Decompress(CRarArchive& archive, const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain);

    CRarCrypt m_crypt;
    CRarWindow m_window;
    CRarBitInput m_input;
    CRar15Decoder m_decoder15;
    CRar20Decoder m_decoder20;
};
