// ByteSearch.h: the sixteen-byte searches the script parser runs over a text in memory.
//
// The text searched must be followed by kByteSearchPadding readable bytes (the parser's copy
// and the script loader's text are): a search ends with one sixteen-byte step whose lanes
// beyond its range are masked off, instead of a byte-by-byte tail, since the ranges searched
// are mostly short (a line, a command text, a block).
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int kByteSearchPadding = 16;

// A byte test: (c | nMask) == nValue. A letter of a case-insensitive key sets the case bit,
// which takes exactly the upper and the lower form of that letter. The members are whole
// words: byte-sized ones, spilled and reloaded together, stalled every search on the
// processor's store forwarding.
struct ByteTest {
    static ByteTest Exact(char c) { return ByteTest{0, static_cast<unsigned char>(c)}; }
    // Either form of a lower-case letter.
    static ByteTest EitherCase(char cLower) { return ByteTest{0x20, static_cast<unsigned char>(cLower)}; }
    bool Matches(char c) const { return (static_cast<unsigned char>(c) | nMask) == nValue; }

    unsigned int nMask;
    unsigned int nValue;
};

#if defined(__SSE2__)
// A ByteTest applied to sixteen bytes at once: a lane is all ones where its byte passes.
struct ByteLanes {
    explicit ByteLanes(ByteTest test)
        : mask(_mm_set1_epi8(static_cast<char>(test.nMask))), value(_mm_set1_epi8(static_cast<char>(test.nValue)))
    {
    }
    // Tests of their own in each lane.
    ByteLanes(__m128i laneMasks, __m128i laneValues) : mask(laneMasks), value(laneValues) {}
    __m128i Matches(__m128i bytes) const { return _mm_cmpeq_epi8(_mm_or_si128(bytes, mask), value); }

    __m128i mask;
    __m128i value;
};

// The first offset in [nFrom, nEnd) whose lane is set in hitsAt(i), the lane mask of the
// sixteen offsets from i, or -1.
template <class HitsAt>
int FirstHit(int nFrom, int nEnd, HitsAt hitsAt)
{
    int i = nFrom;
    for (; i + 16 <= nEnd; i += 16) {
        if (const unsigned int nBits = hitsAt(i)) {
            return i + std::countr_zero(nBits);
        }
    }
    if (i < nEnd) {
        const unsigned int nLanesBefore = (1u << (nEnd - i)) - 1u;
        if (const unsigned int nBits = hitsAt(i) & nLanesBefore) {
            return i + std::countr_zero(nBits);
        }
    }
    return -1;
}
#endif

// The first offset in [nFrom, nEnd) of pData whose byte passes any of the tests, or -1.
template <class... Tests>
int FindFirstByte(const char* pData, int nFrom, int nEnd, Tests... tests)
{
#if defined(__SSE2__)
    const ByteLanes lanes[] = {ByteLanes(tests)...};
    return FirstHit(nFrom, nEnd, [&](int i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + i));
        __m128i hits = lanes[0].Matches(bytes);
        for (size_t k = 1; k < sizeof...(tests); ++k) {
            hits = _mm_or_si128(hits, lanes[k].Matches(bytes));
        }
        return static_cast<unsigned int>(_mm_movemask_epi8(hits));
    });
#else
    for (int i = nFrom; i < nEnd; ++i) {
        if ((tests.Matches(pData[i]) || ...)) {
            return i;
        }
    }
    return -1;
#endif
}

// Calls visit(i) for every offset i in [nFrom, nEnd) of pData whose byte passes any of the
// tests, in ascending order, while visit returns true. Reads nothing outside the range, so
// the text needs no padding: a pass over a whole text pays a few instructions per sixteen
// bytes and per byte found, where a library search per byte found pays its call.
template <class Visit, class... Tests>
void ForEachByte(const char* pData, size_t nFrom, size_t nEnd, Visit visit, Tests... tests)
{
    size_t i = nFrom;
#if defined(__SSE2__)
    for (; i + 16 <= nEnd; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + i));
        // Unrolled over the tests, whose lanes stay in registers across the steps.
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, ByteLanes(tests).Matches(bytes))), ...);
        for (unsigned int nBits = static_cast<unsigned int>(_mm_movemask_epi8(hits)); nBits != 0; nBits &= nBits - 1) {
            if (!visit(i + static_cast<size_t>(std::countr_zero(nBits)))) {
                return;
            }
        }
    }
#endif
    for (; i < nEnd; ++i) {
        if ((tests.Matches(pData[i]) || ...) && !visit(i)) {
            return;
        }
    }
}
