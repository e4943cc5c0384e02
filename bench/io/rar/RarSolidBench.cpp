// Loading every member of a solid RAR 2.0 archive (100 members of about 100 KB, written here by
// the test-side compressor) in archive order, in reverse and shuffled, against one extraction of
// the last member, which unpacks the whole chain. A and B run in turn, each from a fresh state;
// the ratio is taken per pair. Goal: every order at most 1.3 times the one extraction, one goal
// line each with its peak heap.
//
// Also printed: the extractor's peak heap in each case (the caller drops each member at once, so
// it is what the extractor holds), and for reference what loading all members cost when every
// request unpacked its chain again from the start, as a state that keeps nothing does.
//
//   io_rar_solid_bench [--goals] [pairs]     (default 11)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "HeapCounter.h"
#include "PairedGoal.h"
#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarArchive.h"
#include "io/rar/RarChainState.h"
#include "io/rar/RarDirectory.h"
#include "io/rar/RarPassword.h"
#include "io/rar/RarTestArchive.h"
#include "io/rar/RarTestEncoder.h"

namespace {

constexpr int kMembers = 100;
const std::string kScratch = std::filesystem::temp_directory_path().string() + "/orbelune-rar-solid-bench-" + std::to_string(getpid());
const std::string kArchive = kScratch + "/solid.rar";
const std::string kOther = kScratch + "/other.rar";

std::vector<std::string> g_names;
std::vector<uint32_t> g_crcs;

void WriteArchives()
{
    std::filesystem::create_directories(kScratch);
    std::vector<RarTest::Bytes> contents;
    for (int i = 0; i < kMembers; ++i) {
        g_names.push_back("DATA\\PART" + std::to_string(i) + ".TXT");
        contents.push_back(RarTest::WordText(100000 + size_t(i) * 37, uint32_t(i)));
        g_crcs.push_back(RarTest::Crc(contents.back()));
    }
    RarTest::Writer writer(true);
    for (const RarTest::Member& m : RarTest::SolidChain(g_names, contents))
        writer.Add(m);
    RarTest::WriteFile(kArchive, writer.Build());
    RarTest::WriteFile(kOther, RarTest::Writer(true).Add({"OTHER.TXT", RarTest::BytesOf("other")}).Build());
}

// Asking another archive lets go of everything kept of the solid one.
void ForgetKeptState()
{
    char* buffer = nullptr;
    int size = 0;
    if (ExtractRarMember(&buffer, &size, "OTHER.TXT", kOther.c_str(), nullptr))
        delete[] buffer;
}

// The extractor checks each member's CRC itself; the bench checks them once more before it times.
bool Extract(int i, bool bCheck)
{
    char* buffer = nullptr;
    int size = 0;
    if (!ExtractRarMember(&buffer, &size, g_names[size_t(i)].c_str(), kArchive.c_str(), nullptr))
        return false;
    bool ok = !bCheck || RarTest::Crc(buffer, size_t(size)) == g_crcs[size_t(i)];
    delete[] buffer;
    return ok;
}

bool ExtractChecked(int i) { return Extract(i, true); }
bool ExtractTimed(int i) { return Extract(i, false); }

// The former cost of one request: the chain up to member i unpacked by a state of the call's own.
bool ExtractKeepingNothing(int i)
{
    CRarArchive archive;
    CRarPasswordCopy noPassword(nullptr);
    if (!archive.Open(kArchive.c_str()))
        return false;
    CRarDirectory directory;
    std::string key = CRarDirectory::MatchKey(g_names[size_t(i)].data(), g_names[size_t(i)].size());
    directory.Read(archive, &key);
    CRarChainState once(directory, 0);
    return once.Extract(archive, directory.Find(key), noPassword).block != nullptr;
}

struct Measure {
    double seconds = 0;
    size_t peakHeap = 0;
};

Measure Run(const std::vector<int>& order, const std::function<bool(int)>& extract)
{
    ForgetKeptState();
    const size_t before = HeapLiveBytes();
    ResetHeapPeak();
    auto start = std::chrono::steady_clock::now();
    for (int i : order)
        if (!extract(i)) {
            std::fprintf(stderr, "member %d failed\n", i);
            std::exit(1);
        }
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakHeap = HeapPeakBytes() - before;
    return m;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    GoalsOnly(&argc, argv); // the goals are all it measures
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    WriteArchives();
    std::printf("solid archive: %d members, %lld bytes packed\n", kMembers,
                static_cast<long long>(std::filesystem::file_size(kArchive)));

    std::vector<int> forward(kMembers);
    for (int i = 0; i < kMembers; ++i)
        forward[size_t(i)] = i;
    std::vector<int> reverse(forward.rbegin(), forward.rend());
    std::vector<int> shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(2024));
    struct Order {
        const char* name;
        std::vector<int> members;
        std::vector<double> ratios;
        size_t peakHeap = 0;
    };
    std::vector<Order> orders = {{"archive order", forward, {}}, {"reverse", reverse, {}}, {"shuffled", shuffled, {}}};
    const std::vector<int> lastOnly = {kMembers - 1};

    std::vector<double> anchors;
    size_t anchorPeak = 0;
    for (const Order& o : orders)
        Run(o.members, ExtractChecked); // also the warm-up: page cache, allocator
    for (int p = 0; p < pairs; ++p)
        for (Order& o : orders) {
            // The order turns, so that neither side always follows the other.
            Measure a, b;
            if (p % 2 == 0) {
                a = Run(lastOnly, ExtractTimed);
                b = Run(o.members, ExtractTimed);
            } else {
                b = Run(o.members, ExtractTimed);
                a = Run(lastOnly, ExtractTimed);
            }
            anchors.push_back(a.seconds);
            anchorPeak = std::max(anchorPeak, a.peakHeap);
            o.ratios.push_back(b.seconds / a.seconds);
            o.peakHeap = std::max(o.peakHeap, b.peakHeap);
        }

    std::printf("one extraction of the last member: median %.2f ms, peak heap %.0f KiB\n", Median(anchors) * 1e3,
                double(anchorPeak) / 1024);
    for (const Order& o : orders)
        ReportRatios(std::string("rar solid: all 100 members, ") + o.name + " (peak heap " +
                         std::to_string(o.peakHeap / 1024) + " KiB) / one extraction of the last member (" +
                         std::to_string(anchorPeak / 1024) + " KiB)",
                     1.3, o.ratios);

    Measure before = Run(forward, ExtractKeepingNothing);
    Measure once = Run(lastOnly, ExtractKeepingNothing);
    std::printf("for reference, keeping nothing: the last member %.2f ms (peak heap %.0f KiB); all members in archive "
                "order %.0f ms, %.1fx\n",
                once.seconds * 1e3, double(once.peakHeap) / 1024, before.seconds * 1e3, before.seconds / Median(anchors));
    std::filesystem::remove_all(kScratch);
    return 0;
}
