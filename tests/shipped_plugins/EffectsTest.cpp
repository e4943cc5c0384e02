// Each shipped effect on a real context: what it draws (pixels read back), how its
// variables and timed commands change that, and the data it refuses.
#include <gtest/gtest.h>

#include <string>

#include "PluginTestBed.h"
#include "effects/Background.h"
#include "effects/Blur.h"
#include "effects/Flash.h"
#include "effects/Image.h"
#include "effects/LitObject.h"
#include "effects/Scroller.h"
#include "effects/ShadowScene.h"
#include "gl/States.h"
#include "texture/ShadowMapping.h"

namespace {

using namespace OrbEffects;

// Each test gets a fresh fixture, so its own bed. A test parses a text block into an effect, loads
// it from the bed's resources, draws frames at chosen effect times and reads single pixels back.
// Parsing must come before LoadData, and LoadData before the first frame.
class EffectsTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no effect is loaded or drawn on a
    // bed that is not ready.
    void SetUp() override { ASSERT_TRUE(m_bed.IsReady()); }

    // Parses, loads and draws one frame at an effect time (prepare, draw, finish).
    static bool Frame(CEffect& effect, float t) {
        // Nothing is cleared here: a caller that wants a frame free of the previous one must clear
        // first. The same time goes in as both time arguments.
        effect.PrepareFrame(nullptr, t, t);
        const bool drawn = effect.DoFrame(nullptr, t, t);
        effect.FinishFrame(nullptr, t, t);
        return drawn;
    }

    // Effects are locals of the test bodies, so they are destroyed before the bed.
    PluginTestBed m_bed;
};

TEST_F(EffectsTest, BackgroundDrawsItsGradientAndFollowsItsCommands) {
    CBackground sky;
    ASSERT_TRUE(ParseEffectBlock(sky,
        "#Begin = 0 #End = 10 #Layer = 0\n"
        "#Var #Name = \"Top\" #Class = \"Color\" #Value = (1, 0, 0)\n"
        "#Var #Name = \"Bottom\" #Class = \"Color\" #Value = (0, 0, 1)\n"
        "#Command <top 0 1 0> #Time = 2\n"));
    ASSERT_TRUE(sky.LoadData(m_bed.Resources()));
    Frame(sky, 0.5f);
    // Row 0 is the top of the picture, so the Top colour is read there and Bottom at kHeight - 1.
    EXPECT_GT(PluginTestBed::At(100, 0).r, 230);
    EXPECT_GT(PluginTestBed::At(100, PluginTestBed::kHeight - 1).b, 230);
    EXPECT_LT(PluginTestBed::At(100, PluginTestBed::kHeight - 1).r, 10);

    // A colour command needs its three components and a known name; one number, or the name
    // "spin", is refused.
    EXPECT_FALSE(sky.ExecuteCommand("top 1"));
    EXPECT_FALSE(sky.ExecuteCommand("spin 1 2 3"));
    EXPECT_TRUE(sky.ExecuteCommand("top 0 1 0"));  // the host runs the command due at 2
    Frame(sky, 2.05f);
    EXPECT_GT(PluginTestBed::At(100, 0).g, 230);

    // Time going back rebuilds the state from the variables and the effect's own commands.
    Frame(sky, 1.0f);
    // Going from 2.05 back to 1.0 rebuilds the state. The command at 2 is not due yet at 1.0, so
    // the top is red again.
    EXPECT_GT(PluginTestBed::At(100, 0).r, 230);
    Frame(sky, 0.5f);
    Frame(sky, 3.0f);  // forward without the host's command: unchanged
    EXPECT_GT(PluginTestBed::At(100, 0).r, 230);
    // From 3.0 to 2.5 is again a step back, and 2.5 lies past 2, so the rebuild replays the
    // effect's own command and the top turns green without ExecuteCommand.
    Frame(sky, 2.5f);
    EXPECT_GT(PluginTestBed::At(100, 0).g, 230);
}

TEST_F(EffectsTest, ImageIsPlacedSizedAndFaded) {
    ASSERT_TRUE(m_bed.AddTexture("tiles", "data/textures/tiles.tga"));
    CImage image;
    ASSERT_TRUE(ParseEffectBlock(image,
        "#Begin = 0 #End = 10 #Layer = 2\n"
        "#Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = \"tiles\"\n"
        "#Var #Name = \"Position\" #Class = \"Vector\" #Value = (0.25, 0.5)\n"
        "#Var #Name = \"Size\" #Class = \"Vector\" #Value = (0.5, 1)\n"
        "#Var #Name = \"FadeIn\" #Class = \"Number\" #Value = 2\n"
        "#Var #Name = \"FadeOut\" #Class = \"Number\" #Value = 4\n"));
    ASSERT_TRUE(image.LoadData(m_bed.Resources()));

    // The effect runs from 0 to 10 with a fade in of 2 and a fade out of 4. Time 1 gives 1 / 2 =
    // 0.5, time 8 gives (10 - 8) / 4 = 0.5, and 5 lies between the ramps, so 1.
    struct FadeCase {
        float time, fade;
    } fades[] = {{0, 0}, {1, 0.5f}, {5, 1}, {8, 0.5f}, {10, 0}};
    for (const FadeCase& c : fades) {
        EXPECT_FLOAT_EQ(image.FadeAt(c.time), c.fade) << c.time;
    }

    // Position is the centre: 0.25 with a width of 0.5 covers 0 to 0.5 of the picture, so column
    // 32 is inside and column 200 outside.
    Frame(image, 5.0f);
    const Pixel full = PluginTestBed::At(32, 96);
    EXPECT_GT(full.Sum(), 60);
    EXPECT_EQ(PluginTestBed::At(200, 96).Sum(), 0);  // the right half stays clear
    // Without this the full-strength image would still lie under the half-faded one, and the sum
    // would not halve.
    PluginTestBed::Clear(0, 0, 0);
    Frame(image, 1.0f);
    EXPECT_NEAR(PluginTestBed::At(32, 96).Sum(), full.Sum() / 2, 12);
}

TEST_F(EffectsTest, ImageRefusesAnUnknownBlendOrAMissingTexture) {
    ASSERT_TRUE(m_bed.AddTexture("tiles", "data/textures/tiles.tga"));
    // Each case breaks one thing only: a good texture with an unknown blend, then a known blend
    // with a missing texture. Both blocks parse; the refusal comes from LoadData.
    struct Case {
        const char* value;
        const char* blend;
    } cases[] = {{"\"tiles\"", "\"sideways\""}, {"\"nothing\"", "\"alpha\""}};
    for (const Case& c : cases) {
        CImage image;
        ASSERT_TRUE(ParseEffectBlock(image, std::string("#Begin = 0 #End = 1 #Layer = 0\n") +
                                                "#Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = " +
                                                c.value + "\n#Var #Name = \"Blend\" #Class = \"String\" #Value = " +
                                                c.blend + "\n"));
        EXPECT_FALSE(image.LoadData(m_bed.Resources())) << c.value << " " << c.blend;
    }
}

TEST_F(EffectsTest, LitObjectIsLitFromTheLeftAndCarriesItsRing) {
    ASSERT_TRUE(m_bed.AddTexture("moon", "data/textures/moon.jpg"));
    ASSERT_TRUE(m_bed.AddTexture<CTexture2DAlphaResource>("ring", "data/textures/ring.jpg", "data/textures/ring_alpha.png"));
    const std::string common =
        "#Begin = 0 #End = 10 #Layer = 1\n"
        "#Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = \"moon\"\n"
        "#Var #Name = \"Tilt\" #Class = \"Number\" #Value = 10\n";
    // The two objects differ only in the Ring resource, so light found beside the ringed one must
    // come from the ring. The unquoted word empty stands for no ring and still loads.
    CLitObject bare, ringed;
    ASSERT_TRUE(ParseEffectBlock(bare, common + "#Resource #Name = \"Ring\" #Class = \"Texture2DAlpha\" #Value = empty\n"));
    ASSERT_TRUE(ParseEffectBlock(ringed, common + "#Resource #Name = \"Ring\" #Class = \"Texture2DAlpha\" #Value = \"ring\"\n"));
    ASSERT_TRUE(bare.LoadData(m_bed.Resources()));
    ASSERT_TRUE(ringed.LoadData(m_bed.Resources()));

    ASSERT_TRUE(Frame(bare, 1.0f));
    EXPECT_GT(PluginTestBed::At(128, 96).Sum(), 60);    // the object in the middle
    EXPECT_EQ(PluginTestBed::At(5, 5).Sum(), 0);        // nothing in the corner
    // Columns 108 and 148 lie 20 to either side of the middle column 128, on the same row, so the
    // comparison is between mirrored points.
    EXPECT_GT(PluginTestBed::At(108, 90).Sum(), PluginTestBed::At(148, 90).Sum() + 30);  // the light is on the left
    EXPECT_EQ(PluginTestBed::At(190, 96).Sum(), 0);     // beside the object, without a ring

    PluginTestBed::Clear(0, 0, 0);
    ASSERT_TRUE(Frame(ringed, 1.0f));
    EXPECT_GT(PluginTestBed::At(190, 96).Sum(), 30);    // the ring reaches out there

    CLitObject pyramid;
    ASSERT_TRUE(ParseEffectBlock(pyramid, common + "#Var #Name = \"Shape\" #Class = \"String\" #Value = \"pyramid\"\n"));
    EXPECT_FALSE(pyramid.LoadData(m_bed.Resources()));
}

// Leftmost lit column in the band of rows above a baseline, or -1.
int LeftmostLitColumn(int baseline) {
    // Columns are the outer loop, so the first lit pixel found is in the leftmost lit column. Only
    // green is tested, so the text must be drawn with a strong green part.
    for (int x = 0; x < PluginTestBed::kWidth; ++x) {
        // The band runs from 16 rows above the baseline to 2 below: baseline 30 scans rows 14 to
        // 32. The baseline must leave that band inside the picture.
        for (int y = baseline - 16; y <= baseline + 2; ++y) {
            if (PluginTestBed::At(x, y).g > 100) {
                return x;
            }
        }
    }
    return -1;
}

TEST_F(EffectsTest, ScrollerRunsLeftInTheWindowFont) {
    CScroller scroller;
    ASSERT_TRUE(ParseEffectBlock(scroller,
        "#Begin = 0 #End = 10 #Layer = 3\n"
        "#Var #Name = \"Text\" #Class = \"String\" #Value = \"HELLO ORBELUNE\"\n"
        "#Var #Name = \"Speed\" #Class = \"Number\" #Value = 0.5\n"
        "#Var #Name = \"Row\" #Class = \"Number\" #Value = 0.5\n"
        "#Var #Name = \"Color\" #Class = \"Color\" #Value = (0, 1, 0)\n"));
    ASSERT_TRUE(scroller.LoadData(m_bed.Resources()));
    const int baseline = PluginTestBed::kHeight / 2;

    ASSERT_TRUE(Frame(scroller, 0.2f));
    const int early = LeftmostLitColumn(baseline);
    PluginTestBed::Clear(0, 0, 0);
    ASSERT_TRUE(Frame(scroller, 1.0f));
    const int later = LeftmostLitColumn(baseline);
    // These stop the test when no text was found. Otherwise a later value of -1 would pass the
    // "moved left" check below.
    ASSERT_GE(early, 0);
    ASSERT_GE(later, 0);
    // A few pixels are allowed because a glyph's lit part need not begin exactly at the text's
    // start.
    EXPECT_NEAR(early, scroller.TextStart(0.2f, PluginTestBed::kWidth), 3);
    EXPECT_NEAR(later, scroller.TextStart(1.0f, PluginTestBed::kWidth), 3);
    EXPECT_LT(later, early);
    EXPECT_EQ(LeftmostLitColumn(30), -1);  // nothing away from its row
}

TEST_F(EffectsTest, FlashDecaysFadesAndForgetsWhenTimeGoesBack) {
    CFlash flash;
    ASSERT_TRUE(ParseEffectBlock(flash,
        "#Begin = 0 #End = 60 #Layer = 5\n"
        "#Var #Name = \"Decay\" #Class = \"Number\" #Value = 1\n"));
    ASSERT_TRUE(flash.LoadData(m_bed.Resources()));
    // In turn: too few numbers for a flash, a fade without its duration, a negative duration, and
    // an unknown command.
    for (const char* bad : {"flash 1 1", "fade 1 1 1 1", "fade 1 1 1 1 -2", "strobe"}) {
        EXPECT_FALSE(flash.ExecuteCommand(bad)) << bad;
    }
    ASSERT_TRUE(flash.ExecuteCommand("flash"));
    // The command carries no time, so the flash counts from this first frame after it. With a
    // Decay of 1, half a second later gives 255 * 0.5, about 128, and 6.1 is past its end.
    Frame(flash, 5.0f);
    EXPECT_GT(PluginTestBed::At(128, 96).Sum(), 3 * 250);
    PluginTestBed::Clear(0, 0, 0);
    Frame(flash, 5.5f);
    EXPECT_NEAR(PluginTestBed::At(128, 96).r, 128, 6);
    PluginTestBed::Clear(0, 0, 0);
    Frame(flash, 6.1f);
    EXPECT_EQ(PluginTestBed::At(128, 96).Sum(), 0);

    ASSERT_TRUE(flash.ExecuteCommand("fade 0 0 0 1 2"));
    // A black fade shows only over something bright, so the frame is cleared to white before each
    // draw.
    PluginTestBed::Clear(1, 1, 1);
    // This frame starts the two-second fade. At 11 it is half way, so white drops to about 128; at
    // 13 it is over and the black stays.
    Frame(flash, 10.0f);
    PluginTestBed::Clear(1, 1, 1);
    Frame(flash, 11.0f);
    EXPECT_NEAR(PluginTestBed::At(128, 96).r, 128, 6);
    PluginTestBed::Clear(1, 1, 1);
    Frame(flash, 13.0f);
    EXPECT_EQ(PluginTestBed::At(128, 96).Sum(), 0);

    // A looping demo starting again: no leftover fade over its opening.
    PluginTestBed::Clear(1, 1, 1);
    Frame(flash, 0.5f);
    EXPECT_EQ(PluginTestBed::At(128, 96).Sum(), 3 * 255);
}

TEST_F(EffectsTest, FlashOpensFromItsOpeningColour) {
    CFlash flash;
    ASSERT_TRUE(ParseEffectBlock(flash,
        "#Begin = 0 #End = 60 #Layer = 5\n"
        "#Var #Name = \"Opening\" #Class = \"Color\" #Value = (0, 0, 0, 1)\n"
        "#Var #Name = \"OpeningTime\" #Class = \"Number\" #Value = 2\n"));
    ASSERT_TRUE(flash.LoadData(m_bed.Resources()));
    // The opening needs no command. Its black thins out over 2 seconds: at 1 it covers half,
    // leaving 128 of 255, and from 2 on the white is untouched.
    struct Case {
        float time;
        int red;
    } cases[] = {{0.0f, 0}, {1.0f, 128}, {2.0f, 255}, {30.0f, 255}};
    for (const Case& c : cases) {
        PluginTestBed::Clear(1, 1, 1);
        Frame(flash, c.time);
        EXPECT_NEAR(PluginTestBed::At(128, 96).r, c.red, 6) << c.time;
    }
}

TEST_F(EffectsTest, BlurSoftensEdgesAndGlowBrightensAroundThem) {
    if (!UtilGL::RenderContext::GetExtensions().GL_EXT_framebuffer_object) {
        GTEST_SKIP() << "the driver has no frame buffer objects";
    }
    // Clearing obeys the scissor box, so the second clear whitens only columns 0 to 127 and leaves
    // a sharp edge at 128. The scissor test must go off again, or the effect's own drawing would
    // be cut to the left half.
    auto halfWhite = [] {
        PluginTestBed::Clear(0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, PluginTestBed::kWidth / 2, PluginTestBed::kHeight);
        PluginTestBed::Clear(1, 1, 1);
        glDisable(GL_SCISSOR_TEST);
    };
    const std::string common =
        "#Begin = 0 #End = 10 #Layer = 4\n"
        "#Var #Name = \"Radius\" #Class = \"Number\" #Value = 4\n"
        "#Var #Name = \"Strength\" #Class = \"Keyframes\" #Value = { (0, 0) (1, 1) }\n";
    CBlur blur, glow;
    ASSERT_TRUE(ParseEffectBlock(blur, common));
    ASSERT_TRUE(ParseEffectBlock(glow, common + "#Var #Name = \"Mode\" #Class = \"String\" #Value = \"glow\"\n"));
    ASSERT_TRUE(blur.LoadData(m_bed.Resources()));
    ASSERT_TRUE(glow.LoadData(m_bed.Resources()));
    ASSERT_TRUE(blur.IsReady());

    halfWhite();
    Frame(blur, 0.0f);  // strength 0: the frame is left alone
    EXPECT_EQ(PluginTestBed::At(128, 96).Sum(), 0);
    EXPECT_EQ(PluginTestBed::At(127, 96).Sum(), 3 * 255);

    halfWhite();
    // Time 2 lies past the last Strength key, (1, 1), so the blur acts in full. Columns 130 and
    // 125 are both within the radius of 4 from the edge.
    Frame(blur, 2.0f);
    const Pixel edgeOutside = PluginTestBed::At(130, 96), edgeInside = PluginTestBed::At(125, 96);
    EXPECT_GT(edgeOutside.r, 20);
    EXPECT_LT(edgeInside.r, 235);
    EXPECT_GT(PluginTestBed::At(20, 96).r, 240);   // far from the edge nothing changes
    EXPECT_LT(PluginTestBed::At(240, 96).r, 15);
    EXPECT_EQ(PluginTestBed::At(128, 96).Sum(), PluginTestBed::At(128, 20).Sum());  // rows alike

    halfWhite();
    Frame(glow, 2.0f);
    EXPECT_GT(PluginTestBed::At(130, 96).r, 20);    // light spills out
    // Glow adds to the picture, so white stays at 255 here, where the plain blur pulled the same
    // column below 235.
    EXPECT_EQ(PluginTestBed::At(125, 96).r, 255);   // and adds inside

    blur.Free();  // as the demo frees every effect before the render context goes
    glow.Free();
    EXPECT_FALSE(blur.IsReady());

    float weightSum = 0;
    const std::vector<float> weights = CBlur::TapWeights(4);
    // The weights hold the centre tap and one side only; every tap but the centre is used on both
    // sides and counts twice. A total of 1 keeps evenly coloured areas at their brightness.
    for (size_t k = 0; k < weights.size(); ++k) weightSum += k == 0 ? weights[k] : 2 * weights[k];
    EXPECT_NEAR(weightSum, 1.0f, 1e-5f);
}

TEST_F(EffectsTest, ShadowSceneCastsAShadowOnlyWithTheSharedTargets) {
    ASSERT_TRUE(m_bed.AddTexture("floor", "data/textures/floor.bmp"));
    ASSERT_TRUE(m_bed.AddTexture("tiles", "data/textures/tiles.tga"));
    CShadowScene scene;
    ASSERT_TRUE(ParseEffectBlock(scene,
        "#Begin = 0 #End = 10 #Layer = 1\n"
        "#Resource #Name = \"Floor\" #Class = \"Texture2D\" #Value = \"floor\"\n"
        "#Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = \"tiles\"\n"
        "#Var #Name = \"Light\" #Class = \"Vector\" #Value = (0, 9, 0)\n"));
    ASSERT_TRUE(scene.LoadData(m_bed.Resources()));

    // The shadow targets are shared state outside the scene. They must be absent here, or the
    // first frame would already have shadows and could not serve as the plain reference.
    ASSERT_FALSE(CShadowScene::ShadowTargetsAvailable());
    ASSERT_TRUE(Frame(scene, 1.0f));
    EXPECT_FALSE(scene.DrewShadows());
    // The pixels are copied now because the second frame is drawn over them.
    const std::vector<unsigned char> plain = PluginTestBed::Frame();
    const double plainBrightness = PluginTestBed::MeanBrightness();
    EXPECT_GT(plainBrightness, 20.0);

    if (!InitShadowMapping(512, 512, 512, 512, 32, 24)) {
        GTEST_SKIP() << "the driver cannot set up shadow mapping";
    }
    PluginTestBed::Clear(0, 0, 0);
    ASSERT_TRUE(Frame(scene, 1.0f));
    EXPECT_TRUE(scene.DrewShadows());
    const std::vector<unsigned char> shadowed = PluginTestBed::Frame();
    // Freed once the shadowed frame has been read, so the shared targets do not outlast the test.
    FreeShadowMapping();

    // The light stands above the cube: the floor under it darkens, the rest stays lit.
    int darker = 0;
    // Both frames show effect time 1.0, so the same positions can be compared. The sum is done in
    // int and cannot wrap: 230 + 40 is 270. The count is of single bytes, not of pixels.
    for (size_t i = 0; i < plain.size(); ++i) {
        darker += plain[i] > shadowed[i] + 40 ? 1 : 0;
    }
    EXPECT_GT(darker, 300);
    // A wholly black frame would also pass the darker count; keeping over half the mean brightness
    // rules that out.
    EXPECT_GT(PluginTestBed::MeanBrightness(), plainBrightness * 0.5);
}

}  // namespace
