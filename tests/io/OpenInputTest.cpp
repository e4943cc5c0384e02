// OpenInput, FileExists and GetExtension: loose files, ZIP and RAR data archives.
#include "io/ZipFixture.h"

#include <zlib.h>

#include <memory>

#include "io/OpenInput.h"
#include "io/ReadAll.h"

namespace {

using OpenInputTest = ZipFixture;

} // namespace

TEST_F(OpenInputTest, WithoutArchiveLooseFilesOpenInTextModeAndAnyCase)
{
    WriteFile("demo.txt", "a\r\nb\r\n");
    WriteFile("Data/Textures/Loading/Loading.JPG", "jpeg");
    // OpenInput returns a bare pointer that the caller has to delete, hence the unique_ptr in
    // these tests. A null result means that nothing could be opened.
    std::unique_ptr<CInput> text(OpenInput("demo.txt", true, ""));
    ASSERT_NE(text, nullptr);
    // The length is the 6 bytes on disk, while text mode delivers only 4 characters. ReadAll asks
    // for 6 and cuts its string down to what arrived.
    EXPECT_EQ(text->GetLength(), 6);
    EXPECT_EQ(ReadAll(*text), "a\nb\n");
    std::unique_ptr<CInput> picture(OpenInput("data\\textures\\loading\\loading.jpg", false, ""));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(ReadAll(*picture), "jpeg");
    // A missing loose file gives null and, as the log check below shows, writes no log line.
    EXPECT_EQ(OpenInput("data\\missing.jpg", false, ""), nullptr);
    EXPECT_EQ(LogText(), "");
}

TEST_F(OpenInputTest, ZipMembersComeUntouchedAndOnlyFromTheArchive)
{
    UseBuiltArchive("script", "demo.dat"); // demo.txt "a\r\nb\r\n", data/Textures/Loading.JPG "stored picture"
    WriteFile("data/loose.txt", "loose");

    std::unique_ptr<CInput> script(OpenInput("demo.txt", true, "demo.dat"));
    ASSERT_NE(script, nullptr);
    // Text mode was asked for, but it applies to loose files only: the member keeps its CR LF.
    EXPECT_EQ(ReadAll(*script), "a\r\nb\r\n");
    std::unique_ptr<CInput> picture(OpenInput("data\\textures\\loading.jpg", false, "demo.dat"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(ReadAll(*picture), "stored picture");

    // A loose file beside the archive is never tried; the locate error names the member
    // with forward slashes.
    EXPECT_EQ(OpenInput("data\\loose.txt", false, "demo.dat"), nullptr);
    EXPECT_EQ(LogText(), "\nERROR - Couldn't locate file data/loose.txt inside zip demo.dat");
}

TEST_F(OpenInputTest, TheArchiveKindIsTakenFromItsFirstFourBytes)
{
    UseBuiltArchive("one", "real.zip"); // a.txt
    const std::string zip = ReadFile("real.zip");
    // bytes becomes the whole content of demo.dat, opens says whether a stream must come back, and
    // logged is the exact log text, empty where the failure is silent.
    struct Case {
        std::string bytes;
        bool opens;
        const char* logged;
    };
    // The letters PK are enough to choose ZIP, provided that four bytes are there: PKxy reaches
    // the ZIP reader and logs its error, while the three bytes of PK\x03 are turned away silently.
    // Rar? and RIFF are followed by valid ZIP data and still fail, so the rest of the file is not
    // consulted.
    const Case cases[] = {
        {zip, true, ""},
        // Treated as ZIP: minizip finds the directory, then the member's damaged local header.
        {"PKxy" + zip.substr(4), false, "\nERROR - Couldn't open file a.txt inside zip demo.dat"},
        {"PK\x01\x02", false, "\nERROR - Couldn't open zip demo.dat"},
        {"Rar?" + zip.substr(4), false, ""},
        {"RIFF" + zip.substr(4), false, ""},
        {"PK\x03", false, ""}, // shorter than a signature
        {"", false, ""},       // an empty demo.dat
    };
    for (const Case& c : cases) {
        // The logger is closed and pointed at a fresh zeroed block for each case, so the text
        // compared belongs to that case alone. One byte is held back so that the block always ends
        // in a zero.
        CLogger::Instance().Close();
        char block[256] = {};
        CLogger::Instance().OpenMemory(block, sizeof(block) - 1);
        WriteFile("demo.dat", c.bytes);
        std::unique_ptr<CInput> stream(OpenInput("a.txt", false, "demo.dat"));
        EXPECT_EQ(stream != nullptr, c.opens) << c.bytes.substr(0, 4);
        EXPECT_STREQ(block, c.logged) << c.bytes.substr(0, 4);
        CLogger::Instance().Close();
    }
    EXPECT_EQ(OpenInput("a.txt", false, "absent.dat"), nullptr);
}

TEST_F(OpenInputTest, RarMembersMatchSlashesAndCaseAlike)
{
    const std::string fixtures = ORB_SHARED_FIXTURES "/rar";
    if (!std::filesystem::is_directory(fixtures)) {
        GTEST_SKIP() << "the shared fixtures (" << fixtures << ") are not here";
    }
    // Stored as DATA\TEXTURES\A.TXT in a solid archive; asked for with slashes and lower case.
    std::unique_ptr<CInput> member(OpenInput("data/textures/a.txt", true, fixtures + "/gen-solid.rar"));
    ASSERT_NE(member, nullptr);
    const std::string bytes = ReadAll(*member);
    EXPECT_EQ(bytes.size(), 150000u);
    // Comparing size and CRC-32 stands in for keeping 150000 expected bytes in the test.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())), 0x12925863u);

    std::unique_ptr<CInput> stored(OpenInput("file2.txt", true, fixtures + "/rar15-comment.rar"));
    ASSERT_NE(stored, nullptr);
    // The member is 8 bytes long: six letters, then CR LF. Although text mode was requested, both
    // line end bytes must still be there.
    EXPECT_EQ(ReadAll(*stored).substr(6), "\r\n"); // CR LF kept: members are never text-mode files

    EXPECT_EQ(OpenInput("missing.txt", false, fixtures + "/gen-solid.rar"), nullptr);
    EXPECT_EQ(LogText(), ""); // RAR failures are the callers' to report
}

TEST(FileExists, NeedsAFileThatOpensForReading)
{
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("no such file"));
    // The current folder exists but is not a file, so existence alone is not enough.
    EXPECT_FALSE(FileExists("."));
    EXPECT_TRUE(FileExists(ORB_TEST_SOURCE_DIR "/CMakeLists.txt"));
    // Backslashes and wrong letter case are resolved here just as they are when a file is opened.
    EXPECT_TRUE(FileExists(ORB_TEST_SOURCE_DIR "\\cmakelists.TXT"));
}

TEST(GetExtension, TextAfterTheLastDotUnchanged)
{
    struct Case {
        const char* name;
        const char* extension;
    };
    // The last dot of the whole string counts, even one inside a folder name: data.v2\texture
    // gives v2\texture. A dot in first place, as in .hidden, starts no extension, and the case of
    // the result is left alone.
    const Case cases[] = {
        {"loading.jpg", "jpg"},          {"music.tar.XM", "XM"}, {"archive.", ""},
        {".hidden", ""},                 {"noextension", ""},    {"", ""},
        {"data.v2\\texture", "v2\\texture"}, {"a.b.c", "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetExtension(c.name), c.extension) << c.name;
    }
}
