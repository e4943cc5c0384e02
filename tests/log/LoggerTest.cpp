// The log's targets, indentation, cut, banners and ShowError.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "log/Logger.h"

namespace {

// Runs CLogger against a memory block, a C stream, a file and no target at all, and compares what
// arrives there. Text and indentation tests write through MemoryLog and compare the emitted text
// exactly, so a stray character fails them. File tests read the file back in binary mode, so
// newlines in an expected text first go through WithLineEnds where the platform's line end
// matters. The ShowError tests point the process-wide log at a local one and must reset that
// override before the local log dies.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A log file is written in text mode: each newline is stored as the platform's line end.
std::string WithLineEnds(const std::string& text)
{
#ifdef _WIN32
    std::string stored;
    for (const char c : text) {
        stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return stored;
#else
    return text;
#endif
}

// Built from the running test's name, so tests sharing a folder do not overwrite each other's
// files; the suffix separates two files of one test. Call it only inside a test body, because
// current_test_info() is null outside one.
std::string TestFileName(const char* suffix)
{
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
}

// A log over a memory block, as plugins may use it; the block shows exactly what was emitted.
struct MemoryLog {
    char block[4096] = {};
    CLogger log;
    // The log gets one byte less than the block, so the last byte keeps its initial zero and
    // Text() finds an end even when the log is full.
    MemoryLog() { log.OpenMemory(block, sizeof(block) - 1); }
    std::string Text() const { return block; }
};

const std::string kRule = " " + std::string(76, '=') + " ";

} // namespace

TEST(Logger, IndentationFollowsEveryNewline)
{
    MemoryLog m;
    m.log.Write("start");
    m.log.Indent(2);
    m.log.Write("\n  Loading effect %s", "Tunnel");
    m.log.Write(" OK.\n");
    m.log.Indent(2);
    m.log.Write("next");
    m.log.Unindent(2);
    m.log.Write("\nend");
    // The newline ending " OK.\n" is indented at once, by the 2 then in force, so the later
    // Indent(2) does not move "next". "Loading" has four spaces: two of indentation and two from
    // the message itself.
    EXPECT_EQ(m.Text(), "start\n    Loading effect Tunnel OK.\n  next\n  end");
}

TEST(Logger, UnindentNeverGoesBelowZero)
{
    MemoryLog m;
    m.log.Indent(2);
    m.log.Unindent(2);
    m.log.Unindent(2);
    EXPECT_EQ(m.log.GetIndentation(), 0);
    m.log.Indent(2);
    // If the second Unindent had gone to -2 inside, this Indent would only bring it back to 0.
    EXPECT_EQ(m.log.GetIndentation(), 2);
}

TEST(Logger, WithoutTargetNothingIsWrittenOrFormatted)
{
    CLogger log;
    EXPECT_EQ(log.GetTargetKind(), CLogger::TargetNone);
    // A null %s would crash if it were formatted.
    const char* volatile nothing = nullptr;
    // Having no target counts as success, so Write returns true.
    EXPECT_TRUE(log.Write("%s", nothing));
}

TEST(Logger, FormattedTextsAreCutAt999Characters)
{
    struct Case {
        size_t length;
        size_t logged;
    };
    // The lengths straddle the limit: 999 is kept whole and 1000 loses one character. The block
    // holds 4095, so the cut cannot come from the target.
    for (const Case c : {Case{998, 998}, Case{999, 999}, Case{1000, 999}, Case{1200, 999}}) {
        MemoryLog m;
        const std::string text(c.length, 'x');
        m.log.Write("%s", text.c_str());
        EXPECT_EQ(m.Text().size(), c.logged) << "message of " << c.length;
    }
}

TEST(Logger, MemoryTargetDropsWhatDoesNotFitAndCloseResetsIt)
{
    char block[8] = {};
    CLogger log;
    ASSERT_TRUE(log.OpenMemory(block, 4));
    log.Indent(2);
    log.Write("ab\ncd");
    // "ab" and the newline take three of the four bytes, which leaves room for one of the two
    // indentation spaces; "cd" is dropped.
    EXPECT_EQ(std::string(block, 4), "ab\n ");
    EXPECT_EQ(block[4], '\0');
    log.Close();
    EXPECT_EQ(log.GetTargetKind(), CLogger::TargetNone);
    EXPECT_EQ(log.GetIndentation(), 0);
}

TEST(Logger, StreamTargetStaysOpenAtClose)
{
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        CLogger log;
        ASSERT_TRUE(log.OpenStream(stream));
        log.Write("\nline");
        log.Close();
    }
    // The stream still belongs to the caller after Close. The text read back below also shows that
    // no closing banner came between "line" and "+after".
    EXPECT_GE(std::fputs("+after", stream), 0);
    std::rewind(stream);
    char text[32] = {};
    const size_t got = std::fread(text, 1, sizeof(text) - 1, stream);
    EXPECT_EQ(std::string(text, got), "\nline+after");
    std::fclose(stream);
}

TEST(Logger, FileTargetHasBothBannersAndFlushesEveryWrite)
{
    const std::string name = TestFileName(".log");
    {
        CLogger log;
        ASSERT_TRUE(log.Open(name.c_str()));
        EXPECT_EQ(log.GetTargetKind(), CLogger::TargetFile);
        log.Write("\nhello");
        // Flushed after every write: complete even if the process died now.
        EXPECT_NE(ReadFile(name).find(WithLineEnds("\nhello")), std::string::npos);
    }
    // Read only after the scope above has ended, since the log's destruction writes the closing
    // banner.
    const std::string text = ReadFile(name);
    const std::string date = R"(\d{1,2}-\d{1,2}-\d{4}, at \d{1,2}:\d{1,2}:\d{1,2})";
    const std::regex expected(WithLineEnds(kRule + "\n   Brenvik\\^Orbelune log.\n   Created on " + date + "\n" + kRule +
                                           "\n\n\nhello\n\n" + kRule + "\n   Log closed on " + date + "\n" + kRule +
                                           "\n\n"));
    // regex_match must cover the whole text, so anything before the first banner or after the last
    // fails.
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    std::remove(name.c_str());
}

TEST(Logger, SecondOpenFileClosesTheFirstWithoutClosingBanner)
{
    const std::string first = TestFileName("1.log");
    const std::string second = TestFileName("2.log");
    {
        CLogger log;
        log.Open(first.c_str());
        log.Write("\nfirst");
        ASSERT_TRUE(log.OpenFile(second.c_str()));
        log.Write("second");
    }
    const std::string text = ReadFile(first);
    // "\nfirst" is six characters. With CR LF line ends the last six are still the same, so
    // WithLineEnds is not needed.
    EXPECT_EQ(text.substr(text.size() - 6), "\nfirst");
    EXPECT_EQ(text.find("Log closed"), std::string::npos);
    // OpenFile, unlike Open, writes no opening banner: the file begins with the message.
    EXPECT_EQ(ReadFile(second).substr(0, 6), "second");
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(Logger, FileThatCannotBeOpenedIsReportedOnceAndLeavesNoTarget)
{
    CLogger log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(log.OpenFile("no-such-folder/log.txt"));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.GetTargetKind(), CLogger::TargetNone);
    EXPECT_NE(errors.find("Couldn't open no-such-folder/log.txt for output"), std::string::npos) << errors;
    // Open still reports success; the banner goes nowhere.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(log.Open("no-such-folder/log.txt"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.GetTargetKind(), CLogger::TargetNone);
}

TEST(ShowError, LogsTheTextVerbatimAfterShowingIt)
{
    MemoryLog m;
    CLogger::SetInstanceOverride(&m.log);
    ::testing::internal::CaptureStderr();
    // Keep this an EXPECT: an ASSERT would leave the test before the override is reset, and the
    // process-wide log would point at a destroyed object.
    EXPECT_TRUE(ShowError("Couldn't load %s", "100%done.jpg"));
    const std::string box = ::testing::internal::GetCapturedStderr();
    CLogger::SetInstanceOverride(nullptr);
    // The file name contains "%d" on purpose. If the finished message were used as a format again,
    // those two characters would be replaced.
    EXPECT_EQ(m.Text(), "\nERROR - Couldn't load 100%done.jpg");
    EXPECT_NE(box.find("Error!"), std::string::npos);
    EXPECT_NE(box.find("Couldn't load 100%done.jpg"), std::string::npos);
}

TEST(ShowError, CutsLongMessagesAt999Characters)
{
    MemoryLog m;
    CLogger::SetInstanceOverride(&m.log);
    ::testing::internal::CaptureStderr();
    ShowError("%s", std::string(1200, 'e').c_str());
    ::testing::internal::GetCapturedStderr();
    CLogger::SetInstanceOverride(nullptr);
    // The limit applies to the message alone; the nine characters of "\nERROR - " come on top,
    // 1008 in all.
    EXPECT_EQ(m.Text(), "\nERROR - " + std::string(999, 'e'));
}
