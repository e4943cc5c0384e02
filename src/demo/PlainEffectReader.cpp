// PlainEffectReader.cpp: the plain form, and why the searches read it as this reader does.
//
// In a plain entry every "#" of the entry's line and of its block begins a key the reading
// knows (a whole word followed by white space or "="), and no value, name or command text
// holds a "#". A keyed search then never matches part of another key, and never loses a
// "#" to a failed attempt (an attempt fails at a letter or at what follows a word), so it
// finds the first key of its own word; and each field stands where the line-limited
// searches look for it. Everything else is declined.
#include "demo/PlainEffectReader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "script/ByteSearch.h"
#include "script/ScriptNumbers.h"

static_assert(CPlainEffectReader::kReadPadding >= kByteSearchPadding);

namespace {

enum class Key { Other, Effect, Name, Class, Begin, End, Layer, Command, Time };

// A key's word (what follows its "#"), compared eight bytes at a time: the bytes folded by
// the case bit, which is exact for letters, and masked to the word's length.
class KnownKey {
public:
    constexpr KnownKey(std::string_view lowerWord, Key key)
        : m_nLength(lowerWord.size()), m_nPacked(Pack(lowerWord, false)), m_nMask(Pack(lowerWord, true)), m_key(key)
    {
    }

    size_t Length() const { return m_nLength; }
    Key GetKey() const { return m_key; }
    // Whether the text at p starts with the word in any letter case (eight bytes readable).
    bool StartsAt(const char* p) const
    {
        uint64_t nBytes;
        std::memcpy(&nBytes, p, sizeof(nBytes));
        return ((nBytes | 0x2020202020202020u) & m_nMask) == m_nPacked;
    }

private:
    static constexpr uint64_t Pack(std::string_view word, bool bMask)
    {
        std::array<char, 8> bytes{};
        for (size_t i = 0; i < word.size(); ++i) {
            bytes[i] = bMask ? '\xff' : word[i];
        }
        return std::bit_cast<uint64_t>(bytes);
    }

    size_t m_nLength;
    uint64_t m_nPacked;
    uint64_t m_nMask;
    Key m_key;
};

constexpr KnownKey kEffectKey("effect", Key::Effect);
constexpr KnownKey kNameKey("name", Key::Name);
constexpr KnownKey kClassKey("class", Key::Class);
constexpr KnownKey kCommandKey("command", Key::Command);
constexpr KnownKey kTimeKey("time", Key::Time);
constexpr KnownKey kBeginKey("begin", Key::Begin);
constexpr KnownKey kLayerKey("layer", Key::Layer);
constexpr KnownKey kClassKeys[] = {kClassKey, kCommandKey};
constexpr KnownKey kEffectKeys[] = {kEffectKey, {"end", Key::End}};

// The keys by their first letter, a to z.
constexpr std::span<const KnownKey> kKeysByLetter[26] = {
    {}, {&kBeginKey, 1}, kClassKeys, {}, kEffectKeys, {}, {}, {}, {}, {}, {}, {&kLayerKey, 1}, {},
    {&kNameKey, 1}, {}, {}, {}, {}, {}, {&kTimeKey, 1}, {}, {}, {}, {}, {}, {}};

std::span<const KnownKey> KeysStartingWith(char c)
{
    const unsigned int nLetter = static_cast<unsigned char>(c | 0x20) - static_cast<unsigned int>('a');
    return nLetter < 26 ? kKeysByLetter[nLetter] : std::span<const KnownKey>();
}

// What a character is to the reader, one table look-up each.
enum CharacterClass : unsigned char {
    kBlank = 1,      // white space within a line, as the searches skip it
    kTokenEnd = 2,   // ends a bare token: a blank or NUL
    kKeyStart = 4,   // "#"
    kWordEnd = 8,    // may follow a key's word: a blank or "="
};

constexpr std::array<unsigned char, 256> MakeCharacterClasses()
{
    std::array<unsigned char, 256> classes{};
    for (const unsigned char c : {' ', '\t', '\r'}) {
        classes[c] = kBlank | kTokenEnd | kWordEnd;
    }
    classes['='] = kWordEnd;
    classes['\0'] = kTokenEnd;
    classes['#'] = kKeyStart;
    return classes;
}

constexpr std::array<unsigned char, 256> kCharacterClasses = MakeCharacterClasses();

unsigned char ClassOf(char c)
{
    return kCharacterClasses[static_cast<unsigned char>(c)];
}

bool IsBlank(char c)
{
    return (ClassOf(c) & kBlank) != 0;
}

// The first offset in [nFrom, nTo) of any of the characters, or nTo (the script is
// followed by the padding the byte searches need). A search for two characters names one
// twice, so that one three-character search serves them all: a two-character one of its
// own ran up to 40 % slower, depending on the process.
template <class... Chars>
size_t FindIn(std::string_view text, size_t nFrom, size_t nTo, Chars... chars)
{
    const int nFound =
        FindFirstByte(text.data(), static_cast<int>(nFrom), static_cast<int>(nTo), ByteTest::Exact(chars)...);
    return nFound >= 0 ? static_cast<size_t>(nFound) : nTo;
}

bool HoldsIn(std::string_view text, size_t nFrom, size_t nTo, char c)
{
    return FindIn(text, nFrom, nTo, c) < nTo;
}

// A cursor over one line of the text, [nAt, nLineEnd).
class LineCursor {
public:
    LineCursor(std::string_view text, size_t nAt, size_t nLineEnd) : m_text(text), m_nAt(nAt), m_nLineEnd(nLineEnd) {}

    size_t At() const { return m_nAt; }
    bool AtLineEnd() const { return m_nAt >= m_nLineEnd; }
    char Peek() const { return m_text[m_nAt]; }

    // Returns whether any blank was passed.
    bool SkipBlanks()
    {
        const size_t nFrom = m_nAt;
        while (m_nAt < m_nLineEnd && IsBlank(m_text[m_nAt])) {
            ++m_nAt;
        }
        return m_nAt > nFrom;
    }
    bool Take(char c)
    {
        if (AtLineEnd() || m_text[m_nAt] != c) {
            return false;
        }
        ++m_nAt;
        return true;
    }
    // Whether that key stands at the cursor, its word whole; the cursor moves past it.
    bool Take(const KnownKey& key)
    {
        return m_nAt < m_nLineEnd && m_text[m_nAt] == '#' && TakeWord(key) == WordMatch::Whole;
    }
    // The key whose "#" stands at the cursor, moved past its word; Other (cursor unmoved)
    // for anything else.
    Key TakeKey()
    {
        if (m_nAt + 1 >= m_nLineEnd || m_text[m_nAt] != '#') {
            return Key::Other;
        }
        for (const KnownKey& known : KeysStartingWith(m_text[m_nAt + 1])) {
            switch (TakeWord(known)) {
            case WordMatch::Whole: return known.GetKey();
            case WordMatch::Longer: return Key::Other;
            case WordMatch::None: break;
            }
        }
        return Key::Other;
    }
    // "= value" on this line: the value is a bare token without "#", as long as it is not
    // empty (an empty one would be looked for on the next line).
    bool TakeValue(std::string_view* pValue)
    {
        SkipBlanks();
        if (!Take('=')) {
            return false;
        }
        SkipBlanks();
        const size_t nFrom = m_nAt;
        for (unsigned char nClass; m_nAt < m_nLineEnd && !((nClass = ClassOf(m_text[m_nAt])) & kTokenEnd); ++m_nAt) {
            if (nClass & kKeyStart) {
                return false;
            }
        }
        *pValue = m_text.substr(nFrom, m_nAt - nFrom);
        return !pValue->empty();
    }
    // "= "text"" on this line, the text without "#".
    bool TakeQuoted(std::string_view* pValue)
    {
        SkipBlanks();
        if (!Take('=')) {
            return false;
        }
        SkipBlanks();
        if (!Take('"')) {
            return false;
        }
        const size_t nClose = FindIn(m_text, m_nAt, m_nLineEnd, '"', '#', '"');
        if (nClose >= m_nLineEnd || m_text[nClose] != '"') {
            return false;
        }
        *pValue = m_text.substr(m_nAt, nClose - m_nAt);
        m_nAt = nClose + 1;
        return true;
    }

private:
    enum class WordMatch { None, Whole, Longer };

    // The key's word after the "#" at the cursor: the cursor moves past a whole one. A longer
    // word ("#Ending", "#Layer2") is no key of ours.
    WordMatch TakeWord(const KnownKey& known)
    {
        const size_t nWord = m_nAt + 1;
        const size_t nEnd = nWord + known.Length();
        if (nEnd > m_nLineEnd || !known.StartsAt(m_text.data() + nWord)) {
            return WordMatch::None;
        }
        if (nEnd < m_nLineEnd && !(ClassOf(m_text[nEnd]) & kWordEnd)) {
            return WordMatch::Longer;
        }
        m_nAt = nEnd;
        return WordMatch::Whole;
    }

    std::string_view m_text;
    size_t m_nAt;
    size_t m_nLineEnd;
};

// Whether a "#Effect" (in any letter case) begins at one of the "#" in [nFrom, nTo): what
// the search for another entry on the entry's line could find.
bool HoldsEffectKey(std::string_view text, size_t nFrom, size_t nTo)
{
    for (size_t nAt = FindIn(text, nFrom, nTo, '#'); nAt < nTo; nAt = FindIn(text, nAt + 1, nTo, '#')) {
        if (nTo - nAt > kEffectKey.Length() && kEffectKey.StartsAt(text.data() + nAt + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool CPlainEffectReader::Read(int nFrom, PlainEffectEntry* pEntry, std::vector<PlainCommand>* pCommands) const
{
    return ReadAt(KeyFrom(nFrom), pEntry, pCommands);
}

int CPlainEffectReader::KeyFrom(int nFrom) const
{
    if (nFrom < 0 || static_cast<size_t>(nFrom) > m_script.size()) {
        return -1;
    }
    const size_t nKey = FindIn(m_script, static_cast<size_t>(nFrom), m_script.size(), '#');
    return nKey < m_script.size() ? static_cast<int>(nKey) : -1;
}

bool CPlainEffectReader::ReadAt(int nKey, PlainEffectEntry* pEntry, std::vector<PlainCommand>* pCommands) const
{
    if (nKey < 0 || static_cast<size_t>(nKey) >= m_script.size()) {
        return false;
    }
    // The key stands alone at the start of its line, so no field of the entry precedes it.
    for (auto i = static_cast<size_t>(nKey); i > 0 && m_script[i - 1] != '\n'; --i) {
        if (!IsBlank(m_script[i - 1])) {
            return false;
        }
    }
    int nAfterClass = 0;
    if (!ReadEntryLine(nKey, pEntry, &nAfterClass)) {
        return false;
    }
    // The block's "{" follows the class after nothing but white space; its "}" is the one
    // that closes it, inner pairs counted.
    size_t nOpen = static_cast<size_t>(nAfterClass);
    while (nOpen < m_script.size() && (IsBlank(m_script[nOpen]) || m_script[nOpen] == '\n')) {
        ++nOpen;
    }
    if (nOpen >= m_script.size() || m_script[nOpen] != '{') {
        return false;
    }
    size_t nClose = nOpen;   // the last brace passed, and at the end the closing one
    for (int nDepth = 1; nDepth > 0;) {
        nClose = FindIn(m_script, nClose + 1, m_script.size(), '{', '}', '}');
        if (nClose >= m_script.size()) {
            return false;
        }
        nDepth += m_script[nClose] == '{' ? 1 : -1;
    }
    pEntry->nEndOffset = static_cast<int>(nClose) + 1;
    return ReadBlock(static_cast<int>(nOpen) + 1, static_cast<int>(nClose), pEntry, pCommands);
}

bool CPlainEffectReader::ReadEntryLine(int nKey, PlainEffectEntry* pEntry, int* pAfterClass) const
{
    const size_t nLineEnd = FindIn(m_script, static_cast<size_t>(nKey), m_script.size(), '\n');
    LineCursor cursor(m_script, static_cast<size_t>(nKey), nLineEnd);
    if (!cursor.Take(kEffectKey) || !cursor.SkipBlanks() || !cursor.Take(kNameKey) ||
        !cursor.TakeQuoted(&pEntry->name)) {
        return false;
    }
    cursor.SkipBlanks();
    if (!cursor.Take(kClassKey) || !cursor.TakeQuoted(&pEntry->className)) {
        return false;
    }
    // No other entry may follow on the line (the block's first line counts); up to here the
    // line holds only "#Name" and "#Class".
    if (HoldsEffectKey(m_script, cursor.At(), nLineEnd)) {
        return false;
    }
    *pAfterClass = static_cast<int>(cursor.At());
    return true;
}

bool CPlainEffectReader::ReadBlock(int nFrom, int nTo, PlainEffectEntry* pEntry,
                                   std::vector<PlainCommand>* pCommands) const
{
    // The block is read on its own: offsets are the block's, from nFrom.
    const std::string_view block = m_script.substr(static_cast<size_t>(nFrom), static_cast<size_t>(nTo - nFrom));
    bool abSeen[3] = {false, false, false};   // #Begin, #End, #Layer: the first one counts
    pCommands->clear();
    for (size_t nLineStart = 0; nLineStart < block.size();) {
        const size_t nLineEnd = FindIn(block, nLineStart, block.size(), '\n');
        LineCursor cursor(block, nLineStart, nLineEnd);
        cursor.SkipBlanks();
        if (cursor.AtLineEnd() || cursor.Peek() != '#') {
            // A line of text without keys is passed over by every search.
            if (HoldsIn(block, cursor.At(), nLineEnd, '#')) {
                return false;
            }
        } else if (const size_t nCommand = cursor.At(); cursor.Take(kCommandKey)) {
            // Its "<" is searched from the start of its line, which for a key at offset 1 is
            // offset 0: after a leading line feed that is the line before.
            std::string_view time;
            if ((nCommand == 1 && block[0] == '\n') || !cursor.SkipBlanks() || !cursor.Take('<')) {
                return false;
            }
            // The text ends at the first ">", with no "<" or "#" before it.
            const size_t nText = cursor.At();
            const size_t nTextEnd = FindIn(block, nText, nLineEnd, '>', '<', '#');
            if (nTextEnd >= nLineEnd || block[nTextEnd] != '>') {
                return false;
            }
            LineCursor afterText(block, nTextEnd + 1, nLineEnd);
            afterText.SkipBlanks();
            if (!afterText.Take(kTimeKey) || !afterText.TakeValue(&time)) {
                return false;
            }
            afterText.SkipBlanks();
            if (!afterText.AtLineEnd()) {
                return false;
            }
            pCommands->push_back(PlainCommand{TextToFloat(time), block.substr(nText, nTextEnd - nText)});
        } else {
            // #Begin, #End and #Layer, as many as the line holds.
            for (LineCursor item(block, nCommand, nLineEnd); !item.AtLineEnd(); item.SkipBlanks()) {
                const Key key = item.TakeKey();
                std::string_view value;
                if ((key != Key::Begin && key != Key::End && key != Key::Layer) || !item.TakeValue(&value)) {
                    return false;
                }
                const size_t nSlot = key == Key::Begin ? 0 : key == Key::End ? 1 : 2;
                if (!abSeen[nSlot]) {
                    abSeen[nSlot] = true;
                    if (key == Key::Layer) {
                        pEntry->nLayer = TextToInt(value);
                    } else {
                        (key == Key::Begin ? pEntry->fBeginTime : pEntry->fEndTime) = TextToFloat(value);
                    }
                }
            }
        }
        nLineStart = nLineEnd + 1;
    }
    pEntry->commands = *pCommands;
    return abSeen[0] && abSeen[1] && abSeen[2];
}
