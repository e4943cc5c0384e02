// ScriptGenerator.h: a demo script of many effects, for the loader benchmark.
#pragma once

#include <string>

// What the script gives effect number nIndex.
struct GeneratedEffect {
    std::string strName;
    float fBeginTime;
    float fEndTime;
    int nLayer;
};
GeneratedEffect DescribeGeneratedEffect(int nIndex);

// The commands every effect of the script has, in time order, as the script writes them.
struct GeneratedCommand {
    const char* szTime;
    const char* szText;
};
constexpr GeneratedCommand kGeneratedCommands[] = {{"0.5", "flash 1.0 0.5 0.25"},
                                                   {"1.25", "fade in over the next two seconds"},
                                                   {"2.75", "camera cut to the second angle, slowly"},
                                                   {"4.0", "fade out"}};

// A script of nEffects effects of class szEffectClass shaped like the sample's: each with a
// note before it, a block of timing, four variables ("Top" Color, "Spin" Keyframes, "Tilt"
// Number, "Shape" String) and the commands above, about 600 bytes per effect.
std::string GenerateDemoScript(int nEffects, const char* szEffectClass);
// The number of effects that makes a script of about nBytes.
int GeneratedEffectsForBytes(size_t nBytes);
