// CInputRar: a RAR member read whole at Open and served like memory.
#include <gtest/gtest.h>

#include <string>

#include "io/rar/InputRar.h"
#include "io/rar/RarScratchDir.h"
#include "io/rar/RarTestArchive.h"

namespace {

using RarTest::BytesOf;
using RarTest::Writer;

// Checks that a stream opened on one archive member gives back exactly the stored bytes, and that
// its open state and length follow each Open and Close. The fixture's tests each get a freshly
// written archive with a 13-byte text and an empty member, in a scratch folder the base class
// removes.
class InputRarTest : public RarTest::ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        m_path = Write("demo.rar", Writer()
                                       .Add({"DATA\\SCRIPT.TXT", BytesOf("#Demo\r\nline\r\n")})
                                       .Add({"DATA\\EMPTY.BIN", {}})
                                       .Build());
    }

    std::string m_path;
};

TEST_F(InputRarTest, ServesTheMemberBytesUntouched)
{
    CInputRar input;
    EXPECT_FALSE(input.IsOpen());
    ASSERT_TRUE(input.Open(m_path, "data/script.txt"));
    EXPECT_TRUE(input.IsOpen());
    ASSERT_EQ(input.GetLength(), 13);
    char text[13];
    EXPECT_EQ(input.ReadRawData(1, 13, text), 13);
    EXPECT_EQ(std::string(text, 13), "#Demo\r\nline\r\n");
    char c;
    EXPECT_FALSE(input.ReadByte(&c));
    // Six back from the end of 13 is offset 7, just past "#Demo\r\n", so the next byte is the l of
    // "line".
    EXPECT_TRUE(input.Seek(-6, CInput::FromEnd));
    EXPECT_TRUE(input.ReadByte(&c));
    EXPECT_EQ(c, 'l');
}

TEST_F(InputRarTest, ReopenReplacesTheMemberAndCloseIsRepeatable)
{
    CInputRar input;
    ASSERT_TRUE(input.Open(m_path, "DATA\\SCRIPT.TXT"));
    // No Close comes in between. An empty member still counts as open, so length 0 alone does not
    // mean closed.
    ASSERT_TRUE(input.Open(m_path, "data\\empty.bin"));
    EXPECT_TRUE(input.IsOpen());
    EXPECT_EQ(input.GetLength(), 0);
    EXPECT_TRUE(input.Close());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_TRUE(input.Close());
}

TEST_F(InputRarTest, FailedOpenLeavesTheStreamClosed)
{
    CInputRar input;
    ASSERT_TRUE(input.Open(m_path, "DATA\\SCRIPT.TXT"));
    EXPECT_FALSE(input.Open(m_path, "DATA\\MISSING.TXT"));
    EXPECT_FALSE(input.IsOpen());
    // The first Open gave length 13, so 0 shows that the failed one dropped the old member.
    EXPECT_EQ(input.GetLength(), 0);
    EXPECT_FALSE(input.Open(m_path + ".absent", "DATA\\SCRIPT.TXT"));
}

TEST(DataArchivePassword, IsEmptyByDefault)
{
    EXPECT_TRUE(DataArchivePassword().empty());
}

} // namespace
