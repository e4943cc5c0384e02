// Crc32.cpp: the table-driven CRC-32 that checks RAR headers and members.
#include "io/rar/Crc32.h"

#include <array>

namespace RarCrc {

namespace {

// Eight tables of the slicing-by-8 scheme: members are checked at wire speed.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

SliceTables BuildTables()
{
    SliceTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

const SliceTables& Tables()
{
    static const SliceTables tables = BuildTables();
    return tables;
}

} // namespace

const uint32_t* Table() { return Tables()[0].data(); }

uint32_t Update(uint32_t crc, const void* pData, size_t size)
{
    const SliceTables& t = Tables();
    const auto* p = static_cast<const uint8_t*>(pData);
    while (size >= 8) {
        uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace RarCrc
