// COutputMemory: writes into a fixed block, never past its capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/Output.h"

// Checks what COutputMemory stores and reports when its block runs out: strings and raw data go in
// as far as they fit, while an int or float is refused whole. Blocks are filled with '#'
// beforehand, so a write past the capacity shows up.
TEST(OutputMemory, WriteStringWritesTheTextAndItsZero)
{
    struct Case {
        int capacity;
        bool result;
        int length;
    };
    // "abc" and its zero need four bytes. Capacity 3 takes the letters but not the zero, so the
    // result is false with length 3.
    for (const Case c : {Case{10, true, 4}, Case{4, true, 4}, Case{3, false, 3}, Case{2, false, 2}}) {
        char block[16];
        std::memset(block, '#', sizeof(block));
        COutputMemory out;
        ASSERT_TRUE(out.Open(block, c.capacity));
        EXPECT_EQ(out.WriteString("abc"), c.result) << "capacity " << c.capacity;
        EXPECT_EQ(out.GetLength(), c.length) << "capacity " << c.capacity;
        EXPECT_EQ(block[c.capacity], '#') << "capacity " << c.capacity;
    }
}

TEST(OutputMemory, EmptyStringIsJustTheZero)
{
    char block[2] = {'#', '#'};
    COutputMemory out;
    out.Open(block, 2);
    EXPECT_TRUE(out.WriteString(""));
    EXPECT_EQ(out.GetLength(), 1);
    EXPECT_EQ(block[0], '\0');
}

TEST(OutputMemory, WordsGoInWholeOrNotAtAll)
{
    char block[8];
    std::memset(block, '#', sizeof(block));
    COutputMemory out;
    out.Open(block, 6);
    EXPECT_TRUE(out.WriteInt(0x31323334));
    EXPECT_FALSE(out.WriteFloat(1.0f));
    EXPECT_EQ(out.GetLength(), 4);
    EXPECT_EQ(block[4], '#');
    // The result counts whole elements, not bytes.
    EXPECT_EQ(out.WriteRawData(2, 3, "abcdef"), 1); // 2 bytes fit: one element
    EXPECT_EQ(out.GetLength(), 6);
    EXPECT_FALSE(out.WriteByte('x'));
    EXPECT_EQ(out.WriteRawData(1, 1, "x"), 0);
    EXPECT_EQ(block[6], '#');
}

TEST(OutputMemory, ClosedStreamWritesNothing)
{
    COutputMemory out;
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.WriteByte('a'));
    EXPECT_EQ(out.WriteRawData(1, 1, "a"), 0);
    char block[4];
    out.Open(block, 4);
    // Elements of size zero give 0 even though the stream is open and has room.
    EXPECT_EQ(out.WriteRawData(0, 4, "abcd"), 0);
    out.WriteByte('a');
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.IsOpen());
    // Close also resets the length, which was 1 after the byte above.
    EXPECT_EQ(out.GetLength(), 0);
}
