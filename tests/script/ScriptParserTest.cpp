// The keyword parser: searches, typed readers, blocks, vectors and cursor rules, each table
// run over the parser's copy of the text and character by character.
#include <cfloat>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/InputFile.h"
#include "script/ParserFixture.h"
#include "TestSystem.h"

namespace {

using P = CScriptParser;

// A TEST_P of this suite runs once for each way of reading; GetParam() goes to ParsedText, which
// attaches the parser accordingly. Expected values are written once, so a row that passes for one
// reading and fails for another shows that the two disagree.
class ScriptParserTest : public testing::TestWithParam<Reading> {};

INSTANTIATE_TEST_SUITE_P(BothReadings, ScriptParserTest,
                         testing::Values(Reading::Copied, Reading::OwnersText, Reading::ByCharacter), ReadingName);

// One search: the text, where the cursor stands before it, and what to look for. nMode is a plain
// int, so that rows can also pass numbers outside the modes, such as 5 and -1, which must find
// nothing.
struct FindCase {
    const char* szText;
    int nCursor;
    const char* szKey;
    int nMode;
    bool bCaseSensitive;
    int nExpected;        // also where the cursor must stand; -1: cursor unchanged
};

TEST_P(ScriptParserTest, FindHonoursModesCaseAndTheRestartRule)
{
    // A whole-text search starts at offset 0 wherever the cursor is: from 5 the key at 2 is still
    // found. In "0\n#a x\n#b" the cursor at 5 is on the line from 2 to 6, so SEARCH_LINE finds
    // "#a" at 2 but misses "#b" at 7, while SEARCH_FROM_LINE_START reaches both.
    const FindCase cases[] = {
        {"x #demostart = 1", 0, "#DemoStart", P::SEARCH_WHOLE_TEXT, false, 2},
        {"x #DEMOSTART = 1", 5, "#DemoStart", P::SEARCH_WHOLE_TEXT, false, 2},
        {"x #DEMOSTART = 1", 0, "#DemoStart", P::SEARCH_WHOLE_TEXT, true, -1},
        {"#Resources {", 0, "#Resource", P::SEARCH_WHOLE_TEXT, false, 0},
        // After a mismatch the scan goes on with the next character: "#b" is not found
        // in "a##b", because the second "#" is only compared with "b".
        {"a##b", 0, "#b", P::SEARCH_WHOLE_TEXT, false, -1},
        {"a# #b", 0, "#b", P::SEARCH_WHOLE_TEXT, false, 3},
        {"#a x #a", 3, "#a", P::SEARCH_FROM_CURSOR, false, 5},
        {"#a x", 3, "#a", P::SEARCH_FROM_CURSOR, false, -1},
        {"x\n#a", 0, "#a", P::SEARCH_REST_OF_LINE, false, -1},
        {"x #a\n", 0, "#a", P::SEARCH_REST_OF_LINE, false, 2},
        {"#a x\n#b", 3, "#a", P::SEARCH_REST_OF_LINE, false, -1},
        {"0\n#a x\n#b", 5, "#a", P::SEARCH_LINE, false, 2},
        {"0\n#a x\n#b", 5, "#b", P::SEARCH_LINE, false, -1},
        {"0\n#a x\n#b", 5, "#b", P::SEARCH_FROM_LINE_START, false, 7},
        {"0\n#a x\n#b", 5, "#a", P::SEARCH_FROM_LINE_START, false, 2},
        // The LF that ends a line-limited search is still compared.
        {"ab\ncd", 0, "b\n", P::SEARCH_REST_OF_LINE, false, 1},
        {"ab\ncd", 0, "b\nc", P::SEARCH_REST_OF_LINE, false, -1},
        {"key", 0, "key", 5, false, -1},
        {"key", 0, "key", -1, false, -1},
        {"ke", 0, "key", P::SEARCH_WHOLE_TEXT, false, -1},
        // Keys longer than sixteen characters: the characters beyond the sixteenth decide,
        // in either case, and the text may end within them.
        {"#abcdefghijklmnoPQ #ABCDEFGHIJKLMNOPQR", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, false, 19},
        {"#abcdefghijklmnopQ #abcdefghijklmnopqr", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, true, 19},
        {"#abcdefghijklmnopqRx", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, true, -1},
        {"#abcdefghijklmnopq", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, false, -1},
        {"#abcdefghijklmnop#abcdefghijklmnopqr", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, false, -1},
        {"#abcdefghijklmnop #abcdefghijklmnopqr", 0, "#abcdefghijklmnopqr", P::SEARCH_WHOLE_TEXT, false, 18},
        {"#abcdefghijklmno\n#abcdefghijklmnopqr", 0, "#abcdefghijklmnopqr", P::SEARCH_REST_OF_LINE, false, -1},
    };
    // The restart rule holds for long keys too: in "#abcdefghijklmnop#abc..." the second "#", at
    // 17, is used up by the comparison with "q", so nothing is found. With a space at 17 the "#"
    // at 18 begins a new match.
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.szText) + " / " + c.szKey + " mode " + std::to_string(c.nMode));
        ParsedText text(c.szText, GetParam(), c.nCursor);
        EXPECT_EQ(text.Parser().Find(c.szKey, c.nMode, c.bCaseSensitive), c.nExpected);
        // A match leaves the cursor on the key's first character, a miss puts it back where it
        // was. Callers that try optional keys one after another depend on that.
        EXPECT_EQ(text.Cursor(), c.nExpected < 0 ? c.nCursor : c.nExpected);
    }
}

// A text, the cursor before the call and the cursor expected after it.
struct LineStartCase {
    const char* szText;
    int nCursor;
    int nExpected;
};

TEST_P(ScriptParserTest, GoToLineStartFindsTheCursorsLine)
{
    // In "ab\ncd" a cursor at 4 is on the "d"; the LF before it is at 2, so the line starts at 3.
    const LineStartCase cases[] = {
        {"abc", 1, 0},              // the second character goes to offset 0
        {"\nabc", 1, 0},            // offsets 0 and 1 always go to 0
        {"ab\ncd", 4, 3},
        {"ab\ncd", 5, 3},           // at the end of the text
        {"ab\ncd\n", 5, 3},         // on the LF ending a line
        {"ab\r\ncd\r\n", 7, 4},     // on the LF of a CR LF pair
        {"ab\r\n\r\n", 5, 5},       // an empty CR LF line keeps the cursor
        {"ab\n\n", 3, 3},           // an empty LF line is the cursor's own line
        {"ab\ncd\n", 6, 6},         // at the end, after a final LF
    };
    for (const LineStartCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.szText)) + " at " + std::to_string(c.nCursor));
        ParsedText text(c.szText, GetParam(), c.nCursor);
        // True in each row, also where the cursor already stands at the line start and does not
        // move.
        EXPECT_TRUE(text.Parser().GoToLineStart());
        EXPECT_EQ(text.Cursor(), c.nExpected);
    }
}

TEST_P(ScriptParserTest, SkipWhitespaceCountsLineFeedsUnlessTheTextEnds)
{
    {
        // The LFs are at 3 and 5 and the "x" at 7: two lines are counted, and the CR is skipped
        // without counting.
        ParsedText text(" \t\r\n \n x", GetParam());
        EXPECT_EQ(text.Parser().SkipWhitespace(), 2);
        EXPECT_EQ(text.Cursor(), 7);
    }
    {
        // Two LFs are passed but the result is 0, because no text follows them; the cursor still
        // goes to the end. A caller cannot take 0 to mean that the line was not left.
        ParsedText text(" \n\n ", GetParam());
        EXPECT_EQ(text.Parser().SkipWhitespace(), 0);
        EXPECT_EQ(text.Cursor(), 4);
    }
}

TEST_P(ScriptParserTest, ReadTokenAndReadUntil)
{
    ParsedText text("abc\tdef\"x\ny\"", GetParam());
    std::string strToken = "old";
    // The token replaces the old content and ends before the tab at 3, which stays unread.
    EXPECT_TRUE(text.Parser().ReadToken(&strToken));
    EXPECT_EQ(strToken, "abc");
    EXPECT_EQ(text.Cursor(), 3);

    // ReadUntil appends, unlike ReadToken, so the text already in the string stays in front.
    std::string strUntil = "kept:";
    EXPECT_TRUE(text.Parser().ReadUntil(&strUntil, '"'));
    EXPECT_EQ(strUntil, "kept:\tdef");
    EXPECT_EQ(text.Cursor(), 7);
    // The cursor stands on the quote at 7, not behind it. Without this step the next ReadUntil
    // would meet the same quote again.
    EXPECT_TRUE(text.Parser().Skip(1));
    // A line feed does not end the reading; it becomes part of the text.
    EXPECT_TRUE(text.Parser().ReadUntil(&strUntil, '"'));
    EXPECT_EQ(strUntil, "kept:\tdefx\ny");

    // When the end character is missing, neither the string nor the cursor changes, though the
    // rest of the text was searched.
    std::string strMissing = "same";
    EXPECT_FALSE(text.Parser().ReadUntil(&strMissing, '}'));
    EXPECT_EQ(strMissing, "same");
    EXPECT_EQ(text.Cursor(), 11);

    // Built with an explicit length, so the zero byte and the text behind it stay in. The token
    // ends at the zero byte.
    ParsedText ending(std::string("ab\0cd", 5), GetParam());
    EXPECT_TRUE(ending.Parser().ReadToken(&strToken));
    EXPECT_EQ(strToken, "ab");
}

// For rows with bRead false, nValue is not used; the test then checks that the variable kept its
// preset.
struct IntCase {
    const char* szText;
    int nMode;
    bool bRead;
    int nValue;
};

TEST_P(ScriptParserTest, ReadIntFollowsTheLineRuleOfItsMode)
{
    // In the line mode, key, separator and value must share a line; the whole-text and from-cursor
    // modes let line feeds stand between them. Digits are read as far as they go, a token without
    // any gives 0, and values beyond the range stop at its ends. The smallest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus applies.
    const IntCase cases[] = {
        {"#Layer=3", P::SEARCH_WHOLE_TEXT, true, 3},
        {"#Layer = 3", P::SEARCH_WHOLE_TEXT, true, 3},
        {"#Layer\n=\n3", P::SEARCH_WHOLE_TEXT, true, 3},
        {"#Layer\n=\n3", P::SEARCH_FROM_CURSOR, true, 3},
        {"#Layer=3", P::SEARCH_LINE, true, 3},
        {"#Layer = 3", P::SEARCH_LINE, true, 3},
        {"#Layer\n=\n3", P::SEARCH_LINE, false, 0},
        {"#Layer =\n3", P::SEARCH_LINE, false, 0},
        {"#Layer : 3", P::SEARCH_WHOLE_TEXT, false, 0},
        {"#Layer = -12x", P::SEARCH_WHOLE_TEXT, true, -12},
        {"#Layer = x12", P::SEARCH_WHOLE_TEXT, true, 0},
        {"#Layer = 99999999999", P::SEARCH_WHOLE_TEXT, true, 2147483647},
        {"#Layer = -99999999999", P::SEARCH_WHOLE_TEXT, true, -2147483647 - 1},
        {"#Layer = -2147483648", P::SEARCH_WHOLE_TEXT, true, -2147483647 - 1},
        {"#Layer = +7", P::SEARCH_WHOLE_TEXT, true, 7},
        {"#Layer = \v5", P::SEARCH_WHOLE_TEXT, true, 5},   // atoi skips the white space a token keeps
        // The separator is the last thing in the text: an empty token, read as 0.
        {"#Layer = \n ", P::SEARCH_WHOLE_TEXT, true, 0},
        {"#Layer =", P::SEARCH_LINE, true, 0},
        {"#Layer", P::SEARCH_WHOLE_TEXT, false, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.szText)) + " mode " + std::to_string(c.nMode));
        ParsedText text(c.szText, GetParam());
        // A value that no row expects, so a failed read that wrote something is noticed.
        int nValue = -777;
        EXPECT_EQ(text.Parser().ReadInt("#Layer", '=', &nValue, c.nMode), c.bRead);
        EXPECT_EQ(nValue, c.bRead ? c.nValue : -777);
        if (!c.bRead) {
            // The key itself may have been found; a failure later in the entry still takes the
            // cursor back to the start.
            EXPECT_EQ(text.Cursor(), 0);
        }
    }
}

TEST_P(ScriptParserTest, ReadFloatReadsLeadingNumbersAndLeavesTheCursorOnTheTerminator)
{
    // A true result tells that the key, the separator and a token were there, not that the token
    // was a number: "abc" succeeds with 0, and 1e999 succeeds with infinity.
    struct { const char* szText; float fValue; } cases[] = {
        {"#DemoLength = 120.5 ", 120.5f}, {"#DemoLength = abc", 0.0f}, {"#DemoLength=1e3s", 1000.0f},
        {"#DemoLength = -0.25\n", -0.25f}, {"#DemoLength = 1e999", HUGE_VALF},
        // Hexadecimal, infinity and NaN are no numbers to the Windows runtime: the leading 0,
        // or 0, on every platform.
        {"#DemoLength = 0x10", 0.0f}, {"#DemoLength = -0X1A ", 0.0f}, {"#DemoLength = 0x1p4", 0.0f},
        {"#DemoLength = +0x10", 0.0f}, {"#DemoLength = nan", 0.0f}, {"#DemoLength = -inf", 0.0f},
        {"#DemoLength = INFINITY", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szText);
        ParsedText text(c.szText, GetParam());
        float fValue = -1.0f;
        // The key is given in lower case while the texts have capitals, so this also checks that
        // the typed readers ignore case.
        EXPECT_TRUE(text.Parser().ReadFloat("#demolength", '=', &fValue, P::SEARCH_WHOLE_TEXT));
        EXPECT_EQ(fValue, c.fValue);
        const std::string strText = c.szText;
        // The expected end is the first space or LF after the value. In "#DemoLength = 120.5 " the
        // equals sign is at 12, the search starts at 14 and the space is at 19. The whole token is
        // passed, even where just its front was a number, as in "1e3s".
        const size_t nEnd = strText.find_first_of(" \n", strText.find('=') + 2);
        EXPECT_EQ(text.Cursor(), static_cast<int>(nEnd == std::string::npos ? strText.size() : nEnd));
    }
}

// Numbers as scripts write them, and longer ones around the limits of exact arithmetic
// (18 digits, 2^53, exponents): every one reads as the C library's strtod
// rounds it, narrowed to a float.
TEST(ScriptParserNumbers, ReadFloatRoundsLikeStrtod)
{
    // A fixed seed, so that each run tests the same tokens and a failure can be repeated.
    unsigned nSeed = 4242;
    const auto random = [&nSeed](unsigned nBound) {
        // Unsigned arithmetic wraps by definition. The result is taken from bit 16 upwards because
        // the low bits of such a generator repeat after a few steps.
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) % nBound;
    };
    // Picked by hand: 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; "7.5.5"
    // must end at its second point; 3.4e38 still fits a float and 3.5e38 does not.
    std::vector<std::string> tokens = {"9007199254740993", "9007199254740992.5", "0.1", "-0", "-.5", "1.",
                                       "123456789012345678", "1234567890123456789", "0.0000000000000000000001",
                                       "0.00000000000000000000001", "1e5", "2.5E-3", "7.5.5", "3.4e38",
                                       "3.5e38"};
    // Builds an optional minus, up to 20 digits, perhaps a point with up to 25 more, and now and
    // then an exponent from -30 to 30. Both digit counts can be 0, so tokens such as "", "-." and
    // "e5" turn up as well.
    for (int i = 0; i < 5000; ++i) {
        std::string strToken = random(4) == 0 ? "-" : "";
        // The bound is drawn once, in the initialiser; the loop then counts it down.
        for (unsigned n = random(21); n > 0; --n) {
            strToken += static_cast<char>('0' + random(10));
        }
        if (random(3) != 0) {
            strToken += '.';
            for (unsigned n = random(26); n > 0; --n) {
                strToken += static_cast<char>('0' + random(10));
            }
        }
        if (random(8) == 0) {
            // The cast to int comes before the subtraction; in unsigned arithmetic, 5 - 30 would
            // wrap to a huge number.
            strToken += "e" + std::to_string(static_cast<int>(random(61)) - 30);
        }
        tokens.push_back(strToken);
    }
    for (const std::string& strToken : tokens) {
        SCOPED_TRACE(strToken);
        ParsedText text("#Value = " + strToken, Reading::Copied);
        float fValue = 0.0f;
        ASSERT_TRUE(text.Parser().ReadFloat("#Value", '=', &fValue, P::SEARCH_WHOLE_TEXT));
        // A token without a digit is no number: 0, not the -0 that MinGW's strtod gives "-.".
        const bool bNumber = strToken.find_first_of("0123456789") < strToken.find_first_of("eE");
        const double dExpected = bNumber ? std::strtod(strToken.c_str(), nullptr) : 0.0;
        // Values outside the float range are mapped to infinity by hand, because the conversion of
        // such a double to float is undefined in C++.
        const float fExpected = dExpected > FLT_MAX ? HUGE_VALF : dExpected < -FLT_MAX ? -HUGE_VALF : static_cast<float>(dExpected);
        // The sign is compared on its own, since -0 and 0 are equal to the check below.
        EXPECT_EQ(std::signbit(fValue), std::signbit(fExpected));
        EXPECT_EQ(fValue, fExpected);
    }
}

// A desktop in a comma-decimal language must not turn "120.5" into 120. The locale is
// compiled into a temporary folder when the system does not have it.
TEST(ScriptParserNumbers, ReadFloatIgnoresACommaDecimalLocale)
{
    // setlocale returns null for a locale the system lacks and leaves the current one in force, so
    // the attempts can follow each other.
    const char* szLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!szLocale) {
        szLocale = std::setlocale(LC_NUMERIC, "German_Germany.1252"); // its name on Windows
    }
    if (!szLocale) {
        const std::string strFolder = testing::TempDir() + "orbelune-locales";
        const std::string strCommand = "mkdir -p " + strFolder + " && localedef -i de_DE -f UTF-8 " + strFolder +
                                       "/de_DE.UTF-8 >/dev/null 2>&1";
        // The two commands are joined with &&, so 0 means that the folder exists and the locale
        // was compiled.
        if (std::system(strCommand.c_str()) == 0) {
            // Must be set before the next setlocale, which looks in this folder for the locale
            // just made.
            SetTestEnvironment("LOCPATH", strFolder.c_str());
            szLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    if (!szLocale) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale and localedef could not make one";
    }
    // If the C library still read a point here, the checks below would pass without testing
    // anything.
    ASSERT_EQ(std::atof("120.5"), 120.0);   // the locale really reads commas
    for (Reading reading : {Reading::Copied, Reading::OwnersText, Reading::ByCharacter}) {
        // Runs on each way of reading, and through the vector reader as well, whose components are
        // also decimal numbers.
        ParsedText text("#DemoLength = 120.5 #Window = (0.5, 2.25)", reading);
        float fValue = 0.0f;
        float afPair[2] = {};
        EXPECT_TRUE(text.Parser().ReadFloat("#DemoLength", '=', &fValue, P::SEARCH_WHOLE_TEXT));
        EXPECT_TRUE(text.Parser().ReadVector2("#Window", '=', afPair, P::SEARCH_WHOLE_TEXT));
        EXPECT_EQ(fValue, 120.5f);
        EXPECT_EQ(afPair[1], 2.25f);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // loop above uses EXPECT, which lets a failed check still arrive here.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_P(ScriptParserTest, ReadBoolAcceptsOnlyTrueAndFalse)
{
    // In rows that fail, bValue just sets the preset, which is its opposite.
    struct { const char* szText; bool bRead; bool bValue; } cases[] = {
        {"#Fullscreen = TRUE", true, true}, {"#Fullscreen = false", true, false},
        {"#Fullscreen = FaLsE\n", true, false}, {"#Fullscreen = yes", false, false},
        {"#Fullscreen = truee", false, false}, {"#Fullscreen = ", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szText);
        // The text is moved behind "pad " and the cursor set to 2, so that a cursor put back after
        // a failure differs from one sent to the start of the text and from one left on the key.
        ParsedText text(std::string("pad ") + c.szText, GetParam(), 2);
        // Starts as the opposite of the expected value, so a read that succeeds without writing is
        // caught.
        bool bValue = !c.bValue;
        EXPECT_EQ(text.Parser().ReadBool("#Fullscreen", '=', &bValue, P::SEARCH_WHOLE_TEXT), c.bRead);
        if (c.bRead) {
            EXPECT_EQ(bValue, c.bValue);
        } else {
            EXPECT_EQ(bValue, !c.bValue);
            EXPECT_EQ(text.Cursor(), 2);
        }
    }
}

TEST_P(ScriptParserTest, ReadStringTakesTheQuotedTextUnchanged)
{
    // The cursor ends on the closing quote: in the first row the opening one is at 8, "intro"
    // takes 9 to 13 and the closing one is at 14. A backslash has no special meaning, so the quote
    // after it ends the string. The line rule reaches as far as the opening quote; the quoted text
    // may itself run over several lines.
    struct { const char* szText; int nMode; bool bRead; const char* szValue; int nCursor; } cases[] = {
        {"#Name = \"intro\" x", P::SEARCH_WHOLE_TEXT, true, "intro", 14},
        {"#Name=\"\"", P::SEARCH_WHOLE_TEXT, true, "", 7},
        {"#Name = \"two\nlines\"", P::SEARCH_LINE, true, "two\nlines", 18},
        {"#Name = \"a\\\"", P::SEARCH_WHOLE_TEXT, true, "a\\", 11},
        {"#Name = \"open", P::SEARCH_WHOLE_TEXT, false, "", 0},
        {"#Name = intro", P::SEARCH_WHOLE_TEXT, false, "", 0},
        {"#Name =\n\"intro\"", P::SEARCH_LINE, false, "", 0},
        {"#Name =\n\"intro\"", P::SEARCH_FROM_CURSOR, true, "intro", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.szText)));
        ParsedText text(c.szText, GetParam());
        std::string strValue = "untouched";
        EXPECT_EQ(text.Parser().ReadString("#Name", '=', &strValue, c.nMode), c.bRead);
        EXPECT_EQ(strValue, c.bRead ? c.szValue : "untouched");
        EXPECT_EQ(text.Cursor(), c.nCursor);
    }
}

TEST_P(ScriptParserTest, ReadBlockNestedAndFlat)
{
    // Nested reading counts inner pairs: in the first row the block opens at 2, the pair at 6 and
    // 10 is part of it, and the brace at 14 closes it. The cursor ends behind the closing
    // character, at 15, unlike ReadString, which stays on its quote. Flat reading takes the first
    // closing character, which lets "(" and "," cut the first component out of a vector.
    struct { const char* szText; char cOpen, cClose; int nMode; bool bNested; bool bRead; const char* szBlock; int nCursor; } cases[] = {
        {"x { a { b } c } y", '{', '}', P::SEARCH_FROM_CURSOR, true, true, " a { b } c ", 15},
        {"x { a { b }", '{', '}', P::SEARCH_FROM_CURSOR, true, false, "", 0},
        {"x {}", '{', '}', P::SEARCH_FROM_CURSOR, true, true, "", 4},
        {"x\n\n{ a\n}", '{', '}', P::SEARCH_FROM_CURSOR, true, true, " a\n", 8},
        {"x <a <b> c> #Time", '<', '>', P::SEARCH_LINE, true, true, "a <b> c", 11},
        {"x\n<a>", '<', '>', P::SEARCH_LINE, true, false, "", 0},
        {"(800, 600)", '(', ',', P::SEARCH_REST_OF_LINE, false, true, "800", 5},
        {"(800)", '(', ',', P::SEARCH_REST_OF_LINE, false, false, "", 0},
        {"x y", '{', '}', P::SEARCH_FROM_CURSOR, true, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.szText)));
        ParsedText text(c.szText, GetParam());
        std::string strBlock = "untouched";
        // Text before the opening character is skipped, within the limits of the mode: "x\n<a>"
        // fails because the line ends before the bracket.
        EXPECT_EQ(text.Parser().ReadBlock(c.cOpen, c.cClose, &strBlock, c.nMode, c.bNested), c.bRead);
        EXPECT_EQ(strBlock, c.bRead ? c.szBlock : "untouched");
        EXPECT_EQ(text.Cursor(), c.nCursor);
    }
}

TEST_P(ScriptParserTest, ReadVectorsOfTwoAndFour)
{
    // Line feeds are accepted inside the parentheses and before the equals sign, but the opening
    // parenthesis must stand on the line of the equals sign, even though the mode is the whole
    // text.
    struct { const char* szText; bool bRead; float afValue[2]; } pairs[] = {
        {"#Window = (800,600)", true, {800, 600}},
        {"#Window = (800, 600)", true, {800, 600}},
        {"#Window = ( 800 , 600 )", true, {800, 600}},
        {"#Window = (1024.9,\n 768\n)", true, {1024.9f, 768}},
        {"#Window\n=(800, 600)", true, {800, 600}},
        {"#Window\n=\n(800, 600)", false, {0, 0}},
        {"#Window =\n(800, 600)", false, {0, 0}},
        {"#Window = (800, 600", false, {0, 0}},
        {"#Window (800, 600)", false, {0, 0}},
    };
    for (const auto& c : pairs) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.szText)));
        ParsedText text(c.szText, GetParam());
        // No row has a negative component, so -1 after a failure shows that nothing was written.
        float afValue[2] = {-1, -1};
        EXPECT_EQ(text.Parser().ReadVector2("#Window", '=', afValue, P::SEARCH_WHOLE_TEXT), c.bRead);
        if (c.bRead) {
            EXPECT_EQ(afValue[0], c.afValue[0]);
            EXPECT_EQ(afValue[1], c.afValue[1]);
            // The cursor ends on the closing parenthesis, not behind it.
            EXPECT_EQ(text.Cursor(), static_cast<int>(std::string(c.szText).rfind(')')));
        } else {
            EXPECT_EQ(afValue[0], -1);
            EXPECT_EQ(text.Cursor(), 0);
        }
    }
    // Four components of different lengths, with a further key behind them that must stay unread.
    ParsedText text("#Viewport = (0.5, 0.5, 1, 0.75) #Other", GetParam());
    float afViewport[4] = {};
    EXPECT_TRUE(text.Parser().ReadVector4("#Viewport", '=', afViewport, P::SEARCH_WHOLE_TEXT));
    EXPECT_EQ(afViewport[0], 0.5f);
    EXPECT_EQ(afViewport[1], 0.5f);
    EXPECT_EQ(afViewport[2], 1.0f);
    EXPECT_EQ(afViewport[3], 0.75f);
    // The opening parenthesis is at 12 and the closing one at 30.
    EXPECT_EQ(text.Cursor(), 30);
}

TEST_P(ScriptParserTest, OptionalKeysMayBeTriedInAnyOrder)
{
    // "#B" stands before "#A", and the cursor starts inside the first entry, so neither the order
    // of the calls nor the cursor matches the text.
    ParsedText text("#B = 2\n#A = \"x\"\n", GetParam(), 3);
    CScriptParser& parser = text.Parser();
    int nValue = 0;
    std::string strValue;
    bool bValue = false;
    float afPair[2] = {};
    // Four ways to fail: the key is missing, the value has no quote, it is neither true nor false,
    // and it has no parenthesis.
    EXPECT_FALSE(parser.ReadInt("#C", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_FALSE(parser.ReadString("#B", '=', &strValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_FALSE(parser.ReadBool("#B", '=', &bValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_FALSE(parser.ReadVector2("#A", '=', afPair, P::SEARCH_WHOLE_TEXT));
    // Checked once after the four failures, as each had to give the cursor back to the next.
    EXPECT_EQ(text.Cursor(), 3);
    EXPECT_TRUE(parser.ReadString("#A", '=', &strValue, P::SEARCH_WHOLE_TEXT));
    // The cursor is now behind "#B", at the end of the "#A" entry; the whole-text mode still finds
    // the earlier key.
    EXPECT_TRUE(parser.ReadInt("#B", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_EQ(strValue, "x");
    EXPECT_EQ(nValue, 2);
}

TEST(ScriptParserWithoutStream, EveryOperationFails)
{
    CScriptParser parser;
    std::string strOut;
    int nValue = 0;
    float afValue[4] = {};
    // Passing null is how the other tests detach a parser; the result is false because there is no
    // stream afterwards.
    EXPECT_FALSE(parser.Attach(nullptr));
    EXPECT_EQ(parser.Find("#A", P::SEARCH_WHOLE_TEXT, false), -1);
    // 0 is also the result at the end of a text, so it does not tell a missing stream from an
    // empty rest.
    EXPECT_EQ(parser.SkipWhitespace(), 0);
    EXPECT_FALSE(parser.Rewind());
    EXPECT_FALSE(parser.ReadToken(&strOut));
    EXPECT_FALSE(parser.ReadInt("#A", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_FALSE(parser.ReadBlock('{', '}', &strOut, P::SEARCH_WHOLE_TEXT, true));
    EXPECT_FALSE(parser.ReadVector4("#A", '=', afValue, P::SEARCH_WHOLE_TEXT));

    CInputMemory closed;
    // A closed stream can be attached, since it may be opened later; until then the operations
    // fail as they do without a stream.
    EXPECT_TRUE(parser.Attach(&closed));
    EXPECT_EQ(parser.Find("#A", P::SEARCH_WHOLE_TEXT, false), -1);
    EXPECT_FALSE(parser.GoToLineStart());
}

// The owner's text is searched in place, so it must be the stream's: one of another length
// cannot be, and the stream is copied instead.
TEST(ScriptParserCopy, SearchesTheOwnersTextOnlyWhenItHasTheStreamsLength)
{
    // The stream and the two owner's texts carry different numbers, so the value read tells which
    // text was searched.
    const std::string strStream = "#A = 1";
    // The zero padding follows the text and is not part of it: the view passed below has length 6,
    // the length of "#A = 2".
    const std::string strSameLength = std::string("#A = 2") + std::string(CScriptParser::kTextPadding, '\0');
    const std::string strLonger = std::string("#A = 33") + std::string(CScriptParser::kTextPadding, '\0');
    CInputMemory input;
    input.Open(strStream.data(), static_cast<int>(strStream.size()));
    CScriptParser parser;
    int nValue = 0;
    ASSERT_TRUE(parser.AttachWithText(&input, std::string_view(strSameLength.data(), 6)));
    EXPECT_TRUE(parser.ReadInt("#A", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    // The 2 comes from the owner's text, while the stream holds 1.
    EXPECT_EQ(nValue, 2);
    // The stream's cursor moves as if the stream had been read itself.
    EXPECT_EQ(input.Tell(), 6);
    ASSERT_TRUE(parser.AttachWithText(&input, std::string_view(strLonger.data(), 7)));
    EXPECT_TRUE(parser.ReadInt("#A", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    // A view of 7 characters does not fit a stream of 6, so the value is the stream's 1 and not
    // 33.
    EXPECT_EQ(nValue, 1);
    parser.Attach(nullptr);
}

TEST(ScriptParserCopy, FollowsAStreamReopenedBeforeAttaching)
{
    const std::string strFirst = "#A = 1";
    const std::string strSecond = "#A = 22";
    CInputMemory input;
    CScriptParser parser;
    int nValue = 0;
    parser.Attach(&input);   // attached while closed: the text is copied on first use
    input.Open(strFirst.data(), static_cast<int>(strFirst.size()));
    EXPECT_TRUE(parser.ReadInt("#A", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_EQ(nValue, 1);
    input.Close();
    input.Open(strSecond.data(), static_cast<int>(strSecond.size()));
    // The same stream object now holds another text. Attaching it again makes the parser take the
    // new text; the 22 below shows that nothing of the first one is used.
    parser.Attach(&input);
    EXPECT_TRUE(parser.ReadInt("#A", '=', &nValue, P::SEARCH_WHOLE_TEXT));
    EXPECT_EQ(nValue, 22);
    EXPECT_EQ(input.Tell(), 7);
}

} // namespace

namespace {

// A script written on Windows, read through a text-mode file: CR LF arrives as LF, so the
// parser reads it character by character, and the line-limited readers still see lines.
TEST(ScriptParserTextFile, ReadsCrLfTextThroughATextModeFile)
{
    const std::string strPath = testing::TempDir() + "orbelune-crlf-script.txt";
    // Written in binary mode, so that the CR LF pairs reach the file unchanged on each platform.
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    const std::string strText = "#DemoSettings {\r\n  #DemoLength = 12.5\r\n}\r\n"
                                "#Effect #Name = \"intro\"\r\n#Class = \"Fade\" { #Layer = 2 }\r\n";
    std::fwrite(strText.data(), 1, strText.size(), pFile);
    std::fclose(pFile);

    CInputFile file;
    ASSERT_TRUE(file.Open(strPath, true));
    CScriptParser parser;
    parser.Attach(&file);
    std::string strBlock;
    EXPECT_EQ(parser.Find("#demosettings", P::SEARCH_WHOLE_TEXT, false), 0);
    // Find has left the cursor on the key, so the first brace from there opens this key's block.
    EXPECT_TRUE(parser.ReadBlock('{', '}', &strBlock, P::SEARCH_FROM_CURSOR, true));
    // The file has CR LF at both places; the CRs are gone from the block.
    EXPECT_EQ(strBlock, "\n  #DemoLength = 12.5\n");
    // Checked for being found, not for an exact number, because offsets in a text-mode file need
    // not equal the count of characters read.
    EXPECT_GE(parser.Find("#Effect", P::SEARCH_FROM_CURSOR, false), 0);
    std::string strName;
    std::string strClass;
    EXPECT_TRUE(parser.ReadString("#Name", '=', &strName, P::SEARCH_LINE));
    EXPECT_EQ(strName, "intro");
    // "#Class" stands on the line after "#Effect", out of reach of the line mode. The failure puts
    // the cursor back, so the search from the cursor in the next call finds it.
    EXPECT_FALSE(parser.ReadString("#Class", '=', &strClass, P::SEARCH_LINE));
    EXPECT_TRUE(parser.ReadString("#Class", '=', &strClass, P::SEARCH_FROM_CURSOR));
    EXPECT_EQ(strClass, "Fade");
    int nLayer = 0;
    EXPECT_TRUE(parser.ReadInt("#Layer", '=', &nLayer, P::SEARCH_FROM_CURSOR));
    EXPECT_EQ(nLayer, 2);
    parser.Attach(nullptr);
    file.Close();
    // Removed after the file is closed, as Windows does not delete a file that is still open.
    std::remove(strPath.c_str());
}

} // namespace

namespace {

// A small alphabet, so that random texts often contain a key or most of one. "#" stands in it
// twice and is drawn twice as often, since keys mostly begin with it.
const char kDifferentialAlphabet[] = "##aAbB= \n\r\"{}<>(),1.x";
// Several keys repeat their own beginning, such as "##a" and "#a#", which is where the restart
// rule decides between a match and a miss. "#b\n" reaches across the end of a line-limited search.
const char* const kDifferentialKeys[] = {"#a",   "##",   "#ab",  "a#",   "aA",   "#b\n", "#",    "b",
                                         "#A=",  "##a",  "x1",   "#aba", "#aab", "#a#",  "#Ab=", "#abAB"};

// A small random generator, the same on every platform.
class DifferentialRandom {
public:
    // Gives 0 to nBound - 1; nBound must not be 0, as it is a divisor.
    unsigned operator()(unsigned nBound)
    {
        m_nSeed = m_nSeed * 1103515245u + 12345u;
        return (m_nSeed >> 16) % nBound;
    }

private:
    // A fixed start, so each test that creates a generator draws the same sequence on each run.
    unsigned m_nSeed = 12345;
};

// A random text made of the characters the formats care about.
std::string RandomText(DifferentialRandom& random)
{
    std::string strText;
    // 0 to 39 characters, the empty text included.
    const unsigned nLength = random(40);
    for (unsigned i = 0; i < nLength; ++i) {
        // The size less one leaves out the terminating zero of the alphabet.
        strText += kDifferentialAlphabet[random(sizeof(kDifferentialAlphabet) - 1)];
    }
    return strText;
}

// One random operation of the parser: its arguments drawn from random, its result and out
// value returned.
struct DifferentialOperation {
    // The members are initialised in the order of their declaration, key, mode, case, operation,
    // and each takes a draw. Reordering the declarations would change the tested sequence. Modes
    // run from -1 to 5, so the two invalid numbers at the ends are drawn as well.
    explicit DifferentialOperation(DifferentialRandom& random)
        : strKey(kDifferentialKeys[random(sizeof(kDifferentialKeys) / sizeof(kDifferentialKeys[0]))]),
          nMode(static_cast<int>(random(7)) - 1), bCaseSensitive(random(2) == 0), nOperation(random(7))
    {
    }

    std::string Describe() const
    {
        return " key " + testing::PrintToString(strKey) + " mode " + std::to_string(nMode) + " operation " +
               std::to_string(nOperation);
    }

    // Performs the drawn operation and turns its result into an int, so that the tests compare one
    // number and one string whatever the operation was. Operations that have no text to return
    // leave pOut empty.
    int Run(CScriptParser& parser, std::string* pOut) const
    {
        float afValue[4] = {};
        int nResult;
        switch (nOperation) {
        case 0: return parser.Find(strKey, nMode, bCaseSensitive);
        case 1: return parser.ReadRawValue(strKey, '=', pOut, nMode);
        case 2: return parser.ReadString(strKey, '=', pOut, nMode);
        case 3: return parser.ReadBlock('{', '}', pOut, nMode, true);
        case 4: return parser.ReadBlock('(', ',', pOut, nMode, false);
        case 5:
            // The components go into the out string, so that a difference in them is noticed too;
            // after a failed read they show what the array then holds.
            nResult = parser.ReadVector2(strKey, '=', afValue, nMode);
            *pOut = std::to_string(afValue[0]) + "," + std::to_string(afValue[1]);
            return nResult;
        default:
            // A statement of its own, because the operands of one expression may be evaluated in
            // either order and the line start must be found first.
            nResult = parser.GoToLineStart();
            // Two results in one number: a true line start and 3 line feeds give 31.
            return nResult + 10 * parser.SkipWhitespace();
        }
    }

    std::string strKey;
    int nMode;
    bool bCaseSensitive;
    unsigned nOperation;
};

// Index 0 is the reading one character at a time, the reference the two others are compared with.
constexpr Reading kDifferentialReadings[] = {Reading::ByCharacter, Reading::Copied, Reading::OwnersText};

// The fast searches (on the copy and on the owner's text) against the character-by-
// character reading, on random texts: every result, out value and cursor agrees.
TEST(ScriptParserDifferential, CopiedAndCharacterReadingsAgree)
{
    DifferentialRandom random;
    for (int nRound = 0; nRound < 20000; ++nRound) {
        const std::string strText = RandomText(random);
        // The + 1 lets the cursor stand at the end of the text and keeps the bound from being 0
        // when the text is empty.
        const int nCursor = static_cast<int>(random(static_cast<unsigned>(strText.size()) + 1));
        const DifferentialOperation operation(random);
        // Text, cursor and operation together are enough to repeat a failing round by hand.
        SCOPED_TRACE(testing::PrintToString(strText) + " cursor " + std::to_string(nCursor) + operation.Describe());
        std::string astrOut[3];
        int anResult[3];
        int anCursor[3];
        for (int r = 0; r < 3; ++r) {
            // A new parser and stream for each reading, so nothing carries over from one to the
            // next.
            ParsedText text(strText, kDifferentialReadings[r], nCursor);
            anResult[r] = operation.Run(text.Parser(), &astrOut[r]);
            anCursor[r] = text.Cursor();
        }
        for (int r = 1; r < 3; ++r) {
            // The braces build the parameter info that ReadingName expects; it reads just the
            // reading, so the index is a plain 0.
            ASSERT_EQ(anResult[0], anResult[r]) << ReadingName({kDifferentialReadings[r], 0});
            ASSERT_EQ(astrOut[0], astrOut[r]) << ReadingName({kDifferentialReadings[r], 0});
            ASSERT_EQ(anCursor[0], anCursor[r]) << ReadingName({kDifferentialReadings[r], 0});
        }
    }
}

// The same over a series of operations on one attached parser, the stream's cursor moved
// between some of them as a variable's own reading does: what a parser remembers of the
// text from one operation to the next never changes a result.
TEST(ScriptParserDifferential, SeriesOfOperationsAgree)
{
    DifferentialRandom random;
    for (int nRound = 0; nRound < 5000; ++nRound) {
        const std::string strText = RandomText(random);
        // The three parsers live through all eight steps, which is what lets remembered state
        // show. The elements are constructed in place: a ParsedText cannot be copied, and its
        // stream is opened on its own string.
        ParsedText texts[] = {ParsedText(strText, kDifferentialReadings[0]), ParsedText(strText, kDifferentialReadings[1]),
                              ParsedText(strText, kDifferentialReadings[2])};
        std::string strTrace = testing::PrintToString(strText);
        for (int nStep = 0; nStep < 8; ++nStep) {
            // About one step in three moves the cursor first.
            if (random(3) == 0) {
                const int nCursor = static_cast<int>(random(static_cast<unsigned>(strText.size()) + 1));
                strTrace += " | seek " + std::to_string(nCursor);
                for (ParsedText& text : texts) {
                    // Moves the stream directly, so the parser is not told and has to notice the
                    // new position itself.
                    text.Parser().GetInput()->Seek(nCursor, CInput::FromStart);
                }
            }
            const DifferentialOperation operation(random);
            // The trace grows with the series, because a failure at a late step may depend on the
            // operations before it.
            strTrace += " |" + operation.Describe();
            SCOPED_TRACE(strTrace);
            std::string astrOut[3];
            int anResult[3];
            for (int r = 0; r < 3; ++r) {
                anResult[r] = operation.Run(texts[r].Parser(), &astrOut[r]);
            }
            for (int r = 1; r < 3; ++r) {
                ASSERT_EQ(anResult[0], anResult[r]) << ReadingName({kDifferentialReadings[r], 0});
                ASSERT_EQ(astrOut[0], astrOut[r]) << ReadingName({kDifferentialReadings[r], 0});
                // Compared after each step, since a cursor that differs would make the next
                // operation start from another place.
                ASSERT_EQ(texts[0].Cursor(), texts[r].Cursor()) << ReadingName({kDifferentialReadings[r], 0});
            }
        }
    }
}

} // namespace
