// CEffect's block format: timing, resource slots, variables, commands and their messages.
#include <gtest/gtest.h>

#include <string>

#include "io/InputMemory.h"
#include "log/Logger.h"
#include "script/Effect.h"
#include "log/LogCapture.h"
#include "script/ScriptParser.h"
#include "script/Var.h"

namespace {

// Reads "#Value = <int>" on the rest of its entry's line.
class CIntVar : public CVar {
public:
    std::string GetClassName() const override { return "Int"; }
    bool Parse(CScriptParser* pParser) override
    {
        // A failed read leaves nValue at its initial 0, which the failing rows of VariableEntries
        // expect.
        return pParser->ReadInt("#Value", '=', &nValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    int nValue = 0;
};

// A variable whose parse leaves the cursor at the start of the block.
class CRewindingVar : public CVar {
public:
    std::string GetClassName() const override { return "Rewinding"; }
    bool Parse(CScriptParser* pParser) override
    {
        // Counted so that a test can tell a single parse from a repeated one.
        ++nParses;
        return pParser->Rewind();
    }
    int nParses = 0;
};

// The effect under test. Slot positions follow the order of definition: "logo" is 0, "noise" 1 and
// the second "logo" 2. No effect work is done; the overrides just report success.
class CTestEffect : public CEffect {
public:
    CTestEffect()
    {
        SetName("fx");
        DefineResourceSlot("logo", "Texture");
        DefineResourceSlot("noise", "Texture", 7);
        // A repeated name with another class: it takes position 2, but a lookup by name stops at
        // position 0.
        DefineResourceSlot("logo", "Other");
        // The variables are registered by address. They are members of the same object and already
        // constructed when this body runs.
        DefineVar("speed", &speed);
        DefineVar("back", &back);
    }
    std::string GetClassName() const override { return "TestEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

    CIntVar speed;
    CRewindingVar back;
};

// Parses one block in its constructor, so a test has its result in bParsed and effect as soon as
// the object exists. Whatever should observe the parse, such as a LogCapture, must be created
// before it.
struct ParsedBlock {
    explicit ParsedBlock(const std::string& strBlock) : strText(strBlock)
    {
        // The length is passed along, so the stream's text ends where the string ends.
        input.Open(strText.data(), static_cast<int>(strText.size()));
        parser.Attach(&input);
        bParsed = effect.Parse(&parser);
        // The parse is over, so the parser lets go of the stream; the tests look at effect and
        // bParsed from here on.
        parser.Attach(nullptr);
    }
    // Holds the characters the stream is opened on. Declared first, it is destroyed after input
    // and parser.
    std::string strText;
    CInputMemory input;
    CScriptParser parser;
    CTestEffect effect;
    bool bParsed = false;
};

// The three timing keys a block needs. Tests append their entries to it, so that the entry alone
// decides whether the parse succeeds.
const std::string kTiming = "#Begin = 10 #End = 25.5\n#Layer = 2\n";

std::string SlotValue(const CEffect& effect, int nPosition)
{
    // Preset to a text no slot has in these tests, so a call that writes nothing is told apart
    // from an empty value.
    std::string strValue = "<none>";
    effect.GetResourceSlotValue(nPosition, &strValue);
    return strValue;
}

TEST(EffectParse, TimingAloneIsAWholeBlock)
{
    LogCapture log;
    ParsedBlock block(kTiming);
    ASSERT_TRUE(block.bParsed);
    EXPECT_EQ(block.effect.GetBeginTime(), 10.0f);
    EXPECT_EQ(block.effect.GetEndTime(), 25.5f);
    EXPECT_EQ(block.effect.GetLayer(), 2);
    EXPECT_EQ(block.effect.GetCommandCount(), 0);
    // A slot no entry has filled holds the empty string.
    EXPECT_EQ(SlotValue(block.effect, 0), "");
    EXPECT_EQ(log.Text(), "");
}

TEST(EffectParse, MissingTimingFailsWithoutALogLine)
{
    // Each block lacks one thing: the layer, the end time, the begin time, and in the last one the
    // layer's value.
    for (const char* szBlock : {"#Begin = 1 #End = 2", "#Begin = 1 #Layer = 2", "#End = 2 #Layer = 2",
                                "#begin=1 #end=2 #layer"}) {
        SCOPED_TRACE(szBlock);
        LogCapture log;
        ParsedBlock block(szBlock);
        EXPECT_FALSE(block.bParsed);
        EXPECT_EQ(log.Text(), "");
    }
}

TEST(EffectParse, ResourceEntries)
{
    // Rows that fail expect an empty slot: a rejected entry leaves no value behind. The unquoted
    // word empty is taken as the value "empty", but EMPTY is refused, so this word is compared
    // with its case, as are names and classes.
    struct {
        const char* szEntries;
        bool bParsed;
        const char* szLog;
        const char* szLogo;      // value of the first "logo" slot afterwards
    } cases[] = {
        {"#Resource #Name = \"logo\" #Class = \"Texture\" #Value = \"logo.png\"", true, "", "logo.png"},
        {"#Resource #Value = \"a b.png\" #Class = \"Texture\" #Name = \"logo\"", true, "", "a b.png"},
        {"#Resource #Name = \"logo\" #Class = \"Texture\" #Value = empty", true, "", "empty"},
        {"#Resource #Name = \"logo\" #Class = \"Texture\" #Value = EMPTY", false,
         "\nERROR - CEffect::Parse(): Error parsing resource.", ""},
        {"#Resource #Name = \"logo\" #Value = \"x\"", false, "\nERROR - CEffect::Parse(): Error parsing resource.", ""},
        {"#Resource #Class = \"Texture\" #Value = \"x\"\n#Name = \"logo\"", false,
         "\nERROR - CEffect::Parse(): Error parsing resource.", ""},
        {"#Resource #Name = \"other\" #Class = \"Texture\" #Value = \"x\"", false,
         "\nERROR - CEffect::Parse(): Resource \"other\" doesn't belong to this effect.", ""},
        {"#Resource #Name = \"logo\" #Class = \"texture\" #Value = \"x\"", false,
         "\nERROR - CEffect::Parse(): Error parsing resource \"logo\". Class=texture (expected Texture)", ""},
        // Only the first slot of a repeated name is ever addressed.
        {"#Resource #Name = \"logo\" #Class = \"Other\" #Value = \"x\"", false,
         "\nERROR - CEffect::Parse(): Error parsing resource \"logo\". Class=Other (expected Texture)", ""},
        // Fields standing before the key: the entry is read and the search moves on.
        {"#Name = \"logo\" #Class = \"Texture\" #Value = \"x\" #Resource\n", true, "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szEntries);
        LogCapture log;
        ParsedBlock block(kTiming + c.szEntries);
        EXPECT_EQ(block.bParsed, c.bParsed);
        EXPECT_EQ(log.Text(), c.szLog);
        // Checked for failing rows too, at position 0, which is the first "logo".
        EXPECT_EQ(SlotValue(block.effect, 0), c.szLogo);
    }
}

TEST(EffectParse, SlotsAreAddressedByPositionAndName)
{
    // The entries stand in the reverse order of the definitions, which shows that positions come
    // from the effect and not from the block.
    ParsedBlock block(kTiming +
                      "#Resource #Name = \"noise\" #Class = \"Texture\" #Value = \"n.png\"\n"
                      "#Resource #Name = \"logo\" #Class = \"Texture\" #Value = empty\n");
    ASSERT_TRUE(block.bParsed);
    EXPECT_EQ(block.effect.FindResourceSlot("noise"), 1);
    // Names are compared with their case; -1 means that no slot has the name.
    EXPECT_EQ(block.effect.FindResourceSlot("Noise"), -1);
    EXPECT_EQ(SlotValue(block.effect, 0), "empty");
    EXPECT_EQ(SlotValue(block.effect, 1), "n.png");
    // The "logo" entry went to position 0, so the second slot of that name stays empty.
    EXPECT_EQ(SlotValue(block.effect, 2), "");
    std::string strClass;
    // There are three slots, so 3 is the first position past the end.
    EXPECT_FALSE(block.effect.GetResourceSlotClass(3, &strClass));
    EXPECT_FALSE(block.effect.SetResourceSlotValue(-1, "x"));
    EXPECT_TRUE(block.effect.GetResourceSlotClass(2, &strClass));
    EXPECT_EQ(strClass, "Other");
}

TEST(EffectParse, VariableEntries)
{
    // An unknown name logs two lines, first the runtime error that names the effect, then the one
    // from the parse. In the second row the value stands on the next line, which the variable's
    // own line-limited reading does not reach.
    struct {
        const char* szEntries;
        bool bParsed;
        const char* szLog;
        int nSpeed;
    } cases[] = {
        {"#Var #Name = \"speed\" #Class = \"Int\" #Value = 42", true, "", 42},
        {"#Var #Name = \"speed\" #Class = \"Int\"\n#Value = 42", false,
         "\nERROR - CEffect::Parse(): Error parsing var \"speed\" (CVar::Parse() failed).", 0},
        {"#Var #Name = \"speed\"", false, "\nERROR - CEffect::Parse(): Error parsing var.", 0},
        {"#Var #Name = \"nope\" #Class = \"Int\" #Value = 1", false,
         "\nERROR - Effect fx at runtime: Error getting var nope"
         "\nERROR - CEffect::Parse(): Error parsing var. \"nope\" doesn't belong to this effect", 0},
        {"#Var #Name = \"speed\" #Class = \"int\" #Value = 1", false,
         "\nERROR - CEffect::Parse(): Error parsing var \"speed\". Class=int (expected Int)", 0},
        // The variable's parse reads from the closing quote of "#Class" onwards.
        {"#Var #Value = 9 #Name = \"speed\" #Class = \"Int\" #Value = 5", true, "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szEntries);
        LogCapture log;
        ParsedBlock block(kTiming + c.szEntries);
        EXPECT_EQ(block.bParsed, c.bParsed);
        EXPECT_EQ(log.Text(), c.szLog);
        EXPECT_EQ(block.effect.speed.nValue, c.nSpeed);
    }
}

TEST(EffectParse, AVariableThatRewindsDoesNotLoopForEver)
{
    // The rewinding entry comes first, so reading 3 into speed proves that the parse went on
    // behind it.
    ParsedBlock block(kTiming + "#Var #Name = \"back\" #Class = \"Rewinding\"\n"
                                "#Var #Name = \"speed\" #Class = \"Int\" #Value = 3\n");
    EXPECT_TRUE(block.bParsed);
    // A parse that resumed from the rewound cursor would meet the same entry again and count
    // higher.
    EXPECT_EQ(block.effect.back.nParses, 1);
    EXPECT_EQ(block.effect.speed.nValue, 3);
}

TEST(EffectParse, CommandsAreSortedByTimeKeepingTheOrderOfEqualTimes)
{
    // Times 5, 1, 3, 3, 3 in this order: the sort must put "one" first and "five" last and keep
    // the three equal ones as written. One text spans two lines and holds a nested pair of angle
    // brackets, which belongs to the text.
    ParsedBlock block(kTiming +
                      "#Command <five> #Time = 5\n"
                      "#Command <one> #Time = 1\n"
                      "#Command <three a> #Time = 3\n"
                      "#Command <multi\nline <nested> text>  #Time = 3\n"
                      "#Command <three c> #Time = 3\n");
    ASSERT_TRUE(block.bParsed);
    const char* aszExpected[] = {"one", "three a", "multi\nline <nested> text", "three c", "five"};
    // An ASSERT, since the loop below relies on five commands being there.
    ASSERT_EQ(block.effect.GetCommandCount(), 5);
    for (int i = 0; i < 5; ++i) {
        float fTime = 0;
        std::string strText;
        ASSERT_TRUE(block.effect.GetCommand(i, &fTime, &strText));
        EXPECT_EQ(strText, aszExpected[i]);
    }
    // Positions just outside the list at both ends must fail and leave the text as it was.
    float fTime = -1;
    std::string strText = "same";
    EXPECT_FALSE(block.effect.GetCommand(5, &fTime, &strText));
    EXPECT_FALSE(block.effect.GetCommand(-1, &fTime, &strText));
    EXPECT_EQ(strText, "same");
}

TEST(EffectParse, CommandErrors)
{
    // In turn: the time stands on the line after the closing bracket, the bracket is not closed,
    // the text starts on the line after the key, and the equals sign is missing.
    for (const char* szEntry : {"#Command <a\nb> x\n#Time = 1", "#Command <a #Time = 1", "#Command\n<a> #Time = 1",
                                "#Command <a> #Time 1"}) {
        SCOPED_TRACE(szEntry);
        LogCapture log;
        ParsedBlock block(kTiming + szEntry);
        EXPECT_FALSE(block.bParsed);
        EXPECT_EQ(log.Text(), "\nERROR - CEffect::Parse(): Error parsing command.");
    }
    // The same fields standing before their key on one line are accepted.
    ParsedBlock before(kTiming + "<a> #Time = 2 #Command\n");
    EXPECT_TRUE(before.bParsed);
    EXPECT_EQ(before.effect.GetCommandCount(), 1);
}

TEST(EffectParse, EntryKindsMayBeMixed)
{
    // The timing keys stand between and after the entries, and the end before the beginning, so a
    // parse that expected a fixed order would fail here.
    ParsedBlock block("#Command <go> #Time = 1\n"
                      "#Var #Name = \"speed\" #Class = \"Int\" #Value = 8\n"
                      "#Layer = 4\n"
                      "#Resource #Name = \"noise\" #Class = \"Texture\" #Value = \"n\"\n"
                      "#End = 3 #Begin = 1\n");
    ASSERT_TRUE(block.bParsed);
    EXPECT_EQ(block.effect.GetLayer(), 4);
    EXPECT_EQ(block.effect.speed.nValue, 8);
    EXPECT_EQ(SlotValue(block.effect, 1), "n");
    EXPECT_EQ(block.effect.GetCommandCount(), 1);
}

TEST(ReportRuntimeError, NamesTheEffectAndCutsTheMessage)
{
    LogCapture log;
    CTestEffect effect;
    // The percent sign arrives through an argument and must come out unchanged, so the finished
    // message must not be used as a format again.
    ReportRuntimeError(&effect, "Error executing command <%s>", "50%");
    EXPECT_EQ(log.Text(), "\nERROR - Effect fx at runtime: Error executing command <50%>");

    // Points the log at a second file, so that longLog holds nothing but the long message.
    LogCapture longLog;
    // Longer than the 999 characters that are kept.
    const std::string strLong(1200, 'x');
    ReportRuntimeError(&effect, "%s", strLong.c_str());
    const std::string strText = longLog.Text();
    const std::string strPrefix = "\nERROR - Effect fx at runtime: ";
    // The cut must take the end of the line and leave the effect's name readable.
    ASSERT_EQ(strText.substr(0, strPrefix.size()), strPrefix);
    // The message is cut at 999 characters, and the whole line again by the log.
    EXPECT_EQ(strText.size(), 999u);
}

} // namespace
