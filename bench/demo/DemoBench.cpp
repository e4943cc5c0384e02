// DemoBench.cpp: the demo runtime's two costs that grow with the production.
//
// LoadScript/KB: a generated script shaped like the sample's (variables and commands) of
//   10 KB, 100 KB, 1 MB and 10 MB, loaded through a real plugin library, against reading
//   the same file once and counting its "#Effect" keys with memmem (ReadAndCountEffectKeys).
//   Load time grows linearly with the script: time_per_GB stays the same at every size.
//   The counters also give the heap peak beyond what the load keeps, as a multiple of the
//   script's size.
// LoadScriptFreshProcess/KB: the same scripts, each loaded once by a new process of this
//   program (which has loaded nothing else but the plugin library): what a viewer waits.
//   Goal: under 2 ms at 100 KB.
// MakeLoadedObjects/KB: the effects and command lists that load makes, made directly from
//   their values with no text read: the share of the load no reading of the text can
//   remove, on the same scale as the load.
// RenderFrame: the bookkeeping of one frame with 10,000 effects, 1,000 of them active and
//   10 commands each, effects that draw nothing (goal: 50 ns or less per active effect).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HeapCounter.h"
#include "PairedGoal.h"
#include "ScriptGenerator.h"
#include "demo/Demo.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"

namespace {

constexpr const char* kPluginFile = "demo_bench_plugin.dll";
constexpr const char* kLoadOnceWord = "--load-once";
// The benchmark's own path, for the fresh processes.
std::string g_strProgram;

// The generated script of about that many KB, written once next to the benchmark.
struct BenchScript {
    std::string strPath;
    int nEffects;
};
const BenchScript& ScriptOf(int64_t nKilobytes)
{
    static std::map<int64_t, BenchScript> scripts;
    auto found = scripts.find(nKilobytes);
    if (found == scripts.end()) {
        const int nEffects = GeneratedEffectsForBytes(static_cast<size_t>(nKilobytes) * 1000);
        const std::string strPath = (std::filesystem::temp_directory_path() /
                                     ("orb_demo_bench_script_" + std::to_string(nKilobytes) + "k.txt"))
                                        .string();
        std::ofstream(strPath, std::ios::binary) << GenerateDemoScript(nEffects, "BenchEffect");
        found = scripts.emplace(nKilobytes, BenchScript{strPath, nEffects}).first;
    }
    return found->second;
}

// The loaded demo holds what the generator wrote: so the load and the objects made
// directly below are the same work.
bool HoldsGeneratedEffects(const CDemo& demo, int nEffects)
{
    const std::vector<CEffect*>& effects = demo.GetEffects();
    if (effects.size() != static_cast<size_t>(nEffects)) {
        return false;
    }
    for (int i = 0; i < nEffects; ++i) {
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

void SetScriptCounters(benchmark::State& state, const BenchScript& script)
{
    const double dScriptBytes = static_cast<double>(std::filesystem::file_size(script.strPath));
    state.counters["effects"] = script.nEffects;
    state.counters["script_MB"] = dScriptBytes / 1e6;
    state.counters["time_per_GB"] = benchmark::Counter(dScriptBytes / 1e9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_LoadScript(benchmark::State& state)
{
    if (!CPluginManager::Instance().LoadDll(kPluginFile)) {
        state.SkipWithError("demo_bench_plugin.dll not found in the working directory");
        return;
    }
    const BenchScript& script = ScriptOf(state.range(0));
    const double dScriptBytes = static_cast<double>(std::filesystem::file_size(script.strPath));
    CDemo demo;
    double dTransientRatio = 0.0;
    for (auto _ : state) {
        // The previous load's objects go outside the measurement.
        state.PauseTiming();
        demo.FreeDemo();
        state.ResumeTiming();
        const size_t before = HeapLiveBytes();
        ResetHeapPeak();
        if (!demo.LoadScript(script.strPath, "")) {
            state.SkipWithError("the script did not load");
            return;
        }
        // The peak above what stays once the load is done: the load's own working memory.
        const size_t kept = HeapLiveBytes() - before;
        const size_t peak = HeapPeakBytes() - before;
        dTransientRatio = static_cast<double>(peak - kept) / dScriptBytes;
    }
    if (!HoldsGeneratedEffects(demo, script.nEffects)) {
        state.SkipWithError("the loaded effects differ from the generated script");
        return;
    }
    SetScriptCounters(state, script);
    state.counters["heap_peak_beyond_kept_x_script"] = dTransientRatio;
}
BENCHMARK(BM_LoadScript)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// In the fresh process: the plugin library, then one timed load; the microseconds on
// standard output. Exit code 0 when the script loaded whole.
int LoadOnce(const char* szScript, int nEffects)
{
    if (!CPluginManager::Instance().LoadDll(kPluginFile)) {
        return 2;
    }
    CDemo demo;
    const auto start = std::chrono::steady_clock::now();
    const bool bLoaded = demo.LoadScript(szScript, "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    return bLoaded && HoldsGeneratedEffects(demo, nEffects) ? 0 : 1;
}

// One load by a fresh process: its microseconds, or -1 when it did not load the script whole.
long long LoadInFreshProcess(const BenchScript& script)
{
    const std::string strCommand =
        g_strProgram + " " + kLoadOnceWord + " " + script.strPath + " " + std::to_string(script.nEffects);
    FILE* pChild = popen(strCommand.c_str(), "r");
    long long nMicroseconds = -1;
    const bool bRead = pChild != nullptr && std::fscanf(pChild, "%lld", &nMicroseconds) == 1;
    const int nStatus = pChild != nullptr ? pclose(pChild) : -1;
    return bRead && nStatus == 0 ? nMicroseconds : -1;
}

void BM_LoadScriptFreshProcess(benchmark::State& state)
{
    const BenchScript& script = ScriptOf(state.range(0));
    for (auto _ : state) {
        const long long nMicroseconds = LoadInFreshProcess(script);
        if (nMicroseconds < 0) {
            state.SkipWithError("the fresh process did not load the script");
            return;
        }
        state.SetIterationTime(static_cast<double>(nMicroseconds) * 1e-6);
    }
    SetScriptCounters(state, script);
}
BENCHMARK(BM_LoadScriptFreshProcess)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_ReadAndCountEffectKeys(benchmark::State& state)
{
    const BenchScript& script = ScriptOf(state.range(0));
    size_t keys = 0;
    for (auto _ : state) {
        FILE* pFile = std::fopen(script.strPath.c_str(), "rb");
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
BENCHMARK(BM_ReadAndCountEffectKeys)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MakeLoadedObjects(benchmark::State& state)
{
    if (!CPluginManager::Instance().LoadDll(kPluginFile)) {
        state.SkipWithError("demo_bench_plugin.dll not found in the working directory");
        return;
    }
    const BenchScript& script = ScriptOf(state.range(0));
    std::vector<GeneratedEffect> descriptions;
    for (int i = 0; i < script.nEffects; ++i) {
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
    if (!HoldsGeneratedEffects(demo, script.nEffects)) {
        state.SkipWithError("the effects made differ from the generated script");
        return;
    }
    SetScriptCounters(state, script);
}
BENCHMARK(BM_MakeLoadedObjects)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

// 10,000 idle effects of 10 commands each; the time moves forward 0.1 ms per frame through
// the stretch where 1,000 of them are active.
class CFrameBench {
public:
    static constexpr double kActive = kEffectLength / kBeginStep;

    CFrameBench()
    {
        for (int i = 0; i < kFrameEffects; ++i) {
            auto pEffect = std::make_unique<CIdleEffect>();
            pEffect->SetName("effect" + std::to_string(i));
            const float fBegin = static_cast<float>(i) * kBeginStep;
            pEffect->SetTiming(fBegin, fBegin + kEffectLength, i % 16);
            for (int k = 0; k < kCommandsPerEffect; ++k) {
                pEffect->AddCommand(static_cast<float>(k), "cue " + std::to_string(k));
            }
            m_demo.AddEffect(pEffect.get());
            m_effects.push_back(std::move(pEffect));
        }
        m_demo.SortEffects();
    }
    // The demo hands its effects to the plugin manager at the end; these belong to us.
    ~CFrameBench() { m_demo.FreeDemo(); }

    void Frame()
    {
        m_demo.RenderFrame(m_fTime, false);
        m_fTime += 0.0001f;
        if (m_fTime > kLast) {
            m_fTime = kFirst;
        }
    }

private:
    static constexpr float kFirst = kEffectLength + 1.0f;
    static constexpr float kLast = kFrameEffects * kBeginStep - 1.0f;
    std::vector<std::unique_ptr<CIdleEffect>> m_effects;
    CDemo m_demo;
    float m_fTime = kFirst;
};

void BM_RenderFrame(benchmark::State& state)
{
    CFrameBench frames;
    for (auto _ : state) {
        frames.Frame();
    }
    state.counters["ns_per_active_effect"] = benchmark::Counter(
        CFrameBench::kActive * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderFrame);

// The goals (only these with --goals), each over runs, min/median/max: a 100 KB script
// loaded by a fresh process in 2 ms or less; a frame's bookkeeping at most 50 ns per active
// effect. Both are absolute: no library does this work to compare with.
void RunGoals()
{
    if (!std::filesystem::exists(kPluginFile)) {
        std::printf("goal | script load: 100 KB script by a fresh process, ms | - | - | - | <= 2.00 | missed "
                    "(%s not found in the working directory)\n",
                    kPluginFile);
    } else {
        std::vector<double> milliseconds;
        for (int run = 0; run < 21; ++run) {
            const long long nMicroseconds = LoadInFreshProcess(ScriptOf(100));
            if (nMicroseconds < 0) {
                milliseconds.clear();
                break;
            }
            milliseconds.push_back(static_cast<double>(nMicroseconds) * 1e-3);
        }
        ReportRatios("script load: 100 KB script by a fresh process, ms", 2.0, milliseconds);
    }

    CFrameBench frames;
    std::vector<double> nanoseconds;
    constexpr int kFrames = 2000;
    for (int run = 0; run < 16; ++run) {
        const double seconds = TimeOnce([&] {
            for (int i = 0; i < kFrames; ++i)
                frames.Frame();
        });
        if (run > 0) // the first warms the caches
            nanoseconds.push_back(seconds * 1e9 / (kFrames * CFrameBench::kActive));
    }
    ReportRatios("demo frame: bookkeeping per active effect of 1,000, ns", 50.0, nanoseconds);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kLoadOnceWord) == 0) {
        return LoadOnce(argv[2], std::atoi(argv[3]));
    }
    g_strProgram = std::filesystem::canonical("/proc/self/exe").string();
    const bool bGoalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!bGoalsOnly) {
        benchmark::RunSpecifiedBenchmarks();
    }
    RunGoals();
    benchmark::Shutdown();
    return 0;
}
