// A RAR data archive through OpenInput: members by the production's names, bytes as stored,
// and only from the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "io/OpenInput.h"
#include "io/ReadAll.h"
#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarScratchDir.h"
#include "io/rar/RarTestArchive.h"

namespace {

using RarTest::BytesOf;
using RarTest::Writer;

// Checks what OpenInput returns when it is given an archive path: a stream of the member's exact
// bytes, or null when the member is absent, damaged or encrypted. The scratch tests write their
// own small archive to m_archive first, while the last test reads shared fixtures and compares
// each stream with a direct ExtractRarMember call.
class OpenInputRar : public RarTest::ScratchDir {
protected:
    void SetUp() override
    {
        // The base sets m_dir, so it must run before the archive path is built from it.
        ScratchDir::SetUp();
        m_archive = (m_dir / "demo.dat").string();
    }

    std::string m_archive;
};

TEST_F(OpenInputRar, ServesProductionNamesFromTheArchiveOnly)
{
    RarTest::WriteFile(m_archive, Writer()
                                      .Add({"DEMO.TXT", BytesOf("#Demo\r\n#Length = 10\r\n")})
                                      .Add({"DATA/X.TXT", BytesOf("x member")})
                                      .Build());
    // Lies on disk beside the archive but not in it, so a fallback to the file system would find
    // it.
    RarTest::WriteFile((m_dir / "loose.txt").string(), BytesOf("loose"));

    // Stored as DATA/X.TXT: letter case and the kind of slash must not matter.
    std::unique_ptr<CInput> member(OpenInput("data\\x.txt", false, m_archive));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(ReadAll(*member), "x member");

    // Text mode has no effect on members: CR LF stays.
    std::unique_ptr<CInput> script(OpenInput("demo.txt", true, m_archive));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ReadAll(*script), "#Demo\r\n#Length = 10\r\n");

    EXPECT_EQ(OpenInput("loose.txt", false, m_archive), nullptr);
    EXPECT_EQ(OpenInput((m_dir / "loose.txt").string(), false, m_archive), nullptr);
}

TEST_F(OpenInputRar, DamagedMembersAreNotServed)
{
    RarTest::Member flipped{"DATA\\BAD.TXT", BytesOf("bad")};
    // Flips the lowest bit of the stored data CRC. The header CRC is computed afterwards over the
    // changed value and still matches, so only the check of the data can fail.
    flipped.flipDataCrc = true;
    RarTest::WriteFile(m_archive, Writer().Add(flipped).Build());
    EXPECT_EQ(OpenInput("data\\bad.txt", false, m_archive), nullptr);
}

TEST(OpenInputRarFixtures, EveryFixtureMemberMatchesTheExtractor)
{
    const std::string fixtures = std::string(ORB_SHARED_FIXTURES) + "/rar/";
    if (!std::filesystem::is_directory(fixtures))
        GTEST_SKIP() << "shared RAR fixtures not found at " << fixtures << " (../shared absent)";
    const std::pair<const char*, const char*> members[] = {
        {"rar15-comment.rar", "FILE1.TXT"},      {"rar202-comment-nopsw.rar", "FILE2.TXT"},
        {"gen-text.rar", "docs\\licenses.txt"}, {"gen-solid.rar", "music\\c.bin"},
        {"gen-audio.rar", "sound\\tone.pcm"},    {"seektest.rar", "stest2.txt"},
    };
    for (const auto& [archive, name] : members) {
        std::unique_ptr<CInput> stream(OpenInput(name, true, fixtures + archive));
        ASSERT_NE(stream, nullptr) << archive << " " << name;
        char* buffer = nullptr;
        int size = 0;
        ASSERT_NE(ExtractRarMember(&buffer, &size, name, (fixtures + archive).c_str(), nullptr), 0);
        // The extractor hands over a new[] buffer, so it is owned here before the comparison and
        // freed on each pass.
        std::unique_ptr<char[]> owned(buffer);
        EXPECT_EQ(ReadAll(*stream), std::string(buffer, size_t(size))) << archive << " " << name;
    }
    // The encrypted members need a password, and the data archive has none.
    EXPECT_EQ(OpenInput("FILE1.TXT", false, fixtures + "rar202-comment-psw.rar"), nullptr);
    // The same archive served stest2.txt above, so encryption refuses single members, not the
    // whole archive.
    EXPECT_EQ(OpenInput("stest1.txt", false, fixtures + "seektest.rar"), nullptr);
}

} // namespace
