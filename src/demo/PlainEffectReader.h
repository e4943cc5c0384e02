// PlainEffectReader.h: CPlainEffectReader, one pass over an effect entry written plainly.
//
// The general reading of an entry (CDemoScriptLoader::ReadEffect, then CEffect::Parse on
// its block) is a series of keyed searches, each over the line or the text again. Most
// scripts write every entry the same plain way:
//
//   #Effect #Name = "intro" #Class = "Fade"
//   {
//     #Begin = 0 #End = 12.5
//     #Layer = 2
//     #Command <fade in> #Time = 0.5
//   }
//
// This reader takes such an entry in one pass and gives exactly what those searches give.
// Wherever the text holds something that could make a search land elsewhere (another key,
// a "#" inside a value or a command, a field on another line, a resource or a variable
// entry), it declines, and the entry is read the general way: it never reports an error
// and never decides one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

struct PlainCommand {
    float fTime;
    std::string_view text;   // a view of the script's text
};

struct PlainEffectEntry {
    int nEndOffset = 0;      // just after its block's closing brace
    std::string_view name;
    std::string_view className;
    float fBeginTime = 0.0f;
    float fEndTime = 0.0f;
    int nLayer = 0;
    std::span<const PlainCommand> commands;   // in the text's order, stored by the caller
};

class CPlainEffectReader {
public:
    // The script must be followed by this many readable bytes: the reader's searches and
    // key comparisons take sixteen and eight bytes at a time, past the end of a range.
    static constexpr size_t kReadPadding = 16;

    CPlainEffectReader() = default;   // of an empty script
    explicit CPlainEffectReader(std::string_view script) : m_script(script) {}

    // The entry a search for "#Effect" from nFrom finds, when it and its block are plain;
    // false otherwise, with pEntry and *pCommands left in any state. The entry's commands
    // are stored in *pCommands, in place of what it held, and the entry views them. That is
    // ReadAt(KeyFrom(nFrom)).
    bool Read(int nFrom, PlainEffectEntry* pEntry, std::vector<PlainCommand>* pCommands) const;
    // The first "#" from nFrom, where such a search stops first; -1 for none.
    int KeyFrom(int nFrom) const;
    // The entry whose "#Effect" key stands at nKey, when it and its block are plain.
    bool ReadAt(int nKey, PlainEffectEntry* pEntry, std::vector<PlainCommand>* pCommands) const;

private:
    bool ReadEntryLine(int nKey, PlainEffectEntry* pEntry, int* pAfterClass) const;
    // The block between its braces, [nFrom, nTo).
    bool ReadBlock(int nFrom, int nTo, PlainEffectEntry* pEntry, std::vector<PlainCommand>* pCommands) const;

    std::string_view m_script;
};
