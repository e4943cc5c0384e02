// ScriptParser.cpp: CScriptParser's searches by mode and its value readers.
#include "script/ScriptParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "io/Input.h"
#include "script/ByteSearch.h"
#include "script/ScriptNumbers.h"

namespace {

// ---------------------------------------------------------------------------------------
// Characters

bool IsSkippedWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EndsToken(char c)
{
    return IsSkippedWhitespace(c) || c == '\0';
}

bool IsLineLimited(int nMode)
{
    return nMode == CScriptParser::SEARCH_REST_OF_LINE || nMode == CScriptParser::SEARCH_LINE;
}

bool IsValidMode(int nMode)
{
    return nMode >= CScriptParser::SEARCH_WHOLE_TEXT && nMode <= CScriptParser::SEARCH_LINE;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Keys fold like isupper/tolower in the "C" locale: only A-Z change.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal, or (ignoring case) the two forms of one ASCII letter, which differ in the case bit.
bool SameChar(char cText, char cKey, bool bCaseSensitive)
{
    return cText == cKey || (!bCaseSensitive && (cText ^ cKey) == 0x20 && IsAsciiLetter(cKey));
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (Fold(text[i]) != Fold(word[i])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Byte searches on the copy

#if !defined(__SSE2__)
// The test a key's character is searched with (with SSE2, the key's lanes hold it).
ByteTest KeyTest(char cKey, bool bCaseSensitive)
{
    if (bCaseSensitive || !IsAsciiLetter(cKey)) {
        return ByteTest::Exact(cKey);
    }
    return ByteTest::EitherCase(Fold(cKey));
}
#endif

// The text searched is followed by kCopyPadding readable bytes (see script/ByteSearch.h).
constexpr int kCopyPadding = CScriptParser::kTextPadding;
static_assert(kCopyPadding >= kByteSearchPadding);

int FindByte(const char* pData, int nFrom, int nEnd, ByteTest test)
{
    if (test.nMask == 0) {
        // One exact byte (a line end, a quote, a bracket), mostly found within a few dozen:
        // the library's search starts quicker.
        if (nFrom >= nEnd) {
            return -1;
        }
        const void* pFound = std::memchr(pData + nFrom, static_cast<int>(test.nValue), static_cast<size_t>(nEnd - nFrom));
        return pFound ? static_cast<int>(static_cast<const char*>(pFound) - pData) : -1;
    }
    return FindFirstByte(pData, nFrom, nEnd, test);
}

// The first offset q in [nFrom, nEnd - 1) of the copy whose byte passes the first test and
// whose next byte passes the second, or -1.
int FindPair(const char* pData, int nFrom, int nEnd, ByteTest first, ByteTest second)
{
#if defined(__SSE2__)
    const ByteLanes firstLanes(first);
    const ByteLanes secondLanes(second);
    // A pair starting at q ends at q + 1: the starts lie in [nFrom, nEnd - 1).
    return FirstHit(nFrom, nEnd - 1, [&](int q) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + q));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + q + 1));
        return static_cast<unsigned int>(
            _mm_movemask_epi8(_mm_and_si128(firstLanes.Matches(here), secondLanes.Matches(next))));
    });
#else
    for (int q = nFrom; q + 1 < nEnd; ++q) {
        if (first.Matches(pData[q]) && second.Matches(pData[q + 1])) {
            return q;
        }
    }
    return -1;
#endif
}

// The last LF in [pData, pData + nLength), or null.
const char* FindLastLineFeed(const char* pData, size_t nLength)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(pData, '\n', nLength));
#else
    for (size_t i = nLength; i > 0; --i) {
        if (pData[i - 1] == '\n') {
            return pData + i - 1;
        }
    }
    return nullptr;
#endif
}

#if defined(__SSE2__)
// Up to sixteen bytes copied in at most two overlapping moves, as the library's copy does
// them, without its call (which a search pays once per key).
void CopyUpTo16(char* pTo, const char* pFrom, size_t nCount)
{
    if (nCount >= 8) {
        std::uint64_t nFirst, nLast;
        std::memcpy(&nFirst, pFrom, 8);
        std::memcpy(&nLast, pFrom + nCount - 8, 8);
        std::memcpy(pTo, &nFirst, 8);
        std::memcpy(pTo + nCount - 8, &nLast, 8);
    } else if (nCount >= 4) {
        std::uint32_t nFirst, nLast;
        std::memcpy(&nFirst, pFrom, 4);
        std::memcpy(&nLast, pFrom + nCount - 4, 4);
        std::memcpy(pTo, &nFirst, 4);
        std::memcpy(pTo + nCount - 4, &nLast, 4);
    } else if (nCount > 0) {
        pTo[0] = pFrom[0];
        pTo[nCount / 2] = pFrom[nCount / 2];
        pTo[nCount - 1] = pFrom[nCount - 1];
    }
}
#endif

// A key compared with the text at the place of an attempt: with SSE2 its first sixteen
// characters in one step, any further ones one by one.
class KeyComparison {
public:
    KeyComparison(std::string_view key, bool bCaseSensitive) : m_key(key), m_bCaseSensitive(bCaseSensitive)
    {
#if defined(__SSE2__)
        alignas(16) char acKey[16] = {};
        CopyUpTo16(acKey, key.data(), std::min<size_t>(key.size(), sizeof(acKey)));
        const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(acKey));
        __m128i caseBits = _mm_setzero_si128();
        if (!bCaseSensitive) {
            // A letter's lane takes the case bit (the bytes from 0x80 on compare as negative).
            const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
            const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                                 _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower));
            caseBits = _mm_and_si128(letter, _mm_set1_epi8(0x20));
        }
        m_lanes = ByteLanes(caseBits, _mm_or_si128(bytes, caseBits));
#endif
    }

    // The test the key's first or second character is searched with (KeyTest's), here
    // taken from the lanes already made.
    ByteTest CharTest(size_t nIndex) const
    {
#if defined(__SSE2__)
        const unsigned int nShift = static_cast<unsigned int>(nIndex) * 8;
        return ByteTest{(static_cast<unsigned int>(_mm_cvtsi128_si32(m_lanes.mask)) >> nShift) & 0xff,
                        (static_cast<unsigned int>(_mm_cvtsi128_si32(m_lanes.value)) >> nShift) & 0xff};
#else
        return KeyTest(m_key[nIndex], m_bCaseSensitive);
#endif
    }

    // How many of the key's characters match from pData[nAt] on, before nEnd. The text is
    // followed by its padding.
    int MatchedAt(const char* pData, int nAt, int nEnd) const
    {
        const int nLimit = std::min(static_cast<int>(m_key.size()), nEnd - nAt);
        int nMatched = 0;
#if defined(__SSE2__)
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + nAt));
        const unsigned int nSame = static_cast<unsigned int>(_mm_movemask_epi8(m_lanes.Matches(text)));
        nMatched = std::countr_zero(~nSame);   // at most 16: the mask has sixteen bits
        if (nMatched < 16 || nLimit <= 16) {
            return std::min(nMatched, nLimit);
        }
#endif
        while (nMatched < nLimit && SameChar(pData[nAt + nMatched], m_key[static_cast<size_t>(nMatched)], m_bCaseSensitive)) {
            ++nMatched;
        }
        return nMatched;
    }

private:
    std::string_view m_key;
    bool m_bCaseSensitive;
#if defined(__SSE2__)
    ByteLanes m_lanes{ByteTest::Exact('\0')};
#endif
};

// ---------------------------------------------------------------------------------------
// The two ways of reading the text. Both offer the same primitives; the rules of the
// readers below are written once over either.

// The text read straight from the stream, one virtual call per character: what a stream
// whose bytes cannot be copied (CR LF folded by text mode) is read with. Texts read here
// live in a buffer of the reading until the next read.
class StreamText {
public:
    explicit StreamText(CInput* pInput) : m_pInput(pInput) {}

    int Tell() { return m_pInput->Tell(); }
    void SeekTo(int nOffset) { m_pInput->Seek(nOffset, CInput::FromStart); }
    void Skip(int nCount) { m_pInput->Seek(nCount, CInput::FromCurrent); }
    void StepBack() { m_pInput->Seek(-1, CInput::FromCurrent); }
    bool Read(char* pOut) { return m_pInput->ReadByte(pOut); }
    // Moves the cursor; callers put it where they want it afterwards.
    bool CharAt(int nOffset, char* pOut)
    {
        return nOffset >= 0 && m_pInput->Seek(nOffset, CInput::FromStart) && m_pInput->ReadByte(pOut);
    }

    int SkipWhitespace()
    {
        int nLineFeeds = 0;
        char c;
        while (Read(&c)) {
            if (!IsSkippedWhitespace(c)) {
                StepBack();
                return nLineFeeds;
            }
            if (c == '\n') {
                ++nLineFeeds;
            }
        }
        // The end of the text counts no line feeds: a value standing last may be empty.
        return 0;
    }

    std::string_view ReadToken()
    {
        m_strRead.clear();
        char c;
        while (Read(&c)) {
            if (EndsToken(c)) {
                StepBack();
                break;
            }
            m_strRead += c;
        }
        return m_strRead;
    }

    bool ReadUntil(char cStop, std::string_view* pRead)
    {
        const int nStart = Tell();
        m_strRead.clear();
        char c;
        while (Read(&c)) {
            if (c == cStop) {
                StepBack();
                *pRead = m_strRead;
                return true;
            }
            m_strRead += c;
        }
        SeekTo(nStart);
        return false;
    }

    // From just after an opening character to its closing one, which is consumed.
    bool ReadNestedBlock(char cOpen, char cClose, std::string_view* pRead)
    {
        m_strRead.clear();
        int nDepth = 1;
        char c;
        while (Read(&c)) {
            if (c == cOpen) {
                ++nDepth;
            } else if (c == cClose && --nDepth == 0) {
                *pRead = m_strRead;
                return true;
            }
            m_strRead += c;
        }
        return false;
    }

    int Find(std::string_view key, bool bLineLimited, bool bCaseSensitive);

private:
    CInput* m_pInput;
    std::string m_strRead;
};

// The parser's copy of the text with a cursor of its own, written back to the stream when
// the operation ends. The cursor starts within the text and every move keeps it there.
// Texts read here are views of the copy.
class CopiedText {
public:
    CopiedText(const char* pData, int nLength, int nCursor, ScriptLineMemo* pLine)
        : m_pData(pData), m_nLength(nLength), m_nCursor(nCursor), m_pLine(pLine)
    {
    }

    int Tell() const { return m_nCursor; }
    void SeekTo(int nOffset) { m_nCursor = nOffset; }
    void Skip(int nCount) { m_nCursor += nCount; }
    void StepBack() { --m_nCursor; }
    bool Read(char* pOut)
    {
        if (m_nCursor >= m_nLength) {
            return false;
        }
        *pOut = m_pData[m_nCursor++];
        return true;
    }
    const char* Data() const { return m_pData; }
    int Length() const { return m_nLength; }

    int SkipWhitespace()
    {
        int nLineFeeds = 0;
        for (int i = m_nCursor; i < m_nLength; ++i) {
            if (!IsSkippedWhitespace(m_pData[i])) {
                m_nCursor = i;
                return nLineFeeds;
            }
            nLineFeeds += m_pData[i] == '\n';
        }
        m_nCursor = m_nLength;
        return 0;
    }

    std::string_view ReadToken()
    {
        const int nStart = m_nCursor;
        int nEnd = nStart;
        while (nEnd < m_nLength && !EndsToken(m_pData[nEnd])) {
            ++nEnd;
        }
        m_nCursor = nEnd;
        return View(nStart, nEnd);
    }

    bool ReadUntil(char cStop, std::string_view* pRead)
    {
        const int nStop = FindByte(m_pData, m_nCursor, m_nLength, ByteTest::Exact(cStop));
        if (nStop < 0) {
            return false;
        }
        *pRead = View(m_nCursor, nStop);
        m_nCursor = nStop;
        return true;
    }

    bool ReadNestedBlock(char cOpen, char cClose, std::string_view* pRead)
    {
        int nDepth = 1;
        const ByteTest open = ByteTest::Exact(cOpen);
        const ByteTest close = ByteTest::Exact(cClose);
        for (int i = m_nCursor; (i = FindFirstByte(m_pData, i, m_nLength, open, close)) >= 0; ++i) {
            // An opening character that also closes only ever opens.
            if (m_pData[i] == cOpen) {
                ++nDepth;
            } else if (--nDepth == 0) {
                *pRead = View(m_nCursor, i);
                m_nCursor = i + 1;
                return true;
            }
        }
        return false;
    }

    int Find(std::string_view key, bool bLineLimited, bool bCaseSensitive);

    // The line remembered from the last line start found, when the cursor lies on it.
    bool OnRememberedLine() const { return m_pLine->nStart < m_nCursor && m_nCursor < m_pLine->nLineFeed; }
    const ScriptLineMemo& RememberedLine() const { return *m_pLine; }
    // The cursor stands on a line's first character: its line end is looked up once.
    void RememberLine()
    {
        const int nLineFeed = FindByte(m_pData, m_nCursor, m_nLength, ByteTest::Exact('\n'));
        *m_pLine = ScriptLineMemo{m_nCursor, nLineFeed >= 0 ? nLineFeed : m_nLength};
    }

private:
    std::string_view View(int nFrom, int nTo) const
    {
        return std::string_view(m_pData + nFrom, static_cast<size_t>(nTo - nFrom));
    }

    // The end of the scan of a line-limited search: just after the first LF from the
    // cursor, or the end of the text.
    int LineScanEnd() const
    {
        if (m_pLine->nStart <= m_nCursor && m_nCursor <= m_pLine->nLineFeed) {
            return std::min(m_pLine->nLineFeed + 1, m_nLength);
        }
        const int nLineFeed = FindByte(m_pData, m_nCursor, m_nLength, ByteTest::Exact('\n'));
        return nLineFeed >= 0 ? nLineFeed + 1 : m_nLength;
    }

    const char* m_pData;
    int m_nLength;
    int m_nCursor;
    ScriptLineMemo* m_pLine;
};

// The scan of the text from the cursor, as the format defines it: a count of matched key
// characters that goes back to 0 at a mismatch, the mismatching character not being tried
// again as the key's first one (scripts rely on that exact matching). In the line-limited
// modes the first LF is compared and then ends the scan. The match start, or -1; the
// cursor is then anywhere.
int StreamText::Find(std::string_view key, bool bLineLimited, bool bCaseSensitive)
{
    size_t nMatched = 0;
    char c;
    while (Read(&c)) {
        if (SameChar(c, key[nMatched], bCaseSensitive)) {
            if (++nMatched == key.size()) {
                return Tell() - static_cast<int>(key.size());
            }
        } else {
            nMatched = 0;
        }
        if (bLineLimited && c == '\n') {
            break;
        }
    }
    return -1;
}

// The same scan on the copy, seen as a series of attempts: each starts on a character that
// matches the key's first one, and one that matched m characters and then met a different
// one goes on after that character. Nothing can match between attempts, so they are found
// by byte searches.
int CopiedText::Find(std::string_view key, bool bLineLimited, bool bCaseSensitive)
{
    const int nEnd = bLineLimited ? LineScanEnd() : m_nLength;
    const int nKeyLength = static_cast<int>(key.size());
    const KeyComparison comparison(key, bCaseSensitive);
    const ByteTest first = comparison.CharTest(0);
    // Two characters are the same to the scan exactly when their tests are.
    const ByteTest second = nKeyLength >= 2 ? comparison.CharTest(1) : first;
    const bool bByPairs = second.nMask != first.nMask || second.nValue != first.nValue;
    int nAt = m_nCursor;
    while (nAt < nEnd) {
        if (bByPairs) {
            // Keys share their first character ("#"), so attempts are looked for where the
            // first two stand. Before such a place every attempt stops at its second
            // character; in a run of first characters that second one is the next first
            // character, so attempts begin on every other one from the run's start.
            const int nPair = FindPair(m_pData, nAt, nEnd, first, second);
            if (nPair < 0) {
                return -1;
            }
            int nRunStart = nPair;
            while (nRunStart > nAt && first.Matches(m_pData[nRunStart - 1])) {
                --nRunStart;
            }
            if (((nPair - nRunStart) & 1) != 0) {
                nAt = nPair + 1;   // the pair's first character ended the attempt before it
                continue;
            }
            nAt = nPair;
        } else {
            nAt = FindByte(m_pData, nAt, nEnd, first);
            if (nAt < 0 || nKeyLength == 1) {
                return nAt;
            }
        }
        const int nMatched = comparison.MatchedAt(m_pData, nAt, nEnd);
        if (nMatched == nKeyLength) {
            return nAt;
        }
        nAt += nMatched + 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Line starts

template <class Text>
void GoToLineStartIn(Text& text)
{
    const int nCursor = text.Tell();
    if (nCursor <= 1) {
        text.SeekTo(0);
        return;
    }
    int nScanFrom = nCursor - 1;
    char c;
    if (text.CharAt(nCursor, &c) && c == '\n') {
        // On a line end: the LF and the CR before it belong to the cursor's line. An LF
        // right before (an empty line of LF text) or two places back (an empty CR LF line)
        // means the line is the one the cursor stands on.
        char cBefore;
        if ((text.CharAt(nCursor - 1, &cBefore) && cBefore == '\n') ||
            (text.CharAt(nCursor - 2, &cBefore) && cBefore == '\n')) {
            text.SeekTo(nCursor);
            return;
        }
        nScanFrom = nCursor - 2;
    }
    for (int i = nScanFrom; i >= 0; --i) {
        if (text.CharAt(i, &c) && c == '\n') {
            text.SeekTo(i + 1);
            return;
        }
    }
    text.SeekTo(0);
}

// The same on the copy, with the backward scan done at memory speed.
[[gnu::always_inline]] inline void GoToLineStartIn(CopiedText& text)
{
    const int nCursor = text.Tell();
    if (nCursor <= 1) {
        text.SeekTo(0);
        return;
    }
    if (text.OnRememberedLine()) {
        text.SeekTo(text.RememberedLine().nStart);
        return;
    }
    const char* pData = text.Data();
    int nScanFrom = nCursor - 1;
    if (nCursor < text.Length() && pData[nCursor] == '\n') {
        if (pData[nCursor - 1] == '\n' || pData[nCursor - 2] == '\n') {
            text.SeekTo(nCursor);
            return;
        }
        nScanFrom = nCursor - 2;
    }
    const char* pLineFeed = FindLastLineFeed(pData, static_cast<size_t>(nScanFrom) + 1);
    text.SeekTo(pLineFeed ? static_cast<int>(pLineFeed - pData) + 1 : 0);
    text.RememberLine();
}

// ---------------------------------------------------------------------------------------
// The readers, over either way of reading. The search and its steps are inlined into each
// public reader: most searches scan a few dozen bytes, and a call per layer cost them
// about as much as their scan.

template <class Text>
[[gnu::always_inline]] inline int FindIn(Text& text, std::string_view key, int nMode, bool bCaseSensitive)
{
    if (!IsValidMode(nMode) || key.empty()) {
        return -1;
    }
    const int nStart = text.Tell();
    if (nMode == CScriptParser::SEARCH_WHOLE_TEXT) {
        text.SeekTo(0);
    } else if (nMode == CScriptParser::SEARCH_FROM_LINE_START || nMode == CScriptParser::SEARCH_LINE) {
        GoToLineStartIn(text);
    }
    const int nMatch = text.Find(key, IsLineLimited(nMode), bCaseSensitive);
    text.SeekTo(nMatch >= 0 ? nMatch : nStart);
    return nMatch;
}

// Steps 2 to 5 of every keyed reader: the key, the separator and the whitespace around it.
// On failure the cursor is back at nStart.
template <class Text>
[[gnu::always_inline]] inline bool ReadUpToValue(Text& text, std::string_view key, char cSeparator, int nMode, int nStart)
{
    if (FindIn(text, key, nMode, false) < 0) {
        return false;
    }
    text.Skip(static_cast<int>(key.size()));
    const bool bLineLimited = IsLineLimited(nMode);
    char c;
    if ((text.SkipWhitespace() > 0 && bLineLimited) || !text.Read(&c) || c != cSeparator ||
        (text.SkipWhitespace() > 0 && bLineLimited)) {
        text.SeekTo(nStart);
        return false;
    }
    return true;
}

template <class Text>
[[gnu::always_inline]] inline bool ReadRawValueIn(Text& text, std::string_view key, char cSeparator, int nMode, std::string_view* pToken)
{
    if (!ReadUpToValue(text, key, cSeparator, nMode, text.Tell())) {
        return false;
    }
    *pToken = text.ReadToken();
    return true;
}

template <class Text>
bool ReadStringIn(Text& text, std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    const int nStart = text.Tell();
    if (!ReadUpToValue(text, key, cSeparator, nMode, nStart)) {
        return false;
    }
    std::string_view value;
    char c;
    if (!text.Read(&c) || c != '"' || !text.ReadUntil('"', &value)) {
        text.SeekTo(nStart);
        return false;
    }
    pOut->assign(value);
    return true;
}

template <class Text>
[[gnu::always_inline]] inline bool ReadBlockIn(Text& text, char cOpen, char cClose, int nMode, bool bNested, std::string_view* pBlock)
{
    const int nStart = text.Tell();
    if (FindIn(text, std::string_view(&cOpen, 1), nMode, false) < 0) {
        return false;
    }
    text.Skip(1);
    bool bRead;
    if (bNested) {
        bRead = text.ReadNestedBlock(cOpen, cClose, pBlock);
    } else {
        bRead = text.ReadUntil(cClose, pBlock);
        if (bRead) {
            text.Skip(1);
        }
    }
    if (!bRead) {
        text.SeekTo(nStart);
    }
    return bRead;
}

template <class Text>
bool ReadVectorIn(Text& text, std::string_view key, char cSeparator, float* pOut, int nCount, int nMode)
{
    const int nStart = text.Tell();
    if (FindIn(text, key, nMode, false) < 0) {
        return false;
    }
    text.Skip(static_cast<int>(key.size()));
    text.SkipWhitespace();
    float afValue[4] = {};
    std::string_view part;
    char c;
    bool bRead = text.Read(&c) && c == cSeparator &&
                 ReadBlockIn(text, '(', ',', CScriptParser::SEARCH_REST_OF_LINE, false, &part);
    if (bRead) {
        afValue[0] = TextToFloat(part);
    }
    for (int i = 1; bRead && i < nCount - 1; ++i) {
        bRead = text.ReadUntil(',', &part);
        if (bRead) {
            afValue[i] = TextToFloat(part);
            text.Skip(1);
        }
    }
    bRead = bRead && text.ReadUntil(')', &part);
    if (!bRead) {
        text.SeekTo(nStart);
        return false;
    }
    afValue[nCount - 1] = TextToFloat(part);
    std::copy(afValue, afValue + nCount, pOut);
    return true;
}

} // namespace

template <class Operation>
auto CScriptParser::Run(Operation operation)
{
    if (const char* pCopy = GetCopy()) {
        const int nCursor = m_pInput->Tell();
        CopiedText text(pCopy, m_nCopyLength, std::clamp(nCursor, 0, m_nCopyLength), &m_line);
        auto result = operation(text);
        if (text.Tell() != nCursor) {
            m_pInput->Seek(text.Tell(), CInput::FromStart);
        }
        return result;
    }
    StreamText text(m_pInput);
    return operation(text);
}

bool CScriptParser::Attach(CInput* pInput)
{
    return AttachWithText(pInput, std::string_view());
}

bool CScriptParser::AttachWithText(CInput* pInput, std::string_view text)
{
    m_pInput = pInput;
    m_eCopyState = CopyNotTaken;
    m_pText = nullptr;
    m_nCopyLength = 0;
    m_line = ScriptLineMemo();
    if (IsReady()) {
        const int nLength = m_pInput->GetLength();
        if (text.data() != nullptr && nLength >= 0 && text.size() == static_cast<size_t>(nLength)) {
            m_pText = text.data();
            m_nCopyLength = static_cast<int>(text.size());
            m_eCopyState = CopyTaken;
        } else {
            GetCopy();
        }
    }
    return pInput != nullptr;
}

bool CScriptParser::IsReady() const
{
    return m_pInput && m_pInput->IsOpen();
}

const char* CScriptParser::TakeCopy()
{
    if (m_eCopyState == CopyNotTaken) {
        m_eCopyState = CopyImpossible;
        const int nLength = m_pInput->GetLength();
        const int nCursor = m_pInput->Tell();
        if (nLength < 0 || nCursor < 0) {
            return nullptr;
        }
        if (!m_pCopy || nLength > m_nCopyCapacity) {
            // The buffer is kept across attachments: a block parser reuses it for every block.
            m_pCopy.reset(new (std::nothrow) char[static_cast<size_t>(nLength) + kCopyPadding]);
            m_nCopyCapacity = m_pCopy ? nLength : 0;
            if (!m_pCopy) {
                return nullptr;
            }
        }
        int nRead = 0;
        if (nLength > 0 && m_pInput->Seek(0, CInput::FromStart)) {
            nRead = m_pInput->ReadRawData(1, nLength, m_pCopy.get());
        }
        m_pInput->Seek(nCursor, CInput::FromStart);
        if (nRead != nLength) {
            return nullptr;
        }
        std::memset(m_pCopy.get() + nLength, 0, kCopyPadding);
        m_pText = m_pCopy.get();
        m_nCopyLength = nLength;
        m_eCopyState = CopyTaken;
    }
    return m_eCopyState == CopyTaken ? m_pText : nullptr;
}

bool CScriptParser::Rewind()
{
    return IsReady() && m_pInput->Seek(0, CInput::FromStart);
}

bool CScriptParser::Skip(int nCount)
{
    return IsReady() && m_pInput->Seek(nCount, CInput::FromCurrent);
}

bool CScriptParser::Back(int nCount)
{
    return IsReady() && m_pInput->Seek(-nCount, CInput::FromCurrent);
}

int CScriptParser::Tell() const
{
    return IsReady() ? m_pInput->Tell() : -1;
}

int CScriptParser::SkipWhitespace()
{
    if (!IsReady()) {
        return 0;
    }
    return Run([](auto& text) { return text.SkipWhitespace(); });
}

bool CScriptParser::ReadToken(std::string* pOut)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        pOut->assign(text.ReadToken());
        return true;
    });
}

bool CScriptParser::ReadUntil(std::string* pOut, char cStop)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        std::string_view read;
        if (!text.ReadUntil(cStop, &read)) {
            return false;
        }
        pOut->append(read);
        return true;
    });
}

bool CScriptParser::GoToLineStart()
{
    if (!IsReady()) {
        return false;
    }
    return Run([](auto& text) {
        GoToLineStartIn(text);
        return true;
    });
}

int CScriptParser::Find(std::string_view key, int nMode, bool bCaseSensitive)
{
    if (!IsReady()) {
        return -1;
    }
    return Run([&](auto& text) { return FindIn(text, key, nMode, bCaseSensitive); });
}

template <class Store>
bool CScriptParser::ReadToken(std::string_view key, char cSeparator, int nMode, Store store)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        std::string_view token;
        if (!ReadRawValueIn(text, key, cSeparator, nMode, &token)) {
            return false;
        }
        store(token);
        return true;
    });
}

bool CScriptParser::ReadRawValue(std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    return ReadToken(key, cSeparator, nMode, [pOut](std::string_view token) { pOut->assign(token); });
}

bool CScriptParser::ReadInt(std::string_view key, char cSeparator, int* pOut, int nMode)
{
    return ReadToken(key, cSeparator, nMode, [pOut](std::string_view token) { *pOut = TextToInt(token); });
}

bool CScriptParser::ReadFloat(std::string_view key, char cSeparator, float* pOut, int nMode)
{
    return ReadToken(key, cSeparator, nMode, [pOut](std::string_view token) { *pOut = TextToFloat(token); });
}

bool CScriptParser::ReadBool(std::string_view key, char cSeparator, bool* pOut, int nMode)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        const int nStart = text.Tell();
        std::string_view token;
        if (!ReadRawValueIn(text, key, cSeparator, nMode, &token)) {
            return false;
        }
        if (EqualsIgnoringCase(token, "true")) {
            *pOut = true;
        } else if (EqualsIgnoringCase(token, "false")) {
            *pOut = false;
        } else {
            text.SeekTo(nStart);
            return false;
        }
        return true;
    });
}

bool CScriptParser::ReadString(std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) { return ReadStringIn(text, key, cSeparator, pOut, nMode); });
}

bool CScriptParser::ReadBlock(char cOpen, char cClose, std::string* pOut, int nMode, bool bNested)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        std::string_view block;
        if (!ReadBlockIn(text, cOpen, cClose, nMode, bNested, &block)) {
            return false;
        }
        pOut->assign(block);
        return true;
    });
}

bool CScriptParser::ReadVector(std::string_view key, char cSeparator, float* pOut, int nCount, int nMode)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) { return ReadVectorIn(text, key, cSeparator, pOut, nCount, nMode); });
}

bool CScriptParser::ReadVector2(std::string_view key, char cSeparator, float* pOut, int nMode)
{
    return ReadVector(key, cSeparator, pOut, 2, nMode);
}

bool CScriptParser::ReadVector4(std::string_view key, char cSeparator, float* pOut, int nMode)
{
    return ReadVector(key, cSeparator, pOut, 4, nMode);
}
