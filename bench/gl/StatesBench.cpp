// The render state cache in per-frame use: a Set that finds the state already as asked
// (the common case the cache exists for) against one that changes it every call. The
// anchor is the direct call the cache stands before: glEnable/glDisable of the same state.
// Goals, in pairs of a million calls after the Google Benchmark cases (only the goals with
// --goals): a redundant Set at most 0.5 x a redundant glEnable (what the cache is for); a
// changing Set at most 1.5 x the same change made with glEnable/glDisable (the bookkeeping
// must not make a change notably dearer).
// Needs a display: run it on the test X server.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "PairedGoal.h"
#include "gl/RenderContext.h"
#include "gl/States.h"
#include "gl/WindowGL.h"

namespace {

using namespace GLUtil::States;

void RedundantSet(benchmark::State& state) {
    Set(BLENDING, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Set(BLENDING, 1));
}
BENCHMARK(RedundantSet);

void RedundantTextureUnitSet(benchmark::State& state) {
    Set(TEXTURE2D, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Set(TEXTURE2D, 1));
}
BENCHMARK(RedundantTextureUnitSet);

void ChangingSet(benchmark::State& state) {
    unsigned value = 0;
    for (auto _ : state) {
        value ^= 1;
        benchmark::DoNotOptimize(Set(BLENDING, value));
    }
}
BENCHMARK(ChangingSet);

void ChangingBlendFactor(benchmark::State& state) {
    unsigned value = 6;
    for (auto _ : state) {
        value ^= 1; // 6 and 7: source alpha and its complement
        benchmark::DoNotOptimize(Set(SRCBLEND, value));
    }
}
BENCHMARK(ChangingBlendFactor);

void DirectRedundantEnable(benchmark::State& state) {
    glEnable(GL_BLEND);
    for (auto _ : state)
        glEnable(GL_BLEND);
}
BENCHMARK(DirectRedundantEnable);

void DirectChangingEnable(benchmark::State& state) {
    unsigned value = 0;
    for (auto _ : state) {
        value ^= 1;
        value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    }
}
BENCHMARK(DirectChangingEnable);

constexpr int kCalls = 1000000;

void RunGoals() {
    RunPairedGoal({"states: redundant Set / redundant glEnable", 0.5,
                   [] {
                       Set(BLENDING, 1);
                       for (int i = 0; i < kCalls; ++i)
                           benchmark::DoNotOptimize(Set(BLENDING, 1));
                   },
                   [] {
                       glEnable(GL_BLEND);
                       for (int i = 0; i < kCalls; ++i)
                           glEnable(GL_BLEND);
                   }});
    RunPairedGoal({"states: changing Set / glEnable and glDisable", 1.5,
                   [] {
                       unsigned value = 0;
                       for (int i = 0; i < kCalls; ++i) {
                           value ^= 1;
                           benchmark::DoNotOptimize(Set(BLENDING, value));
                       }
                   },
                   [] {
                       unsigned value = 0;
                       for (int i = 0; i < kCalls; ++i) {
                           value ^= 1;
                           benchmark::DoNotOptimize(value);
                           value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                       }
                   }});
}

} // namespace

int main(int argc, char** argv) {
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    CWindowGL window;
    if (!UtilGL::RenderContext::Create(32, 24, 8) || !window.Create("bench", nullptr, 64, 64, false, 0) ||
        !window.SetAsActiveWindow()) {
        std::fprintf(stderr, "No render context: run on an X display.\n");
        return 1;
    }
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    RunGoals();
    window.Destroy();
    UtilGL::RenderContext::Delete();
    return 0;
}
