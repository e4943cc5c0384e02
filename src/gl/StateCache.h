// StateCache.h: the data of the render state cache (GLUtil::States), a member of CUtilGL.
#pragma once

namespace GLUtil {

// Plain arrays indexed by state id; the layout is shared with plugin modules.
struct StateCache {
    static constexpr unsigned kInvalid = static_cast<unsigned>(-255);
    static constexpr int kGlobalStates = 25;
    static constexpr int kUnitStates = 12;
    static constexpr int kUnits = 8;

    unsigned values[kGlobalStates];
    bool locked[kGlobalStates];
    unsigned unitValues[kUnits][kUnitStates];
    bool unitLocked[kUnits][kUnitStates];
    unsigned blendSrc; // GL enums last given to glBlendFunc
    unsigned blendDst;
    float colorBias[4];
    float colorScale[4];

    StateCache();
};

} // namespace GLUtil
