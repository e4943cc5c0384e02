// The render state cache in per-frame use: a Set that finds the state already as asked
// (the common case the cache exists for) against one that changes it every call.
// Needs a display: run it on the test X server.
#include <benchmark/benchmark.h>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CWindowGL window;
    if (!UtilGL::RenderContext::Create(32, 24, 8) || !window.Create("bench", nullptr, 64, 64, false, 0) ||
        !window.SetAsActiveWindow()) {
        std::fprintf(stderr, "No render context: run on an X display.\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    window.Destroy();
    UtilGL::RenderContext::Delete();
    return 0;
}
