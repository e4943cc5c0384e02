// ScriptGenerator.cpp: the benchmark's demo script.
#include "ScriptGenerator.h"

#include <cstdio>

std::string GenerateDemoScript(int nEffects, const char* szEffectClass)
{
    std::string script =
        "Benchmark production\n"
        "#DemoSettings\n{\n  #DemoStart = 0\n  #DemoLength = 600.5\n"
        "  #Window = (1024, 768) #Fullscreen = false\n  #Aspect = 1.7777\n"
        "  #Viewport = (0.5, 0.5, 1, 0.75)\n}\n"
        "#Hidden Layers { #Layer = 7 #Layer = 9 }\n"
        "#Resources\n{\n}\n\n";
    char entry[1024];
    for (int i = 0; i < nEffects; ++i) {
        const float fBegin = static_cast<float>(i) * 0.1f;
        std::snprintf(entry, sizeof(entry),
                      "// Part %d of the timeline: a layer of its own, three cues.\n"
                      "#Effect #Name = \"effect%05d\" #Class = \"%s\"\n"
                      "{\n"
                      "  #Begin = %.2f #End = %.2f\n"
                      "  #Layer = %d\n"
                      "  #Command <flash 1.0 0.5 0.25> #Time = 0.5\n"
                      "  #Command <fade in over the next two seconds> #Time = 1.25\n"
                      "  #Command <camera cut to the second angle, slowly> #Time = 2.75\n"
                      "  #Command <fade out> #Time = 4.0\n"
                      "}\n\n",
                      i, i, szEffectClass, fBegin, fBegin + 5.0f, i % 16);
        script += entry;
    }
    return script;
}
