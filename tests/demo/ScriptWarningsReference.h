// ScriptWarningsReference.h: LintScript's warnings found the plain way, for comparison.
#pragma once

#include <string>
#include <vector>

#include "demo/ScriptDiagnosis.h"

std::vector<std::string> ReferenceScriptWarnings(const ScriptView& script);
