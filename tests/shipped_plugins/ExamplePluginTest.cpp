// The example plugin an author copies: loaded from its library like any other, its effect
// parses its own variable class and draws its turning square.
#include <gtest/gtest.h>

#include <memory>

#include "PluginTestBed.h"
#include "plugin/PluginManager.h"

namespace {

struct DeleteThroughManager {
    void operator()(CPluginObject* p) const { CPluginManager::Instance().DeletePlugin(p); }
};

TEST(ExamplePluginTest, SpinnerTurnsAtItsSpeed) {
    PluginTestBed bed;
    ASSERT_TRUE(bed.IsReady());
    CPluginManager::Instance().LoadPlugins(ORB_EXAMPLE_PLUGIN_DIR);
    std::unique_ptr<CPluginObject, DeleteThroughManager> object(
        CPluginManager::Instance().NewPlugin("Effect", "ExampleSpinner"));
    ASSERT_NE(object, nullptr);
    CEffect& spinner = *static_cast<CEffect*>(object.get());
    EXPECT_FALSE(ParseEffectBlock(spinner, "#Begin = 0 #End = 10 #Layer = 1\n"
                                           "#Var #Name = \"Speed\" #Class = \"Number\" #Value = 90\n"));
    ASSERT_TRUE(ParseEffectBlock(spinner, "#Begin = 0 #End = 10 #Layer = 1\n"
                                          "#Var #Name = \"Speed\" #Class = \"ExampleNumber\" #Value = 90\n"));
    ASSERT_TRUE(spinner.LoadData(bed.Resources()));
    EXPECT_TRUE(spinner.ExecuteCommand("noop"));
    EXPECT_FALSE(spinner.ExecuteCommand("jump"));

    // At 0 s the square is upright: its corner region is covered. At 0.5 s (45 degrees) the
    // corner is empty and the square's tip reaches further out along the middle row.
    const int cx = PluginTestBed::kWidth / 2, cy = PluginTestBed::kHeight / 2;
    const int halfWidth = static_cast<int>(PluginTestBed::kWidth * 0.15f);
    const int halfHeight = static_cast<int>(PluginTestBed::kHeight * 0.15f);
    ASSERT_TRUE(spinner.DoFrame(nullptr, 0.0f, 0.0f));
    EXPECT_GT(PluginTestBed::At(cx + halfWidth - 3, cy - halfHeight + 3).r, 200);
    PluginTestBed::Clear(0, 0, 0);
    ASSERT_TRUE(spinner.DoFrame(nullptr, 0.5f, 0.5f));
    EXPECT_EQ(PluginTestBed::At(cx + halfWidth - 3, cy - halfHeight + 3).r, 0);
    EXPECT_GT(PluginTestBed::At(cx + halfWidth + 5, cy).r, 200);
}

}  // namespace
