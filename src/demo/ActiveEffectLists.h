// ActiveEffectLists.h: the active effect lists of this frame and of the last rendered one.
//
// Each effect is known by its position in the demo's effect list, so "was it active last
// frame?" and "is it active now?" are flag look-ups instead of searches: a frame with a
// thousand active effects stays linear. The lists own nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CEffect;

class CActiveEffectLists {
public:
    struct Entry {
        CEffect* pEffect;
        int32_t nLayer;
        uint32_t uIndex;  // position in the demo's effect list
    };

    // Starts this frame's list for a demo holding nEffects effects.
    void BeginFrame(size_t nEffects);
    // Appends an effect; effects come in drawing order (by layer, then effect-list order).
    void Add(CEffect* pEffect, int32_t nLayer, uint32_t uIndex);

    const std::vector<Entry>& Current() const { return m_current; }
    const std::vector<Entry>& Previous() const { return m_previous; }
    bool IsActive(uint32_t uIndex) const { return (m_flags[uIndex] & kCurrent) != 0; }
    bool WasActive(uint32_t uIndex) const { return (m_flags[uIndex] & kPrevious) != 0; }

    // This frame's list becomes the previous one.
    void EndFrame();
    void ClearPrevious();
    // The effect list was reordered: find the previous frame's effects at their new positions.
    void Reindex(const std::vector<CEffect*>& effects);

private:
    enum : uint8_t { kPrevious = 1, kCurrent = 2 };

    std::vector<Entry> m_current;
    std::vector<Entry> m_previous;
    std::vector<uint8_t> m_flags;  // one per effect-list position
};
