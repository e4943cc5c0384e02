// Opening and reading a 64 MiB ZIP member through OpenInput, against the same member
// inflated by zlib alone from memory. The ratio of the two is printed at the end (goal: 1.1
// or less). Large allocations (1 MiB and more) made with new[] are counted per open: the
// member's one buffer should be the only one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/OpenInput.h"

namespace {

constexpr int kMemberSize = 64 << 20;
constexpr size_t kLargeAllocation = 1 << 20;
const char* const kArchive = "zip_member_bench.zip";
const char* const kMember = "member.bin";

std::atomic<long> g_largeAllocations{0};

// Text-like data that deflates to about a third: words from a small vocabulary.
void WriteMemberFile()
{
    std::ofstream out(kMember, std::ios::binary);
    std::string chunk;
    uint32_t state = 2463534242u;
    long written = 0;
    while (written < kMemberSize) {
        chunk.clear();
        while (chunk.size() < 65536) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            chunk += "token" + std::to_string(state % 4096) + ((state & 15) == 0 ? "\n" : " ");
        }
        const long take = std::min<long>(static_cast<long>(chunk.size()), kMemberSize - written);
        out.write(chunk.data(), take);
        written += take;
    }
}

void MakeArchive()
{
    static bool made = false;
    if (made) {
        return;
    }
    WriteMemberFile();
    std::remove(kArchive);
    const std::string command = std::string("zip -q -X ") + kArchive + " " + kMember;
    if (std::system(command.c_str()) != 0) {
        std::cerr << "zip failed\n";
        std::exit(1);
    }
    std::remove(kMember);
    made = true;
}

long MaxResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void BM_OpenInputZipMember(benchmark::State& state)
{
    MakeArchive();
    std::vector<char> chunk(64 * 1024);
    const long before = g_largeAllocations;
    for (auto _ : state) {
        std::unique_ptr<CInput> stream(OpenInput(kMember, false, kArchive));
        if (stream == nullptr) {
            state.SkipWithError("OpenInput failed");
            return;
        }
        long total = 0;
        int got = 0;
        while ((got = stream->ReadRawData(1, static_cast<int>(chunk.size()), chunk.data())) > 0) {
            total += got;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
    state.counters["large_allocs_per_open"] =
        static_cast<double>(g_largeAllocations - before) / static_cast<double>(state.iterations());
    state.counters["max_rss_MiB"] = static_cast<double>(MaxResidentMiB());
}

// The member's raw deflate data, found through its local header.
std::string CompressedMember()
{
    std::ifstream in(kArchive, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string archive = bytes.str();
    auto get16 = [&archive](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(archive[at]) |
                                   (static_cast<unsigned char>(archive[at + 1]) << 8));
    };
    const size_t central = archive.rfind("PK\x01\x02");
    size_t compressed = 0;
    for (int i = 3; i >= 0; --i) {
        compressed = (compressed << 8) | static_cast<unsigned char>(archive[central + 20 + static_cast<size_t>(i)]);
    }
    const size_t data = 30 + get16(26) + get16(28);
    return archive.substr(data, compressed);
}

void BM_ZlibInflateFromMemory(benchmark::State& state)
{
    MakeArchive();
    const std::string compressed = CompressedMember();
    for (auto _ : state) {
        std::unique_ptr<char[]> out(new char[kMemberSize]);
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        z.avail_in = static_cast<uInt>(compressed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.get());
        z.avail_out = kMemberSize;
        const int result = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (result != Z_STREAM_END || z.total_out != static_cast<uLong>(kMemberSize)) {
            state.SkipWithError("inflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
}

BENCHMARK(BM_OpenInputZipMember)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibInflateFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Remembers each benchmark's time per iteration (the median when repeated) to print the ratio
// after the table. On a busy machine run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true, so that both see the same load.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || run.run_type == Run::RT_Iteration) {
                const std::string name = run.run_name.function_name;
                if (median || m_medians.count(name) == 0) {
                    m_times[name] = run.GetAdjustedRealTime();
                }
                if (median) {
                    m_medians.insert(name);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double openInput = m_times["BM_OpenInputZipMember"];
        const double zlib = m_times["BM_ZlibInflateFromMemory"];
        if (openInput > 0 && zlib > 0) {
            std::printf("OpenInput / zlib alone: %.3f\n", openInput / zlib);
        }
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
};

} // namespace

void* operator new[](size_t size)
{
    if (size >= kLargeAllocation) {
        ++g_largeAllocations;
    }
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    if (size >= kLargeAllocation) {
        ++g_largeAllocations;
    }
    return std::malloc(size != 0 ? size : 1);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(kArchive);
    return 0;
}
