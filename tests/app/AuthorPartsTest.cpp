// The author mode's parts that need no window: what the overlay says, and what a set of
// changed files asks to load again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AuthorMode.h"
#include "app/AuthorOverlay.h"
#include "script/Effect.h"
#include "script/Resource.h"

namespace {

class CTimedEffect : public CEffect {
public:
    CTimedEffect(const char* szName, float fBegin, float fEnd, int nLayer)
    {
        SetName(szName);
        SetTiming(fBegin, fEnd, nLayer);
    }
    std::string GetClassName() const override { return "Timed"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
};

class CFileResource : public CResource {
public:
    explicit CFileResource(const char* szFile) { SetFile(szFile); }
    std::string GetClassName() const override { return "File"; }
    bool Load(const std::string&, const TextureLoadSettings*) override { return true; }
    bool Free(bool) override { return true; }
};

} // namespace

TEST(AuthorOverlay, NamesTheActiveEffectsLayerByLayer)
{
    CTimedEffect intro("intro", 0.0f, 4.0f, 2);
    CTimedEffect logo("logo", 1.0f, 6.0f, 2);
    CTimedEffect sky("sky", 0.0f, 60.0f, 0);
    CTimedEffect secret("secret", 0.0f, 60.0f, 7);
    // Sky, on layer 0, stands third here but is expected first, so the output has to be ordered by
    // layer and not by list position.
    const std::vector<CEffect*> effects = {&intro, &logo, &sky, &secret};
    struct Case {
        float fTime;
        std::vector<std::string> lines;
    };
    // A begin counts as active and an end does not: at 1.0 logo has just joined intro, at 4.0
    // intro is gone, and at 60.0 sky has ended too, which leaves no lines at all.
    for (const Case& c : {Case{0.5f, {"layer 0: sky", "layer 2: intro"}},
                          Case{1.0f, {"layer 0: sky", "layer 2: intro, logo"}},
                          Case{4.0f, {"layer 0: sky", "layer 2: logo"}},  // an end is not active
                          Case{60.0f, {}}}) {
        // The {7} leaves out layer 7: secret runs from 0 to 60 yet appears in none of the expected
        // lists.
        EXPECT_EQ(DescribeActiveLayers(effects, {7}, c.fTime), c.lines) << c.fTime;
    }
}

TEST(AuthorOverlay, TimeFrameRateLayersAndTheLastErrorCutToLines)
{
    OverlayFacts facts;
    facts.dDemoTime = 12.3456;
    facts.dDemoLength = 61.4;
    facts.bPaused = true;
    facts.dFrameMilliseconds = 16.67;
    facts.dFramesPerSecond = 59.99;
    // Times are rounded to three decimals and the rates to one, so 12.3456 gives 12.346 and 59.99
    // gives 60.0. With no error set, no error line follows.
    EXPECT_EQ(OverlayLines(facts), (std::vector<std::string>{"time 12.346 / 61.400  (paused)", "frame 16.7 ms  60.0 fps",
                                                              "no active effect"}));
    facts.bPaused = false;
    facts.layers = {"layer 0: sky"};
    // A line of the error longer than the overlay's hundred columns goes on below.
    const std::string strReason = "demo.txt line 3: missing ')'" + std::string(120, '.');
    facts.strLastError = "reload failed, the last good production plays on:\n" + strReason;
    const std::vector<std::string> lines = OverlayLines(facts);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "time 12.346 / 61.400");
    EXPECT_EQ(lines[2], "layer 0: sky");
    EXPECT_EQ(lines[3], "error: reload failed, the last good production plays on:");
    // The reason is 28 + 120 = 148 characters, so it splits into 100 and 48. The two-space indent
    // is not counted in the hundred.
    EXPECT_EQ(lines[4], "  " + strReason.substr(0, 100));
    EXPECT_EQ(lines[5], "  " + strReason.substr(100));
}

TEST(AuthorReload, WhatAChangedFileAsksToLoadAgain)
{
    // Backslashes and a capital letter here, against "data/textures/logo.png" in the cases, make
    // the match depend on ignoring case and slash direction.
    CFileResource logo("data\\textures\\Logo.png");
    CFileResource floor("data\\floor.bmp");
    const std::vector<CResource*> resources = {&logo, &floor};
    struct Case {
        std::vector<std::string> changed;
        bool script;
        std::vector<std::string> plugins;
        std::vector<CResource*> resources;
        std::vector<std::string> dataFiles;
    };
    const Case cases[] = {
        {{"demo.txt"}, true, {}, {}, {}},
        {{"DEMO.DAT"}, true, {}, {}, {}},
        {{"music/Song.mod"}, true, {}, {}, {}},
        {{"fx.dll"}, false, {"fx.dll"}, {}, {}},
        {{"data/textures/logo.png"}, false, {}, {&logo}, {"data/textures/logo.png"}},
        {{"data/floor.bmp", "data/floor.bmp"}, false, {}, {&floor}, {"data/floor.bmp", "data/floor.bmp"}},
        {{"data/shaders/glow.txt"}, false, {}, {}, {"data/shaders/glow.txt"}},
        {{"data/old/fx.dll"}, false, {}, {}, {"data/old/fx.dll"}},  // only the folder's own are plugins
        {{"notes.txt", "log.txt"}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const ReloadPlan plan = PlanReload(c.changed, "music\\song.mod", resources);
        EXPECT_EQ(plan.bScript, c.script) << c.changed[0];
        EXPECT_EQ(plan.plugins, c.plugins) << c.changed[0];
        // These are pointers, so the very same objects must come back. A file reported twice
        // yields its resource once, while dataFiles keeps both entries.
        EXPECT_EQ(plan.resources, c.resources) << c.changed[0];
        EXPECT_EQ(plan.dataFiles, c.dataFiles) << c.changed[0];
        EXPECT_EQ(plan.Empty(), !c.script && c.plugins.empty() && c.resources.empty() && c.dataFiles.empty());
    }
}
