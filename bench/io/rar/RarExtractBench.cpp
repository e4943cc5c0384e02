// The RAR extractor against Debian's unar on the same archives, and the extractor's peak
// heap use against its budget: the member, the 1 MiB window, a few KiB.
//
// Cases: an 8 MiB stored member (written here) and the largest compressed fixture member.
// The Google Benchmark cases time the extractor in this process and unar as a child
// process, so their times are not to be compared. The goals are (only these with --goals),
// in pairs run in turn:
//   whole processes: orb_rar_extract (the extractor, writing the member to a file) against
//     unar extracting the same archive into a fresh folder; goal at most 1.0;
//   the decode alone: the extractor in this process against unar's time less its own
//     start-up (unar on a one-byte archive, timed in the same pair); goal at most 1.0.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "PairedGoal.h"
#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarTestArchive.h"

namespace {

const std::string kFixtures = std::string(ORB_SHARED_FIXTURES) + "/rar/";
const std::string kScratch = std::filesystem::temp_directory_path().string() + "/orbelune-rar-bench-" + std::to_string(getpid());

struct Case {
    std::string archive;
    std::string member;
    int64_t size;
};

// An 8 MiB stored member of varied bytes.
const Case& StoredCase()
{
    static const Case c = [] {
        std::filesystem::create_directories(kScratch);
        RarTest::Bytes data(8 << 20);
        uint32_t x = 12345;
        for (auto& b : data)
            b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
        Case made{kScratch + "/stored.rar", "DATA\\BIG.BIN", int64_t(data.size())};
        RarTest::WriteFile(made.archive, RarTest::Writer().Add({made.member, data}).Build());
        return made;
    }();
    return c;
}

const Case& CompressedCase()
{
    static const Case c{kFixtures + "gen-text.rar", "DOCS\\LICENSES.TXT", 303076};
    return c;
}

void Extractor(benchmark::State& state, const Case& c)
{
    if (!std::filesystem::exists(c.archive)) {
        state.SkipWithError("archive missing (../shared absent?)");
        return;
    }
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = HeapLiveBytes();
        ResetHeapPeak();
        char* buffer = nullptr;
        int size = 0;
        if (!ExtractRarMember(&buffer, &size, c.member.c_str(), c.archive.c_str(), nullptr) || size != c.size) {
            state.SkipWithError("extraction failed");
            return;
        }
        peak = std::max(peak, HeapPeakBytes() - before);
        delete[] buffer;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c.size);
    state.counters["peak_heap_KiB"] = double(peak) / 1024;
    state.counters["budget_over_member_KiB"] = double(int64_t(peak) - c.size) / 1024;
}

// Runs a command as a child process and waits; true when it exited with 0.
bool RunProcess(const std::vector<std::string>& arguments, long* pPeakKiB = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (pPeakKiB)
        *pPeakKiB = usage.ru_maxrss;
    return true;
}

bool RunUnar(const std::string& archive, long* pPeakKiB = nullptr)
{
    const std::string out = kScratch + "/unar-out";
    std::filesystem::remove_all(out);
    return RunProcess({"unar", "-q", "-f", "-o", out, archive}, pPeakKiB);
}

// unar extracting the whole archive (one member) into a fresh folder.
void Unar(benchmark::State& state, const Case& c)
{
    if (!std::filesystem::exists(c.archive) || std::system("command -v unar >/dev/null 2>&1") != 0) {
        state.SkipWithError("archive or unar missing");
        return;
    }
    long peakKiB = 0;
    for (auto _ : state) {
        long runPeak = 0;
        if (!RunUnar(c.archive, &runPeak)) {
            state.SkipWithError("unar failed");
            return;
        }
        peakKiB = std::max(peakKiB, runPeak);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c.size);
    state.counters["peak_rss_KiB"] = double(peakKiB);
}

void BM_ExtractStored(benchmark::State& s) { Extractor(s, StoredCase()); }
void BM_UnarStored(benchmark::State& s) { Unar(s, StoredCase()); }
void BM_ExtractCompressed(benchmark::State& s) { Extractor(s, CompressedCase()); }
void BM_UnarCompressed(benchmark::State& s) { Unar(s, CompressedCase()); }

BENCHMARK(BM_ExtractStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnarStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnarCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();


// A one-byte stored member: unar's time on it is its start-up and its writing of a file.
const std::string& TinyArchive()
{
    static const std::string path = [] {
        std::filesystem::create_directories(kScratch);
        const std::string made = kScratch + "/tiny.rar";
        RarTest::WriteFile(made, RarTest::Writer().Add({"A.TXT", RarTest::Bytes{'a'}}).Build());
        return made;
    }();
    return path;
}

void RunGoals(const std::string& tool)
{
    struct Named {
        const Case& c;
        const char* name;
    };
    for (const Named n : {Named{StoredCase(), "8 MiB stored"}, Named{CompressedCase(), "300 KB compressed"}}) {
        if (!std::filesystem::exists(n.c.archive) || std::system("command -v unar >/dev/null 2>&1") != 0) {
            std::printf("goal | rar: %s | - | - | - | <= 1.00 | missed (archive or unar missing)\n", n.name);
            continue;
        }
        const std::string output = kScratch + "/orb-out.bin";
        RunPairedGoal({std::string("rar: ") + n.name + ", whole processes / unar", 1.0,
                       [&] { RunProcess({tool, n.c.archive, n.c.member, output}); },
                       [&] { RunUnar(n.c.archive); }});
        // Three runs per pair, the order turning, so that each sees the same load.
        std::vector<double> ratios;
        for (int pair = 0; pair < 15; ++pair) {
            double decode = 0, unar = 0, startup = 0;
            const std::function<void()> runs[] = {
                [&] {
                    decode = TimeOnce([&] {
                        char* buffer = nullptr;
                        int size = 0;
                        ExtractRarMember(&buffer, &size, n.c.member.c_str(), n.c.archive.c_str(), nullptr);
                        delete[] buffer;
                    });
                },
                [&] { unar = TimeOnce([&] { RunUnar(n.c.archive); }); },
                [&] { startup = TimeOnce([&] { RunUnar(TinyArchive()); }); }};
            for (int i = 0; i < 3; ++i)
                runs[(pair + i) % 3]();
            if (unar > startup)
                ratios.push_back(decode / (unar - startup));
        }
        ReportRatios(std::string("rar: ") + n.name + ", decode / unar less its start-up", 1.0, ratios);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    RunGoals((std::filesystem::path(argv[0]).parent_path() / "orb_rar_extract").string());
    benchmark::Shutdown();
    std::filesystem::remove_all(kScratch);
    return 0;
}
