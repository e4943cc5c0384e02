// CRarCrypt's 2.0 block cipher on the blocks of the shared fixture rar202-comment-psw.rar
// (password "password"), whose plain text the members' CRCs confirm. Each row is one block, so
// a slip in the key set-up fails the first blocks and one in the key update only the second.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/rar/RarCrypt.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct KnownBlock {
    const char* member;
    int block;                // 0-based; the blocks before it are decrypted first
    const char* packedHex;    // the member's packed data as stored
    const char* plainHex;     // the block's plain text: the start of the compressed stream
};

const char kFile1[] = "53e67d7e73ce062bbb04ed851c102af6bfab4c2d84e7358cd767352f8cc6bce7";
const char kFile2[] = "d390be1d43efd4bf795a957c2daec349121304fb97d6b7f9e77712aa065ec0a8";

const KnownBlock kKnownBlocks[] = {
    {"FILE1.TXT", 0, kFile1, "080040000000000000cf75398750529f"},
    {"FILE1.TXT", 1, kFile1, "ff16f765cd1000000000000000000000"},
    {"FILE2.TXT", 0, kFile2, "080040000000000000cf7539974e529f"},
    {"FILE2.TXT", 1, kFile2, "ff16f765cd1000000000000000000000"},
};

class RarCryptKnownBlock : public ::testing::TestWithParam<KnownBlock> {};

TEST_P(RarCryptKnownBlock, DecryptsToThePlainTextOfTheFixture)
{
    const KnownBlock& k = GetParam();
    Bytes data = FromHex(k.packedHex);
    CRarCrypt crypt;
    crypt.SetKey(20, "password", 8);
    crypt.Decrypt(data.data(), size_t(k.block + 1) * 16);
    EXPECT_EQ(Bytes(data.begin() + k.block * 16, data.begin() + (k.block + 1) * 16), FromHex(k.plainHex))
        << k.member << " block " << k.block;
}

INSTANTIATE_TEST_SUITE_P(Fixture, RarCryptKnownBlock, ::testing::ValuesIn(kKnownBlocks));

TEST(RarCrypt, AnotherPasswordGivesOtherPlainText)
{
    for (const char* password : {"Password", "passwor", "password!", ""}) {
        Bytes data = FromHex(kFile1);
        CRarCrypt crypt;
        crypt.SetKey(20, password, std::strlen(password));
        crypt.Decrypt(data.data(), 16);
        EXPECT_NE(Bytes(data.begin(), data.begin() + 16), FromHex(kKnownBlocks[0].plainHex)) << password;
    }
}

// Passwords of lengths up to the limit: odd ones end in the middle of a pair, long ones span
// several set-up blocks. Each cipher undoes its own encryption with the same key.
TEST(RarCrypt, DecryptionUndoesEncryptionForEveryPasswordLength)
{
    Bytes plain(96);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 151 + 7);
    for (int version : {13, 15, 20}) {
        for (size_t length : {0, 1, 2, 15, 16, 17, 32, 33, 126, 127}) {
            std::string password(length, 'a');
            for (size_t i = 0; i < length; ++i)
                password[i] = char(33 + (i * 29 + length) % 94);
            Bytes data = plain;
            CRarCrypt encrypt;
            encrypt.SetKey(version, password.data(), length);
            encrypt.Encrypt(data.data(), data.size());
            if (length > 0) {
                EXPECT_NE(data, plain) << "version " << version << ", length " << length;
            }
            CRarCrypt decrypt;
            decrypt.SetKey(version, password.data(), length);
            decrypt.Decrypt(data.data(), data.size());
            EXPECT_EQ(data, plain) << "version " << version << ", length " << length;
        }
    }
}

} // namespace
