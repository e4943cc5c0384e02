// The RAR extractor on arbitrary archive bytes: every member the walk can name is extracted
// (encrypted ones also with the right and a wrong password). Nothing may crash, hang, read out
// of bounds or leak; a success must hand back a block, a failure null and 0.
//
// The first byte steers the harness. Bit 0: header CRCs would stop almost every mutation of a
// file header at the CRC check, so the harness repairs them first and the fields behind the
// check get fuzzed too. Bit 1: compressed members are relabelled as version 1.5, so the 2.0
// seeds feed the 1.5 decoder long streams as well (the CRCs are then repaired too). Bit 2:
// members not flagged encrypted are encrypted with "password" by the cipher of their version,
// so fuzzed packed data reaches the decoders through decryption (the CRCs are repaired too).
//
// The extractor keeps a solid archive's state from call to call while the file stays the same;
// each input is written to the other of two paths, so none is served from its predecessor's.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/rar/Crc32.h"
#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarArchive.h"
#include "io/rar/RarCrypt.h"

namespace {

// Two scratch archives per fuzzing process, used in turn and removed when it exits.
const std::string& ScratchPath(int n)
{
    static const std::string paths[2] = {"/tmp/orbelune-rar-fuzz-" + std::to_string(getpid()) + "-a.rar",
                                         "/tmp/orbelune-rar-fuzz-" + std::to_string(getpid()) + "-b.rar"};
    return paths[n];
}

void RemoveScratch()
{
    std::remove(ScratchPath(0).c_str());
    std::remove(ScratchPath(1).c_str());
}

constexpr char kPassword[] = "password";

uint32_t Get16(const std::vector<uint8_t>& d, size_t at) { return uint32_t(d[at] | d[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) { return Get16(d, at) | Get16(d, at + 2) << 16; }

// Rewrites each file header's CRC the way the archiver computes it, after relabelling the
// compressed members' unpack version when asked.
void RepairFileHeaders(std::vector<uint8_t>& d, bool bAsVersion15)
{
    size_t pos = 7;
    while (pos + 7 <= d.size()) {
        uint32_t type = d[pos + 2], flags = Get16(d, pos + 3), size = Get16(d, pos + 5);
        if (size < 7)
            return;
        uint64_t add = 0;
        if ((flags & 0x8000) && pos + 11 <= d.size())
            add = Get32(d, pos + 7);
        if (type == 0x74 && size >= 32 && pos + size <= d.size()) {
            if (bAsVersion15 && d[pos + 25] != '0')
                d[pos + 24] = 15;
            size_t covered = (flags & 0x0008) ? 32 + ((flags & 0x0100) ? 8 : 0) + Get16(d, pos + 26) : size;
            if (covered <= size) {
                uint32_t crc = RarCrc::Of(d.data() + pos + 2, covered - 2);
                d[pos] = uint8_t(crc);
                d[pos + 1] = uint8_t(crc >> 8);
            }
        }
        pos += size + add;
    }
}

// The archive with every file header not flagged encrypted encrypted: its packed data padded
// to whole cipher blocks and encrypted, its packed size and flags set to match.
std::vector<uint8_t> EncryptMembers(const std::vector<uint8_t>& d)
{
    size_t pos = std::min<size_t>(7, d.size());
    std::vector<uint8_t> out(d.begin(), d.begin() + long(pos));
    while (pos + 7 <= d.size()) {
        uint32_t type = d[pos + 2], flags = Get16(d, pos + 3), size = Get16(d, pos + 5);
        uint64_t add = ((flags & 0x8000) && pos + 11 <= d.size()) ? Get32(d, pos + 7) : 0;
        if (size < 7 || pos + size + add > d.size())
            break;
        std::vector<uint8_t> block(d.begin() + long(pos), d.begin() + long(pos + size));
        std::vector<uint8_t> data(d.begin() + long(pos + size), d.begin() + long(pos + size + add));
        if (type == 0x74 && size >= 32 && (flags & 0x8000) && !(flags & 0x0004)) {
            CRarCrypt crypt;
            crypt.SetKey(block[24], kPassword, sizeof(kPassword) - 1);
            data.resize((data.size() + crypt.BlockSize() - 1) / crypt.BlockSize() * crypt.BlockSize(), 0);
            crypt.Encrypt(data.data(), data.size());
            block[3] = uint8_t(block[3] | 0x04);
            for (int i = 0; i < 4; ++i)
                block[7 + size_t(i)] = uint8_t(data.size() >> (8 * i));
        }
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), data.begin(), data.end());
        pos += size + add;
    }
    out.insert(out.end(), d.begin() + long(pos), d.end());
    return out;
}

struct Member {
    std::string name;
    bool encrypted;
};

std::vector<Member> Members(const char* szPath)
{
    std::vector<Member> members;
    CRarArchive archive;
    if (!archive.Open(szPath))
        return members;
    RarFileHeader header;
    while (members.size() < 6 && archive.NextFile(header))
        members.push_back({header.name, header.IsEncrypted()});
    return members;
}

void ExtractAndCheck(const std::string& name, const std::string& path, const char* password)
{
    char* buffer = reinterpret_cast<char*>(1);
    int length = -1;
    int ok = ExtractRarMember(&buffer, &length, name.c_str(), path.c_str(), password);
    if (ok ? (buffer == nullptr || length < 0) : (buffer != nullptr || length != 0))
        std::abort();
    delete[] buffer;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Registered after the paths exist, so it runs before they are destroyed.
    ScratchPath(0);
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> archive(data + 1, data + size);
    if (data[0] & 3)
        RepairFileHeaders(archive, (data[0] & 2) != 0);
    if (data[0] & 4) {
        archive = EncryptMembers(archive);
        RepairFileHeaders(archive, false);
    }

    static int turn = 0;
    turn ^= 1;
    const std::string& path = ScratchPath(turn);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::fclose(file);

    std::vector<Member> members = Members(path.c_str());
    members.push_back({"missing.txt", false});
    for (const Member& member : members) {
        ExtractAndCheck(member.name, path, nullptr);
        if (member.encrypted) {
            ExtractAndCheck(member.name, path, kPassword);
            ExtractAndCheck(member.name, path, "wrong");
        }
    }
    return 0;
}
