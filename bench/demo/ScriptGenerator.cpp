// ScriptGenerator.cpp: the benchmark's demo script.
#include "ScriptGenerator.h"

#include <cstdio>
#include <cstdlib>

// Builds the benchmark's demo script as text and describes the same effects as plain values, so a
// loaded script can be checked against them. One index decides an effect's name, times and layer
// here, and the script text is printed from that description. The size estimate generates small
// scripts and measures them, so it follows changes to the text's shape.
GeneratedEffect DescribeGeneratedEffect(int nIndex)
{
    char szName[32];
    std::snprintf(szName, sizeof(szName), "effect%05d", nIndex);
    // The times are written with two decimals, so they are what a reader of the text gets.
    const auto written = [](float fValue) {
        char szValue[32];
        std::snprintf(szValue, sizeof(szValue), "%.2f", fValue);
        return std::strtof(szValue, nullptr);
    };
    const float fBegin = static_cast<float>(nIndex) * 0.1f;
    return GeneratedEffect{szName, written(fBegin), written(fBegin + 5.0f), nIndex % 16};
}

std::string GenerateDemoScript(int nEffects, const char* szEffectClass)
{
    // This fixed header is written even for zero effects, which is how its size is measured below.
    std::string script =
        "Benchmark production\n"
        "#DemoSettings\n{\n  #DemoStart = 0\n  #DemoLength = 600.5\n"
        "  #Window = (1024, 768) #Fullscreen = false\n  #Aspect = 1.7777\n"
        "  #Viewport = (0.5, 0.5, 1, 0.75)\n}\n"
        "#Hidden Layers { #Layer = 7 #Layer = 9 }\n"
        "#Resources\n{\n}\n\n";
    // One entry or command line must fit in here; snprintf would cut a longer one short without an
    // error.
    char entry[768];
    for (int i = 0; i < nEffects; ++i) {
        const GeneratedEffect effect = DescribeGeneratedEffect(i);
        // The times were already rounded to two decimals, so printing them again with %.2f and
        // parsing them gives the same floats.
        std::snprintf(entry, sizeof(entry),
                      "// Part %d of the timeline: a layer of its own, three cues.\n"
                      "#Effect #Name = \"%s\" #Class = \"%s\"\n"
                      "{\n"
                      "  #Begin = %.2f #End = %.2f\n"
                      "  #Layer = %d\n"
                      "  #Var #Name = \"Top\"   #Class = \"Color\"     #Value = (0.0, 0.0, 0.05, 1)\n"
                      "  #Var #Name = \"Spin\"  #Class = \"Keyframes\" #Value = { linear (0, 0) (5, 360) }\n"
                      "  #Var #Name = \"Tilt\"  #Class = \"Number\"    #Value = %d\n"
                      "  #Var #Name = \"Shape\" #Class = \"String\"    #Value = \"sphere\"\n",
                      i, effect.strName.c_str(), szEffectClass, effect.fBeginTime, effect.fEndTime, effect.nLayer,
                      i % 90);
        script += entry;
        for (const GeneratedCommand& command : kGeneratedCommands) {
            std::snprintf(entry, sizeof(entry), "  #Command <%s> #Time = %s\n", command.szText, command.szTime);
            script += entry;
        }
        script += "}\n\n";
    }
    return script;
}

int GeneratedEffectsForBytes(size_t nBytes)
{
    // Averaging over 100 effects evens out numbers of differing width, such as a tilt of 5 or 85.
    constexpr int kSampleEffects = 100;
    const size_t nHeader = GenerateDemoScript(0, "BenchEffect").size();
    const size_t nPerEffect = (GenerateDemoScript(kSampleEffects, "BenchEffect").size() - nHeader) / kSampleEffects;
    // The division rounds down, and a size no larger than the header gives 0 instead of wrapping
    // below zero.
    return nBytes > nHeader ? static_cast<int>((nBytes - nHeader) / nPerEffect) : 0;
}
