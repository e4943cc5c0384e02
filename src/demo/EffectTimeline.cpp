// EffectTimeline.cpp: CEffectTimeline.
#include "demo/EffectTimeline.h"

#include <limits>

#include "script/Effect.h"

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

void CEffectTimeline::Rebuild(const std::vector<CEffect*>& effects)
{
    const size_t nEffects = effects.size();
    m_entries.resize(nEffects);
    m_blocks.assign((nEffects + kBlockSize - 1) / kBlockSize, Block{kInfinity, -kInfinity});
    for (size_t i = 0; i < nEffects; ++i) {
        const CEffect* pEffect = effects[i];
        Entry& entry = m_entries[i];
        entry = Entry{pEffect->GetBeginTime(), pEffect->GetEndTime(), pEffect->GetLayer()};
        // An effect that can never be active (begin not below end, or NaN) leaves its
        // block's bounds alone.
        if (entry.fBegin < entry.fEnd) {
            Block& block = m_blocks[i / kBlockSize];
            block.fMinBegin = entry.fBegin < block.fMinBegin ? entry.fBegin : block.fMinBegin;
            block.fMaxEnd = entry.fEnd > block.fMaxEnd ? entry.fEnd : block.fMaxEnd;
        }
    }
    // Positions and begin times may have moved: nothing learnt about commands holds.
    m_gaps.assign(nEffects, CommandGap{0.0f, 0.0f, 0, false});
    m_bStale = false;
}

void CEffectTimeline::LearnCommandGap(uint32_t uPosition, const CEffect& effect, float fTime)
{
    CommandGap& gap = m_gaps[uPosition];
    const std::vector<EffectCommand>& commands = effect.GetCommands();
    const float fBegin = effect.GetBeginTime();
    // Demo times as the frame computes them: the begin plus the command's own time, in float.
    const auto timeAt = [&commands, fBegin](size_t k) { return fBegin + commands[k].fTime; };
    const size_t nCount = commands.size();

    if (gap.uGeneration != m_uGeneration) {
        // Once per change of the list: only ascending times without NaN allow halving.
        gap.uGeneration = m_uGeneration;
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
    size_t nLow = 0;
    size_t nHigh = nCount;
    while (nLow < nHigh) {
        const size_t nMiddle = nLow + (nHigh - nLow) / 2;
        if (timeAt(nMiddle) < fTime) {
            nLow = nMiddle + 1;
        } else {
            nHigh = nMiddle;
        }
    }
    gap.fAfter = nLow > 0 ? timeAt(nLow - 1) : -kInfinity;
    gap.fBefore = nLow < nCount ? timeAt(nLow) : kInfinity;
}
