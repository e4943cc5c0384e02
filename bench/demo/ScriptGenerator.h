// ScriptGenerator.h: a demo script of many effects, for the loader benchmark.
#pragma once

#include <string>

// A script of nEffects effects of class szEffectClass, each with a block of timing, a
// variable-free body and a few commands, about 400 bytes per effect.
std::string GenerateDemoScript(int nEffects, const char* szEffectClass);
