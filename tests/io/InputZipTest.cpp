// CInputZip over archives made by the zip tool, including damaged and lying ones.
#include "io/ZipFixture.h"

#include "io/InputZip.h"
#include "io/ReadAll.h"

namespace {

using InputZip = ZipFixture;

} // namespace

TEST_F(InputZip, MembersAreFoundWithoutRegardToCaseAndServedAsStored)
{
    const std::string script = "demo\r\nlength 10\r\n";
    ASSERT_EQ(BuiltMember("mixed", "Demo.TXT"), script);
    const std::string picture = BuiltMember("mixed", "data/Textures/Loading/Loading.JPG");
    ASSERT_EQ(picture.size(), 50000u);
    UseBuiltArchive("mixed", "demo.dat");

    CInputZip zip;
    ASSERT_TRUE(zip.Open("demo.dat", "data/textures/loading/loading.jpg"));
    EXPECT_EQ(zip.GetLength(), static_cast<int>(picture.size()));
    EXPECT_EQ(ReadAll(zip), picture);

    ASSERT_TRUE(zip.Open("demo.dat", "demo.txt")); // the first member goes with this Open
    EXPECT_EQ(ReadAll(zip), script);
    EXPECT_EQ(LogText(), "");
}

TEST_F(InputZip, StoredAndEmptyMembers)
{
    ASSERT_EQ(BuiltMember("stored", "raw.bin"), std::string("\0\1\2\r\n", 5));
    UseBuiltArchive("stored", "demo.dat"); // empty.bin and raw.bin, stored
    CInputZip zip;
    ASSERT_TRUE(zip.Open("demo.dat", "EMPTY.BIN"));
    EXPECT_TRUE(zip.IsOpen());
    EXPECT_EQ(zip.GetLength(), 0);
    char c = 0;
    EXPECT_FALSE(zip.ReadByte(&c));
    ASSERT_TRUE(zip.Open("demo.dat", "raw.bin"));
    EXPECT_EQ(ReadAll(zip), std::string("\0\1\2\r\n", 5));
    zip.Close();
    EXPECT_FALSE(zip.IsOpen());
}

TEST_F(InputZip, EachFailingStepLogsItsLine)
{
    UseBuiltArchive("one", "demo.dat"); // a.txt
    WriteFile("notzip.dat", "PK but nothing else of a zip archive");
    struct Case {
        const char* archive;
        const char* member;
        const char* line;
    };
    const Case cases[] = {
        {"demo.dat", "data/missing.txt", "\nERROR - Couldn't locate file data/missing.txt inside zip demo.dat"},
        {"notzip.dat", "a.txt", "\nERROR - Couldn't open zip notzip.dat"},
        {"absent.dat", "a.txt", "\nERROR - Couldn't open zip absent.dat"},
    };
    for (const Case& c : cases) {
        CLogger::Instance().Close();
        char block[512] = {};
        CLogger::Instance().OpenMemory(block, sizeof(block) - 1);
        CInputZip zip;
        EXPECT_FALSE(zip.Open(c.archive, c.member)) << c.line;
        EXPECT_FALSE(zip.IsOpen());
        EXPECT_STREQ(block, c.line);
        CLogger::Instance().Close();
    }
}

TEST_F(InputZip, TruncatedArchivesFailCleanly)
{
    UseBuiltArchive("big", "demo.dat"); // big.txt, 200000 bytes of text
    const std::string whole = ReadFile("demo.dat");
    for (const size_t keep : {size_t(0), size_t(3), size_t(30), whole.size() / 2, whole.size() - 10}) {
        WriteFile("cut.dat", whole.substr(0, keep));
        CInputZip zip;
        EXPECT_FALSE(zip.Open("cut.dat", "big.txt")) << "kept " << keep << " bytes";
    }
}

TEST_F(InputZip, CorruptMemberDataFailsTheCountCheck)
{
    UseBuiltArchive("big9", "demo.dat"); // big.txt, 200000 bytes of text at -9
    std::string bytes = ReadFile("demo.dat");
    // Scramble the middle of the deflate stream; the headers stay intact.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    WriteFile("demo.dat", bytes);
    CInputZip zip;
    EXPECT_FALSE(zip.Open("demo.dat", "big.txt"));
    EXPECT_NE(LogText().find("\nERROR - File big.txt inside zip demo.dat not completely read ("), std::string::npos)
        << LogText();
    EXPECT_FALSE(zip.IsOpen());
}

TEST_F(InputZip, DeclaredSizesThatLieAreCaught)
{
    ASSERT_EQ(BuiltMember("digits", "a.txt"), "0123456789");
    UseBuiltArchive("digits", "demo.dat"); // stored
    PatchFirstMember("demo.dat", 10, 20); // claims 20 bytes, holds 10
    CInputZip zip;
    EXPECT_FALSE(zip.Open("demo.dat", "a.txt"));
    EXPECT_NE(LogText().find("not completely read (10/20)"), std::string::npos) << LogText();

    // A size no buffer can hold, or more than a member may hold, is the out-of-memory case,
    // refused before anything is inflated (not an exception, not a read that comes up short).
    UseBuiltArchive("small", "huge.dat"); // b.txt, 1000 bytes of text
    const uint32_t compressed = CompressedSizeOfFirstMember("huge.dat");
    for (const uint32_t declared : {0xFFFFFFF0u, 0x7FFFFFFFu, static_cast<uint32_t>(kMaxArchiveMemberBytes) + 1}) {
        PatchFirstMember("huge.dat", compressed, declared);
        CLogger::Instance().Close();
        char block[512] = {};
        CLogger::Instance().OpenMemory(block, sizeof(block) - 1);
        EXPECT_FALSE(zip.Open("huge.dat", "b.txt"));
        EXPECT_STREQ(block, "\nERROR - Out of memory reading file b.txt inside zip huge.dat") << declared;
        CLogger::Instance().Close();
    }
}

// Deflated members whose headers the whole-member inflate must not trust: a wrong CRC, or
// sizes left to a data descriptor. Each is served the minizip way, as stored.
TEST_F(InputZip, MembersWithUntrustedHeadersAreReadAsStored)
{
    const std::string text = BuiltMember("crc", "big.txt");
    ASSERT_EQ(text.size(), 100000u);
    UseBuiltArchive("crc", "crc.dat");
    std::string bytes = ReadFile("crc.dat");
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    bytes[local + 14] = static_cast<char>(bytes[local + 14] ^ 1);
    bytes[central + 16] = static_cast<char>(bytes[central + 16] ^ 1);
    WriteFile("crc.dat", bytes);

    bytes = ReadFile("crc.dat");
    bytes[local + 14] = static_cast<char>(bytes[local + 14] ^ 1);
    bytes[central + 16] = static_cast<char>(bytes[central + 16] ^ 1);
    // The descriptor flag, with the local header's CRC and sizes zero as a streaming writer
    // leaves them.
    bytes[local + 6] = static_cast<char>(bytes[local + 6] | 8);
    bytes[central + 8] = static_cast<char>(bytes[central + 8] | 8);
    for (size_t i = 14; i < 26; ++i)
        bytes[local + i] = 0;
    WriteFile("descriptor.dat", bytes);

    for (const char* archive : {"crc.dat", "descriptor.dat"}) {
        CInputZip zip;
        ASSERT_TRUE(zip.Open(archive, "big.txt")) << archive << LogText();
        EXPECT_EQ(ReadAll(zip), text) << archive;
    }
    EXPECT_EQ(LogText(), "");
}
