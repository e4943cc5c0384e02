#include "script/ScriptParser.h"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "io/Input.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Keys fold like isupper/tolower in the "C" locale: only A-Z change.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameChar(char cText, char cKey, bool bCaseSensitive)
{
    return bCaseSensitive ? cText == cKey : Fold(cText) == Fold(cKey);
}

bool EqualsIgnoringCase(const std::string& strText, const char* szWord)
{
    const size_t nLength = std::strlen(szWord);
    if (strText.size() != nLength) {
        return false;
    }
    for (size_t i = 0; i < nLength; ++i) {
        if (Fold(strText[i]) != Fold(szWord[i])) {
            return false;
        }
    }
    return true;
}

// Numbers read as atoi/atof read them in the "C" locale, whatever locale the process runs
// in (a comma-decimal desktop must not turn "120.5" into 120).
#if defined(_WIN32)
_locale_t NumberLocale()
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}
long TextToLongC(const char* szText) { return _strtol_l(szText, nullptr, 10, NumberLocale()); }
double TextToDoubleC(const char* szText) { return _strtod_l(szText, nullptr, NumberLocale()); }
#else
locale_t NumberLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}
long TextToLongC(const char* szText) { return strtol_l(szText, nullptr, 10, NumberLocale()); }
double TextToDoubleC(const char* szText) { return strtod_l(szText, nullptr, NumberLocale()); }
#endif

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

int TextToInt(const std::string& strText)
{
    const long nValue = TextToLongC(strText.c_str());
    if (nValue > INT_MAX) {
        return INT_MAX;
    }
    if (nValue < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(nValue);
}

float DoubleToFloat(double dValue)
{
    if (std::isnan(dValue)) {
        return NAN;
    }
    if (dValue > FLT_MAX) {
        return HUGE_VALF;
    }
    if (dValue < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(dValue);
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atof, as a float. Plain decimal numbers take std::from_chars, which rounds exactly as
// strtod does; everything else (hexadecimal, a sign "+", out of range, no number) is left
// to strtod itself.
float TextToFloat(const std::string& strText)
{
    const char* p = strText.c_str();
    const char* pEnd = p + strText.size();
    while (p < pEnd && IsCSpace(*p)) {
        ++p;
    }
    const char* pDigits = (p < pEnd && *p == '-') ? p + 1 : p;
    const bool bHexadecimal = pDigits + 1 < pEnd && pDigits[0] == '0' && (pDigits[1] == 'x' || pDigits[1] == 'X');
    if (pDigits < pEnd && ((*pDigits >= '0' && *pDigits <= '9') || *pDigits == '.') && !bHexadecimal) {
        double dValue = 0.0;
        if (std::from_chars(p, pEnd, dValue).ec == std::errc()) {
            return DoubleToFloat(dValue);
        }
    }
    return DoubleToFloat(TextToDoubleC(strText.c_str()));
}

// The text read straight from the stream, one virtual call per character: what a stream
// whose bytes cannot be copied (CR LF folded by text mode) is read with.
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

private:
    CInput* m_pInput;
};

// The parser's copy of the text with a cursor of its own, written back to the stream when
// the operation ends.
class CopiedText {
public:
    CopiedText(const char* pData, int nLength, int nCursor)
        : m_pData(pData), m_nLength(nLength), m_nCursor(nCursor)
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
    bool CharAt(int nOffset, char* pOut) const
    {
        if (nOffset < 0 || nOffset >= m_nLength) {
            return false;
        }
        *pOut = m_pData[nOffset];
        return true;
    }
    const char* Data() const { return m_pData; }
    int Length() const { return m_nLength; }

private:
    const char* m_pData;
    int m_nLength;
    int m_nCursor;
};

template <class Text>
int SkipWhitespaceIn(Text& text)
{
    int nLineFeeds = 0;
    char c;
    while (text.Read(&c)) {
        if (!IsSkippedWhitespace(c)) {
            text.StepBack();
            return nLineFeeds;
        }
        if (c == '\n') {
            ++nLineFeeds;
        }
    }
    // The end of the text counts no line feeds: a value standing last may be empty.
    return 0;
}

template <class Text>
void ReadTokenIn(Text& text, std::string* pOut)
{
    std::string strToken;
    char c;
    while (text.Read(&c)) {
        if (EndsToken(c)) {
            text.StepBack();
            break;
        }
        strToken += c;
    }
    *pOut = std::move(strToken);
}

void ReadTokenIn(CopiedText& text, std::string* pOut)
{
    const int nStart = text.Tell();
    int nEnd = nStart;
    while (nEnd < text.Length() && !EndsToken(text.Data()[nEnd])) {
        ++nEnd;
    }
    pOut->assign(text.Data() + nStart, static_cast<size_t>(nEnd - nStart));
    text.SeekTo(nEnd);
}

template <class Text>
bool ReadUntilIn(Text& text, std::string* pOut, char cStop)
{
    const int nStart = text.Tell();
    std::string strRead;
    char c;
    while (text.Read(&c)) {
        if (c == cStop) {
            text.StepBack();
            pOut->append(strRead);
            return true;
        }
        strRead += c;
    }
    text.SeekTo(nStart);
    return false;
}

bool ReadUntilIn(CopiedText& text, std::string* pOut, char cStop)
{
    const int nStart = text.Tell();
    const void* pStop = std::memchr(text.Data() + nStart, cStop, static_cast<size_t>(text.Length() - nStart));
    if (!pStop) {
        return false;
    }
    const int nStop = static_cast<int>(static_cast<const char*>(pStop) - text.Data());
    pOut->append(text.Data() + nStart, static_cast<size_t>(nStop - nStart));
    text.SeekTo(nStop);
    return true;
}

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
void GoToLineStartIn(CopiedText& text)
{
    const int nCursor = text.Tell();
    if (nCursor <= 1) {
        text.SeekTo(0);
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
}

bool IsValidMode(int nMode)
{
    return nMode >= CScriptParser::SEARCH_WHOLE_TEXT && nMode <= CScriptParser::SEARCH_LINE;
}

// Puts the cursor where a search of that mode begins.
template <class Text>
void PositionForSearch(Text& text, int nMode)
{
    if (nMode == CScriptParser::SEARCH_WHOLE_TEXT) {
        text.SeekTo(0);
    } else if (nMode == CScriptParser::SEARCH_FROM_LINE_START || nMode == CScriptParser::SEARCH_LINE) {
        GoToLineStartIn(text);
    }
}

// The scan restarts after a mismatching character instead of trying it again as the
// key's first character; scripts rely on that exact matching, so it is kept.
template <class Text>
int FindIn(Text& text, std::string_view key, int nMode, bool bCaseSensitive)
{
    if (!IsValidMode(nMode) || key.empty()) {
        return -1;
    }
    const int nStart = text.Tell();
    PositionForSearch(text, nMode);
    const bool bLineLimited = IsLineLimited(nMode);
    size_t nMatched = 0;
    char c;
    while (text.Read(&c)) {
        if (SameChar(c, key[nMatched], bCaseSensitive)) {
            if (++nMatched == key.size()) {
                const int nMatch = text.Tell() - static_cast<int>(key.size());
                text.SeekTo(nMatch);
                return nMatch;
            }
        } else {
            nMatched = 0;
        }
        if (bLineLimited && c == '\n') {
            break;
        }
    }
    text.SeekTo(nStart);
    return -1;
}

// A key character as a byte test: (c | nMask) == nValue. Letters of a case-insensitive key
// set the case bit, which folds exactly the upper and lower form of that letter together.
struct KeyByte {
    KeyByte(char cKey, bool bCaseSensitive)
    {
        const bool bFold = !bCaseSensitive && IsAsciiLetter(cKey);
        nMask = bFold ? 0x20 : 0;
        nValue = static_cast<unsigned char>(bFold ? Fold(cKey) : cKey);
    }
    bool Matches(char c) const { return (static_cast<unsigned char>(c) | nMask) == nValue; }
    unsigned char nMask;
    unsigned char nValue;
};

// The first q in [nFrom, nEnd - 1) whose byte matches first and whose next byte matches
// second, or -1. Sixteen positions at a time where the processor allows.
int FindPair(const char* pData, int nFrom, int nEnd, KeyByte first, KeyByte second)
{
    int q = nFrom;
#if defined(__SSE2__)
    const __m128i firstMask = _mm_set1_epi8(static_cast<char>(first.nMask));
    const __m128i firstValue = _mm_set1_epi8(static_cast<char>(first.nValue));
    const __m128i secondMask = _mm_set1_epi8(static_cast<char>(second.nMask));
    const __m128i secondValue = _mm_set1_epi8(static_cast<char>(second.nValue));
    for (; q + 16 < nEnd; q += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + q));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + q + 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, firstMask), firstValue),
                                           _mm_cmpeq_epi8(_mm_or_si128(next, secondMask), secondValue));
        if (const int nBits = _mm_movemask_epi8(both)) {
            return q + __builtin_ctz(static_cast<unsigned>(nBits));
        }
    }
#endif
    for (; q + 1 < nEnd; ++q) {
        if (first.Matches(pData[q]) && second.Matches(pData[q + 1])) {
            return q;
        }
    }
    return -1;
}

// The character-by-character scan, on the copy.
int ScanForKey(const char* pData, int nFrom, int nEnd, std::string_view key, bool bCaseSensitive)
{
    const int nKeyLength = static_cast<int>(key.size());
    size_t nMatched = 0;
    for (int i = nFrom; i < nEnd; ++i) {
        if (SameChar(pData[i], key[nMatched], bCaseSensitive)) {
            if (++nMatched == key.size()) {
                return i + 1 - nKeyLength;
            }
        } else {
            nMatched = 0;
        }
    }
    return -1;
}

// The same scan, jumping from one place where the key's first two characters stand to the
// next. Between two such places the scan only ever matches the first character and fails on
// the next one, which it then skips; so in a run of first characters only every other one
// starts a match, counted from the run's start (when the first two key characters differ).
int JumpToKey(const char* pData, int nFrom, int nEnd, std::string_view key, bool bCaseSensitive)
{
    const KeyByte first(key[0], bCaseSensitive);
    const KeyByte second(key[1], bCaseSensitive);
    const int nKeyLength = static_cast<int>(key.size());
    int nPosition = nFrom;
    for (int q; (q = FindPair(pData, nPosition, nEnd, first, second)) >= 0;) {
        int nRunStart = q;
        while (nRunStart > nPosition && first.Matches(pData[nRunStart - 1])) {
            --nRunStart;
        }
        if ((q - nRunStart) % 2 == 1) {
            nPosition = q + 1;   // q was the failing second character of a match at q - 1
            continue;
        }
        int nMatched = 2;
        int nNext = q + 2;
        while (nMatched < nKeyLength && nNext < nEnd && SameChar(pData[nNext], key[nMatched], bCaseSensitive)) {
            ++nMatched;
            ++nNext;
        }
        if (nMatched == nKeyLength) {
            return q;
        }
        if (nNext >= nEnd) {
            return -1;
        }
        nPosition = nNext + 1;
    }
    return -1;
}

// The same search on the copy.
int FindIn(CopiedText& text, std::string_view key, int nMode, bool bCaseSensitive)
{
    if (!IsValidMode(nMode) || key.empty()) {
        return -1;
    }
    const int nStart = text.Tell();
    PositionForSearch(text, nMode);
    const char* pData = text.Data();
    const int nFrom = text.Tell();
    int nEnd = text.Length();
    if (IsLineLimited(nMode)) {
        // The LF ending the line is still compared, then the scan ends.
        if (const void* pLineFeed = std::memchr(pData + nFrom, '\n', static_cast<size_t>(nEnd - nFrom))) {
            nEnd = static_cast<int>(static_cast<const char*>(pLineFeed) - pData) + 1;
        }
    }
    const bool bJump = key.size() >= 2 && !SameChar(key[0], key[1], bCaseSensitive);
    const int nMatch = bJump ? JumpToKey(pData, nFrom, nEnd, key, bCaseSensitive)
                             : ScanForKey(pData, nFrom, nEnd, key, bCaseSensitive);
    text.SeekTo(nMatch >= 0 ? nMatch : nStart);
    return nMatch;
}

// Steps 2 to 5 of every keyed reader: the key, the separator and the whitespace around it.
// On failure the cursor is back at nStart.
template <class Text>
bool ReadUpToValue(Text& text, std::string_view key, char cSeparator, int nMode, int nStart)
{
    if (FindIn(text, key, nMode, false) < 0) {
        return false;
    }
    text.Skip(static_cast<int>(key.size()));
    const bool bLineLimited = IsLineLimited(nMode);
    char c;
    if ((SkipWhitespaceIn(text) > 0 && bLineLimited) || !text.Read(&c) || c != cSeparator ||
        (SkipWhitespaceIn(text) > 0 && bLineLimited)) {
        text.SeekTo(nStart);
        return false;
    }
    return true;
}

template <class Text>
bool ReadRawValueIn(Text& text, std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    if (!ReadUpToValue(text, key, cSeparator, nMode, text.Tell())) {
        return false;
    }
    ReadTokenIn(text, pOut);
    return true;
}

template <class Text>
bool ReadStringIn(Text& text, std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    const int nStart = text.Tell();
    if (!ReadUpToValue(text, key, cSeparator, nMode, nStart)) {
        return false;
    }
    std::string strValue;
    char c;
    if (!text.Read(&c) || c != '"' || !ReadUntilIn(text, &strValue, '"')) {
        text.SeekTo(nStart);
        return false;
    }
    *pOut = std::move(strValue);
    return true;
}

template <class Text>
bool ReadNestedBlockIn(Text& text, char cOpen, char cClose, std::string* pOut)
{
    int nDepth = 1;
    std::string strBlock;
    char c;
    while (text.Read(&c)) {
        if (c == cOpen) {
            ++nDepth;
        } else if (c == cClose && --nDepth == 0) {
            *pOut = std::move(strBlock);
            return true;
        }
        strBlock += c;
    }
    return false;
}

bool ReadNestedBlockIn(CopiedText& text, char cOpen, char cClose, std::string* pOut)
{
    const char* pData = text.Data();
    const char* pEnd = pData + text.Length();
    const char* pStart = pData + text.Tell();
    const char* pNextOpen = static_cast<const char*>(std::memchr(pStart, cOpen, static_cast<size_t>(pEnd - pStart)));
    const char* p = pStart;
    int nDepth = 1;
    while (const char* pClose = static_cast<const char*>(std::memchr(p, cClose, static_cast<size_t>(pEnd - p)))) {
        while (pNextOpen && pNextOpen < pClose) {
            ++nDepth;
            pNextOpen = static_cast<const char*>(std::memchr(pNextOpen + 1, cOpen, static_cast<size_t>(pEnd - pNextOpen - 1)));
        }
        if (pNextOpen == pClose) {
            // An opening character that also closes only ever opens.
            ++nDepth;
            pNextOpen = static_cast<const char*>(std::memchr(pClose + 1, cOpen, static_cast<size_t>(pEnd - pClose - 1)));
        } else if (--nDepth == 0) {
            pOut->assign(pStart, static_cast<size_t>(pClose - pStart));
            text.SeekTo(static_cast<int>(pClose + 1 - pData));
            return true;
        }
        p = pClose + 1;
    }
    return false;
}

template <class Text>
bool ReadBlockIn(Text& text, char cOpen, char cClose, std::string* pOut, int nMode, bool bNested)
{
    const int nStart = text.Tell();
    if (FindIn(text, std::string_view(&cOpen, 1), nMode, false) < 0) {
        return false;
    }
    text.Skip(1);
    std::string strBlock;
    bool bRead;
    if (bNested) {
        bRead = ReadNestedBlockIn(text, cOpen, cClose, &strBlock);
    } else {
        bRead = ReadUntilIn(text, &strBlock, cClose);
        if (bRead) {
            text.Skip(1);
        }
    }
    if (!bRead) {
        text.SeekTo(nStart);
        return false;
    }
    *pOut = std::move(strBlock);
    return true;
}

template <class Text>
bool ReadVectorIn(Text& text, std::string_view key, char cSeparator, float* pOut, int nCount, int nMode)
{
    const int nStart = text.Tell();
    if (FindIn(text, key, nMode, false) < 0) {
        return false;
    }
    text.Skip(static_cast<int>(key.size()));
    SkipWhitespaceIn(text);
    std::string astrParts[4];
    char c;
    bool bRead = text.Read(&c) && c == cSeparator &&
                 ReadBlockIn(text, '(', ',', &astrParts[0], CScriptParser::SEARCH_REST_OF_LINE, false);
    for (int i = 1; bRead && i < nCount - 1; ++i) {
        bRead = ReadUntilIn(text, &astrParts[i], ',');
        if (bRead) {
            text.Skip(1);
        }
    }
    bRead = bRead && ReadUntilIn(text, &astrParts[nCount - 1], ')');
    if (!bRead) {
        text.SeekTo(nStart);
        return false;
    }
    for (int i = 0; i < nCount; ++i) {
        pOut[i] = TextToFloat(astrParts[i]);
    }
    return true;
}

} // namespace

template <class Operation>
auto CScriptParser::Run(Operation operation)
{
    if (const char* pCopy = GetCopy()) {
        int nCursor = m_pInput->Tell();
        if (nCursor < 0 || nCursor > m_nCopyLength) {
            nCursor = nCursor < 0 ? 0 : m_nCopyLength;
        }
        CopiedText text(pCopy, m_nCopyLength, nCursor);
        auto result = operation(text);
        m_pInput->Seek(text.Tell(), CInput::FromStart);
        return result;
    }
    StreamText text(m_pInput);
    return operation(text);
}

bool CScriptParser::Attach(CInput* pInput)
{
    m_pInput = pInput;
    m_eCopyState = CopyNotTaken;
    m_nCopyLength = 0;
    if (IsReady()) {
        GetCopy();
    }
    return pInput != nullptr;
}

bool CScriptParser::IsReady() const
{
    return m_pInput && m_pInput->IsOpen();
}

const char* CScriptParser::GetCopy()
{
    if (m_eCopyState == CopyNotTaken) {
        m_eCopyState = CopyImpossible;
        const int nLength = m_pInput->GetLength();
        const int nCursor = m_pInput->Tell();
        if (nLength < 0 || nCursor < 0) {
            return nullptr;
        }
        if (nLength >= m_nCopyCapacity) {
            // The buffer is kept across attachments: a block parser reuses it for every block.
            m_pCopy.reset(new (std::nothrow) char[static_cast<size_t>(nLength) + 1]);
            m_nCopyCapacity = m_pCopy ? nLength + 1 : 0;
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
        m_nCopyLength = nLength;
        m_eCopyState = CopyTaken;
    }
    return m_eCopyState == CopyTaken ? m_pCopy.get() : nullptr;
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
    return Run([](auto& text) { return SkipWhitespaceIn(text); });
}

bool CScriptParser::ReadToken(std::string* pOut)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        ReadTokenIn(text, pOut);
        return true;
    });
}

bool CScriptParser::ReadUntil(std::string* pOut, char cStop)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) { return ReadUntilIn(text, pOut, cStop); });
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

bool CScriptParser::ReadRawValue(std::string_view key, char cSeparator, std::string* pOut, int nMode)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) { return ReadRawValueIn(text, key, cSeparator, pOut, nMode); });
}

bool CScriptParser::ReadInt(std::string_view key, char cSeparator, int* pOut, int nMode)
{
    std::string strToken;
    if (!ReadRawValue(key, cSeparator, &strToken, nMode)) {
        return false;
    }
    *pOut = TextToInt(strToken);
    return true;
}

bool CScriptParser::ReadFloat(std::string_view key, char cSeparator, float* pOut, int nMode)
{
    std::string strToken;
    if (!ReadRawValue(key, cSeparator, &strToken, nMode)) {
        return false;
    }
    *pOut = TextToFloat(strToken);
    return true;
}

bool CScriptParser::ReadBool(std::string_view key, char cSeparator, bool* pOut, int nMode)
{
    if (!IsReady()) {
        return false;
    }
    return Run([&](auto& text) {
        const int nStart = text.Tell();
        std::string strToken;
        if (!ReadRawValueIn(text, key, cSeparator, &strToken, nMode)) {
            return false;
        }
        if (EqualsIgnoringCase(strToken, "true")) {
            *pOut = true;
        } else if (EqualsIgnoringCase(strToken, "false")) {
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
    return Run([&](auto& text) { return ReadBlockIn(text, cOpen, cClose, pOut, nMode, bNested); });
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
