// The RAR extractor on arbitrary archive bytes: every member the walk can name is extracted
// (encrypted ones also with the right and a wrong password). Nothing may crash, hang, read out
// of bounds or leak; a success must hand back a block, a failure null and 0.
//
// The first byte steers the harness. Bit 0: header CRCs would stop almost every mutation of a
// file header at the CRC check, so the harness repairs them first and the fields behind the
// check get fuzzed too. Bit 1: compressed members are relabelled as version 1.5, so the 2.0
// seeds feed the 1.5 decoder long streams as well (the CRCs are then repaired too).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/rar/Crc32.h"
#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarArchive.h"

namespace {

// One scratch archive per fuzzing process, removed when it exits.
const std::string& ScratchPath()
{
    static const std::string path = "/tmp/orbelune-rar-fuzz-" + std::to_string(getpid()) + ".rar";
    return path;
}

void RemoveScratch() { std::remove(ScratchPath().c_str()); }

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
    // Registered after the path exists, so it runs before the path is destroyed.
    ScratchPath();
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

    const std::string& path = ScratchPath();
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
            ExtractAndCheck(member.name, path, "password");
            ExtractAndCheck(member.name, path, "wrong");
        }
    }
    return 0;
}
