// EffectTimingChanges.h: CEffectTimingChanges, the count of changes made to effects' timing
// (SetTiming, Parse), shared by the host and every plugin library.
//
// The demo keeps a copy of its effects' timing; each frame it compares this count with the
// one it last saw and reads the effects' timing again only when it moved, so a frame costs
// nothing for the effects that are not active. A plugin library carries its own copy of the
// effect model: adopting the host's services points its count at the host's, so that an
// effect moved from plugin code is counted where the demo looks.
#pragma once

#include <cstdint>

class CEffectTimingChanges {
public:
    // The override when one is set (a plugin points it at the host's count), otherwise this
    // library's own.
    static CEffectTimingChanges& Instance();
    static void SetInstanceOverride(CEffectTimingChanges* pChanges);

    constexpr CEffectTimingChanges() = default;
    CEffectTimingChanges(const CEffectTimingChanges&) = delete;
    CEffectTimingChanges& operator=(const CEffectTimingChanges&) = delete;

    void Count() { ++m_uCount; }
    // Never the same again once a timing changed (64 bits do not wrap).
    uint64_t GetCount() const { return m_uCount; }

private:
    uint64_t m_uCount = 0;
};
