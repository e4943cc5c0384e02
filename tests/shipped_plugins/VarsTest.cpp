// The variable classes as the host reads them: each value syntax through CEffect::Parse,
// the values that must fail, and keyframe evaluation.
#include "vars/Vars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/InputMemory.h"
#include "log/Logger.h"
#include "script/Effect.h"
#include "script/ScriptParser.h"

namespace {

using namespace OrbVars;

// An effect that only declares one variable of each class.
class CVarHost : public CEffect {
public:
    // Registers each member under the one-letter name the test scripts use. Parse fills the member
    // through the pointer given here, so these names must match the ones passed to Entry.
    CVarHost() {
        DefineVar("n", &number);
        DefineVar("b", &boolean);
        DefineVar("s", &text);
        DefineVar("c", &colour);
        DefineVar("v", &vector);
        DefineVar("k", &keys);
    }
    std::string GetClassName() const override { return "VarHost"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

    // The starting values are easy to tell from parsed ones: after a rejected #Value the tests
    // expect 7 and "default" to be still there.
    CVarNumber number{7.0f};
    CVarBool boolean{false};
    CVarString text{"default"};
    CVarColor colour;
    CVarVector vector;
    CVarKeyframes keys{-1.0f};
};

// Parses "#Begin/#End/#Layer" plus the given entries, as the script loader would.
bool ParseBlock(CVarHost& host, const std::string& entries) {
    const std::string block = "#Begin = 0 #End = 10 #Layer = 1\n" + entries;
    CInputMemory input;
    // The input is given a pointer into block, which lives until the function returns and so
    // outlasts the parse.
    input.Open(block.data(), static_cast<int>(block.size()));
    CScriptParser parser;
    parser.Attach(&input);
    parser.Rewind();
    const bool ok = host.Parse(&parser);
    parser.Attach(nullptr);
    return ok;
}

// The value carries its own #Value keyword, so a test can malform it or leave it out. Entry("n",
// "Number", "#Value = 2.5") gives #Var #Name = "n" #Class = "Number" #Value = 2.5 and a line
// break.
std::string Entry(const char* name, const char* cls, const std::string& value) {
    return std::string("#Var #Name = \"") + name + "\" #Class = \"" + cls + "\" " + value + "\n";
}

TEST(VarsTest, NumbersReadStrictly) {
    // An expected 7 in a failing row is the host's default, which must survive the rejected text.
    // The last row has no #Value at all, and that fails too.
    struct Case {
        const char* value;
        bool ok;
        float expected;
    } cases[] = {
        {"#Value = 2.5", true, 2.5f}, {"#Value=-1e2", true, -100.0f}, {"#Value = +3", true, 3.0f},
        {"#Value = abc", false, 7.0f}, {"#Value = 1.5x", false, 7.0f}, {"", false, 7.0f},
    };
    for (const Case& c : cases) {
        // A fresh host per row keeps an earlier number from passing for this row's result.
        CVarHost host;
        EXPECT_EQ(ParseBlock(host, Entry("n", "Number", c.value)), c.ok) << c.value;
        EXPECT_FLOAT_EQ(host.number.Get(), c.expected) << c.value;
    }
}

// Short decimals take a quicker road than other numbers; both must give the nearest float.
TEST(VarsTest, ShortDecimalsReadToTheNearestFloat) {
    // Counts mismatches and keeps just the first text, since about 1.76 million strings are
    // compared and a check per string could flood the output.
    int nMismatches = 0;
    std::string first;
    for (int nFraction = 0; nFraction <= 7; ++nFraction) {
        // Covers every mantissa below 100000, then strides by 9973 through the eight-digit range:
        // 100,000 + 10,018 values, each at eight decimal positions and with both signs.
        for (int64_t nMantissa = 0; nMantissa < 100000000; nMantissa += nMantissa < 100000 ? 1 : 9973) {
            std::string digits = std::to_string(nMantissa);
            // Pads with zeros so at least one digit stands before the point. Mantissa 5 with three
            // decimals becomes 0005 and then 0.005; without the padding the unsigned subtraction
            // in the insert below would wrap.
            if (static_cast<int>(digits.size()) <= nFraction) {
                digits.insert(0, static_cast<size_t>(nFraction) + 1 - digits.size(), '0');
            }
            if (nFraction > 0) {
                digits.insert(digits.size() - static_cast<size_t>(nFraction), 1, '.');
            }
            for (const std::string& text : {digits, "-" + digits}) {
                float expected = 0.0f;
                // from_chars is the reference: it rounds to the nearest float and ignores the
                // locale.
                std::from_chars(text.data(), text.data() + text.size(), expected);
                float read = 0.0f;
                // Compares the bits, not the values, because 0.0 == -0.0 would let a lost sign
                // pass for "-0".
                if (!ParseNumber(text, &read) || std::memcmp(&read, &expected, sizeof read) != 0) {
                    if (nMismatches++ == 0) first = text;
                }
            }
        }
    }
    EXPECT_EQ(nMismatches, 0) << "first: " << first;
}

TEST(VarsTest, NumbersIgnoreADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the returned string, so the name is copied before the
    // locale changes.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no German locale installed";
    }
    // With a decimal comma, a locale-dependent reader such as strtof would stop at the point and
    // read 120.5 as 120.
    CVarHost host;
    EXPECT_TRUE(ParseBlock(host, Entry("n", "Number", "#Value = 120.5") +
                                     Entry("k", "Keyframes", "#Value = { (0, 0.5) (1, 1.5) }")));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_FLOAT_EQ(host.number.Get(), 120.5f);
    // Halfway between 0.5 at time 0 and 1.5 at time 1 is 1.0, so both fractions must have been
    // read.
    EXPECT_FLOAT_EQ(host.keys.Evaluate(0.5f), 1.0f);
}

TEST(VarsTest, BooleansAndStrings) {
    CVarHost host;
    // The quoted text holds a real line break, which must be kept rather than end the value.
    ASSERT_TRUE(ParseBlock(host, Entry("b", "Bool", "#Value = TRUE") +
                                     Entry("s", "String", "#Value = \"two\nlines\"")));
    EXPECT_TRUE(host.boolean.Get());
    EXPECT_EQ(host.text.Get(), "two\nlines");

    for (const char* bad : {"#Value = yes", "#Value = 1"}) {
        CVarHost other;
        EXPECT_FALSE(ParseBlock(other, Entry("b", "Bool", bad))) << bad;
    }
    CVarHost unquoted;
    EXPECT_FALSE(ParseBlock(unquoted, Entry("s", "String", "#Value = bare")));
    EXPECT_EQ(unquoted.text.Get(), "default");
}

TEST(VarsTest, ColoursAndVectors) {
    CVarHost host;
    // Spaces inside the brackets and none around the equals sign are both accepted. The colour
    // gives three of four numbers and the vector two of three, so the last component of each is
    // filled in.
    ASSERT_TRUE(ParseBlock(host, Entry("c", "Color", "#Value = (1, 0.5, 0.25)") +
                                     Entry("v", "Vector", "#Value=( 0.5 ,0.25 )")));
    EXPECT_FLOAT_EQ(host.colour.Get().g, 0.5f);
    EXPECT_FLOAT_EQ(host.colour.Get().a, 1.0f);  // alpha defaults to opaque
    EXPECT_FLOAT_EQ(host.vector.Get().y, 0.25f);
    EXPECT_FLOAT_EQ(host.vector.Get().z, 0.0f);

    // The last two rows are a list that opens on the line after the equals sign and a missing
    // equals sign. A list may break across lines once its bracket is open, but it has to open on
    // the #Value line.
    struct Case {
        const char* cls;
        const char* name;
        const char* value;
    } bad[] = {
        {"Color", "c", "#Value = (1, 0.5)"},        {"Color", "c", "#Value = (1, 2, 3, 4, 5)"},
        {"Color", "c", "#Value = (1, x, 0)"},       {"Vector", "v", "#Value = (1)"},
        {"Vector", "v", "#Value =\n(1, 2)"},        {"Vector", "v", "#Value (1, 2)"},
    };
    for (const Case& c : bad) {
        CVarHost other;
        EXPECT_FALSE(ParseBlock(other, Entry(c.name, c.cls, c.value))) << c.value;
    }
}

TEST(VarsTest, KeyframesReadModesAndSpanLines) {
    CVarHost host;
    // The closing brace ends the value, not the line break, so keys may be spread over lines.
    ASSERT_TRUE(ParseBlock(host, Entry("k", "Keyframes", "#Value = { smooth\n  (0, 0)\n  (2, 10) }") +
                                     Entry("n", "Number", "#Value = 3")));
    EXPECT_EQ(host.keys.GetInterpolation(), CVarKeyframes::Smooth);
    ASSERT_EQ(host.keys.GetKeys().size(), 2u);
    EXPECT_FLOAT_EQ(host.number.Get(), 3.0f);  // the next entry is found after the block

    // In order: times that go backwards, an unknown mode word, no keys, a missing comma and a
    // missing closing brace.
    for (const char* bad : {"#Value = { (2, 1) (1, 0) }", "#Value = { bouncy (0, 1) }", "#Value = { }",
                            "#Value = { (0 1) }", "#Value = { (0, 1)"}) {
        CVarHost other;
        EXPECT_FALSE(ParseBlock(other, Entry("k", "Keyframes", bad))) << bad;
        // Rejection is all or nothing: the last text holds a readable key (0, 1) before it breaks
        // off, and even that one must not be kept.
        EXPECT_TRUE(other.keys.GetKeys().empty()) << bad;
    }
}

// Every list form a value may take, with what it reads as and what the log says about it.
TEST(VarsTest, ListFormsReadAndWarnAsBefore) {
    // A rejected row expects the default in read: white for a colour, zeros for a vector, 7 for a
    // number, no keys. Its log holds a warning from the variable class and an error from
    // CEffect::Parse; where no complete bracketed list follows the equals sign of a colour, only
    // the error appears. The text is compared in full, so rewording a message means changing these
    // rows.
    struct Case {
        const char* cls;
        const char* value;
        bool ok;
        std::vector<float> read;  // colour rgba, vector xyz, the number, or keyframe time/value pairs
        const char* log;
    } cases[] = {
        {"Color", "#Value = (1, 0.5, 0.25, 0.75)", true, {1, 0.5, 0.25, 0.75}, ""},
        {"Color", "#Value = ( +1 ,\t0.5,0.25 )", true, {1, 0.5, 0.25, 1}, ""},
        {"Color", "#Value = (1,\n 0.5,\n 0.25)", true, {1, 0.5, 0.25, 1}, ""},
        {"Color", "#Value = (1,,0.5)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (1,,0.5) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (1, 0.5, 0.25,)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (1, 0.5, 0.25,) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (,1, 0.5, 0.25)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (,1, 0.5, 0.25) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (+-1, 0, 0)", true, {-1, 0, 0, 1}, ""},
        {"Color", "#Value = (+ 1, 0, 0)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (+ 1, 0, 0) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (1 2, 0, 0)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (1 2, 0, 0) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (1e400, 0, 0)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (1e400, 0, 0) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (nan, 0, inf)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (nan, 0, inf) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (0x1, .5, 5., 1e-1)", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): (0x1, .5, 5., 1e-1) is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = ()", false, {1, 1, 1, 1}, "\nWARNING - CVarColor::Parse(): () is not 3 or 4 numbers.\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = = (1, 0, 0)", false, {1, 1, 1, 1}, "\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#VALUE = (0, 1, 0)", true, {0, 1, 0, 1}, ""},
        {"Color", "#Value = ) (1, 0, 0)", false, {1, 1, 1, 1}, "\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = 1, 0, 0)", false, {1, 1, 1, 1}, "\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Color", "#Value = (1, 0, 0", false, {1, 1, 1, 1}, "\nERROR - CEffect::Parse(): Error parsing var \"c\" (CVar::Parse() failed)."},
        {"Vector", "#Value = (1, 2, 3)", true, {1, 2, 3}, ""},
        {"Vector", "#Value = (1, 2, 3, 4)", false, {0, 0, 0}, "\nWARNING - CVarVector::Parse(): (1, 2, 3, 4) is not 2 or 3 numbers.\nERROR - CEffect::Parse(): Error parsing var \"v\" (CVar::Parse() failed)."},
        {"Vector", "#Value = (1, (2), 3)", false, {0, 0, 0}, "\nWARNING - CVarVector::Parse(): (1, (2) is not 2 or 3 numbers.\nERROR - CEffect::Parse(): Error parsing var \"v\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (0,1),(2,3) }", true, {0, 1, 2, 3}, ""},
        {"Keyframes", "#Value = {smooth(0,1)}", true, {0, 1}, ""},
        {"Keyframes", "#Value = { STEP (0, 1) }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { STEP (0, 1) }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { step, (0, 1) }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { step, (0, 1) }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (0, 1, 2) }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { (0, 1, 2) }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (0, 1) junk }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { (0, 1) junk }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { ((0, 1)) }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { ((0, 1)) }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (1, 0) (1, 5) (+2, -1e1) }", true, {1, 0, 1, 5, 2, -10}, ""},
        {"Keyframes", "#Value = { linear }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { linear }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (0, 1) (2 }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { (0, 1) (2 }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Keyframes", "#Value = { (0, 1)(2, x) }", false, {}, "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } in ascending order of time, got { (0, 1)(2, x) }.\nERROR - CEffect::Parse(): Error parsing var \"k\" (CVar::Parse() failed)."},
        {"Number", "#Value = 1.5x", false, {7}, "\nWARNING - CVarNumber::Parse(): \"1.5x\" is not a number.\nERROR - CEffect::Parse(): Error parsing var \"n\" (CVar::Parse() failed)."},
        {"Number", "#Value = +", false, {7}, "\nWARNING - CVarNumber::Parse(): \"+\" is not a number.\nERROR - CEffect::Parse(): Error parsing var \"n\" (CVar::Parse() failed)."},
        {"Number", "#Value = +-2.5", true, {-2.5}, ""},
        {"Number", "#Value = 1e-3", true, {0.001}, ""},
    };
    // Some rows pin finer rules. A list ends at the first closing bracket, so (1, (2), 3) is
    // logged as (1, (2). A plus before a minus is accepted, so +-2.5 reads as -2.5, while a space
    // after the sign is refused. Equal key times pass, as in (1, 0) (1, 5).
    for (const Case& c : cases) {
        char block[2048] = {};
        CLogger log;
        // One byte is held back, so the zero-filled buffer still ends in a terminator when the log
        // uses the whole length it was given.
        log.OpenMemory(block, sizeof(block) - 1);
        // Sends this row's messages to the local logger; the override has to be lifted before log
        // goes out of scope at the end of the loop body.
        CLogger::SetInstanceOverride(&log);
        CVarHost host;
        const std::string cls = c.cls;
        // Picks the name CVarHost registered for the class; a class not listed here falls through
        // to the keyframes.
        const std::string name = cls == "Color" ? "c" : cls == "Vector" ? "v" : cls == "Number" ? "n" : "k";
        const bool ok = ParseBlock(host, Entry(name.c_str(), c.cls, c.value));
        CLogger::SetInstanceOverride(nullptr);
        EXPECT_EQ(ok, c.ok) << c.value;
        EXPECT_EQ(std::string(block), c.log) << c.value;
        std::vector<float> read;
        if (name == "c") {
            const Color& v = host.colour.Get();
            read = {v.r, v.g, v.b, v.a};
        } else if (name == "v") {
            read = {host.vector.Get().x, host.vector.Get().y, host.vector.Get().z};
        } else if (name == "n") {
            read = {host.number.Get()};
        } else {
            for (const CVarKeyframes::Key& key : host.keys.GetKeys()) {
                read.push_back(key.fTime);
                read.push_back(key.fValue);
            }
        }
        EXPECT_EQ(read, c.read) << c.value;
    }
}

TEST(VarsTest, KeyframesEvaluate) {
    // The linear row at time 2 is (2 - 1) / (3 - 1) = 0.5 of the way from 10 to 30, which is 20.
    // The smooth rows agree with u * u * (3 - 2 * u): 0.0625 * 2.5 = 0.15625 at u = 0.25, and
    // exactly half at u = 0.5. A step holds the earlier value until the next key's time is
    // reached.
    struct Case {
        const char* text;
        float time;
        float expected;
    } cases[] = {
        {"(1, 10) (3, 30)", 0.0f, 10.0f},        // before the first key
        {"(1, 10) (3, 30)", 5.0f, 30.0f},        // after the last key
        {"(1, 10) (3, 30)", 2.0f, 20.0f},        // linear by default
        {"linear (0, 0) (4, 8)", 1.0f, 2.0f},
        {"step (0, 0) (4, 8)", 3.9f, 0.0f},
        {"step (0, 0) (4, 8)", 4.0f, 8.0f},
        {"smooth (0, 0) (4, 8)", 1.0f, 8.0f * 0.15625f},  // eased: u = 0.25 gives 0.15625
        {"smooth (0, 0) (4, 8)", 2.0f, 4.0f},
        {"(0, 5) (1, 5) (1, 9) (2, 9)", 1.0f, 9.0f},    // a jump: the later key wins at its time
    };
    for (const Case& c : cases) {
        CVarKeyframes keys;
        // SetFromText takes the text that stands between the braces in a script, so no effect or
        // parser is needed here.
        ASSERT_TRUE(keys.SetFromText(c.text)) << c.text;
        EXPECT_NEAR(keys.Evaluate(c.time), c.expected, 1e-5f) << c.text << " at " << c.time;
    }
    // Without keys, Evaluate falls back to the value given to the constructor.
    CVarKeyframes empty(4.0f);
    EXPECT_FLOAT_EQ(empty.Evaluate(12.0f), 4.0f);
}

}  // namespace
