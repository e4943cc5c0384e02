// ExtractRarMember on the real archives of the shared fixtures and on small archives written
// here for what they do not show.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarScratchDir.h"
#include "io/rar/RarTestArchive.h"

namespace {

using RarTest::Bytes;
using RarTest::BytesOf;
using RarTest::Crc;
using RarTest::Member;
using RarTest::Writer;

// Ends in a slash so that archive names can be appended directly.
const std::string kFixtures = std::string(ORB_SHARED_FIXTURES) + "/rar/";

bool HaveFixtures() { return std::filesystem::is_directory(kFixtures); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define REQUIRE_FIXTURES()                                                                    \
    if (!HaveFixtures())                                                                      \
    GTEST_SKIP() << "shared RAR fixtures not found at " << kFixtures << " (../shared absent)"

// The outcome of one call. size starts at -1 so that a call which never sets it can be told from
// one that reports 0, and the block is released with delete[].
struct Extracted {
    int result = 0;
    std::unique_ptr<char[]> buffer;
    int size = -1;

    // After a proper failure this is null plus 0, an empty range, so comparing a failed extraction
    // with expected bytes reports a mismatch and does not crash. It needs a size that is not
    // negative.
    Bytes AsBytes() const { return Bytes(buffer.get(), buffer.get() + size); }
};

// Runs ExtractRarMember once and packs the result code, the block and its size together. Every
// call opens the archive by name afresh, so calls do not depend on each other.
Extracted Extract(const std::string& archive, const std::string& member, const char* password = nullptr)
{
    Extracted e;
    // Starting from a non-null address makes a forgotten assignment visible: ExpectFailure would
    // find a block where null is required.
    char* buffer = reinterpret_cast<char*>(&e); // must be overwritten on every path
    e.result = ExtractRarMember(&buffer, &e.size, member.c_str(), archive.c_str(), password);
    // Takes over the block, which therefore has to be allocated with new[].
    e.buffer.reset(buffer);
    return e;
}

// Failure leaves nothing behind: null block, size 0.
void ExpectFailure(const Extracted& e)
{
    // All three are checked since callers may look at any one of them. The size must have been set
    // to 0, not left at the initial -1.
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.buffer, nullptr);
    EXPECT_EQ(e.size, 0);
}

using RarTest::ScratchDir;

// ---------------------------------------------------------------------------------------------
// Real archives

struct FixtureMember {
    // The archive is named relative to kFixtures. The member is spelled as the test asks for it,
    // with backslashes between folders.
    const char* archive;
    const char* member;
    int size;
    // The CRC-32 of the unpacked bytes, so it checks the whole path from reading to decompression.
    uint32_t crc;
};

class RarFixtureMember : public ::testing::TestWithParam<FixtureMember> {};

TEST_P(RarFixtureMember, ExtractsByteExactWithTheHeaderCrc)
{
    REQUIRE_FIXTURES();
    const FixtureMember& m = GetParam();
    Extracted e = Extract(kFixtures + m.archive, m.member);
    // These two checks stop the test, because the CRC below would otherwise read through a null
    // block.
    ASSERT_NE(e.result, 0);
    ASSERT_NE(e.buffer, nullptr);
    EXPECT_EQ(e.size, m.size);
    EXPECT_EQ(Crc(e.buffer.get(), size_t(e.size)), m.crc);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RarFixtureMember,
    ::testing::Values(FixtureMember{"rar15-comment.rar", "FILE1.TXT", 7, 0xe27f07a9},
                      FixtureMember{"rar15-comment.rar", "FILE2.TXT", 8, 0x3c4306f7},
                      FixtureMember{"rar15-comment-lock.rar", "FILE1.TXT", 7, 0xe27f07a9},
                      FixtureMember{"rar15-comment-lock.rar", "FILE2.TXT", 8, 0x3c4306f7},
                      FixtureMember{"rar202-comment-nopsw.rar", "FILE1.TXT", 7, 0x7a197dba},
                      FixtureMember{"rar202-comment-nopsw.rar", "FILE2.TXT", 7, 0x785fc3e3},
                      FixtureMember{"rar2-unix-owner.rar", "file.txt", 4, 0x7e3265a8},
                      FixtureMember{"libarchive-rar2-v20-multimember.rar", "a.txt", 33, 0x3189566b},
                      FixtureMember{"libarchive-rar2-v20-multimember.rar", "b.txt", 35, 0x7c864666},
                      FixtureMember{"seektest.rar", "stest2.txt", 2048, 0xc5b7e6a2},
                      FixtureMember{"gen-text.rar", "DOCS\\LICENSES.TXT", 303076, 0xb8b207bc},
                      FixtureMember{"gen-multi.rar", "DATA\\A.TXT", 150000, 0x12925863},
                      FixtureMember{"gen-multi.rar", "DATA\\ELF.BIN", 40592, 0x532b781e},
                      FixtureMember{"gen-solid.rar", "DATA\\TEXTURES\\A.TXT", 150000, 0x12925863},
                      FixtureMember{"gen-solid.rar", "DATA\\B.TXT", 120000, 0xd78b5e77},
                      FixtureMember{"gen-solid.rar", "MUSIC\\C.BIN", 190592, 0xdfcc3b89},
                      FixtureMember{"gen-audio.rar", "SOUND\\MONO8.PCM", 50000, 0x742b3537},
                      FixtureMember{"gen-audio.rar", "SOUND\\TONE.PCM", 30000, 0xc7fa5a7c}));

TEST(RarFixtures, SmallMembersHoldTheirKnownText)
{
    REQUIRE_FIXTURES();
    EXPECT_EQ(Extract(kFixtures + "rar15-comment.rar", "FILE2.TXT").AsBytes(), BytesOf("baaaar\r\n"));
    EXPECT_EQ(Extract(kFixtures + "rar202-comment-nopsw.rar", "FILE1.TXT").AsBytes(), BytesOf("file1\r\n"));
    EXPECT_EQ(Extract(kFixtures + "rar2-unix-owner.rar", "file.txt").AsBytes(), BytesOf("foo\n"));
    EXPECT_EQ(Extract(kFixtures + "libarchive-rar2-v20-multimember.rar", "b.txt").AsBytes(),
              BytesOf("And this is b.txt, the second one.\n"));
    Bytes lines = Extract(kFixtures + "seektest.rar", "stest2.txt").AsBytes();
    // 512 lines of three digits and a line feed, 000 to 511, make 512 * 4 = 2048 bytes. The size
    // is settled first because the iterators below step 8 bytes in and 4 bytes back.
    ASSERT_EQ(lines.size(), 2048u);
    EXPECT_EQ(std::string(lines.begin(), lines.begin() + 8), "000\n001\n");
    EXPECT_EQ(std::string(lines.end() - 4, lines.end()), "511\n");
}

TEST(RarFixtures, NamesMatchWithEitherSeparatorAndAnyCase)
{
    REQUIRE_FIXTURES();
    // An underscore in the request matches a separator in the stored name, so MUSIC_C.BIN finds
    // MUSIC\C.BIN.
    for (const char* name : {"music/c.bin", "Music\\C.Bin", "MUSIC_C.BIN"}) {
        Extracted e = Extract(kFixtures + "gen-solid.rar", name);
        EXPECT_NE(e.result, 0) << name;
        EXPECT_EQ(e.size, 190592) << name;
    }
}

TEST(RarFixtures, VersionOutsideOneThreeToTwoFails)
{
    REQUIRE_FIXTURES();
    // stest2.txt in the same archive extracts, so the version is judged for each member and not
    // for the archive as a whole.
    ExpectFailure(Extract(kFixtures + "seektest.rar", "stest1.txt"));
}

TEST(RarFixtures, EncryptedMembersFailWithoutTheRightPassword)
{
    REQUIRE_FIXTURES();
    // No password, a wrong one and an empty one must all end alike: the call fails and no wrongly
    // decrypted bytes are handed out.
    for (const char* member : {"FILE1.TXT", "FILE2.TXT"}) {
        ExpectFailure(Extract(kFixtures + "rar202-comment-psw.rar", member));
        ExpectFailure(Extract(kFixtures + "rar202-comment-psw.rar", member, "wrong"));
        ExpectFailure(Extract(kFixtures + "rar202-comment-psw.rar", member, ""));
    }
}

TEST(RarFixtures, EncryptedMembersOpenWithThePassword)
{
    REQUIRE_FIXTURES();
    EXPECT_EQ(Extract(kFixtures + "rar202-comment-psw.rar", "FILE1.TXT", "password").AsBytes(), BytesOf("file1\r\n"));
    EXPECT_EQ(Extract(kFixtures + "rar202-comment-psw.rar", "FILE2.TXT", "password").AsBytes(), BytesOf("file2\r\n"));
}

TEST(RarFixtures, APasswordIsIgnoredForMembersThatAreNotEncrypted)
{
    REQUIRE_FIXTURES();
    // The size is the one the same member has in the table above, where no password is given.
    EXPECT_EQ(Extract(kFixtures + "gen-multi.rar", "DATA\\ELF.BIN", "password").size, 40592);
}

TEST(RarFixtures, MissingMembersAndArchivesFail)
{
    REQUIRE_FIXTURES();
    ExpectFailure(Extract(kFixtures + "gen-multi.rar", "DATA\\NOPE.TXT"));
    // A folder name alone is no match; the request has to cover the entire stored name.
    ExpectFailure(Extract(kFixtures + "gen-multi.rar", "DATA"));
    ExpectFailure(Extract(kFixtures + "no-such-archive.rar", "a.txt"));
    ExpectFailure(Extract(kFixtures + "README.md", "a.txt"));
}

class RarDamagedFixture : public ScratchDir {};

// Every prefix of a real archive: never a crash, never a success with the wrong bytes.
TEST_F(RarDamagedFixture, TruncatedArchivesFailCleanly)
{
    REQUIRE_FIXTURES();
    for (const char* archive : {"libarchive-rar2-v20-multimember.rar", "rar15-comment.rar", "rar202-comment-psw.rar"}) {
        // Each length from 0 up to one byte short of the whole is tried. The four names cover all
        // three archives, so many requests ask for a member that the archive never had; those must
        // fail cleanly too.
        Bytes whole = RarTest::ReadFile(kFixtures + archive);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::string path = Write("cut.rar", Bytes(whole.begin(), whole.begin() + long(cut)));
            for (const char* member : {"a.txt", "b.txt", "FILE1.TXT", "FILE2.TXT"}) {
                Extracted e = Extract(path, member, "password");
                // Either outcome is allowed, but not a mixture: a failure must leave null and 0,
                // and a success must give the same bytes as the uncut archive.
                if (e.result == 0)
                    ExpectFailure(e);
                else  // only members wholly before the cut
                    EXPECT_EQ(Extract(kFixtures + archive, member, "password").AsBytes(), e.AsBytes());
            }
        }
    }
}

TEST_F(RarDamagedFixture, CorruptCompressedDataFailsOrChangesNothing)
{
    REQUIRE_FIXTURES();
    Bytes whole = RarTest::ReadFile(kFixtures + "gen-text.rar");
    // Taken from the undamaged archive, as the reference for every damaged copy below.
    Bytes expected = Extract(kFixtures + "gen-text.rar", "DOCS\\LICENSES.TXT").AsBytes();
    // Data starts after the 7-byte marker, 13-byte archive header and the file header.
    for (size_t at = 80; at < whole.size(); at += whole.size() / 37) {
        // Flips the lowest bit, the highest bit or all bits of one byte. None of the masks is 0,
        // so the copy always differs from the original.
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            Bytes damaged = whole;
            damaged[at] ^= mask;
            Extracted e = Extract(Write("damaged.rar", damaged), "DOCS\\LICENSES.TXT");
            // Damage may happen to leave the output unchanged, so success is not forbidden; it is
            // only tied to the exact original bytes.
            if (e.result == 0)
                ExpectFailure(e);
            else
                EXPECT_EQ(e.AsBytes(), expected) << "byte " << at;
        }
    }
}

// A solid archive cut inside the second member: what lies before the cut still extracts,
// the members that need the lost data fail.
TEST_F(RarDamagedFixture, SolidArchiveCutInTheMiddle)
{
    REQUIRE_FIXTURES();
    Bytes whole = RarTest::ReadFile(kFixtures + "gen-solid.rar");
    // A.TXT must survive all three cuts, even the one at half the file. C.BIN must fail in each of
    // them, even when only the last 20 bytes are gone.
    for (size_t cut : {whole.size() / 2, whole.size() * 2 / 3, whole.size() - 20}) {
        std::string path = Write("cut-solid.rar", Bytes(whole.begin(), whole.begin() + long(cut)));
        EXPECT_EQ(Extract(path, "DATA\\TEXTURES\\A.TXT").size, 150000);
        ExpectFailure(Extract(path, "MUSIC\\C.BIN"));
    }
    // The chain breaks in the middle: a damaged predecessor fails its successors.
    Bytes damaged = whole;
    // The length stays the same here and a single byte changes. In a solid archive the members
    // share one dictionary, so C.BIN can only be unpacked after everything before it was unpacked
    // correctly, while A.TXT comes before the damage.
    damaged[whole.size() / 2] ^= 0x55;
    std::string path = Write("damaged-solid.rar", damaged);
    EXPECT_EQ(Extract(path, "DATA\\TEXTURES\\A.TXT").size, 150000);
    ExpectFailure(Extract(path, "MUSIC\\C.BIN"));
}

// ---------------------------------------------------------------------------------------------
// Archives written here

class RarWrittenArchive : public ScratchDir {};

TEST_F(RarWrittenArchive, NameMatching)
{
    std::string longName(600, 'n');
    // Both names have 600 characters and agree in the first 512 only. That the second still finds
    // the member shows that characters past 512 are not compared; the request of 511 characters
    // ends before that limit and is a real difference.
    std::string longNameOtherTail = longName.substr(0, 512) + std::string(88, 'x');
    std::string path = Write("names.rar", Writer()
                                              .Add({"DATA\\X.TXT", BytesOf("x")})
                                              .Add({"data/lower/y.txt", BytesOf("y")})
                                              .Add({longName, BytesOf("long")})
                                              .Build());
    struct Case {
        std::string request;
        const char* expected; // null: no match
    };
    // Case and the kind of separator do not matter, on the stored side either, where the second
    // name uses forward slashes. Everything else does: a missing last letter, a trailing space,
    // the file name without its folder and an empty request find nothing.
    const Case cases[] = {
        {"data\\x.txt", "x"},        {"DATA/X.TXT", "x"},        {"Data_X.txt", "x"},
        {"DATA\\Lower\\Y.TXT", "y"}, {"data\\lower\\y.txt", "y"}, {"data\\x.tx", nullptr},
        {"data\\x.txt ", nullptr},   {"x.txt", nullptr},          {"", nullptr},
        {longNameOtherTail, "long"}, {longName.substr(0, 511), nullptr},
    };
    for (const Case& c : cases) {
        Extracted e = Extract(path, c.request);
        if (c.expected)
            EXPECT_EQ(e.AsBytes(), BytesOf(c.expected)) << c.request;
        else
            ExpectFailure(e);
    }
}

TEST_F(RarWrittenArchive, EmptyMemberIsAnEmptyBlock)
{
    Extracted e = Extract(Write("empty.rar", Writer().Add({"EMPTY.TXT", {}}).Build()), "empty.txt");
    // An empty member succeeds with a non-null block, while a failure gives null. The size is 0 in
    // both cases, so it cannot tell them apart.
    EXPECT_NE(e.result, 0);
    EXPECT_NE(e.buffer, nullptr);
    EXPECT_EQ(e.size, 0);
}

TEST_F(RarWrittenArchive, OtherBlocksAreSkippedBySize)
{
    Bytes comment = {0x05, 0x00, 0x0F, 0x30, 0x12, 0x34, 'h', 'i', '!', '!', '!'};
    Bytes subBlock = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    // Blocks that are not files stand before and between the members, with and without data behind
    // their headers. If the walk got one of their sizes wrong, such as the 3000 bytes of the
    // second, it would land in the middle of something and miss the next member.
    std::string path = Write("blocks.rar", Writer()
                                               .AddOtherBlock(0x75, comment)
                                               .AddOtherBlock(0x7A, subBlock, Bytes(3000, 0xAB))
                                               .Add({"A.TXT", BytesOf("first")})
                                               .AddOtherBlock(0x77, subBlock, Bytes(10, 0xCD))
                                               .AddOtherBlock(0x78, subBlock, Bytes(5, 0xEF))
                                               .Add({"B.TXT", BytesOf("second")})
                                               .Build());
    EXPECT_EQ(Extract(path, "a.txt").AsBytes(), BytesOf("first"));
    EXPECT_EQ(Extract(path, "b.txt").AsBytes(), BytesOf("second"));
}

TEST_F(RarWrittenArchive, MembersAfterTheEndBlockAreNotSeen)
{
    Bytes first = Writer().Add({"A.TXT", BytesOf("a")}).Build();
    Bytes second = Writer().Add({"B.TXT", BytesOf("b")}).Build(false);
    // Skips the 7-byte marker and the 13-byte archive header of the second archive, so that only
    // its file part follows the first archive's end block. B.TXT is then physically there and
    // intact, but out of reach.
    first.insert(first.end(), second.begin() + 20, second.end()); // B's header after the end block
    std::string path = Write("end.rar", first);
    EXPECT_EQ(Extract(path, "a.txt").AsBytes(), BytesOf("a"));
    ExpectFailure(Extract(path, "b.txt"));
}

// Each broken archive fails for its damaged member; a good member before the damage still
// extracts, since the walk stops at the target.
TEST_F(RarWrittenArchive, BrokenArchivesFail)
{
    const Bytes data = BytesOf("0123456789abcdef");
    // what labels the case in the failure output; broken is the member placed behind a good one.
    struct Case {
        const char* what;
        Member broken;
    };
    Member flippedData{"T.TXT", data};
    flippedData.flipDataCrc = true;
    Member flippedHeader{"T.TXT", data};
    flippedHeader.flipHeaderCrc = true;
    // Only 16 bytes are stored, but 2147483647 are declared. The call has to fail and not return a
    // block that the data cannot fill.
    Member hugeStored{"T.TXT", data};
    hugeStored.declaredUnpackedSize = 0x7FFFFFFF;
    Member hugerThanInt{"T.TXT", data};
    // 0xFFFFFFF0 is 4294967280, more than the int that reports the size can hold; converted, it
    // would turn negative.
    hugerThanInt.declaredUnpackedSize = 0xFFFFFFF0;
    Member hugeCompressed{"T.TXT", data};
    hugeCompressed.method = '3';
    hugeCompressed.declaredUnpackedSize = 0x7FFFFFFF;
    Member packedPastTheEnd{"T.TXT", data};
    // Claims 1048576 packed bytes where 16 follow, so the data would run past the end of the file.
    packedPastTheEnd.declaredPackedSize = 0x100000;
    // Versions 29 and 12 lie above and below the range that is unpacked. The member is otherwise
    // intact, so the version alone must cause the failure.
    Member version29{"T.TXT", data};
    version29.unpackVersion = 29;
    Member version12{"T.TXT", data};
    version12.unpackVersion = 12;
    Member encryptedNoPassword{"T.TXT", data};
    encryptedNoPassword.extraFlags = 0x0004;
    Member splitMember{"T.TXT", data};
    splitMember.extraFlags = 0x0002;
    Member directory{"T.TXT", {}};
    directory.extraFlags = 0x00E0;
    Member garbageCompressed{"T.TXT", Bytes(64, 0xFF)};
    garbageCompressed.method = '3';
    // A fixed pattern, 11, 48, 85 and so on modulo 256. The factor 37 is odd, so all 64 bytes
    // differ, and every run feeds the 1.5 decoder the same input.
    Bytes pattern(64);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 37 + 11);
    Member garbage15{"T.TXT", pattern};
    garbage15.method = '3';
    garbage15.unpackVersion = 15;

    const Case cases[] = {
        {"flipped data CRC", flippedData},
        {"flipped header CRC", flippedHeader},
        {"huge stored size", hugeStored},
        {"size beyond int", hugerThanInt},
        {"huge compressed size", hugeCompressed},
        {"packed data past the end of the file", packedPastTheEnd},
        {"unpack version 29", version29},
        {"unpack version 12", version12},
        {"encrypted without a password", encryptedNoPassword},
        {"continued in the next volume", splitMember},
        {"a directory", directory},
        {"garbage as 2.0 data", garbageCompressed},
        {"garbage as 1.5 data", garbage15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten for each case, with the good member always in front of the broken
        // one.
        std::string path = Write("broken.rar", Writer().Add({"GOOD.TXT", BytesOf("good")}).Add(c.broken).Build());
        // The request is in lower case and would match T.TXT, so the failure comes from the damage
        // and not from the name.
        ExpectFailure(Extract(path, "t.txt"));
        EXPECT_EQ(Extract(path, "good.txt").AsBytes(), BytesOf("good"));
    }
}

TEST_F(RarWrittenArchive, BadArchiveStartsFail)
{
    // The copies below are patched at fixed offsets: the marker takes bytes 0 to 6, the archive
    // header 7 to 19, and the first file header starts at 20. In each header the type is byte 2
    // and the size is in bytes 5 and 6.
    Bytes good = Writer().Add({"A.TXT", BytesOf("a")}).Build();
    Bytes badMarker = good;
    badMarker[3] = '?';
    Bytes badArchiveHeaderType = good;
    // Offset 9 is 7 + 2, the type of the archive header; 0x74 is the type of a file header, so the
    // archive header appears to be missing.
    badArchiveHeaderType[9] = 0x74;
    Bytes shortArchiveHeader = good;
    // Offset 12 is 7 + 5, the low byte of the header size. A size of 5 is less than the 7 bytes
    // that every block header has.
    shortArchiveHeader[12] = 5;
    Bytes headerRunsPastTheFile = good;
    // Both size bytes of the file header become 0xFF, which declares a header of 65535 bytes in a
    // file far smaller than that.
    headerRunsPastTheFile[7 + 13 + 5] = 0xFF;
    headerRunsPastTheFile[7 + 13 + 6] = 0xFF;
    for (const Bytes& archive : {badMarker, badArchiveHeaderType, shortArchiveHeader, headerRunsPastTheFile, Bytes{}})
        ExpectFailure(Extract(Write("bad.rar", archive), "a.txt"));
}

TEST_F(RarWrittenArchive, StoredMembersOfASolidArchive)
{
    std::string path = Write("solid.rar", Writer(true)
                                              .Add({"ONE.TXT", BytesOf("one")})
                                              .Add({"TWO.TXT", BytesOf("two"), 20, 0x0010})
                                              .Add({"THREE.TXT", BytesOf("three"), 20, 0x0010})
                                              .Build());
    // The last member is asked for first, so the walk has to get past two stored predecessors of a
    // solid archive. Asking for the first one afterwards shows that no state is kept from the call
    // before.
    EXPECT_EQ(Extract(path, "three.txt").AsBytes(), BytesOf("three"));
    EXPECT_EQ(Extract(path, "one.txt").AsBytes(), BytesOf("one"));
}

TEST_F(RarWrittenArchive, NullArgumentsFail)
{
    std::string path = Write("a.rar", Writer().Add({"A.TXT", BytesOf("a")}).Build());
    char* buffer = nullptr;
    int size = 0;
    // Each of the four required pointers is null once while the others are valid; the password is
    // null throughout, which is allowed. The last check makes sure that no block was handed out
    // along the way.
    EXPECT_EQ(ExtractRarMember(&buffer, &size, nullptr, path.c_str(), nullptr), 0);
    EXPECT_EQ(ExtractRarMember(&buffer, &size, "a.txt", nullptr, nullptr), 0);
    EXPECT_EQ(ExtractRarMember(nullptr, &size, "a.txt", path.c_str(), nullptr), 0);
    EXPECT_EQ(ExtractRarMember(&buffer, nullptr, "a.txt", path.c_str(), nullptr), 0);
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
