// HeapCounter.cpp: operator new and delete with a size header, counting bytes. Plain
// counters: the benchmarks allocate from one thread, and an atomic would weigh on the loads
// they time.
#include "HeapCounter.h"

#include <cstdlib>
#include <new>

namespace {

size_t g_live = 0;
size_t g_peak = 0;
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(size_t size) noexcept
{
    void* pBlock = std::malloc(size + kHeader);
    if (pBlock == nullptr) {
        return nullptr;
    }
    *static_cast<size_t*>(pBlock) = size;
    g_live += size;
    if (g_live > g_peak) {
        g_peak = g_live;
    }
    return static_cast<char*>(pBlock) + kHeader;
}

void CountedFree(void* p) noexcept
{
    if (p == nullptr) {
        return;
    }
    void* pBlock = static_cast<char*>(p) - kHeader;
    g_live -= *static_cast<size_t*>(pBlock);
    std::free(pBlock);
}

}  // namespace

size_t HeapLiveBytes() { return g_live; }
size_t HeapPeakBytes() { return g_peak; }
void ResetHeapPeak() { g_peak = g_live; }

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
