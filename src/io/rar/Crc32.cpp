// Crc32.cpp: the CRC-32 that checks RAR headers and members, through zlib, whose crc32 is the
// same reflected code (and faster than a table walk of our own: every unpacked byte passes it).
#include "io/rar/Crc32.h"

#include <zlib.h>

namespace RarCrc {

const uint32_t* Table() { return reinterpret_cast<const uint32_t*>(get_crc_table()); }

// zlib takes and returns the finished CRC; the register is its complement.
uint32_t Update(uint32_t crc, const void* pData, size_t size)
{
    return ~uint32_t(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(pData), size));
}

} // namespace RarCrc
