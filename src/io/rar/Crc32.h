// Crc32.h: the CRC-32 of RAR members and headers (reflected polynomial 0xEDB88320).
//
// The table is shared with the 1.5 and 2.0 ciphers, whose key schedules are built on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RarCrc {

// The 256-entry lookup table, built once on first use.
const uint32_t* Table();

// Continues a running CRC register (start with 0xFFFFFFFF; complement at the end).
uint32_t Update(uint32_t crc, const void* pData, size_t size);

// The finished CRC-32 of one block.
inline uint32_t Of(const void* pData, size_t size) { return ~Update(0xFFFFFFFFu, pData, size); }

} // namespace RarCrc
