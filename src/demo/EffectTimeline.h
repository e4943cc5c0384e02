// EffectTimeline.h: CEffectTimeline, what a frame needs to know about every effect without
// reading the plugin objects themselves.
//
// It keeps a copy of every effect's begin and end in one contiguous array, grouped by layer
// (ascending) and within a layer in effect-list order, which is the order a frame draws
// them in: the active effects come out already sorted. Each layer's run is cut into blocks
// with their lowest begin and highest end, so a frame at time t looks only inside blocks
// that can hold an active effect. Any list order works; an effect spanning the whole demo
// only widens its own block.
//
// It also remembers, per effect, a stretch of demo time that holds none of the effect's
// commands, so that a frame whose command window lies inside it skips the effect's command
// list altogether.
//
// The copy is exact only while nothing moved: the demo marks it stale when an effect is
// added, the list is reordered or emptied, and every frame first looks at the count of
// timing changes (CEffectTimingChanges, which plugins count into as well); only when it moved
// since the last look is each effect's timing compared with the copy (NoticeChanges), so an
// effect moved through SetTiming from anywhere is seen by the next frame, and a frame in
// which nothing changed reads no inactive effect. A remembered stretch holds while the
// effect's begin and number of commands are those it was learnt with.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/Effect.h"

class CEffectTimeline {
public:
    // When effects changed since the last look, compares every effect's timing with the
    // copy, marking it stale where one moved. The next rebuild re-reads just the effects
    // seen moved (all of them after many moves) where they stand, and regroups only if a
    // layer changed.
    void NoticeChanges(const std::vector<CEffect*>& effects);
    // The effect list changed (effects added, reordered or dropped): regroup everything.
    void MarkMoved() { m_bStale = m_bMoved = true; }
    // Stale, or built for another number of effects (the list was emptied behind its back).
    bool IsStaleFor(size_t nEffects) const { return m_bStale || m_places.size() != nEffects; }
    bool IsStale() const { return m_bStale; }
    // Brings the copy up to date with the effects. Forgets the command stretches of every
    // effect whose begin moved, or of all of them when the list changed.
    void Rebuild(const std::vector<CEffect*>& effects);

    // Calls visit(position, layer) for every effect with begin <= fTime < end whose layer
    // showLayer(layer) accepts (asked once per layer that has candidates), by ascending
    // layer and within a layer in effect-list order.
    template <class ShowLayer, class Visit>
    void ForEachActive(float fTime, ShowLayer showLayer, Visit visit) const;

    // True when effect uPosition (effect) is known to have no command whose demo time lies
    // in [fLow, fHigh): the frame need not look at its commands.
    bool HasNoCommandIn(uint32_t uPosition, const CEffect& effect, float fLow, float fHigh) const
    {
        const CommandGap& gap = m_gaps[uPosition];
        return IsCurrent(gap, effect) && gap.fAfter < fLow && fHigh <= gap.fBefore;
    }
    // Learns the command-free stretch of pEffect (at uPosition) around fTime, from the
    // effect's current begin time and command list.
    void LearnCommandGap(uint32_t uPosition, const CEffect& effect, float fTime);
private:
    static constexpr size_t kBlockSize = 32;
    // Beyond this many moves between two frames, re-reading every effect is cheaper than
    // finding each moved one in the list.
    static constexpr size_t kMostNotedChanges = 16;

    struct Entry {
        float fBegin;
        float fEnd;
        uint32_t uPosition;  // in the effect list
    };
    // Bounds of the entries [uFirst, uEnd) of layer uLayer (an index into m_layers) that can
    // be active at all: an entry whose begin is not below its end (or NaN) never widens
    // them. Bounds may be wider than their entries (after a move), never narrower.
    struct Block {
        float fMinBegin;
        float fMaxEnd;
        uint32_t uFirst;
        uint32_t uEnd;
        uint32_t uLayer;
    };
    // One layer's blocks [uFirstBlock, uEndBlock), with the bounds of them all.
    struct Layer {
        int32_t nLayer;
        float fMinBegin;
        float fMaxEnd;
        uint32_t uFirstBlock;
        uint32_t uEndBlock;
    };
    // Where the effect at an effect-list position stands.
    struct Place {
        uint32_t uEntry;
        uint32_t uBlock;
    };
    struct Timing {
        float fBegin;
        float fEnd;
        int32_t nLayer;
        uint32_t uPosition;
    };
    // No command of the effect has a demo time in the open stretch (fAfter, fBefore).
    // Valid once learnt while the effect keeps the begin (uBeginBits)
    // and the number of commands it was learnt with; commands are only ever added, so a
    // changed list has another length. bOrdered says whether the effect's command times
    // were found ascending (without NaN), the condition for a stretch to be learnt by halving.
    struct CommandGap {
        float fAfter;
        float fBefore;
        uint32_t uBeginBits;
        uint32_t uCommands;
        bool bLearnt;
        bool bOrdered;
    };
    bool IsCurrent(const CommandGap& gap, const CEffect& effect) const
    {
        return gap.bLearnt && gap.uBeginBits == std::bit_cast<uint32_t>(effect.GetBeginTime()) &&
               gap.uCommands == effect.GetCommands().size();
    }

    // Each re-reads the effects in place; false when a layer changed (then regroup).
    bool RereadMoved(const std::vector<CEffect*>& effects);
    bool RereadAll(const std::vector<CEffect*>& effects);
    // Puts one effect's new timing into its entry; false when its layer changed.
    bool Update(uint32_t uPosition, float fBegin, float fEnd, int32_t nLayer);
    // m_timings in effect-list order.
    void ReadTimings(const std::vector<CEffect*>& effects);
    // Groups and blocks m_timings anew.
    void Regroup();
    // Orders m_timings by layer, effect-list order within a layer.
    void SortByLayer();
    static void Widen(float& fMinBegin, float& fMaxEnd, float fBegin, float fEnd);

    std::vector<Entry> m_entries;  // one per effect, by layer, then effect-list position
    std::vector<Block> m_blocks;
    std::vector<Layer> m_layers;   // ascending
    std::vector<Place> m_places;   // one per effect-list position
    std::vector<CommandGap> m_gaps;  // one per effect-list position
    std::vector<uint32_t> m_moved;  // positions seen moved since the last rebuild
    // Every effect's timing as last read, in effect-list order: what NoticeChanges compares.
    std::vector<Timing> m_read;
    // The count of timing changes when m_read was last compared or read whole; no count is
    // ever this before.
    uint64_t m_uReadAtChanges = UINT64_MAX;
    // Scratch of a regroup, kept so that it allocates nothing the next time.
    std::vector<Timing> m_timings;
    std::vector<Timing> m_sortedTimings;
    std::vector<uint32_t> m_layerCounts;
    bool m_bStale = true;
    bool m_bMoved = true;  // the effect list itself changed
    bool m_bRereadAll = false;
};

template <class ShowLayer, class Visit>
void CEffectTimeline::ForEachActive(float fTime, ShowLayer showLayer, Visit visit) const
{
    for (const Layer& layer : m_layers) {
        if (!(layer.fMinBegin <= fTime && fTime < layer.fMaxEnd) || !showLayer(layer.nLayer)) {
            continue;
        }
        for (uint32_t b = layer.uFirstBlock; b < layer.uEndBlock; ++b) {
            const Block& block = m_blocks[b];
            if (!(block.fMinBegin <= fTime && fTime < block.fMaxEnd)) {
                continue;
            }
            for (uint32_t i = block.uFirst; i < block.uEnd; ++i) {
                const Entry& entry = m_entries[i];
                if (entry.fBegin <= fTime && fTime < entry.fEnd) {
                    visit(entry.uPosition, layer.nLayer);
                }
            }
        }
    }
}
