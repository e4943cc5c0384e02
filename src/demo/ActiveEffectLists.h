// ActiveEffectLists.h: the active effect lists of this frame and of the last rendered one.
//
// Each effect is known by its position in the demo's effect list, and each position keeps
// the number of the last frame in which it was active: "was it active last frame?" and "is
// it active now?" are one comparison instead of a search, and ending a frame clears
// nothing, so a frame with a thousand active effects stays linear. The lists own nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CEffect;

class CActiveEffectLists {
public:
    struct Entry {
        CEffect* pEffect;
        uint32_t uIndex;  // position in the demo's effect list
        bool bEntered;    // active now and not in the last frame
    };

    // Starts this frame's list for a demo holding nEffects effects.
    void BeginFrame(size_t nEffects)
    {
        m_current.clear();
        if (m_stamps.size() < nEffects) {
            m_stamps.resize(nEffects, 0);
        }
    }
    // Appends an effect; effects come in drawing order (by layer, then effect-list order).
    void Add(CEffect* pEffect, uint32_t uIndex)
    {
        uint32_t& uStamp = m_stamps[uIndex];
        m_current.push_back(Entry{pEffect, uIndex, uStamp != m_uFrame - 1});
        uStamp = m_uFrame;
    }

    const std::vector<Entry>& Current() const { return m_current; }
    const std::vector<Entry>& Previous() const { return m_previous; }
    bool IsActive(uint32_t uIndex) const { return m_stamps[uIndex] == m_uFrame; }

    // This frame's list becomes the previous one.
    void EndFrame();
    void ClearPrevious();
    // The effect list was reordered: find both lists' effects at their new positions.
    void Reindex(const std::vector<CEffect*>& effects);

private:
    // Restamps the lists after the positions or the frame numbers started over.
    void Restamp(size_t nEffects);

    std::vector<Entry> m_current;
    std::vector<Entry> m_previous;
    // Per effect-list position, the last frame number in which it was active; 0 is never
    // one (frames count from 2), so a new position was never active.
    std::vector<uint32_t> m_stamps;
    uint32_t m_uFrame = 2;
};
