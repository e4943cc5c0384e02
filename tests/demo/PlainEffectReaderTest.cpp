// Effect entries read in one pass (where the text is plain) and read by the keyed searches
// alone must make the same demo: the same result, the same log, byte for byte, and the same
// effects, field by field and bit by bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string_view>
#include <string>
#include <vector>

#include <strings.h>

#include "DemoTestSupport.h"
#include "PlainTextSupport.h"
#include "demo/Demo.h"
#include "demo/DemoScriptLoader.h"
#include "demo/PlainEffectReader.h"
#include "io/InputMemory.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"

namespace {

constexpr const char* kPlugin = "demo_test_plugin.dll";
constexpr const char* kHeader = "#DemoSettings { }\n#Resources { }\n";

struct LoadOutcome {
    bool bLoaded = false;
    std::string strLog;
    std::unique_ptr<CDemo> pDemo;
};

LoadOutcome LoadScript(const std::string& strScript, EffectReading eReading)
{
    LoadOutcome outcome;
    outcome.pDemo = std::make_unique<CDemo>();
    const LogCapture log;
    CInputMemory input;
    EXPECT_TRUE(input.Open(strScript.data(), static_cast<int>(strScript.size())));
    {
        CDemoScriptLoader loader(*outcome.pDemo, "demo.txt", eReading);
        outcome.bLoaded = loader.LoadFrom(input);
    }
    outcome.strLog = log.Text();
    return outcome;
}

// The script as a C string literal, to paste into a case.
std::string Quoted(const std::string& strScript)
{
    std::string quoted = "\"";
    for (const char c : strScript) {
        switch (c) {
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

// Both readings of one script, compared; the failures carry the script.
void ExpectSameLoad(const std::string& strScript)
{
    SCOPED_TRACE("script: " + Quoted(strScript));
    const LoadOutcome plain = LoadScript(strScript, EffectReading::PlainWhenPossible);
    const LoadOutcome searches = LoadScript(strScript, EffectReading::SearchesOnly);
    EXPECT_EQ(plain.bLoaded, searches.bLoaded);
    EXPECT_EQ(plain.strLog, searches.strLog);
    const std::vector<CEffect*>& plainEffects = plain.pDemo->GetEffects();
    const std::vector<CEffect*>& searchedEffects = searches.pDemo->GetEffects();
    ASSERT_EQ(plainEffects.size(), searchedEffects.size());
    for (size_t i = 0; i < plainEffects.size(); ++i) {
        SCOPED_TRACE("effect " + std::to_string(i));
        const CEffect& a = *plainEffects[i];
        const CEffect& b = *searchedEffects[i];
        EXPECT_EQ(a.GetNameRef(), b.GetNameRef());
        EXPECT_EQ(a.GetClassName(), b.GetClassName());
        EXPECT_EQ(Bits(a.GetBeginTime()), Bits(b.GetBeginTime()));
        EXPECT_EQ(Bits(a.GetEndTime()), Bits(b.GetEndTime()));
        EXPECT_EQ(a.GetLayer(), b.GetLayer());
        ASSERT_EQ(a.GetCommands().size(), b.GetCommands().size());
        for (size_t j = 0; j < a.GetCommands().size(); ++j) {
            EXPECT_EQ(Bits(a.GetCommands()[j].fTime), Bits(b.GetCommands()[j].fTime)) << "command " << j;
            EXPECT_EQ(a.GetCommands()[j].strText, b.GetCommands()[j].strText) << "command " << j;
        }
    }
}

// Random effect entries from a small grammar. A plain script is written only in forms the
// one-pass reader takes (keys in any letter case, blanks, CR LF, duplicates, any number
// text, comment lines), so those rounds really exercise it; the other rounds mix in what
// could make a search land elsewhere.
class CEntryMaker {
public:
    CEntryMaker(uint32_t uSeed, bool bPlain) : m_rng(uSeed), m_bPlainScript(bPlain)
    {
        m_strLineEnd = Chance(30) ? "\r\n" : "\n";
    }

    std::string Script() { return Script(1 + Pick(4)); }
    std::string Script(unsigned nEntries)
    {
        std::string script = kHeader;
        for (unsigned n = 0; n < nEntries; ++n) {
            // In the other scripts, plain entries and perturbed ones alternate at random, so
            // each reading also takes over where the other one stopped. A perturbed entry gets
            // one or two perturbations: with more, most would be declined for several reasons
            // at once, and no single rule of the plain form would be put to the test.
            m_nPerturbations = m_bPlainScript || Chance(40) ? 0 : 1 + Pick(2);
            if (Chance(20)) {
                script += "a note about the next part" + m_strLineEnd;
            }
            if (Perturb(3)) {
                script += "## a note" + m_strLineEnd;
            }
            // Two entries on one line: the first one then stands on that line whole, block
            // and all, or its block would end the line.
            m_bPairOnLine = n + 1 < nEntries && Perturb(10);
            script += Entry(n);
            script += m_bPairOnLine || Perturb(4) ? " " : m_strLineEnd;
        }
        if (Chance(10)) {
            script += "the end" + m_strLineEnd;
        }
        return script;
    }

private:
    unsigned Pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }
    bool Chance(unsigned nPercent) { return Pick(100) < nPercent; }
    // Something the plain form excludes: never in a plain script.
    bool Perturb(unsigned nPercent)
    {
        if (m_nPerturbations == 0 || !Chance(nPercent)) {
            return false;
        }
        --m_nPerturbations;
        return true;
    }
    template <size_t N>
    std::string OneOf(const char* const (&choices)[N])
    {
        return choices[Pick(N)];
    }

    std::string Blanks()
    {
        static const char* const kBlanks[] = {" ", " ", " ", "  ", "\t", " \t", " \r "};
        return OneOf(kBlanks);
    }
    // Around "=": nothing, or blanks.
    std::string Around() { return Chance(25) ? "" : Blanks(); }
    std::string Indent()
    {
        static const char* const kIndents[] = {"", "  ", "    ", "\t"};
        return OneOf(kIndents);
    }
    // A key in the letter case the author happened to use.
    std::string Key(std::string key)
    {
        switch (Pick(6)) {
        case 0:
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        case 1:
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        case 2:
            for (char& c : key) {
                if (Chance(50)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            break;
        default:
            break;
        }
        return key;
    }
    std::string Number()
    {
        static const char* const kNumbers[] = {
            "0", "1", "2", "10", "12.5", "-0.5", "1e3", "0.1", "3.25", "7", "-3", "+4", "007", ".5", "5.",
            "1e-50", "3.5e39", "0x10", "nan", "inf", "-inf", "infinity", "abc", "2147483648",
            "12345678901234567890", "-12345678901234567890", "1.17549435e-38", "0.30000001192092896",
            "1.5x", "-", "1e", "0.1f"};
        if (Chance(30)) {
            return std::to_string(Pick(100)) + (Chance(50) ? "." + std::to_string(Pick(1000)) : std::string());
        }
        if (Perturb(10)) {
            static const char* const kBroken[] = {"1#2", "#3"};
            return OneOf(kBroken);
        }
        return OneOf(kNumbers);
    }
    // "key = value" with the value on the key's line, or not.
    std::string Assignment(const std::string& key, const std::string& value)
    {
        if (Perturb(4)) {
            return key + Around() + "=" + m_strLineEnd + Indent() + value;
        }
        if (Perturb(3)) {
            return key + m_strLineEnd + "=" + Around() + value;
        }
        if (Perturb(3)) {
            return key + Around() + "=" + Around();
        }
        return key + Around() + "=" + Around() + value;
    }

    std::string QuotedField(const char* szKey, std::string value)
    {
        if (Perturb(4)) {
            value.insert(value.size() / 2, "#");
        }
        if (Perturb(3)) {
            value.insert(value.size() / 2, m_strLineEnd);
        }
        return Assignment(Key(szKey), Perturb(4) ? value : "\"" + value + "\"");
    }

    std::string Entry(unsigned n)
    {
        std::string entry;
        if (Perturb(6)) {
            // The entry does not start its line, and what precedes it may hold a field.
            static const char* const kLeads[] = {"then ", "see #Name = \"elsewhere\" ", "see #Class = \"NoSuchEffect\" "};
            entry += OneOf(kLeads);
        } else if (Chance(20)) {
            entry += Blanks();
        }
        if (Perturb(4)) {
            static const char* const kLonger[] = {"#Effects", "#Effect2", "#Effectively"};
            entry += Key(OneOf(kLonger));
        } else {
            entry += Key("#Effect");
        }
        entry += Perturb(3) ? "" : Blanks();

        static const char* const kNames[] = {"intro", "a", "part two", "x_1", "", "the {end}", "<go>"};
        std::string name = OneOf(kNames) + std::to_string(n);
        std::string fieldName = QuotedField("#Name", name);
        static const char* const kClasses[] = {"TraceEffect", "TraceEffect", "TraceEffect", "FailingLoadEffect"};
        // An unknown class is plain text too: the one-pass reading reports it as the other does.
        std::string fieldClass = QuotedField("#Class", Chance(3) ? "NoSuchEffect" : OneOf(kClasses));
        if (Perturb(8)) {
            std::swap(fieldName, fieldClass);
        }
        if (Perturb(4)) {
            fieldClass.clear();
        } else if (Perturb(3)) {
            fieldName.clear();
        }
        entry += fieldName;
        entry += Perturb(5) ? m_strLineEnd : (Chance(20) ? "" : Blanks());
        entry += fieldClass;
        if (Chance(15)) {
            entry += Blanks();
        }
        if (Perturb(5)) {
            entry += " and some words ";
        }
        // The block opens on the entry's line or on a later one.
        if (m_bPairOnLine || Chance(50)) {
            entry += Blanks();
        } else {
            entry += m_strLineEnd;
            if (Chance(20)) {
                entry += m_strLineEnd;
            }
            entry += Indent();
        }
        entry += "{";
        entry += Block();
        if (!Perturb(4)) {
            entry += "}";
        }
        if (Chance(15)) {
            entry += " done";
        }
        return entry;
    }

    std::string TimingKey(const char* szKey)
    {
        if (Perturb(4)) {
            static const char* const kLonger[] = {"#Beginning", "#Layer2", "#Endless", "#Begin_", "##Begin"};
            return Key(OneOf(kLonger));
        }
        return Key(szKey);
    }

    std::string Command()
    {
        static const char* const kTexts[] = {"go", "fade in", "flash {3}", "", "set 1 2", "x", "fail", "a = b"};
        std::string text = OneOf(kTexts);
        if (Perturb(6)) {
            text = "a <b> c";
        } else if (Perturb(5)) {
            text += " #Time = 9";
        } else if (Perturb(4)) {
            text += "#";
        } else if (Perturb(5)) {
            text += m_strLineEnd + "more";
        } else if (Perturb(3)) {
            text += "}";
        }
        std::string command = Key("#Command");
        command += Perturb(3) ? "" : Blanks();
        command += Perturb(4) ? text : "<" + text + ">";
        if (Perturb(6)) {
            return command;   // no "#Time"
        }
        command += Perturb(5) ? m_strLineEnd : (Chance(20) ? "" : Blanks());
        static const char* const kTimes[] = {"0", "1", "2.5", "2.5", "-1", "10", "0.5", "3", "3", "1e1"};
        return command + Assignment(Key("#Time"), Chance(80) ? OneOf(kTimes) : Number());
    }

    std::string Block()
    {
        // Items, each a line's piece: the timing fields, the commands, comments, and what
        // belongs to effects with resource slots or variables.
        enum class Kind { Field, Command, Words };
        struct Item {
            std::string text;
            Kind kind;
        };
        std::vector<Item> items;
        const char* const kTimingKeys[] = {"#Begin", "#End", "#Layer"};
        for (const char* szKey : kTimingKeys) {
            const unsigned nCopies = Perturb(6) ? 0 : (Chance(10) ? 2 : 1);
            for (unsigned i = 0; i < nCopies; ++i) {
                items.push_back({Assignment(TimingKey(szKey), Number()), Kind::Field});
            }
        }
        for (unsigned i = m_bPairOnLine ? 0 : Pick(6); i > 0; --i) {
            items.push_back({Command(), Kind::Command});
        }
        if (!m_bPairOnLine && Chance(15)) {
            static const char* const kKeyedWords[] = {"words #Layer = 5", "see #Begin = 9 here",
                                                      "x #Command <hidden> #Time = 1"};
            items.push_back({Perturb(30) ? OneOf(kKeyedWords) : "some words here", Kind::Words});
        }
        if (Perturb(4)) {
            items.push_back({Key("#Resource") + " #Name = \"tex\" #Class = \"Texture\" #Value = empty", Kind::Field});
        }
        if (Perturb(4)) {
            items.push_back({Key("#Var") + " #Name = \"v\" #Class = \"Float\" 1", Kind::Field});
        }
        for (size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[Pick(static_cast<unsigned>(i))]);
        }

        // A compact block stands on one line.
        const bool bCompact = (m_bPairOnLine || Chance(30)) && std::all_of(items.begin(), items.end(),
                                                        [](const Item& item) { return item.kind == Kind::Field; });
        std::string block;
        const bool bFirstOnBraceLine = bCompact || Chance(30);
        if (!bFirstOnBraceLine) {
            block += m_strLineEnd;
        }
        // Grouped into lines: in the plain form a command or a comment stands alone on its
        // line, the fields share lines freely.
        for (size_t i = 0; i < items.size(); ++i) {
            const bool bShare = i > 0 && (bCompact || Chance(30)) &&
                                ((items[i].kind == Kind::Field && items[i - 1].kind == Kind::Field) || Perturb(30));
            if (bShare) {
                block += Blanks();
            } else {
                if (i > 0) {
                    block += m_strLineEnd;
                }
                std::string indent = Indent();
                // A command on the block's second character, after a lone line feed, is
                // outside the plain form.
                if (i == 0 && items[i].kind == Kind::Command && block == "\n") {
                    indent = Perturb(30) ? "" : (indent.empty() ? " " : indent);
                }
                block += bFirstOnBraceLine && i == 0 ? (Chance(50) ? "" : " ") : indent;
            }
            block += items[i].text;
            if (Chance(10)) {
                block += Blanks();
            }
        }
        block += !bCompact && Chance(60) ? m_strLineEnd : (Chance(50) ? "" : " ");
        return block;
    }

    std::mt19937 m_rng;
    bool m_bPlainScript;
    unsigned m_nPerturbations = 0;   // still to make in the entry being made
    bool m_bPairOnLine = false;       // the entry being made shares its line with the next
    std::string m_strLineEnd;
};

constexpr uint32_t kRounds = 4000;
constexpr uint32_t kSeed = 0x5eed0000u;

// The "#Effect" keys of a script, in any letter case (the header holds none).
size_t CountEntries(const std::string& strScript)
{
    size_t n = 0;
    for (size_t at = strScript.find('#'); at != std::string::npos; at = strScript.find('#', at + 1)) {
        n += strncasecmp(strScript.c_str() + at, "#effect", 7) == 0 ? 1 : 0;
    }
    return n;
}

class PlainEffectReader : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll(kPlugin)); }
};

TEST_F(PlainEffectReader, AgreesWithTheSearchesOnRandomScripts)
{
    for (uint32_t uRound = 0; uRound < kRounds && !HasFailure(); ++uRound) {
        SCOPED_TRACE("round " + std::to_string(uRound));
        // Every other round is plain throughout.
        CEntryMaker maker(kSeed + uRound, uRound % 2 == 0);
        ExpectSameLoad(maker.Script());
    }
}

// A long script's entries are shared with a second thread, where the machine has one: the
// loads must agree all the same.
TEST_F(PlainEffectReader, AgreesWithTheSearchesOnLongScripts)
{
    for (uint32_t uRound = 0; uRound < 8 && !HasFailure(); ++uRound) {
        SCOPED_TRACE("round " + std::to_string(uRound));
        CEntryMaker maker(kSeed + kRounds + uRound, uRound % 2 == 0);
        std::string strScript;
        for (unsigned nEntries = 400; strScript.size() < 2 * CDemoScriptLoader::kReadAheadBytes; nEntries *= 2) {
            strScript = maker.Script(nEntries);
        }
        ExpectSameLoad(strScript);
    }
}

// The plain rounds are only worth their time if the one-pass reading takes them: every
// entry of every plain script, one after another from the end of the "#Resources" block.
TEST_F(PlainEffectReader, PlainScriptsAreReadInOnePass)
{
    const std::string strHeader = kHeader;
    for (uint32_t uRound = 0; uRound < kRounds; uRound += 2) {
        const std::string strScript = CEntryMaker(kSeed + uRound, true).Script();
        const CPaddedText text(strScript);
        const CPlainEffectReader reader(text.View());
        PlainEffectEntry entry;
        std::vector<PlainCommand> commands;
        size_t nRead = 0;
        for (int nFrom = static_cast<int>(strHeader.rfind('}')) + 1; reader.Read(nFrom, &entry, &commands);
             nFrom = entry.nEndOffset) {
            ++nRead;
        }
        ASSERT_EQ(nRead, CountEntries(strScript)) << "round " << uRound << ": " << Quoted(strScript);
    }
}

struct ExpectedCommand {
    float fTime;
    const char* szText;
};

// A script's entries, and what both readings must make of them: the result, the error (or
// none) and the last effect.
struct AgreedCase {
    const char* what;
    const char* szEntries;
    const char* szError;   // a line of the log after "ERROR - ", or "" for none at all
    size_t nEffects;       // none when the load fails
    const char* szName;
    float fBegin, fEnd;
    int nLayer;
    std::vector<ExpectedCommand> commands;
};

void PrintTo(const AgreedCase& c, std::ostream* pOut)
{
    *pOut << c.what;
}

class PlainEffectReaderCase : public testing::TestWithParam<AgreedCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll(kPlugin)); }
};

TEST_P(PlainEffectReaderCase, BothReadingsGiveTheStatedEffect)
{
    const AgreedCase& c = GetParam();
    const std::string strScript = std::string(kHeader) + c.szEntries;
    ExpectSameLoad(strScript);
    const LoadOutcome outcome = LoadScript(strScript, EffectReading::PlainWhenPossible);
    EXPECT_EQ(outcome.bLoaded, c.nEffects > 0);
    if (*c.szError == '\0') {
        EXPECT_EQ(outcome.strLog.find("ERROR"), std::string::npos) << outcome.strLog;
    } else {
        EXPECT_NE(outcome.strLog.find(std::string("\nERROR - ") + c.szError), std::string::npos) << outcome.strLog;
    }
    ASSERT_EQ(outcome.pDemo->GetEffects().size(), c.nEffects);
    if (c.nEffects == 0) {
        return;
    }
    const CEffect& effect = *outcome.pDemo->GetEffects().back();
    EXPECT_EQ(effect.GetNameRef(), c.szName);
    EXPECT_EQ(effect.GetBeginTime(), c.fBegin);
    EXPECT_EQ(effect.GetEndTime(), c.fEnd);
    EXPECT_EQ(effect.GetLayer(), c.nLayer);
    ASSERT_EQ(effect.GetCommands().size(), c.commands.size());
    for (size_t i = 0; i < c.commands.size(); ++i) {
        EXPECT_EQ(effect.GetCommands()[i].fTime, c.commands[i].fTime);
        EXPECT_EQ(effect.GetCommands()[i].strText, c.commands[i].szText);
    }
}

const AgreedCase kAgreedCases[] = {
    {"plain entry, commands sorted by time",
     "#Effect #Name = \"intro\" #Class = \"TraceEffect\"\n{\n  #Begin = 10 #End = 25.5\n  #Layer = 2\n"
     "  #Command <go> #Time = 4\n  #Command <fade in> #Time = 1\n  #Command <flash {3}> #Time = 4\n}\n",
     "", 1, "intro", 10.0f, 25.5f, 2, {{1.0f, "fade in"}, {4.0f, "go"}, {4.0f, "flash {3}"}}},
    {"keys in any case, first of duplicates counts, numbers as atof and atoi read them",
     "#EFFECT #name=\"a\" #CLASS=\"TraceEffect\" {\r\n#begin=5 #BEGIN = 7 #End = 1e3 #Layer = 0x10\r\n}\r\n",
     "", 1, "a", 5.0f, 1000.0f, 0, {}},
    {"command as the very first thing of the block",
     "#Effect #Name = \"a\" #Class = \"TraceEffect\" {#Command <go> #Time = 2\n #Begin = 0 #End = 1 #Layer = 3 }\n",
     "", 1, "a", 0.0f, 1.0f, 3, {{2.0f, "go"}}},
    {"command on the block's second character after a line feed finds no angle bracket",
     "#Effect #Name = \"a\" #Class = \"TraceEffect\"\n{\n#Command <go> #Time = 1\n #Begin = 0 #End = 1 #Layer = 0\n}\n",
     "CEffect::Parse(): Error parsing command.", 0, "", 0.0f, 0.0f, 0, {}},
    {"a longer key is the only one the search tries",
     "#Effect #Name = \"a\" #Class = \"TraceEffect\"\n{ #Beginning = 3 #Begin = 4 #End = 5 #Layer = 1 }\n",
     "Error on CEffect::Parse(). Effect a", 0, "", 0.0f, 0.0f, 0, {}},
    {"unknown class",
     "#Effect #Name = \"a\" #Class = \"NoSuchEffect\"\n{ #Begin = 0 #End = 1 #Layer = 0 }\n",
     "Parse error on effect a. Class unknown (NoSuchEffect)", 0, "", 0.0f, 0.0f, 0, {}},
    {"a second entry on the line of a block that closes on its entry's line",
     "#Effect #Name = \"a\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 }"
     " #Effect #Name = \"b\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 }\n",
     "Parse error on effect a", 0, "", 0.0f, 0.0f, 0, {}},
    {"an entry's fields are found from the start of its line, inside the block before it",
     "#Effect #Name = \"a\" #Class = \"TraceEffect\"\n{ #Begin = 0 #End = 1 #Layer = 0\n  see #Name = \"inside\" }"
     " #Effect #Name = \"b\" #Class = \"TraceEffect\" { #Begin = 2 #End = 3 #Layer = 1 }\n",
     "", 2, "inside", 2.0f, 3.0f, 1, {}},
};

INSTANTIATE_TEST_SUITE_P(Entries, PlainEffectReaderCase, testing::ValuesIn(kAgreedCases),
                         CaseName<testing::TestParamInfo<AgreedCase>>);

}  // namespace
