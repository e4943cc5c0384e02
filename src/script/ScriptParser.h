// ScriptParser.h: CScriptParser, the keyword reader behind every text format of the demo.
//
// Not a tokenizer: a caller asks for a key such as "#DemoStart", the parser searches the
// text for it according to a search mode and reads the value after a separator ("=" in
// this system). Text nobody asks for is never examined, so the formats need no comments.
// Keys are found without regard to ASCII letter case; a line ends at LF and CR is plain
// whitespace, so CR LF text reads like LF text.
//
// The only reading state is the stream's cursor: every operation starts where the stream
// stands and leaves it where the table of operations says, and a failing reader puts it
// back and leaves its out value untouched. The parser never owns or closes the stream.
//
// To keep scanning fast the parser reads the whole text once when it is attached and then
// searches that copy, moving the stream's cursor exactly as a character-by-character read
// would. A stream that does not deliver as many bytes as its length says (a text-mode file
// that turns CR LF into LF) is read character by character instead. The text must not
// change while the parser is attached: attach again after reopening the stream.
//
// Plugin variables receive the host's parser (CVar::Parse); its layout is shared with them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CInput;

// A line of the parser's text: its first character and its LF (or the text's length).
struct ScriptLineMemo {
    int nStart = -1;
    int nLineFeed = -1;
};

class CScriptParser {
public:
    // Where Find looks (the modes are integers in the script formats' contract).
    enum SearchMode {
        SEARCH_WHOLE_TEXT = 0,       // from the start of the text to its end
        SEARCH_FROM_CURSOR = 1,      // from the cursor to the end of the text
        SEARCH_REST_OF_LINE = 2,     // from the cursor up to the first LF examined
        SEARCH_FROM_LINE_START = 3,  // from the start of the cursor's line to the end
        SEARCH_LINE = 4              // from the start of the cursor's line to its LF
    };

    CScriptParser() = default;
    CScriptParser(const CScriptParser&) = delete;
    CScriptParser& operator=(const CScriptParser&) = delete;

    // Null detaches. True when the pointer is not null.
    bool Attach(CInput* pInput);
    // For a stream whose text its owner holds in memory: exactly the stream's bytes, left
    // unchanged while attached and followed by kTextPadding readable bytes. The parser then
    // searches that text instead of a copy of its own (a text of another length than the
    // stream's is ignored, and the stream is copied as Attach does).
    static constexpr int kTextPadding = 16;
    bool AttachWithText(CInput* pInput, std::string_view text);
    CInput* GetInput() const { return m_pInput; }

    bool Rewind();
    bool Skip(int nCount);
    bool Back(int nCount);
    // The stream's cursor, or -1 without an open stream.
    int Tell() const;

    // Moves onto the next character that is not blank, tab, CR or LF and returns the
    // number of LF passed; 0, with the cursor at the end, when the text ends first.
    int SkipWhitespace();
    // The characters up to the next blank, tab, CR, LF, NUL or the end (maybe none);
    // the cursor stays on the terminator.
    bool ReadToken(std::string* pOut);
    // Appends the characters before the next cStop (LF included) and stops on cStop.
    bool ReadUntil(std::string* pOut, char cStop);
    bool GoToLineStart();

    // Offset of the match start (the cursor is put there), or -1 with the cursor unchanged.
    int Find(std::string_view key, int nMode, bool bCaseSensitive);

    // key, separator, value: in the line-limited modes (2 and 4) all three share one line.
    bool ReadRawValue(std::string_view key, char cSeparator, std::string* pOut, int nMode);
    // Numbers read like atoi/atof in the C locale: text that is no number reads as 0.
    bool ReadInt(std::string_view key, char cSeparator, int* pOut, int nMode);
    bool ReadFloat(std::string_view key, char cSeparator, float* pOut, int nMode);
    // "true" or "false" in any letter case; anything else fails.
    bool ReadBool(std::string_view key, char cSeparator, bool* pOut, int nMode);
    // The text between two double quotes, unchanged (no escapes, may span lines); the
    // cursor stays on the closing quote.
    bool ReadString(std::string_view key, char cSeparator, std::string* pOut, int nMode);
    // The text between cOpen (searched with nMode) and the matching cClose, which is
    // consumed. Nested: inner pairs are counted and kept in the text.
    bool ReadBlock(char cOpen, char cClose, std::string* pOut, int nMode, bool bNested);
    // "(x, y)" and "(x, y, z, w)": the "(" on the separator's line, the rest anywhere;
    // the cursor stays on the ")".
    bool ReadVector2(std::string_view key, char cSeparator, float* pOut, int nMode);
    bool ReadVector4(std::string_view key, char cSeparator, float* pOut, int nMode);

private:
    bool IsReady() const;
    // The text searched (the copy, or the owner's text), or null when the stream is read
    // character by character.
    const char* GetCopy() { return m_eCopyState == CopyTaken ? m_pText : TakeCopy(); }
    // The first reading after attaching, when the stream was not ready then.
    const char* TakeCopy();
    template <class Operation> auto Run(Operation operation);
    // Finds the key's value token and hands it to store; false when there is none.
    template <class Store> bool ReadToken(std::string_view key, char cSeparator, int nMode, Store store);
    bool ReadVector(std::string_view key, char cSeparator, float* pOut, int nCount, int nMode);

    CInput* m_pInput = nullptr;
    enum ECopyState { CopyNotTaken, CopyTaken, CopyImpossible };
    ECopyState m_eCopyState = CopyNotTaken;
    std::unique_ptr<char[]> m_pCopy;
    const char* m_pText = nullptr;   // once taken: m_pCopy's text, or the owner's
    int m_nCopyLength = 0;
    int m_nCopyCapacity = 0;
    // The line of the last line start found: the line-limited searches on it (most of a
    // script's) skip both of its scans.
    ScriptLineMemo m_line;
};
