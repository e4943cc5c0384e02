// LoadingScreenBench.cpp: loading 100,000 trivial effects behind the production's loading
// screen, on the test display (DISPLAY, e.g. tools/test-xserver.sh), against the loader alone.
//
// Each iteration loads the same effects twice, in turn: A, the production (CDemoApp, which
// draws the loading picture and bar in its window as progress is reported after each effect);
// B, a plain CDemo whose progress hook draws nothing. The counter screen_x_loader is the
// ratio A/B of that pair, averaged over the pairs. Goal: a few seconds in all, the screen
// costing a small multiple of the loader at most. Run from the sample's folder so that the
// loading picture is the real one (the benchmark changes there when ORB_SAMPLE_DIR exists).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/DemoApp.h"
#include "gl/RenderContext.h"
#include "script/Effect.h"

namespace {

constexpr int kEffects = 100000;

class CTrivialEffect : public CEffect {
public:
    std::string GetClassName() const override { return "TrivialEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return true; }
};

double SecondsOf(CDemo& demo)
{
    const auto start = std::chrono::steady_clock::now();
    const bool bLoaded = demo.LoadData("", nullptr);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    demo.FreeData();
    return bLoaded ? dSeconds : -1.0;
}

void BM_LoadBehindTheLoadingScreen(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (the test X server)");
        return;
    }
#ifdef ORB_SAMPLE_DIR
    if (chdir(ORB_SAMPLE_DIR) != 0) {
        state.SkipWithError("the sample's folder is missing");
        return;
    }
#endif
    GetAppSettings() = AppSettings();
    if (!UtilGL::RenderContext::Create(32, 24, 8)) {
        state.SkipWithError("no render context");
        return;
    }
    std::vector<std::unique_ptr<CTrivialEffect>> effects;
    CDemoApp production;
    CDemo loaderAlone;
    for (int i = 0; i < kEffects; ++i) {
        effects.push_back(std::make_unique<CTrivialEffect>());
        effects.back()->SetName("e" + std::to_string(i));
        effects.back()->SetTiming(0.0f, 1.0f, 0);
        production.AddEffect(effects.back().get());
        loaderAlone.AddEffect(effects.back().get());
    }
    if (production.Create("loading bench", nullptr, 800, 600, false, 0) == nullptr || !production.SetAsActiveWindow()) {
        state.SkipWithError("no window");
        return;
    }
    production.ApplyViewport();

    double dRatioSum = 0.0;
    double dScreenSum = 0.0;
    double dLoaderSum = 0.0;
    int nPairs = 0;
    for (auto _ : state) {
        const double dScreen = SecondsOf(production);
        const double dLoader = SecondsOf(loaderAlone);
        if (dScreen < 0.0 || dLoader < 0.0) {
            state.SkipWithError("the effects did not load");
            break;
        }
        state.SetIterationTime(dScreen);
        dRatioSum += dScreen / dLoader;
        dScreenSum += dScreen;
        dLoaderSum += dLoader;
        ++nPairs;
    }
    if (nPairs > 0) {
        state.counters["effects"] = kEffects;
        state.counters["screen_s"] = dScreenSum / nPairs;
        state.counters["loader_alone_s"] = dLoaderSum / nPairs;
        state.counters["screen_x_loader"] = dRatioSum / nPairs;
    }
    production.Destroy();
    UtilGL::RenderContext::Delete();
}
BENCHMARK(BM_LoadBehindTheLoadingScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
