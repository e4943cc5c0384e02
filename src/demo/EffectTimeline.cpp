// EffectTimeline.cpp: CEffectTimeline.
#include "demo/EffectTimeline.h"

#include <algorithm>
#include <limits>

#include "demo/FrameCommands.h"
#include "script/Effect.h"
#include "script/EffectTimingChanges.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Reading every plugin object, spread over the heap: fetching a few ahead keeps the reads
// overlapped instead of waiting on each in turn.
constexpr size_t kEffectPrefetchDistance = 32;

inline void Prefetch(const void* pAddress)
{
#if defined(__GNUC__)
    __builtin_prefetch(pAddress);
#else
    (void)pAddress;
#endif
}

// Calls read(position, effect) for the effects in list order, fetching ahead, until read
// returns false; false then.
template <class Read>
bool ReadEachEffect(const std::vector<CEffect*>& effects, Read read)
{
    const size_t nEffects = effects.size();
    for (size_t i = 0; i < nEffects; ++i) {
        if (i + kEffectPrefetchDistance < nEffects) {
            Prefetch(effects[i + kEffectPrefetchDistance]);
        }
        if (!read(i, *effects[i])) {
            return false;
        }
    }
    return true;
}

// Bit patterns are compared, so that a NaN timing counts as unchanged.
bool SameTiming(float fBegin, float fEnd, int32_t nLayer, const CEffect& effect)
{
    return std::bit_cast<uint32_t>(fBegin) == std::bit_cast<uint32_t>(effect.GetBeginTime()) &&
           std::bit_cast<uint32_t>(fEnd) == std::bit_cast<uint32_t>(effect.GetEndTime()) &&
           nLayer == effect.GetLayer();
}

}  // namespace

void CEffectTimeline::NoticeChanges(const std::vector<CEffect*>& effects)
{
    if (m_bStale && m_bMoved) {
        return;  // everything is read again anyway
    }
    if (m_read.size() != effects.size()) {
        MarkMoved();
        return;
    }
    const uint64_t uChanges = CEffectTimingChanges::Instance().GetCount();
    if (uChanges == m_uReadAtChanges) {
        return;
    }
    m_uReadAtChanges = uChanges;
    ReadEachEffect(effects, [this](size_t i, const CEffect& effect) {
        const Timing& read = m_read[i];
        if (!SameTiming(read.fBegin, read.fEnd, read.nLayer, effect)) {
            m_bStale = true;
            if (m_moved.size() < kMostNotedChanges) {
                m_moved.push_back(static_cast<uint32_t>(i));
            } else {
                m_bRereadAll = true;
            }
        }
        return true;
    });
}

void CEffectTimeline::Rebuild(const std::vector<CEffect*>& effects)
{
    const bool bSameList = !m_bMoved && m_places.size() == effects.size();
    if (!bSameList || !(m_bRereadAll ? RereadAll(effects) : RereadMoved(effects))) {
        ReadTimings(effects);
        Regroup();
    }
    m_moved.clear();
    m_bStale = false;
    m_bMoved = false;
    m_bRereadAll = false;
}

bool CEffectTimeline::RereadMoved(const std::vector<CEffect*>& effects)
{
    for (const uint32_t uPosition : m_moved) {
        const CEffect& effect = *effects[uPosition];
        if (!Update(uPosition, effect.GetBeginTime(), effect.GetEndTime(), effect.GetLayer())) {
            return false;
        }
    }
    return true;
}

bool CEffectTimeline::RereadAll(const std::vector<CEffect*>& effects)
{
    // Bounds start empty again, so that they end as tight as after a regroup.
    for (Block& block : m_blocks) {
        block.fMinBegin = kInfinity;
        block.fMaxEnd = -kInfinity;
    }
    for (Layer& layer : m_layers) {
        layer.fMinBegin = kInfinity;
        layer.fMaxEnd = -kInfinity;
    }
    return ReadEachEffect(effects, [this](size_t i, const CEffect& effect) {
        return Update(static_cast<uint32_t>(i), effect.GetBeginTime(), effect.GetEndTime(), effect.GetLayer());
    });
}

bool CEffectTimeline::Update(uint32_t uPosition, float fBegin, float fEnd, int32_t nLayer)
{
    const Place& place = m_places[uPosition];
    m_read[uPosition] = Timing{fBegin, fEnd, nLayer, uPosition};
    Block& block = m_blocks[place.uBlock];
    Layer& layer = m_layers[block.uLayer];
    if (nLayer != layer.nLayer) {
        return false;
    }
    Entry& entry = m_entries[place.uEntry];
    entry.fBegin = fBegin;
    entry.fEnd = fEnd;
    Widen(block.fMinBegin, block.fMaxEnd, fBegin, fEnd);
    Widen(layer.fMinBegin, layer.fMaxEnd, fBegin, fEnd);
    return true;
}

void CEffectTimeline::ReadTimings(const std::vector<CEffect*>& effects)
{
    m_uReadAtChanges = CEffectTimingChanges::Instance().GetCount();
    m_timings.resize(effects.size());
    ReadEachEffect(effects, [this](size_t i, const CEffect& effect) {
        m_timings[i] = Timing{effect.GetBeginTime(), effect.GetEndTime(), effect.GetLayer(), static_cast<uint32_t>(i)};
        return true;
    });
    m_read = m_timings;
}

void CEffectTimeline::Regroup()
{
    SortByLayer();
    const size_t nCount = m_timings.size();
    m_entries.resize(nCount);
    m_places.resize(nCount);
    m_blocks.clear();
    m_layers.clear();
    size_t i = 0;
    while (i < nCount) {
        const int32_t nLayer = m_timings[i].nLayer;
        const auto uLayer = static_cast<uint32_t>(m_layers.size());
        Layer layer{nLayer, kInfinity, -kInfinity, static_cast<uint32_t>(m_blocks.size()), 0};
        while (i < nCount && m_timings[i].nLayer == nLayer) {
            // A block never spans two layers.
            const auto uBlock = static_cast<uint32_t>(m_blocks.size());
            Block block{kInfinity, -kInfinity, static_cast<uint32_t>(i), 0, uLayer};
            const size_t nBlockEnd = i + kBlockSize < nCount ? i + kBlockSize : nCount;
            for (; i < nBlockEnd && m_timings[i].nLayer == nLayer; ++i) {
                const Timing& timing = m_timings[i];
                m_entries[i] = Entry{timing.fBegin, timing.fEnd, timing.uPosition};
                m_places[timing.uPosition] = Place{static_cast<uint32_t>(i), uBlock};
                Widen(block.fMinBegin, block.fMaxEnd, timing.fBegin, timing.fEnd);
            }
            block.uEnd = static_cast<uint32_t>(i);
            Widen(layer.fMinBegin, layer.fMaxEnd, block.fMinBegin, block.fMaxEnd);
            m_blocks.push_back(block);
        }
        layer.uEndBlock = static_cast<uint32_t>(m_blocks.size());
        m_layers.push_back(layer);
    }
    // Positions may have moved: nothing learnt about commands holds.
    m_gaps.assign(nCount, CommandGap{0.0f, 0.0f, 0, 0, false, false});
}

void CEffectTimeline::SortByLayer()
{
    if (m_timings.empty()) {
        return;
    }
    int32_t nLowest = m_timings.front().nLayer;
    int32_t nHighest = nLowest;
    for (const Timing& timing : m_timings) {
        nLowest = timing.nLayer < nLowest ? timing.nLayer : nLowest;
        nHighest = timing.nLayer > nHighest ? timing.nLayer : nHighest;
    }
    // Within a layer the effect-list order must stay; positions are unique, so ordering by
    // (layer, position) gives exactly that.
    const int64_t nSpan = static_cast<int64_t>(nHighest) - nLowest + 1;
    if (nSpan > static_cast<int64_t>(4 * m_timings.size() + 64)) {
        std::sort(m_timings.begin(), m_timings.end(), [](const Timing& a, const Timing& b) {
            return a.nLayer != b.nLayer ? a.nLayer < b.nLayer : a.uPosition < b.uPosition;
        });
        return;
    }
    // Few layers (the usual case): a counting sort, stable by construction, so a rebuild
    // stays linear in the number of effects.
    m_layerCounts.assign(static_cast<size_t>(nSpan) + 1, 0);
    for (const Timing& timing : m_timings) {
        ++m_layerCounts[static_cast<size_t>(timing.nLayer - nLowest) + 1];
    }
    for (size_t i = 1; i < m_layerCounts.size(); ++i) {
        m_layerCounts[i] += m_layerCounts[i - 1];
    }
    m_sortedTimings.resize(m_timings.size());
    for (const Timing& timing : m_timings) {
        m_sortedTimings[m_layerCounts[static_cast<size_t>(timing.nLayer - nLowest)]++] = timing;
    }
    m_timings.swap(m_sortedTimings);
}

void CEffectTimeline::Widen(float& fMinBegin, float& fMaxEnd, float fBegin, float fEnd)
{
    // What is never active (begin not below end, NaN) leaves the bounds alone.
    if (fBegin < fEnd) {
        fMinBegin = fBegin < fMinBegin ? fBegin : fMinBegin;
        fMaxEnd = fEnd > fMaxEnd ? fEnd : fMaxEnd;
    }
}

void CEffectTimeline::LearnCommandGap(uint32_t uPosition, const CEffect& effect, float fTime)
{
    CommandGap& gap = m_gaps[uPosition];
    const std::vector<EffectCommand>& commands = effect.GetCommands();
    const float fBegin = effect.GetBeginTime();
    // Demo times as the frame computes them: the begin plus the command's own time, in float.
    const auto timeAt = [&commands, fBegin](size_t k) { return fBegin + commands[k].fTime; };
    const size_t nCount = commands.size();

    if (!IsCurrent(gap, effect)) {
        // Once per change of the list or the begin: only ascending times without NaN allow
        // halving.
        gap.bLearnt = true;
        gap.uBeginBits = std::bit_cast<uint32_t>(fBegin);
        gap.uCommands = static_cast<uint32_t>(nCount);
        gap.bOrdered = true;
        float fPrevious = -kInfinity;
        for (size_t k = 0; k < nCount && gap.bOrdered; ++k) {
            const float fAt = timeAt(k);
            gap.bOrdered = fAt >= fPrevious;
            fPrevious = fAt;
        }
    }
    if (!gap.bOrdered) {
        gap.fAfter = kInfinity;  // an empty stretch: the frame always looks
        gap.fBefore = -kInfinity;
        return;
    }
    // The first command at or after fTime; all before it are at or before its predecessor.
    const int nFirst = FirstCommandFrom(static_cast<int>(nCount), timeAt, fTime);
    gap.fAfter = nFirst > 0 ? timeAt(static_cast<size_t>(nFirst) - 1) : -kInfinity;
    gap.fBefore = nFirst < static_cast<int>(nCount) ? timeAt(static_cast<size_t>(nFirst)) : kInfinity;
}
