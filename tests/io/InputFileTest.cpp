// CInputFile over real files: binary and text mode, Windows paths, seeks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/InputFile.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; tests run in parallel processes.
class InputFileTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so two tests never share one. Leftovers of an
    // earlier aborted run are deleted first, because the tests count on finding only the files
    // they wrote.
    void SetUp() override
    {
        m_folder = fs::current_path() / (std::string("input_file_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Creates any missing parent folders, so the relative name may contain some. Binary mode keeps
    // CR LF exactly as given, and the temporary stream is closed at the end of its statement, so
    // the file is complete before its path is returned.
    std::string Write(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = m_folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Reads byte by byte until ReadByte refuses, so the result does not depend on GetLength, which
    // in text mode is larger than the number of characters delivered.
    std::string ReadAll(CInputFile& file)
    {
        std::string text;
        char c = 0;
        while (file.ReadByte(&c)) {
            text.push_back(c);
        }
        return text;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(InputFileTest, TextModeTurnsCrLfIntoLfAndKeepsTheLengthOnDisk)
{
    // 12 bytes with three CR LF pairs. Each pair loses its CR, which leaves 9 characters; the CR
    // before c and the one at the very end have no LF after them and must survive.
    const std::string bytes = "a\r\nb\rc\r\n\r\nd\r";
    const std::string path = Write("demo.txt", bytes);

    CInputFile text;
    ASSERT_TRUE(text.Open(path, true));
    EXPECT_EQ(text.GetLength(), static_cast<int>(bytes.size()));
    EXPECT_EQ(ReadAll(text), "a\nb\rc\n\nd\r");

    text.Seek(0, CInput::FromStart);
    char block[64] = {};
    // The block read has to translate just as ReadByte does: 64 are asked for and 9 arrive.
    EXPECT_EQ(text.ReadRawData(1, 64, block), 9);
    EXPECT_EQ(std::string(block, 9), "a\nb\rc\n\nd\r");

    CInputFile binary;
    ASSERT_TRUE(binary.Open(path, false));
    EXPECT_EQ(binary.GetLength(), static_cast<int>(bytes.size()));
    EXPECT_EQ(ReadAll(binary), bytes);
}

TEST_F(InputFileTest, TextModePositionsAreOnDiskSoTellAndSeekAgree)
{
    const std::string path = Write("demo.txt", "ab\r\ncd");
    CInputFile file;
    ASSERT_TRUE(file.Open(path, true));
    char c = 0;
    file.ReadByte(&c);
    file.ReadByte(&c);
    ASSERT_TRUE(file.ReadByte(&c));
    EXPECT_EQ(c, '\n');
    const int afterNewline = file.Tell();
    // On disk a is at 0, b at 1, CR at 2, LF at 3 and c at 4. Three characters were delivered, but
    // the position counts the skipped CR too.
    EXPECT_EQ(afterNewline, 4);
    ASSERT_TRUE(file.ReadByte(&c));
    EXPECT_EQ(c, 'c');
    // The parser steps back one character and re-reads it.
    file.Seek(-1, CInput::FromCurrent);
    ASSERT_TRUE(file.ReadByte(&c));
    EXPECT_EQ(c, 'c');
    file.Seek(afterNewline, CInput::FromStart);
    ASSERT_TRUE(file.ReadByte(&c));
    EXPECT_EQ(c, 'c');
    file.Seek(0, CInput::FromEnd);
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_FALSE(file.ReadByte(&c));
}

TEST_F(InputFileTest, WindowsPathsFindFilesWhateverTheirLetterCase)
{
    Write("Data/Textures/Loading/Loading.JPG", "jpeg");
    // Open gets a path relative to the current folder, joined with backslashes and in the wrong
    // case, while the file on disk has mixed case.
    const std::string relative = fs::relative(m_folder, fs::current_path()).string();
    CInputFile file;
    ASSERT_TRUE(file.Open(relative + "\\data\\textures\\loading\\loading.jpg", false));
    EXPECT_EQ(ReadAll(file), "jpeg");
    // The stream is still open on the first file here. The failed Open must not leave that one in
    // place.
    EXPECT_FALSE(file.Open(relative + "\\data\\textures\\missing.jpg", false));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(InputFileTest, ReadsAndSeeksFollowTheStreamRules)
{
    // The explicit length 11 keeps the embedded zero, and the literal is split after \x12 so that
    // the hex escape does not swallow the letters a and b.
    const std::string path = Write("data.bin", std::string("\x78\x56\x34\x12" "ab\0cd" "xy", 11));
    CInputFile file;
    ASSERT_TRUE(file.Open(path, false));
    int word = 0;
    ASSERT_TRUE(file.ReadInt(&word));
    EXPECT_EQ(word, 0x12345678);
    std::string out;
    EXPECT_EQ(file.ReadString(&out), 3);
    // The zero is counted and kept in the string, so the position moves from 4 to 7.
    EXPECT_EQ(out, std::string("ab\0", 3));
    EXPECT_EQ(file.Tell(), 7);
    EXPECT_TRUE(file.Seek(-2, CInput::FromEnd));
    EXPECT_FALSE(file.ReadInt(&word)); // only two bytes left
    // Seeks again so that the next read does not depend on where the failed ReadInt left the
    // position.
    file.Seek(-2, CInput::FromEnd);
    EXPECT_EQ(file.ReadString(&out), 2);
    // The tail has no zero of its own: 2 bytes are counted, yet one zero is appended, giving a
    // string of 3.
    EXPECT_EQ(out, std::string("xy\0", 3));
    EXPECT_FALSE(file.Seek(0, 3));
    EXPECT_EQ(file.ReadRawData(0, 1, &word), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetLength(), 11); // kept after Close
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.Seek(0, CInput::FromStart));
    char c = 0;
    EXPECT_FALSE(file.ReadByte(&c));
    EXPECT_EQ(file.ReadString(&out), 0);
    EXPECT_EQ(out, "");
}
