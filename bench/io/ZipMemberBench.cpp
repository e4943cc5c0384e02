// Opening and reading a 64 MiB ZIP member through OpenInput, against the real limit: the
// same member's deflate data inflated from memory by libdeflate, with its CRC-32, into a
// block of the member's size. The goal (1.15 or less) is measured in pairs after the
// Google Benchmark cases (only the goal with --goals). zlib alone is timed for reference.
// Large allocations (1 MiB and more) made with new[] are counted per open: the member's
// buffer and its compressed bytes.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "PairedGoal.h"
#include "io/OpenInput.h"

namespace {

// Builds a ZIP archive holding one large member and times three ways of getting its bytes back:
// through OpenInput, through libdeflate with a CRC-32, and through zlib. The archive is made on
// first use in the working directory and shared by the benchmarks and the goal, so main deletes it
// only after both are done. The two in-memory cases work on the deflate data cut out of that same
// archive. Replaced array allocation functions feed a counter, which the OpenInput case reads
// before and after its loop.
constexpr int kMemberSize = 64 << 20;
constexpr size_t kLargeAllocation = 1 << 20;
const char* const kArchive = "zip_member_bench.zip";
const char* const kMember = "member.bin";

// Atomic because operator new[] is replaced for the whole program and may run on any thread.
std::atomic<long> g_largeAllocations{0};

// Text-like data that deflates to about a third: words from a small vocabulary.
void WriteMemberFile()
{
    std::ofstream out(kMember, std::ios::binary);
    std::string chunk;
    // A fixed nonzero seed for a xorshift generator: the data is the same on every run, and a
    // state of zero would stay zero for good.
    uint32_t state = 2463534242u;
    long written = 0;
    while (written < kMemberSize) {
        chunk.clear();
        while (chunk.size() < 65536) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low four bits choose the separator, so a newline follows only numbers divisible
            // by 16: 32 gives "token32" and a newline, 33 gives "token33" and a space.
            chunk += "token" + std::to_string(state % 4096) + ((state & 15) == 0 ? "\n" : " ");
        }
        // A chunk runs a few bytes past 65536 because words are added whole; the last one is cut
        // so that the file is exactly 67108864 bytes.
        const long take = std::min<long>(static_cast<long>(chunk.size()), kMemberSize - written);
        out.write(chunk.data(), take);
        written += take;
    }
}

void MakeArchive()
{
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, so the costly build is done once per process.
    static bool made = false;
    if (made) {
        return;
    }
    WriteMemberFile();
    // zip updates an archive that already exists, so a leftover one is removed to start with a
    // single member.
    std::remove(kArchive);
    const std::string command = std::string("zip -q -X ") + kArchive + " " + kMember;
    if (std::system(command.c_str()) != 0) {
        std::cerr << "zip failed\n";
        std::exit(1);
    }
    // From here on the member's bytes exist only inside the archive, so no loose file of that name
    // can be read in its place.
    std::remove(kMember);
    made = true;
}

long MaxResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200. It is the peak of the whole process
    // and never falls, so it includes work done before the measured loop.
    return usage.ru_maxrss / 1024;
}

// One open and a read of the whole member, as a loader reads it.
bool OpenAndReadMember(std::vector<char>& chunk)
{
    std::unique_ptr<CInput> stream(OpenInput(kMember, false, kArchive));
    if (stream == nullptr)
        return false;
    long total = 0;
    int got = 0;
    // Zero or a negative count ends the loop; a read that stops early shows up as a total
    // different from the member's size.
    while ((got = stream->ReadRawData(1, static_cast<int>(chunk.size()), chunk.data())) > 0)
        total += got;
    benchmark::DoNotOptimize(total);
    return total == kMemberSize;
}

void BM_OpenInputZipMember(benchmark::State& state)
{
    MakeArchive();
    std::vector<char> chunk(64 * 1024);
    // Taken after the archive is built, so that only allocations made from here on are counted; 20
    // more after 10 opens would give 2 per open.
    const long before = g_largeAllocations;
    for (auto _ : state) {
        if (!OpenAndReadMember(chunk)) {
            state.SkipWithError("OpenInput failed");
            return;
        }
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
    // The central directory follows the member data, so searching from the end passes over a
    // chance match in the compressed bytes. Its entry holds the compressed size even when the
    // local header leaves it at zero.
    const size_t central = archive.rfind("PK\x01\x02");
    size_t compressed = 0;
    // The size is four little-endian bytes at offset 20, read from the highest down: 00 00 60 01
    // gives 0x01600000, which is 23068672.
    for (int i = 3; i >= 0; --i) {
        compressed = (compressed << 8) | static_cast<unsigned char>(archive[central + 20 + static_cast<size_t>(i)]);
    }
    // The local header is 30 fixed bytes, then the name and the extra field, whose lengths stand
    // at 26 and 28. With the 10 characters of "member.bin" and no extra field, the data starts at
    // 40.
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
        // Negative window bits select raw deflate, since a ZIP member has no zlib header or
        // trailer; zlib therefore computes no checksum here.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        z.avail_in = static_cast<uInt>(compressed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.get());
        z.avail_out = kMemberSize;
        // The output block has room for the whole member, so a single call with Z_FINISH must
        // reach the end of the stream.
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

// The limit: libdeflate and its CRC-32 over the deflate data already in memory.
bool LibdeflateWithCrc(const std::string& compressed, libdeflate_decompressor* decompressor)
{
    // A new block on each call keeps the cost of allocating it and first touching its pages inside
    // the measured time.
    std::unique_ptr<char[]> out(new char[kMemberSize]);
    size_t produced = 0;
    // Because the produced size is asked for, libdeflate also reports success for output shorter
    // than the block, so the size is compared as well.
    const bool inflated = libdeflate_deflate_decompress(decompressor, compressed.data(), compressed.size(), out.get(),
                                                        kMemberSize, &produced) == LIBDEFLATE_SUCCESS &&
                          produced == static_cast<size_t>(kMemberSize);
    benchmark::DoNotOptimize(libdeflate_crc32(0, out.get(), kMemberSize));
    return inflated;
}

void BM_LibdeflateWithCrc(benchmark::State& state)
{
    MakeArchive();
    const std::string compressed = CompressedMember();
    // One decompressor serves all iterations, which keeps its allocation out of the loop.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        if (!LibdeflateWithCrc(compressed, decompressor)) {
            state.SkipWithError("libdeflate failed");
            // Leaves the loop instead of the function, so that the decompressor is still freed.
            break;
        }
    }
    libdeflate_free_decompressor(decompressor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemberSize);
}

BENCHMARK(BM_OpenInputZipMember)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibdeflateWithCrc)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibInflateFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void RunGoal()
{
    // Needed here too: with only the goals requested, no benchmark has built the archive yet.
    MakeArchive();
    const std::string compressed = CompressedMember();
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<char> chunk(64 * 1024);
    RunPairedGoal({"zip: 64 MiB member through OpenInput / libdeflate + CRC-32", 1.15,
                   [&] { OpenAndReadMember(chunk); },
                   [&] { LibdeflateWithCrc(compressed, decompressor); }});
    libdeflate_free_decompressor(decompressor);
}

} // namespace

// Counts array allocations of 1 MiB or more. The default allocator of std::string and std::vector
// uses plain operator new, so their buffers are not counted.
void* operator new[](size_t size)
{
    if (size >= kLargeAllocation) {
        ++g_largeAllocations;
    }
    // malloc may return null for zero bytes, while operator new[] must return a valid pointer, so
    // one byte is asked for instead.
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// The nothrow form reports failure by returning null, so malloc's result is passed on as it is.
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    if (size >= kLargeAllocation) {
        ++g_largeAllocations;
    }
    return std::malloc(size != 0 ? size : 1);
}
// These must stay matched with the forms above: the memory comes from malloc and has to go back
// through free.
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    RunGoal();
    benchmark::Shutdown();
    std::remove(kArchive);
    return 0;
}
