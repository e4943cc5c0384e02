// The shell's rules without a display: command line, depth-map bits, driver checks, and the
// start-up dialog's lists and choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LaunchOptions.h"
#include "app/DriverCheck.h"
#include "app/StartupDialog.h"

// The program name at index 0 is skipped, so a count of 1 gives an empty line. Quotes are not put
// back: "two words" merges into the line and can no longer be told from two arguments.
TEST(CommandLine, ArgumentsAfterTheProgramNameJoinedBySingleBlanks)
{
    const char* none[] = {"orbelune"};
    const char* some[] = {"orbelune", "-log", "two words", "-depthmap32"};
    EXPECT_EQ(JoinArguments(1, none), "");
    EXPECT_EQ(JoinArguments(4, some), "-log two words -depthmap32");
}

TEST(CommandLine, OptionsAreCaseSensitiveSubstringsAnywhere)
{
    struct Case {
        const char* line;
        bool log;
    };
    // "-logfile" and "-nodestalpha-log" both contain "-log" and so switch it on, while the blank
    // in "- log" breaks the match.
    for (const Case c : {Case{"-log", true}, Case{"x -logfile", true}, Case{"-nodestalpha-log", true},
                         Case{"-LOG", false}, Case{"- log", false}, Case{"", false}}) {
        EXPECT_EQ(HasOption(c.line, "-log"), c.log) << c.line;
    }
}

// The vendor sets the starting value, 24 when it contains "NVIDIA" and 16 otherwise, and an option
// then replaces it. "Last" means last in the fixed order 16, 24, 32, not last on the line:
// "-depthmap24 -depthmap16" still gives 24.
TEST(CommandLine, DepthMapBitsFromVendorThenTheLastMatchingOption)
{
    struct Case {
        const char* vendor;
        const char* line;
        int bits;
    };
    const Case cases[] = {
        {"NVIDIA Corporation", "", 24},
        {"Mesa", "", 16},
        {"nvidia", "", 16}, // the vendor test is case-sensitive
        {"Mesa", "-depthmap16 -depthmap24", 24},
        {"Mesa", "-depthmap24 -depthmap16", 24},
        {"NVIDIA", "-depthmap16", 16},
        {"Mesa", "-depthmap32 -depthmap16", 32},
        {"Mesa", "-depthmap24", 24},
        {"Mesa", "-DEPTHMAP24", 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDepthMapBits(c.vendor, c.line), c.bits) << c.vendor << " / " << c.line;
    }
}

// Each descriptor or extension set below spoils something in a passing setup. Where two things are
// missing at once, the expected text shows which check comes first.
TEST(DriverCheck, TheFirstFailingRequirementSpeaks)
{
    CGLExtensions good;
    good.OpenGL14 = 1;
    good.GL_ARB_texture_cube_map = 1;
    good.GL_ARB_vertex_program = 1;
    good.GL_ARB_fragment_program = 1;
    PIXELFORMATDESCRIPTOR accelerated{};
    PIXELFORMATDESCRIPTOR generic{};
    generic.dwFlags = PFD_GENERIC_FORMAT;
    // Either generic flag alone is enough for a refusal, even the one that has "accelerated" in
    // its name.
    PIXELFORMATDESCRIPTOR genericAccelerated{};
    genericAccelerated.dwFlags = PFD_GENERIC_ACCELERATED;

    EXPECT_EQ(FindDriverProblem(&accelerated, good), nullptr);
    EXPECT_STREQ(FindDriverProblem(nullptr, good), "Error retrieving pixel format");
    EXPECT_STREQ(FindDriverProblem(&generic, good), "Selected pixel format not hardware accelerated");
    EXPECT_STREQ(FindDriverProblem(&genericAccelerated, good), "Selected pixel format not hardware accelerated");

    CGLExtensions old = good;
    old.OpenGL14 = 0;
    old.GL_ARB_texture_cube_map = 0; // the version is reported first
    EXPECT_STREQ(FindDriverProblem(&accelerated, old), "No OpenGL 1.4 compatible driver found.\nPlease install new drivers.");
    // The vertex program is missing too, so the cube map message proves that the cube map is
    // checked earlier.
    CGLExtensions noCube = good;
    noCube.GL_ARB_texture_cube_map = 0;
    noCube.GL_ARB_vertex_program = 0;
    EXPECT_STREQ(FindDriverProblem(&accelerated, noCube), "No ARB_texture_cube_map extension found");
    CGLExtensions noFragment = good;
    noFragment.GL_ARB_fragment_program = 0;
    EXPECT_STREQ(FindDriverProblem(&accelerated, noFragment), "No ARB_vertex_program extension found");
}

TEST(DriverCheck, ShadowSupportNeedsAllThreeExtensions)
{
    CGLExtensions all;
    all.GL_ARB_shadow = all.GL_ARB_depth_texture = all.GL_EXT_framebuffer_object = 1;
    EXPECT_TRUE(HasShadowSupport(all));
    // Pointers to members let one loop clear each flag in turn, on a fresh copy so that exactly
    // one is missing each time.
    for (int CGLExtensions::*flag :
         {&CGLExtensions::GL_ARB_shadow, &CGLExtensions::GL_ARB_depth_texture, &CGLExtensions::GL_EXT_framebuffer_object}) {
        CGLExtensions missing = all;
        missing.*flag = 0;
        EXPECT_FALSE(HasShadowSupport(missing));
    }
}

// The data of an entry is the sample count itself, with 0 for "Disabled", so the choice can be
// applied without reading the text.
TEST(StartupDialogLists, AntialiasingHasDisabledThenOneEntryPerMode)
{
    const std::vector<ComboEntry> none = AntialiasingEntries({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "Disabled");
    EXPECT_EQ(none[0].data, 0);

    const std::vector<ComboEntry> two = AntialiasingEntries({2, 4});
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[1].text, "2 Samples");
    EXPECT_EQ(two[1].data, 2);
    EXPECT_EQ(two[2].text, "4 Samples");
    EXPECT_EQ(two[2].data, 4);
}

// 4:3 gives 1.5 * 4 / 3 = 2.0 and 16:10 gives 2.4. The 16:9 value is cut to 2.66666, and an exact
// 8 / 3 would fail the float comparison.
TEST(StartupDialogLists, AspectEntriesAreOneAndAHalfTimesTheirRatio)
{
    const std::vector<ComboEntry>& entries = AspectEntries();
    const std::vector<std::string> texts = {"4:3", "5:4", "16:9", "16:10", "2:1"};
    const std::vector<float> values = {2.0f, 1.875f, 2.66666f, 2.4f, 3.0f};
    ASSERT_EQ(entries.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(entries[i].text, texts[i]);
        // Here the data is the entry's index, which AspectValueAt turns into the value; the order
        // of the list therefore matters.
        EXPECT_EQ(entries[i].data, static_cast<LONG_PTR>(i));
        EXPECT_FLOAT_EQ(AspectValueAt(entries[i].data), values[i]);
    }
}

TEST(StartupDialogChoice, RunDemoWritesTheChoicesIntoTheSettings)
{
    struct Case {
        const char* what;
        StartupChoice choice;
        int samples;
        float aspect;
        bool loop;
    };
    // The numbers go in pairs, a list position and that entry's data: 2, 4 gives 4 samples, and 2,
    // 2 picks 16:9. Position -1 means that no entry is selected. Data 0 for the samples leaves the
    // setting alone, here at its default of 1.
    const Case cases[] = {
        {"defaults", StartupChoice{0, 0, 0, 0, false, false}, 1, 2.0f, false},
        {"4 samples, 16:9, loop", StartupChoice{2, 4, 2, 2, true, false}, 4, 2.66666f, true},
        {"Disabled keeps the samples", StartupChoice{0, 0, 4, 4, false, false}, 1, 3.0f, false},
        {"typed text selects nothing", StartupChoice{-1, 0, -1, 0, false, false}, 1, 2.0f, false},
    };
    for (const Case& c : cases) {
        AppSettings settings;
        ApplyStartupChoice(c.choice, &settings);
        EXPECT_EQ(settings.samples, c.samples) << c.what;
        EXPECT_FLOAT_EQ(settings.aspect, c.aspect) << c.what;
        EXPECT_EQ(settings.loop, c.loop) << c.what;
        EXPECT_FALSE(settings.shadows) << c.what;
    }
    // Typed text leaves values chosen earlier, not the defaults.
    AppSettings earlier;
    // Both values differ from the defaults 1 and 2.0, so a fallback to the defaults would show.
    earlier.samples = 4;
    earlier.aspect = 2.4f;
    // The loop flag is written even though neither list has a selection.
    ApplyStartupChoice(StartupChoice{-1, 0, -1, 0, true, false}, &earlier);
    EXPECT_EQ(earlier.samples, 4);
    EXPECT_FLOAT_EQ(earlier.aspect, 2.4f);
    EXPECT_TRUE(earlier.loop);
}

TEST(StartupDialogDrag, TheCornerFollowsTheCursorAtTheGrabDistance)
{
    DialogDrag drag;
    EXPECT_FALSE(drag.dragging);
    // MAKELPARAM packs x into the low word and y into the high word, as a mouse message does. The
    // grab point (30, 12) is then taken off the cursor: 500 - 30 = 470 and 400 - 12 = 388.
    drag.Press(MAKELPARAM(30, 12));
    EXPECT_TRUE(drag.dragging);
    const POINT corner = drag.TopLeftFor(POINT{500, 400});
    EXPECT_EQ(corner.x, 470);
    EXPECT_EQ(corner.y, 388);
    drag.Release();
    EXPECT_FALSE(drag.dragging);
}

TEST(StartupDialog, UnattendedItCountsAsNotCreated)
{
    // The variable must be set by whoever starts the suite. ASSERT ends the case when it is not,
    // before ShowStartupDialog is called.
    ASSERT_STREQ(std::getenv("ORBELUNE_UNATTENDED"), "1");
    EXPECT_EQ(ShowStartupDialog(nullptr), -1);
}

TEST(StartupDialog, TheTemplateIsResource101)
{
    const DialogTemplate& dialog = StartupDialogTemplate();
    EXPECT_STREQ(dialog.caption, "Dialog");
    EXPECT_EQ(dialog.cx, 283);
    EXPECT_EQ(dialog.cy, 146);
    EXPECT_NE(dialog.exStyle & WS_EX_TOPMOST, 0u);
    EXPECT_NE(dialog.exStyle & WS_EX_APPWINDOW, 0u);
    struct Expected {
        int id;
        EDialogControlKind kind;
        const char* text;
    };
    // Compared by index, so the order of the controls is part of the check, and the picture has to
    // stay at index 2 for the bitmap test below.
    const Expected expected[] = {
        {IDC_RUN_DEMO, DialogDefaultPushButton, "Run Demo"}, {IDC_CANCEL, DialogPushButton, "Cancel"},
        {-1, DialogPicture, ""},                            {1000, DialogCenteredText, "Antialiasing:"},
        {1001, DialogDropDownCombo, ""},                    {1005, DialogCenteredText, "Aspect Ratio:"},
        {1006, DialogDropDownCombo, ""},                    {1003, DialogCheckBox, "Loop Demo"},
        {1004, DialogCheckBox, "Shadows"},
    };
    // ASSERT rather than EXPECT, because the loop runs to controlCount and a larger count would
    // read past the expected array.
    ASSERT_EQ(dialog.controlCount, 9);
    for (int i = 0; i < dialog.controlCount; ++i) {
        EXPECT_EQ(dialog.controls[i].id, expected[i].id);
        EXPECT_EQ(dialog.controls[i].kind, expected[i].kind);
        EXPECT_STREQ(dialog.controls[i].text, expected[i].text);
    }
    // The picture is a 400 x 150, 24-bit BMP.
    const unsigned char* bmp = dialog.controls[2].pictureData;
    // A BMP has a 14-byte file header and a 40-byte info header, 54 bytes together; this guards
    // the reads that follow.
    ASSERT_GT(dialog.controls[2].pictureSize, 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Header fields are little-endian: a width of 400 is stored as 144 and 1, since 144 + 1 * 256
    // = 400. Only the low two bytes of the four are read.
    EXPECT_EQ(bmp[18] | (bmp[19] << 8), 400);
    EXPECT_EQ(bmp[22] | (bmp[23] << 8), 150);
    EXPECT_EQ(bmp[28], 24);
}

TEST(LaunchOptions, RawLineSplitsAtBlanksAndQuotesGroup)
{
    EXPECT_EQ(SplitCommandLine(""), std::vector<std::string>{});
    EXPECT_EQ(SplitCommandLine("  -log   -window "), (std::vector<std::string>{"-log", "-window"}));
    // Quotes keep the blank inside one word and are removed themselves, while the backslash stays
    // an ordinary character, as Windows paths need.
    EXPECT_EQ(SplitCommandLine("\"my demos\\party\" -start=5"),
              (std::vector<std::string>{"my demos\\party", "-start=5"}));
    // An empty pair of quotes still makes one empty word, unlike the empty line above, which makes
    // none.
    EXPECT_EQ(SplitCommandLine("\"\""), std::vector<std::string>{""});
}

TEST(LaunchOptions, WholeWordsAndTheirValues)
{
    LaunchOptions o;
    std::string error;
    // The word without a dash becomes the folder. "-log", "-depthmap24" and "-unknown" cause no
    // error, so options read elsewhere by substring can share the line.
    ASSERT_TRUE(ParseLaunchOptions({"prod", "-log", "-window", "-author", "-start=12.5", "-capture=out.mp4",
                                    "-fps=30", "-size=1280x720", "-quality=23", "-depthmap24", "-unknown"},
                                   o, error))
        << error;
    EXPECT_EQ(o.folder, "prod");
    EXPECT_TRUE(o.window);
    EXPECT_TRUE(o.author);
    EXPECT_TRUE(o.hasStart);
    EXPECT_DOUBLE_EQ(o.startSeconds, 12.5);
    EXPECT_EQ(o.capturePath, "out.mp4");
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_EQ(o.quality, 23);
    EXPECT_FALSE(o.help);

    LaunchOptions none;
    // Nothing here matches a whole option, so the checks below also pin the defaults of 60 frames
    // per second and quality 18.
    ASSERT_TRUE(ParseLaunchOptions({"-logfile", "-windowed"}, none, error));
    EXPECT_FALSE(none.window) << "a whole word, not a substring";
    EXPECT_TRUE(none.folder.empty());
    EXPECT_EQ(none.fps, 60);
    EXPECT_EQ(none.quality, 18);
    EXPECT_FALSE(none.hasStart);
}

TEST(LaunchOptions, UnusableValuesAreRefusedWithTheReason)
{
    // The values cover empty, non-numeric, out-of-range and half-read input: "12x" must not pass
    // as 12, and "0x600" is a width of zero, not a hexadecimal number. "nan" needs a check of its
    // own kind, since it compares false with every bound.
    for (const char* word : {"-start=", "-start=abc", "-start=-1", "-start=nan", "-fps=0", "-fps=12x",
                             "-size=800", "-size=0x600", "-size=800x", "-capture=", "-quality=52", "-quality=-1",
                             "-quality=high"}) {
        // Fresh for each word, so that an error text left by an earlier word cannot satisfy the
        // check.
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions({word}, o, error)) << word;
        EXPECT_FALSE(error.empty()) << word;
    }
    LaunchOptions o;
    std::string error;
    // Only one word without a dash can be the folder, so a second one is refused.
    EXPECT_FALSE(ParseLaunchOptions({"one", "two"}, o, error));
}
