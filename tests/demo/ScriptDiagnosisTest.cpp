// What is wrong in a script, said with its line: a table of scripts with one mistake each,
// for the reasons behind a failed effect block, and for the warnings of what the loader
// reads silently as something else. The loader's own messages with their reasons are in
// DemoScriptLoaderTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/ScriptDiagnosis.h"
#include "script/Effect.h"
#include "script/Var.h"

namespace {

// A variable that only carries a class name, chosen at construction, so one type can stand for a
// number, a colour or keyframes. Parse refuses everything, so no expected message can come from a
// value stored here.
class CTestVar : public CVar {
public:
    explicit CTestVar(const char* szClass) : m_strClass(szClass) {}
    std::string GetClassName() const override { return m_strClass; }
    bool Parse(CScriptParser*) override { return false; }

private:
    std::string m_strClass;
};

// An effect class with two variables and a texture slot, as a plugin would declare them.
class CDeclaredEffect : public CEffect {
public:
    // The name has to match the "intro" of the script built in the test, since the expected
    // messages quote it. The variables are members, already constructed when this body runs, so
    // their addresses are valid here. They are declared as Top, Colour, Fade, while the message
    // for an unknown variable lists them alphabetically.
    CDeclaredEffect()
    {
        SetName("intro");
        DefineVar("Top", &m_top);
        DefineVar("Colour", &m_colour);
        DefineVar("Fade", &m_fade);
        DefineResourceSlot("Picture", "Texture");
    }
    std::string GetClassName() const override { return "Declared"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

private:
    CTestVar m_top{"CVarNumber"};
    CTestVar m_colour{"CVarColor"};
    CTestVar m_fade{"CVarKeyframes"};
};

// One block with a single mistake and the full message it must produce; an empty expected means
// that no reason is given.
struct BlockCase {
    const char* szWhat;
    std::string block;  // after "#Effect ... {" on line 1
    std::string expected;
};

class EffectBlockReason : public testing::TestWithParam<BlockCase> {};

const std::string kTiming = "\n#Begin = 0 #End = 10 #Layer = 1\n";

} // namespace

TEST_P(EffectBlockReason, NamesTheLineAndTheMistake)
{
    const BlockCase& c = GetParam();
    const std::string strScript = "#Effect #Name = \"intro\" #Class = \"Declared\" {" + c.block + "}\n";
    // The offset just past the first brace of the script. The entry's header holds none, so this
    // is the block's own opening brace even when a value such as the keyframes has braces too. The
    // offset and c.block must describe the same text, because the line numbers count from the
    // start of the whole script.
    const size_t nBlock = strScript.find('{') + 1;
    CDeclaredEffect effect;
    EXPECT_EQ(ExplainEffectBlock(ScriptView{"demo.txt", strScript}, nBlock, c.block, effect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, EffectBlockReason, testing::Values(
    BlockCase{"missing_layer", "\n#Begin = 0 #End = 10\n", "demo.txt line 1: missing #Layer in the block of effect intro"},
    BlockCase{"missing_parenthesis_in_a_value", kTiming +
              "#Var #Name = \"Colour\" #Class = \"CVarColor\" #Value = (1, 0.5, 0.25\n",
              "demo.txt line 3: missing ')' in the value of #Var Colour"},
    BlockCase{"missing_quote_in_a_var", kTiming + "#Var #Name = \"Top #Class = \"CVarNumber\" #Value = 3\n",
              "demo.txt line 3: missing '\"' in #Var"},
    BlockCase{"unknown_variable_with_the_nearest", kTiming + "#Var #Name = \"top\" #Class = \"CVarNumber\" #Value = 3\n",
              "demo.txt line 3: #Var top: no such variable; did you mean Top? (the effect has Colour, Fade, Top)"},
    BlockCase{"variable_of_another_class", kTiming + "#Var #Name = \"Top\" #Class = \"CVarColor\" #Value = (1, 1, 1)\n",
              "demo.txt line 3: #Var Top is of class CVarNumber, not CVarColor"},
    BlockCase{"keyframes_out_of_order", kTiming +
              "#Var #Name = \"Fade\" #Class = \"CVarKeyframes\" #Value = { (0, 1) (4, 0) (2, 1) }\n",
              "demo.txt line 3: keyframes out of order (2 after 4) in the value of #Var Fade"},
    BlockCase{"resource_slot_not_declared", kTiming + "#Resource #Name = \"Pic\" #Class = \"Texture\" #Value = \"logo\"\n",
              "demo.txt line 3: effect intro has no resource slot \"Pic\""},
    BlockCase{"resource_slot_of_another_class", kTiming +
              "#Resource #Name = \"Picture\" #Class = \"texture\" #Value = \"logo\"\n",
              "demo.txt line 3: resource slot \"Picture\" takes class Texture, not texture"},
    BlockCase{"command_without_its_closing_bracket", kTiming + "#Command <flash #Time = 2\n",
              "demo.txt line 3: missing '>' in #Command"},
    BlockCase{"command_time_not_on_the_line_where_its_text_ends", kTiming + "#Command <flash\nwhite> \n#Time = 2\n",
              "demo.txt line 3: #Command without #Time = on line 4, where its text ends"},
    BlockCase{"nothing_plain_to_say", kTiming + "#Var #Name = \"Top\" #Class = \"CVarNumber\" #Value = abc\n", ""}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.szWhat); });

// A whole script and its warnings in the order they are returned; an empty list means that nothing
// is reported.
struct LintCase {
    const char* szWhat;
    std::string script;
    std::vector<std::string> expected;
};

class ScriptWarnings : public testing::TestWithParam<LintCase> {};

TEST_P(ScriptWarnings, SayWhatTheLoaderReadsSilently)
{
    const LintCase& c = GetParam();
    // Comparing whole vectors makes an extra warning, or a changed order, fail as surely as a
    // missing one.
    EXPECT_EQ(LintScript(ScriptView{"demo.txt", c.script}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptWarnings, testing::Values(
    LintCase{"a_clean_script", "#DemoSettings { #DemoLength = 12.5 #Window = (640, 480) }\n#Resources { }\n"
             "#Effect #Name = \"a\" #Class = \"X\" { #Begin = 1 #End = 2 #Layer = 0}\n", {}},
    LintCase{"a_time_with_a_colon", "#DemoSettings {\n#DemoStart = 0:02\n}\n",
             {"demo.txt line 2: #DemoStart = 0:02 is not a number; it reads as 0"}},
    LintCase{"a_decimal_comma", "#Effect #Name = \"a\" { #Begin = 1,5 #End = 3 #Layer = 0 }\n",
             {"demo.txt line 1: #Begin = 1,5 is not a number; it reads as 1"}},
    LintCase{"a_word_for_a_time", "#Effect #Name = \"a\" {\n#Begin = 0 #End = 3 #Layer = 0\n#Command <go> #Time = start\n}\n",
             {"demo.txt line 3: #Time = start is not a number; it reads as 0"}},
    LintCase{"a_fraction_for_a_layer", "#Effect #Name = \"a\" { #Begin = 0 #End = 3 #Layer = 1.5 }\n",
             {"demo.txt line 1: #Layer = 1.5 is not a number; it reads as 1"}},
    LintCase{"an_end_before_its_begin", "#Effect #Name = \"a\" {\n#Begin = 5\n#End = 3 #Layer = 0 }\n",
             {"demo.txt line 3: #End = 3 is before #Begin = 5: effect a is never active"}},
    LintCase{"each_effect_by_the_times_of_its_own_block",
             "#Begin = 9 #Effect #Name = \"a\" { #End = 1 #Layer = 0 }\n"
             "#Effect #Name = \"b\" { #Begin = 5 #Layer = 0 } #End = 2\n"
             "#Effect #Name = \"c\" { #Begin = 5 #End = 2 #Layer = 0 }\n",
             {"demo.txt line 3: #End = 2 is before #Begin = 5: effect c is never active"}},
    LintCase{"numbers_in_every_form_strtod_reads", "#Effect #Name = \"a\" { #Begin = 2. #End = -.5 #Layer = -3 }\n"
             "#Effect #Name = \"b\" { #Begin = 0.30000000000000001 #End = +0.3 #Layer = 2. }\n",
             {"demo.txt line 2: #Layer = 2. is not a number; it reads as 2",
              "demo.txt line 1: #End = -0.5 is before #Begin = 2: effect a is never active"}},
    LintCase{"an_unterminated_string", "#Resources {\n#Resource #Name = \"logo #Class = \"Texture\" #File = \"a.png\"\n"
             "#Resource #Name = \"b\" #Class = \"Texture\" #File = \"b.png\"\n}\n",
             {"demo.txt line 2: a string opened here is closed only on line 3 (a missing '\"'?)"}}),
    [](const testing::TestParamInfo<LintCase>& info) { return std::string(info.param.szWhat); });

// Starfield is given twice but offered once. Tunnel resembles nothing on offer, so the suggestion
// is dropped, and the library that failed to load gets a line of its own with its error.
TEST(ScriptDiagnosis, AnUnknownClassNamesTheNearestOneAndTheLibrariesThatDidNotLoad)
{
    EXPECT_EQ(ExplainUnknownClass("StarField", {"Starfield", "Scroller", "Starfield"}, {}),
              "StarField: no such class; did you mean Starfield?\nthe plugins offer Starfield, Scroller");
    EXPECT_EQ(ExplainUnknownClass("Tunnel", {"Starfield"}, {{"fx.dll", "undefined symbol: glFoo"}}),
              "Tunnel: no such class\nthe plugins offer Starfield\nplugin fx.dll did not load: undefined symbol: glFoo");
    EXPECT_EQ(NearestName("Blurr", {"Blur", "Flash"}), "Blur");
    // With no name close enough the result is empty, not the least distant candidate.
    EXPECT_EQ(NearestName("Tunnel", {"Blur", "Flash"}), "");
}

// The inner pair in the second text is complete, so only the outer brace is reported. A closing
// parenthesis with no opening one gets its own wording, and in the last text the parenthesis
// stands inside quotes and so needs no partner.
TEST(ScriptDiagnosis, DelimitersWithoutTheirPartner)
{
    EXPECT_EQ(FindUnbalanced("(1, 2"), "missing ')'");
    EXPECT_EQ(FindUnbalanced("{ (1, 2) "), "missing '}'");
    EXPECT_EQ(FindUnbalanced("\"abc"), "missing '\"'");
    EXPECT_EQ(FindUnbalanced("1, 2)"), "missing '(' before ')'");
    EXPECT_EQ(FindUnbalanced("\"(\" { <a> }"), "");
}
