// EffectChanges.h: CEffectChanges, the count of changes made to effects through their own
// operations (SetTiming, AddCommand, Parse), shared by the host and every plugin library.
//
// The demo keeps a copy of its effects' timing and learns where their commands lie; each
// frame it compares this count with the one it last saw and looks at the effects again only
// when it moved, so a frame costs nothing for the effects that are not active. A plugin
// library carries its own copy of the effect model: adopting the host's services points its
// count at the host's, so that a change made from plugin code is counted where the demo
// looks.
#pragma once

#include <cstdint>

class CEffectChanges {
public:
    // The override when one is set (a plugin points it at the host's count), otherwise this
    // library's own.
    static CEffectChanges& Instance();
    static void SetInstanceOverride(CEffectChanges* pChanges);

    constexpr CEffectChanges() = default;
    CEffectChanges(const CEffectChanges&) = delete;
    CEffectChanges& operator=(const CEffectChanges&) = delete;

    void Count() { ++m_uCount; }
    // Never the same again once an effect changed (64 bits do not wrap).
    uint64_t GetCount() const { return m_uCount; }

private:
    uint64_t m_uCount = 0;
};
