// CInputMemory and the archive member base that serves its buffer through one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/InputArchiveMember.h"
#include "io/InputMemory.h"

namespace {

// An array of single characters has no closing zero, so the block is exactly 6 bytes and index 5
// is the last valid one.
const char kSix[] = {'0', '1', '2', '3', '4', '5'};

} // namespace

TEST(InputMemory, FreshAndNullStreamsAreClosed)
{
    CInputMemory stream;
    EXPECT_FALSE(stream.IsOpen());
    // Opening a null block reports success but leaves the stream closed, so the return value alone
    // does not tell whether there is anything to read; IsOpen does.
    EXPECT_TRUE(stream.Open(nullptr, 10));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(stream.Seek(0, CInput::FromStart));
    char c = 0;
    EXPECT_FALSE(stream.ReadByte(&c));
    // Starts non-empty to show that ReadString clears the string even when the stream is closed.
    std::string out = "x";
    EXPECT_EQ(stream.ReadString(&out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(stream.Tell(), 0);
}

TEST(InputMemory, WordAndBlockReadsNearTheEnd)
{
    CInputMemory stream;
    stream.Open(kSix, 6);
    ASSERT_TRUE(stream.Seek(4, CInput::FromStart));

    int word = 0;
    float real = 0;
    // Two bytes are left and a word needs four. Word reads are all or nothing: they fail and leave
    // the position at 4, so the block read below still finds both bytes.
    EXPECT_FALSE(stream.ReadInt(&word));
    EXPECT_FALSE(stream.ReadFloat(&real));
    EXPECT_EQ(stream.Tell(), 4);

    char dst[16] = {};
    EXPECT_EQ(stream.ReadRawData(4, 1, dst), 0); // 2 bytes copied, 2 / 4 whole elements
    EXPECT_EQ(std::string(dst, 2), "45");
    // Unlike the word reads, a short block read uses up what it copied: the position moves by 2
    // bytes although no whole element was counted.
    EXPECT_EQ(stream.Tell(), 6);

    stream.Seek(4, CInput::FromStart);
    std::memset(dst, 0, sizeof(dst));
    EXPECT_EQ(stream.ReadRawData(1, 10, dst), 2);
    EXPECT_EQ(std::string(dst, 2), "45");
    // At the end of the block the result is a plain 0, and an element size of 0 also gives 0.
    EXPECT_EQ(stream.ReadRawData(1, 1, dst), 0);
    EXPECT_EQ(stream.ReadRawData(0, 5, dst), 0);
}

TEST(InputMemory, WordsAreCopiedAsTheyLie)
{
    // Two little-endian words: the first is 0x12345678, the second 0x3f800000, which is 1.0f as an
    // IEEE float. The bytes are copied without swapping, so the expected values hold on a
    // little-endian machine.
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3f};
    CInputMemory stream;
    stream.Open(bytes, sizeof(bytes));
    int word = 0;
    float real = 0;
    ASSERT_TRUE(stream.ReadInt(&word));
    ASSERT_TRUE(stream.ReadFloat(&real));
    EXPECT_EQ(word, 0x12345678);
    EXPECT_EQ(real, 1.0f);
    EXPECT_EQ(stream.Tell(), 8);
}

TEST(InputMemory, ReadStringStopsAfterTheZeroAndTerminatesTheTail)
{
    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    CInputMemory stream;
    stream.Open(bytes, sizeof(bytes));
    std::string out;
    EXPECT_EQ(stream.ReadString(&out), 3);
    EXPECT_EQ(out, std::string("ab\0", 3));
    // The second string starts at c and runs into the end of the block: 2 bytes are counted and a
    // zero is appended. A further read at the end counts 0 but still yields that single zero.
    EXPECT_EQ(stream.ReadString(&out), 2);
    EXPECT_EQ(out, std::string("cd\0", 3));
    EXPECT_EQ(stream.ReadString(&out), 0);
    EXPECT_EQ(out, std::string("\0", 1));

    // A position before the block is stored as it is. Reading there gives the same lone zero as at
    // the end and does not move, whereas a closed stream gives an empty string.
    stream.Seek(-1, CInput::FromStart);
    EXPECT_EQ(stream.ReadString(&out), 0);
    EXPECT_EQ(out, std::string("\0", 1));
    EXPECT_EQ(stream.Tell(), -1);
}

TEST(InputMemory, SeeksStoreAnyPositionAndReadsFailOutsideTheRange)
{
    const char ten[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    // Each case first seeks to start, then makes the seek under test. accepted is what that seek
    // returns, position is where Tell must be afterwards, and readable says whether a byte can be
    // read there.
    struct Case {
        int start;
        int offset;
        int origin;
        bool accepted;
        int position;
        bool readable;
    };
    // Targets are not clamped: 10 - 1 gives 9, 5 - 20 gives -15 and 10 + 1000 gives 1010. Only an
    // unknown origin (3 or -1) is refused, and then the position stays at 5 and remains readable.
    const Case cases[] = {
        {0, -1, CInput::FromEnd, true, 9, true},
        {5, -20, CInput::FromCurrent, true, -15, false},
        {5, 3, CInput::FromCurrent, true, 8, true},
        {5, 5, 3, false, 5, true},
        {5, -1, -1, false, 5, true},
        {0, 10, CInput::FromStart, true, 10, false},
        {0, 1000, CInput::FromEnd, true, 1010, false},
    };
    for (const Case& c : cases) {
        CInputMemory stream;
        stream.Open(ten, 10);
        stream.Seek(c.start, CInput::FromStart);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.accepted) << c.offset << "/" << c.origin;
        EXPECT_EQ(stream.Tell(), c.position) << c.offset << "/" << c.origin;
        char byte = 0;
        EXPECT_EQ(stream.ReadByte(&byte), c.readable) << c.offset << "/" << c.origin;
        // Outside the range every kind of read has to fail without moving the position, or a later
        // relative seek would start from the wrong place.
        if (!c.readable) {
            char dst[4];
            int word = 0;
            EXPECT_EQ(stream.ReadRawData(1, 4, dst), 0);
            EXPECT_FALSE(stream.ReadInt(&word));
            EXPECT_EQ(stream.Tell(), c.position);
        }
    }
}

TEST(InputMemory, OpenAgainRestartsAndCloseForgetsTheBlock)
{
    CInputMemory stream;
    stream.Open(kSix, 6);
    stream.Seek(3, CInput::FromStart);
    // Opens the bytes 2 to 5 without a Close in between. The old position 3 must not carry over
    // into the new block.
    stream.Open(kSix + 2, 4);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.GetLength(), 4);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetLength(), 0);
}

namespace {

// The smallest archive member: Open hands a new[] buffer to the base.
class CInputTestMember : public CInputArchiveMember {
public:
    // The buffer passes to the base through Attach and must come from new[]. For an empty string
    // new char[0] still returns a non-null pointer, which lets an empty member count as open.
    bool Open(const std::string& bytes)
    {
        char* buffer = new char[bytes.size()];
        std::memcpy(buffer, bytes.data(), bytes.size());
        Attach(buffer, static_cast<int>(bytes.size()));
        return true;
    }
};

} // namespace

TEST(InputArchiveMember, ServesItsBufferLikeMemoryAndFreesItOnce)
{
    CInputTestMember member;
    EXPECT_FALSE(member.IsOpen());
    // The length is given because the text contains a zero; without it the string would end after
    // ab.
    member.Open(std::string("ab\0cd", 5));
    EXPECT_TRUE(member.IsOpen());
    EXPECT_EQ(member.GetLength(), 5);
    std::string out;
    EXPECT_EQ(member.ReadString(&out), 3);
    EXPECT_TRUE(member.Seek(-1, CInput::FromEnd));
    char c = 0;
    EXPECT_TRUE(member.ReadByte(&c));
    EXPECT_EQ(c, 'd');
    member.Open("again"); // the first buffer is released here (ASan checks the counts)
    EXPECT_EQ(member.GetLength(), 5);
    EXPECT_TRUE(member.Close());
    // A second Close has to succeed as well and must not release the buffer again.
    EXPECT_TRUE(member.Close());
    EXPECT_FALSE(member.IsOpen());
    EXPECT_EQ(member.Tell(), 0);
}

TEST(InputArchiveMember, EmptyMemberIsAnOpenEmptyStream)
{
    CInputTestMember member;
    member.Open("");
    // A length of 0 does not mean closed: the member has a block, only without bytes in it, so
    // reads fail while IsOpen stays true.
    EXPECT_TRUE(member.IsOpen());
    EXPECT_EQ(member.GetLength(), 0);
    char c = 0;
    EXPECT_FALSE(member.ReadByte(&c));
}
