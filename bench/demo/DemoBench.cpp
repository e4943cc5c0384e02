// DemoBench.cpp: the demo runtime's two costs that grow with the production.
//
// LoadScript: a generated script of 5,000 effects (about 2 MB) loaded through a real plugin
//   library, against reading the same file once and counting its "#Effect" keys with
//   memmem (goal: at most 5 times as long). The counters also give the heap peak beyond
//   what the load keeps, as a multiple of the script's size (goal: at most 4). Such a
//   script's entries are shared with a second thread, where the process may run
//   on two processors.
// MakeLoadedObjects: the effects and command lists that load makes, made directly from
//   their values with no text read: the share of the load no reading of the text can
//   remove, on the same scale as the load.
// ReadPlainEntries: the load's one-pass reading of the same script's entries alone, with
//   nothing made: the share of the load that reading the text takes.
// RenderFrame: the bookkeeping of one frame with 10,000 effects, 1,000 of them active and
//   10 commands each, effects that draw nothing (goal: 50 ns or less per active effect).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HeapCounter.h"
#include "ScriptGenerator.h"
#include "demo/Demo.h"
#include "demo/PlainEffectReader.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"

namespace {

constexpr int kScriptEffects = 5000;

// The generated script, written once next to the benchmark.
const std::string& ScriptPath()
{
    static const std::string strPath = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "orb_demo_bench_script.txt").string();
        std::ofstream(path, std::ios::binary) << GenerateDemoScript(kScriptEffects, "BenchEffect");
        return path;
    }();
    return strPath;
}

// The loaded demo holds what the generator wrote: so the load and the objects made
// directly below are the same work.
bool HoldsGeneratedEffects(const CDemo& demo)
{
    const std::vector<CEffect*>& effects = demo.GetEffects();
    if (effects.size() != static_cast<size_t>(kScriptEffects)) {
        return false;
    }
    for (int i = 0; i < kScriptEffects; ++i) {
        const CEffect& effect = *effects[static_cast<size_t>(i)];
        const GeneratedEffect expected = DescribeGeneratedEffect(i);
        if (effect.GetNameRef() != expected.strName || effect.GetBeginTime() != expected.fBeginTime ||
            effect.GetEndTime() != expected.fEndTime || effect.GetLayer() != expected.nLayer ||
            effect.GetCommandCount() != static_cast<int>(std::size(kGeneratedCommands))) {
            return false;
        }
    }
    return true;
}

void BM_LoadScript(benchmark::State& state)
{
    if (!CPluginManager::Instance().LoadDll("demo_bench_plugin.dll")) {
        state.SkipWithError("demo_bench_plugin.dll not found in the working directory");
        return;
    }
    const std::string& strPath = ScriptPath();
    const double dScriptBytes = static_cast<double>(std::filesystem::file_size(strPath));
    CDemo demo;
    size_t effects = 0;
    double dTransientRatio = 0.0;
    for (auto _ : state) {
        // The previous load's objects go outside the measurement.
        state.PauseTiming();
        demo.FreeDemo();
        state.ResumeTiming();
        const size_t before = HeapLiveBytes();
        ResetHeapPeak();
        if (!demo.LoadScript(strPath, "")) {
            state.SkipWithError("the script did not load");
            return;
        }
        // The peak above what stays once the load is done: the load's own working memory.
        const size_t kept = HeapLiveBytes() - before;
        const size_t peak = HeapPeakBytes() - before;
        dTransientRatio = static_cast<double>(peak - kept) / dScriptBytes;
        effects = demo.GetEffects().size();
    }
    if (!HoldsGeneratedEffects(demo)) {
        state.SkipWithError("the loaded effects differ from the generated script");
        return;
    }
    state.counters["effects"] = static_cast<double>(effects);
    state.counters["script_MB"] = dScriptBytes / 1e6;
    state.counters["heap_peak_beyond_kept_x_script"] = dTransientRatio;
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_ReadAndCountEffectKeys(benchmark::State& state)
{
    const std::string& strPath = ScriptPath();
    size_t keys = 0;
    for (auto _ : state) {
        FILE* pFile = std::fopen(strPath.c_str(), "rb");
        std::fseek(pFile, 0, SEEK_END);
        const long nLength = std::ftell(pFile);
        std::fseek(pFile, 0, SEEK_SET);
        std::unique_ptr<char[]> text(new char[nLength]);
        const size_t nRead = std::fread(text.get(), 1, nLength, pFile);
        std::fclose(pFile);
        keys = 0;
        const char* pAt = text.get();
        const char* pEnd = text.get() + nRead;
        while (const void* pFound = memmem(pAt, pEnd - pAt, "#Effect", 7)) {
            ++keys;
            pAt = static_cast<const char*>(pFound) + 7;
        }
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_ReadAndCountEffectKeys)->Unit(benchmark::kMillisecond);

void BM_MakeLoadedObjects(benchmark::State& state)
{
    if (!CPluginManager::Instance().LoadDll("demo_bench_plugin.dll")) {
        state.SkipWithError("demo_bench_plugin.dll not found in the working directory");
        return;
    }
    std::vector<GeneratedEffect> descriptions;
    for (int i = 0; i < kScriptEffects; ++i) {
        descriptions.push_back(DescribeGeneratedEffect(i));
    }
    std::vector<std::pair<float, std::string>> commands;
    for (const GeneratedCommand& command : kGeneratedCommands) {
        commands.emplace_back(std::strtof(command.szTime, nullptr), command.szText);
    }
    const std::string strClass = "BenchEffect";
    CDemo demo;
    for (auto _ : state) {
        state.PauseTiming();
        demo.FreeDemo();
        state.ResumeTiming();
        for (const GeneratedEffect& description : descriptions) {
            CEffect* pEffect = static_cast<CEffect*>(CPluginManager::Instance().NewPlugin("Effect", strClass));
            pEffect->SetName(description.strName);
            pEffect->SetTiming(description.fBeginTime, description.fEndTime, description.nLayer);
            for (const auto& [fTime, strText] : commands) {
                pEffect->AddCommand(fTime, strText);
            }
            demo.AddEffect(pEffect);
        }
    }
    if (!HoldsGeneratedEffects(demo)) {
        state.SkipWithError("the effects made differ from the generated script");
        return;
    }
    state.counters["effects"] = static_cast<double>(demo.GetEffects().size());
}
BENCHMARK(BM_MakeLoadedObjects)->Unit(benchmark::kMillisecond);

void BM_ReadPlainEntries(benchmark::State& state)
{
    std::string strScript = GenerateDemoScript(kScriptEffects, "BenchEffect");
    const size_t nLength = strScript.size();
    strScript.append(CPlainEffectReader::kReadPadding, '\0');
    const CPlainEffectReader reader(std::string_view(strScript.data(), nLength));
    const int nFirst = static_cast<int>(strScript.find("#Effect"));
    PlainEffectEntry entry;
    std::vector<PlainCommand> commands;
    int nEntries = 0;
    for (auto _ : state) {
        nEntries = 0;
        for (int nAt = nFirst; reader.Read(nAt, &entry, &commands); nAt = entry.nEndOffset) {
            ++nEntries;
        }
        benchmark::DoNotOptimize(nEntries);
    }
    if (nEntries != kScriptEffects) {
        state.SkipWithError("not every entry of the script is plain");
        return;
    }
    state.counters["entries"] = static_cast<double>(nEntries);
}
BENCHMARK(BM_ReadPlainEntries)->Unit(benchmark::kMillisecond);

class CIdleEffect : public CEffect {
public:
    std::string GetClassName() const override { return "IdleEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return true; }
};

constexpr int kFrameEffects = 10000;
constexpr int kCommandsPerEffect = 10;
constexpr float kEffectLength = 10.0f;
constexpr float kBeginStep = 0.01f;  // so that kEffectLength / kBeginStep = 1,000 are active

void BM_RenderFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<CIdleEffect>> effects;
    CDemo demo;
    for (int i = 0; i < kFrameEffects; ++i) {
        auto pEffect = std::make_unique<CIdleEffect>();
        pEffect->SetName("effect" + std::to_string(i));
        const float fBegin = static_cast<float>(i) * kBeginStep;
        pEffect->SetTiming(fBegin, fBegin + kEffectLength, i % 16);
        for (int k = 0; k < kCommandsPerEffect; ++k) {
            pEffect->AddCommand(static_cast<float>(k), "cue " + std::to_string(k));
        }
        demo.AddEffect(pEffect.get());
        effects.push_back(std::move(pEffect));
    }
    demo.SortEffects();

    // Time moves forward 0.1 ms per frame through the stretch where 1,000 effects are active.
    const float fFirst = kEffectLength + 1.0f;
    const float fLast = kFrameEffects * kBeginStep - 1.0f;
    float fTime = fFirst;
    for (auto _ : state) {
        demo.RenderFrame(fTime, false);
        fTime += 0.0001f;
        if (fTime > fLast) {
            fTime = fFirst;
        }
    }
    const double dActive = kEffectLength / kBeginStep;
    state.counters["ns_per_active_effect"] =
        benchmark::Counter(dActive * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The demo hands its effects to the plugin manager at the end; these belong to us.
    demo.FreeDemo();
}
BENCHMARK(BM_RenderFrame);

}  // namespace

BENCHMARK_MAIN();
