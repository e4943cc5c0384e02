// EffectTimeline.h: CEffectTimeline, what a frame needs to know about every effect without
// reading the plugin objects themselves.
//
// For each position of the demo's effect list it keeps a copy of the effect's begin, end and
// layer, in one contiguous array grouped in blocks with each block's lowest begin and
// highest end: a frame at time t looks only inside blocks that can hold an active effect.
// Any list order works; an effect spanning the whole demo only widens its own block. The
// active effects come out in effect-list order.
//
// It also remembers, per effect, a stretch of demo time that holds none of the effect's
// commands, so that a frame whose command window lies inside it skips the effect's command
// list altogether.
//
// The copy is exact only while nothing moved: the demo marks it stale when an effect is
// added, the list is reordered or emptied, or an effect's timing changes (CEffect::SetTiming
// tells the demo), and rebuilds it before the next frame. Adding a command to any effect of
// the demo forgets every remembered stretch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CEffect;

class CEffectTimeline {
public:
    void MarkStale() { m_bStale = true; }
    // Stale, or built for another number of effects (the list was emptied behind its back).
    bool IsStaleFor(size_t nEffects) const { return m_bStale || m_entries.size() != nEffects; }
    bool IsStale() const { return m_bStale; }
    // Copies the timing of every effect; forgets every command stretch.
    void Rebuild(const std::vector<CEffect*>& effects);

    // Calls visit(position, layer) for every effect with begin <= fTime < end, in
    // effect-list order.
    template <class Visit>
    void ForEachActive(float fTime, Visit visit) const;

    // True when effect uPosition is known to have no command whose demo time lies in
    // [fLow, fHigh): the frame need not look at its commands.
    bool HasNoCommandIn(uint32_t uPosition, float fLow, float fHigh) const
    {
        const CommandGap& gap = m_gaps[uPosition];
        return gap.uGeneration == m_uGeneration && gap.fAfter < fLow && fHigh <= gap.fBefore;
    }
    // Learns the command-free stretch of pEffect (at uPosition) around fTime, from the
    // effect's current begin time and command list.
    void LearnCommandGap(uint32_t uPosition, const CEffect& effect, float fTime);
    // A command list changed: no stretch learnt so far can be trusted. Inline, like
    // MarkStale: the effect model reaches both without linking the runtime.
    void ForgetCommandGaps()
    {
        if (++m_uGeneration == 0) {
            // The counter went round: gaps of an early generation would look current again.
            for (CommandGap& gap : m_gaps) {
                gap.uGeneration = 0;
            }
            m_uGeneration = 1;
        }
    }

private:
    static constexpr size_t kBlockSize = 32;

    struct Entry {
        float fBegin;
        float fEnd;
        int32_t nLayer;
    };
    struct Block {
        float fMinBegin;  // of the block's effects that can be active at all
        float fMaxEnd;
    };
    // No command of the effect has a demo time in the open stretch (fAfter, fBefore).
    // Valid while uGeneration is the timeline's; bOrdered says whether the effect's command
    // times were found ascending (without NaN) in that generation, the condition for a
    // stretch to be learnt by halving.
    struct CommandGap {
        float fAfter;
        float fBefore;
        uint32_t uGeneration;
        bool bOrdered;
    };

    std::vector<Entry> m_entries;  // one per effect-list position
    std::vector<Block> m_blocks;
    std::vector<CommandGap> m_gaps;  // one per effect-list position
    uint32_t m_uGeneration = 1;     // 0 is never current: a fresh gap is unknown
    bool m_bStale = true;
};

template <class Visit>
void CEffectTimeline::ForEachActive(float fTime, Visit visit) const
{
    const size_t nEntries = m_entries.size();
    const size_t nBlocks = m_blocks.size();
    for (size_t b = 0; b < nBlocks; ++b) {
        if (!(m_blocks[b].fMinBegin <= fTime && fTime < m_blocks[b].fMaxEnd)) {
            continue;
        }
        const size_t nFirst = b * kBlockSize;
        const size_t nLast = nFirst + kBlockSize < nEntries ? nFirst + kBlockSize : nEntries;
        for (size_t i = nFirst; i < nLast; ++i) {
            const Entry& entry = m_entries[i];
            if (entry.fBegin <= fTime && fTime < entry.fEnd) {
                visit(static_cast<uint32_t>(i), entry.nLayer);
            }
        }
    }
}
