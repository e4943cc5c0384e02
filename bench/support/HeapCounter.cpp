// HeapCounter.cpp: operator new and delete with a size header, counting bytes. The
// counters are atomic: a load reads its effects ahead on a thread of its own.
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each allocating operator here goes through CountedAlloc, which stores the requested size in
// front of the memory it hands out. Each delete goes through CountedFree, which finds that size
// again and lowers the live count by it. The peak rises with allocations and comes down only when
// ResetHeapPeak sets it to the live count.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
// A header of one full alignment unit keeps the pointer behind it as aligned as malloc's own
// block.
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(size_t size) noexcept
{
    void* pBlock = std::malloc(size + kHeader);
    if (pBlock == nullptr) {
        return nullptr;
    }
    *static_cast<size_t*>(pBlock) = size;
    // fetch_add returns the count before the addition, so size is added once more: 100 live and a
    // request of 24 give 124. Header bytes are not counted.
    const size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has recorded one at least as high.
    for (size_t peak = g_peak.load(std::memory_order_relaxed);
         live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed);) {
    }
    return static_cast<char*>(pBlock) + kHeader;
}

void CountedFree(void* p) noexcept
{
    if (p == nullptr) {
        return;
    }
    void* pBlock = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*static_cast<size_t*>(pBlock), std::memory_order_relaxed);
    std::free(pBlock);
}

}  // namespace

size_t HeapLiveBytes() { return g_live.load(std::memory_order_relaxed); }
size_t HeapPeakBytes() { return g_peak.load(std::memory_order_relaxed); }
void ResetHeapPeak() { g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

void* operator new(size_t size)
{
    void* p = CountedAlloc(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
