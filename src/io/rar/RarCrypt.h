// RarCrypt.h: CRarCrypt, the member encryption of RAR 1.3, 1.5 and 2.0.
//
// 1.3 and 1.5 are byte stream ciphers keyed from the password; 2.0 is a 128-bit block cipher
// of 32 rounds whose substitution table is permuted by the password. Keys are wiped on
// destruction: they are as secret as the password.
#pragma once

#include <cstddef>
#include <cstdint>

class CRarCrypt {
public:
    CRarCrypt() = default;
    ~CRarCrypt() { Wipe(); }
    CRarCrypt(const CRarCrypt&) = delete;
    CRarCrypt& operator=(const CRarCrypt&) = delete;

    // Keys the cipher of the member's unpack version (13, 15 and 16-19 alike, or 20).
    void SetKey(int nUnpackVersion, const char* szPassword, size_t nPasswordLength);
    // Decrypts in place. With the 2.0 cipher, size must be a multiple of BlockSize().
    void Decrypt(uint8_t* pData, size_t nSize) { Apply(pData, nSize, false); }
    // The inverse, for writers of test archives.
    void Encrypt(uint8_t* pData, size_t nSize) { Apply(pData, nSize, true); }
    size_t BlockSize() const { return m_eKind == Kind::Block20 ? 16 : 1; }
    void Wipe();

private:
    enum class Kind { None, Stream13, Stream15, Block20 };

    void Apply(uint8_t* pData, size_t nSize, bool bEncrypt);
    void SetKey13(const uint8_t* pPassword, size_t nLength);
    void SetKey15(const uint8_t* pPassword, size_t nLength);
    void SetKey20(const uint8_t* pPassword, size_t nLength);
    void EncryptBlock20(uint8_t* pBlock);
    void DecryptBlock20(uint8_t* pBlock);
    void Rounds20(uint8_t* pBlock, bool bBackwards) const;
    void UpdateKeys20(const uint8_t* pBlock);
    uint32_t Substitute(uint32_t value) const;

    Kind m_eKind = Kind::None;
    uint8_t m_key13[3] = {};
    uint16_t m_key15[4] = {};
    uint32_t m_key20[4] = {};
    uint8_t m_subst[256] = {};
};
