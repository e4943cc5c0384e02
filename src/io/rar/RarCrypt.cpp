/*
 * Turns a password into cipher state and runs member data through it in place. SetKey picks one of
 * three ciphers by unpack version, and Apply follows that choice; before SetKey, or after Wipe, it
 * leaves data as it is. The state moves on with the data, so the pieces of a member must be passed
 * in order, and the next member needs SetKey again. The stream ciphers advance per byte, the block
 * cipher per 16-byte block.
 */
#include "io/rar/RarCrypt.h"

#include <cstring>

#include "io/rar/Crc32.h"

namespace {

// The 2.0 cipher's substitution table before the password permutes it.
const uint8_t kInitialSubst20[256] = {
    215,  19, 149,  35,  73, 197, 192, 205, 249,  28,  16, 119,  48, 221,   2,  42,
    232,   1, 177, 233,  14,  88, 219,  25, 223, 195, 244,  90,  87, 239, 153, 137,
    255, 199, 147,  70,  92,  66, 246,  13, 216,  40,  62,  29, 217, 230,  86,   6,
     71,  24, 171, 196, 101, 113, 218, 123,  93,  91, 163, 178, 202,  67,  44, 235,
    107, 250,  75, 234,  49, 167, 125, 211,  83, 114, 157, 144,  32, 193, 143,  36,
    158, 124, 247, 187,  89, 214, 141,  47, 121, 228,  61, 130, 213, 194, 174, 251,
     97, 110,  54, 229, 115,  57, 152,  94, 105, 243, 212,  55, 209, 245,  63,  11,
    164, 200,  31, 156,  81, 176, 227,  21,  76,  99, 139, 188, 127,  17, 248,  51,
    207, 120, 189, 210,   8, 226,  41,  72, 183, 203, 135, 165, 166,  60,  98,   7,
    122,  38, 155, 170,  69, 172, 252, 238,  39, 134,  59, 128, 236,  27, 240,  80,
    131,   3,  85, 206, 145,  79, 154, 142, 159, 220, 201, 133,  74,  64,  20, 129,
    224, 185, 138, 103, 173, 182,  43,  34, 254,  82, 198, 151, 231, 180,  58,  10,
    118,  26, 102,  12,  50, 132,  22, 191, 136, 111, 162, 179,  45,   4, 148, 108,
    161,  56,  78, 126, 242, 222,  15, 175, 146,  23,  33, 241, 181, 190,  77, 225,
      0,  46, 169, 186,  68,  95, 237,  65,  53, 208, 253, 168,   9,  18, 100,  52,
    116, 184, 160,  96, 109,  37,  30, 106, 140, 104, 150,   5, 204, 117, 112,  84,
};

const uint32_t kInitialKey20[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};

// n must lie in 1 to 31: shifting by 32 bits is undefined.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembled byte by byte in little-endian order, so neither the host's byte order nor the
// alignment of p matters.
inline uint32_t Load32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

inline void Store32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A plain memset of a dying object may be optimised away; this one is not.
void SecureZero(void* p, size_t n)
{
    volatile auto* v = static_cast<volatile uint8_t*>(p);
    while (n-- > 0)
        *v++ = 0;
}

} // namespace

void CRarCrypt::SetKey(int nUnpackVersion, const char* szPassword, size_t nPasswordLength)
{
    const auto* password = reinterpret_cast<const uint8_t*>(szPassword);
    if (nUnpackVersion >= 20)
        SetKey20(password, nPasswordLength);
    else if (nUnpackVersion >= 15)
        SetKey15(password, nPasswordLength);
    else
        SetKey13(password, nPasswordLength);
}

void CRarCrypt::Apply(uint8_t* pData, size_t nSize, bool bEncrypt)
{
    switch (m_eKind) {
    case Kind::None:
        break;
    case Kind::Stream13:
        for (size_t i = 0; i < nSize; ++i) {
            // Key byte 1 must advance before key byte 0, which takes in the new value. No data
            // enters the key, so both directions see the same key stream.
            m_key13[1] = uint8_t(m_key13[1] + m_key13[2]);
            m_key13[0] = uint8_t(m_key13[0] + m_key13[1]);
            pData[i] = uint8_t(bEncrypt ? pData[i] + m_key13[0] : pData[i] - m_key13[0]);
        }
        break;
    case Kind::Stream15: {
        const uint32_t* crc = RarCrc::Table();
        for (size_t i = 0; i < nSize; ++i) {
            m_key15[0] = uint16_t(m_key15[0] + 0x1234);
            // Bits 1 to 8 of the word choose the table entry, so the index stays within 0 to 255:
            // 0x1234 gives 26.
            uint32_t t = crc[(m_key15[0] & 0x1FE) >> 1];
            m_key15[1] = uint16_t(m_key15[1] ^ t);
            m_key15[2] = uint16_t(m_key15[2] - (t >> 16));
            m_key15[0] = uint16_t(m_key15[0] ^ m_key15[2]);
            uint16_t k3 = m_key15[3];
            k3 = uint16_t(((k3 >> 1) | (k3 << 15)) ^ m_key15[1]);
            k3 = uint16_t((k3 >> 1) | (k3 << 15));
            m_key15[3] = k3;
            m_key15[0] = uint16_t(m_key15[0] ^ k3);
            // XOR undoes itself, so bEncrypt plays no part here.
            pData[i] ^= uint8_t(m_key15[0] >> 8);
        }
        break;
    }
    case Kind::Block20:
        // A tail shorter than 16 bytes stays untouched: of 40 bytes, the first 32 are processed.
        for (size_t i = 0; i + 16 <= nSize; i += 16) {
            if (bEncrypt)
                EncryptBlock20(pData + i);
            else
                DecryptBlock20(pData + i);
        }
        break;
    }
}

void CRarCrypt::Wipe()
{
    m_eKind = Kind::None;
    SecureZero(m_key13, sizeof(m_key13));
    SecureZero(m_key15, sizeof(m_key15));
    SecureZero(m_key20, sizeof(m_key20));
    SecureZero(m_subst, sizeof(m_subst));
}

void CRarCrypt::SetKey13(const uint8_t* pPassword, size_t nLength)
{
    m_eKind = Kind::Stream13;
    m_key13[0] = m_key13[1] = m_key13[2] = 0;
    for (size_t i = 0; i < nLength; ++i) {
        uint8_t p = pPassword[i];
        m_key13[0] = uint8_t(m_key13[0] + p);
        m_key13[1] = uint8_t(m_key13[1] ^ p);
        m_key13[2] = uint8_t(m_key13[2] + p);
        // Rotates left by one bit within the byte: 0x81 becomes 0x03.
        m_key13[2] = uint8_t((m_key13[2] << 1) | (m_key13[2] >> 7));
    }
}

void CRarCrypt::SetKey15(const uint8_t* pPassword, size_t nLength)
{
    m_eKind = Kind::Stream15;
    const uint32_t* crc = RarCrc::Table();
    // The raw CRC register of the password, without the final complement.
    uint32_t passwordCrc = RarCrc::Update(0xFFFFFFFFu, pPassword, nLength);
    m_key15[0] = uint16_t(passwordCrc);
    m_key15[1] = uint16_t(passwordCrc >> 16);
    m_key15[2] = m_key15[3] = 0;
    for (size_t i = 0; i < nLength; ++i) {
        uint8_t p = pPassword[i];
        m_key15[2] = uint16_t(m_key15[2] ^ p ^ crc[p]);
        m_key15[3] = uint16_t(m_key15[3] + p + (crc[p] >> 16));
    }
}

void CRarCrypt::SetKey20(const uint8_t* pPassword, size_t nLength)
{
    m_eKind = Kind::Block20;
    const uint32_t* crc = RarCrc::Table();
    // Encrypting changes the keys and the swaps below change the table, so each password must
    // start from the constants again.
    std::memcpy(m_key20, kInitialKey20, sizeof(m_key20));
    std::memcpy(m_subst, kInitialSubst20, sizeof(m_subst));

    // The password is processed in pairs and in 16-byte blocks: pad a zeroed copy.
    uint8_t padded[144] = {};
    if (nLength > 127)
        nLength = 127;
    std::memcpy(padded, pPassword, nLength);

    for (uint32_t j = 0; j < 256; ++j)
        for (size_t i = 0; i < nLength; i += 2) {
            // An odd length pairs the last character with a zero of the padding.
            uint32_t n1 = uint8_t(crc[(padded[i] - j) & 0xFF]);
            uint32_t n2 = uint8_t(crc[(padded[i + 1] + j) & 0xFF]);
            // n1 climbs to n2 modulo 256 with one swap per step: from 250 to 3 takes nine swaps,
            // equal values take none. Swaps only reorder the table, so no value is lost or
            // doubled.
            for (uint32_t k = 1; n1 != n2; n1 = (n1 + 1) & 0xFF, ++k) {
                uint8_t& a = m_subst[n1];
                uint8_t& b = m_subst[(n1 + i + k) & 0xFF];
                uint8_t t = a;
                a = b;
                b = t;
            }
        }
    // The encrypted copy is thrown away; what counts is that each block changes m_key20. A
    // password of 20 characters takes two blocks, the second holding 4 characters and 12 zeros.
    // The table must be permuted first, since the rounds read it.
    for (size_t i = 0; i < nLength; i += 16)
        EncryptBlock20(padded + i);
    SecureZero(padded, sizeof(padded));
}

uint32_t CRarCrypt::Substitute(uint32_t v) const
{
    return uint32_t(m_subst[v & 0xFF]) | uint32_t(m_subst[(v >> 8) & 0xFF]) << 8 |
           uint32_t(m_subst[(v >> 16) & 0xFF]) << 16 | uint32_t(m_subst[v >> 24]) << 24;
}

// Encryption and decryption run the same rounds; decryption takes the round keys backwards.
void CRarCrypt::Rounds20(uint8_t* pBlock, bool bBackwards) const
{
    uint32_t a = Load32(pBlock) ^ m_key20[0], b = Load32(pBlock + 4) ^ m_key20[1];
    uint32_t c = Load32(pBlock + 8) ^ m_key20[2], d = Load32(pBlock + 12) ^ m_key20[3];
    for (int i = 0; i < 32; ++i) {
        const uint32_t key = m_key20[(bBackwards ? 31 - i : i) & 3];
        uint32_t ta = a ^ Substitute((c + RotateLeft(d, 11)) ^ key);
        uint32_t tb = b ^ Substitute((d ^ RotateLeft(c, 17)) + key);
        a = c;
        b = d;
        c = ta;
        d = tb;
    }
    // The halves are stored swapped, which undoes the exchange of the last round. This lets the
    // same loop, with the keys taken as 3, 2, 1, 0, turn cipher text back into plain text.
    Store32(pBlock, c ^ m_key20[0]);
    Store32(pBlock + 4, d ^ m_key20[1]);
    Store32(pBlock + 8, a ^ m_key20[2]);
    Store32(pBlock + 12, b ^ m_key20[3]);
}

void CRarCrypt::EncryptBlock20(uint8_t* pBlock)
{
    Rounds20(pBlock, false);
    UpdateKeys20(pBlock);
}

void CRarCrypt::DecryptBlock20(uint8_t* pBlock)
{
    // The rounds overwrite the block, yet the keys must advance by its cipher text in both
    // directions; otherwise the next block would meet other keys than it was encrypted with.
    uint8_t cipherText[16];
    std::memcpy(cipherText, pBlock, 16);
    Rounds20(pBlock, true);
    UpdateKeys20(cipherText);
}

// The keys evolve with every block's cipher text (chaining).
void CRarCrypt::UpdateKeys20(const uint8_t* pBlock)
{
    const uint32_t* crc = RarCrc::Table();
    for (int i = 0; i < 16; i += 4) {
        // Each key word takes one column of the block: bytes 0, 4, 8 and 12 go to the first.
        m_key20[0] ^= crc[pBlock[i]];
        m_key20[1] ^= crc[pBlock[i + 1]];
        m_key20[2] ^= crc[pBlock[i + 2]];
        m_key20[3] ^= crc[pBlock[i + 3]];
    }
}
