// ScriptDiagnosis.h: what is wrong in a demo script, in words, with the line where it is.
//
// The loader reads the script the way the format says and only knows that a read failed;
// these functions look at the text around the failure and say why ("demo.txt line 42:
// missing ')' in the value of #Var Top"). They also find what the loader takes silently: a
// number it cannot read whole, an end before its begin, a string whose closing quote is
// not on its line. Pure functions over the script's text, so each case is tested alone.
// Every explanation is "" when nothing more can be said.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CEffect;

struct ScriptView {
    std::string strName;    // the script's name in messages ("demo.txt")
    std::string_view text;  // the whole script
};

// 1 for the first line.
int LineAt(std::string_view text, size_t nOffset);
// "demo.txt line 42"
std::string ScriptPlace(const ScriptView& script, size_t nOffset);

// The known name nearest to a misspelt one (letter case, a few letters off), or "".
std::string NearestName(const std::string& strName, const std::vector<std::string>& known);
// "StarField: no such class; did you mean Starfield?" with the classes on offer and the
// libraries that did not load (file name -> why).
std::string ExplainUnknownClass(const std::string& strClass, const std::vector<std::string>& offered,
                                const std::map<std::string, std::string>& skippedLibraries);

// The first delimiter without its partner in a text: "missing ')'", "missing '\"'", or "".
std::string FindUnbalanced(std::string_view text);

// A block key at nKeyOffset whose "{" ... "}" could not be read.
std::string ExplainBlock(const ScriptView& script, size_t nKeyOffset, const char* szKey);

// An entry ("#Resource" or "#Effect" at nKeyOffset) whose fields could not be read; fields
// lists the quoted fields it needs.
std::string ExplainEntry(const ScriptView& script, size_t nKeyOffset, const char* szKey,
                         const std::vector<const char*>& fields);

// Why CEffect::Parse refused the effect's block text, which starts at nBlockOffset.
std::string ExplainEffectBlock(const ScriptView& script, size_t nBlockOffset, std::string_view block,
                               const CEffect& effect);

// Warnings for what the loader reads silently as something else, each with its place.
std::vector<std::string> LintScript(const ScriptView& script);
