// Extraction throughput of the RAR extractor against Debian's unar on the same archives, and
// the extractor's peak heap use against its budget: the member, the 1 MiB window, a few KiB.
//
// Cases: an 8 MiB stored member (written here) and the largest compressed fixture member.
// unar runs as a child process writing to a scratch folder; its peak RSS is reported too.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "HeapCounter.h"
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

// unar extracting the whole archive (one member) into a fresh folder.
void Unar(benchmark::State& state, const Case& c)
{
    if (!std::filesystem::exists(c.archive) || std::system("command -v unar >/dev/null 2>&1") != 0) {
        state.SkipWithError("archive or unar missing");
        return;
    }
    std::string out = kScratch + "/unar-out";
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        pid_t child = fork();
        if (child == 0) {
            execlp("unar", "unar", "-q", "-f", "-o", out.c_str(), c.archive.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("unar failed");
            return;
        }
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(kScratch);
    return 0;
}
