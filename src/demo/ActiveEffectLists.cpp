// ActiveEffectLists.cpp: CActiveEffectLists.
#include "demo/ActiveEffectLists.h"

#include <algorithm>
#include <limits>

// Rolls the active lists over from frame to frame and keeps the per-position stamps in step with
// them. Add and IsActive look only at the stamps, so any change to the lists or positions outside
// the normal roll-over must end in Restamp.
void CActiveEffectLists::EndFrame()
{
    m_previous.swap(m_current);
    m_current.clear();
    if (++m_uFrame == std::numeric_limits<uint32_t>::max()) {
        Restamp(m_stamps.size());  // the numbers start over before they wrap
    }
}

void CActiveEffectLists::ClearPrevious()
{
    m_previous.clear();
    Restamp(m_stamps.size());
}

void CActiveEffectLists::Reindex(const std::vector<CEffect*>& effects)
{
    for (std::vector<Entry>* pList : {&m_previous, &m_current}) {
        std::vector<Entry> kept;
        for (Entry entry : *pList) {
            const auto found = std::find(effects.begin(), effects.end(), entry.pEffect);
            // Effects no longer in the list are dropped, as they have no position to stamp.
            if (found != effects.end()) {
                entry.uIndex = static_cast<uint32_t>(found - effects.begin());
                kept.push_back(entry);
            }
        }
        pList->swap(kept);
    }
    Restamp(effects.size());
}

void CActiveEffectLists::Restamp(size_t nEffects)
{
    m_stamps.assign(std::max(nEffects, m_stamps.size()), 0);
    m_uFrame = 2;
    // Previous entries get 1 and current ones 2; current comes second so that an effect in both
    // lists counts as active now.
    for (const Entry& entry : m_previous) {
        m_stamps[entry.uIndex] = m_uFrame - 1;
    }
    for (const Entry& entry : m_current) {
        m_stamps[entry.uIndex] = m_uFrame;
    }
}
