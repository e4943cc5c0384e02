// ScriptWarningsReference.cpp: the script's warnings as first written, one library search
// per mark, quote and brace, each pass on its own: the measure the loader's faster passes are
// held to over many scripts.
#include "ScriptWarningsReference.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/ByteSearch.h"
#include "script/ScriptNumbers.h"

namespace {

constexpr size_t npos = std::string_view::npos;

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t LineStart(std::string_view text, size_t nOffset)
{
    const size_t nBreak = nOffset == 0 ? npos : text.rfind('\n', nOffset - 1);
    return nBreak == npos ? 0 : nBreak + 1;
}

size_t LineEnd(std::string_view text, size_t nOffset)
{
    const size_t nBreak = text.find('\n', nOffset);
    return nBreak == npos ? text.size() : nBreak;
}

// The key (letter case ignored) at offset at.
bool KeyAt(std::string_view text, size_t at, std::string_view key)
{
    if (at > text.size() || key.size() > text.size() - at) {
        return false;
    }
    for (size_t k = 0; k < key.size(); ++k) {
        if (Lower(text[at + k]) != Lower(key[k])) {
            return false;
        }
    }
    return true;
}

// The key (letter case ignored) in [nFrom, nTo), or npos. A key that starts with a mark
// ('#') is tried only where that mark is.
size_t FindKey(std::string_view text, std::string_view key, size_t nFrom, size_t nTo)
{
    nTo = std::min(nTo, text.size());
    if (nFrom > nTo || key.size() > nTo - nFrom) {
        return npos;
    }
    const size_t nLast = nTo - key.size();
    const bool bMarkFirst = !key.empty() && !std::isalpha(static_cast<unsigned char>(key[0]));
    for (size_t i = nFrom; i <= nLast; ++i) {
        if (bMarkFirst) {
            const void* pMark = std::memchr(text.data() + i, key[0], nLast + 1 - i);
            if (pMark == nullptr) {
                return npos;
            }
            i = static_cast<size_t>(static_cast<const char*>(pMark) - text.data());
            // Most marks start other keys: the second character tells them apart at once.
            if (key.size() > 1 && Lower(text[i + 1]) != Lower(key[1])) {
                continue;
            }
        }
        if (KeyAt(text, i, key)) {
            return i;
        }
    }
    return npos;
}

// The key as a whole word at offset at: not the start of a longer key.
bool WholeKeyAt(std::string_view text, size_t at, std::string_view key)
{
    const size_t nAfter = at + key.size();
    return KeyAt(text, at, key) && (nAfter >= text.size() || !std::isalnum(static_cast<unsigned char>(text[nAfter])));
}

// After "key =": the value's first character (blanks skipped, not line breaks), or npos
// when no separator follows on the line.
size_t ValueStart(std::string_view text, size_t nKeyEnd)
{
    size_t i = nKeyEnd;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i >= text.size() || text[i] != '=') {
        return npos;
    }
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    return i;
}

std::string_view TokenAt(std::string_view text, size_t nStart)
{
    size_t nEnd = nStart;
    while (nEnd < text.size() && !IsBlank(text[nEnd]) && text[nEnd] != '\0') {
        ++nEnd;
    }
    return text.substr(nStart, nEnd - nStart);
}

// The quoted value of a field on [nFrom, nTo); false when the field or its quotes are missing.
bool QuotedField(std::string_view text, const char* szField, size_t nFrom, size_t nTo, std::string* pValue,
                 size_t* pFieldAt = nullptr)
{
    const size_t nField = FindKey(text, szField, nFrom, nTo);
    if (nField == npos) {
        return false;
    }
    if (pFieldAt != nullptr) {
        *pFieldAt = nField;
    }
    const size_t nValue = ValueStart(text, nField + std::string_view(szField).size());
    if (nValue == npos || nValue >= text.size() || text[nValue] != '"') {
        return false;
    }
    const size_t nClose = text.find('"', nValue + 1);
    if (nClose == npos || nClose > nTo) {
        return false;
    }
    *pValue = std::string(text.substr(nValue + 1, nClose - nValue - 1));
    return true;
}

// The places of a whole script, each in a binary search: a script that is not one at all can
// carry a warning on every line, and counting the lines anew for each is quadratic. The
// lines are counted at the first warning: a clean script needs no places.
class CLineIndex {
public:
    explicit CLineIndex(const ScriptView& script) : m_script(script) {}

    int LineAt(size_t nOffset)
    {
        if (!m_bCounted) {
            const std::string_view text = m_script.text;
            for (size_t at = text.find('\n'); at != npos; at = text.find('\n', at + 1)) {
                m_breaks.push_back(at);
            }
            m_bCounted = true;
        }
        return 1 + static_cast<int>(std::lower_bound(m_breaks.begin(), m_breaks.end(), nOffset) - m_breaks.begin());
    }

    std::string Place(size_t nOffset) { return m_script.strName + " line " + std::to_string(LineAt(nOffset)); }

private:
    const ScriptView& m_script;
    bool m_bCounted = false;
    std::vector<size_t> m_breaks;  // offsets of the line breaks, ascending
};

struct NumberKey {
    std::string_view key;
    char cSecond;  // in lower case
    bool bInteger;
};
constexpr NumberKey kNumberKeys[] = {{"#DemoStart", 'd', false}, {"#DemoLength", 'd', false}, {"#Aspect", 'a', false},
                                     {"#Begin", 'b', false},     {"#End", 'e', false},        {"#Time", 't', false},
                                     {"#Layer", 'l', true}};

// The number a value token is read as, and whether it was read whole.
bool ReadWhole(std::string_view token, bool bInteger, double* pValue)
{
    // A closing brace or parenthesis written against the number ends it as a blank would.
    while (!token.empty() && (token.back() == '}' || token.back() == ')')) {
        token.remove_suffix(1);
    }
    // Most values are short decimals, which strtod and strtol read whole, to the same value.
    if ((!bInteger || token.find('.') == npos) && ShortDecimalToDouble(token, pValue)) {
        return true;
    }
    const std::string strToken(token);
    char* pEnd = nullptr;
    *pValue = bInteger ? static_cast<double>(std::strtol(strToken.c_str(), &pEnd, 10)) : std::strtod(strToken.c_str(), &pEnd);
    return !strToken.empty() && *pEnd == '\0';
}

// Where the keys that the check of the effects' times needs stand as whole words, ascending.
struct TimingKeys {
    std::vector<size_t> effects;
    std::vector<size_t> begins;
    std::vector<size_t> ends;
};

// The first of places in [nFrom, nTo), or npos.
size_t FirstWithin(const std::vector<size_t>& places, size_t nFrom, size_t nTo)
{
    const auto found = std::lower_bound(places.begin(), places.end(), nFrom);
    return found != places.end() && *found < nTo ? *found : npos;
}

// Also notes the timing keys on the way, so that the script's marks are walked once.
void WarnNumbers(const ScriptView& script, CLineIndex& lines, std::vector<std::string>& warnings, TimingKeys* pTiming)
{
    const std::string_view text = script.text;
    // One pass over the marks that start every number key, in the order of the text.
    for (size_t at = text.find('#'); at != npos; at = text.find('#', at + 1)) {
        // The keys differ from the second character on: most marks start none of them.
        const char cSecond = at + 1 < text.size() ? Lower(text[at + 1]) : '\0';
        switch (cSecond) {
        case 'd': case 'a': case 'b': case 'e': case 't': case 'l': break;
        default: continue;
        }
        if (cSecond == 'e' && WholeKeyAt(text, at, "#Effect")) {
            pTiming->effects.push_back(at);
            continue;
        }
        for (const NumberKey& key : kNumberKeys) {
            if (key.cSecond != cSecond || !WholeKeyAt(text, at, key.key)) {
                continue;
            }
            if (key.key == "#Begin") {
                pTiming->begins.push_back(at);
            } else if (key.key == "#End") {
                pTiming->ends.push_back(at);
            }
            const size_t nValue = ValueStart(text, at + key.key.size());
            if (nValue == npos) {
                continue;
            }
            const std::string_view token = TokenAt(text, nValue);
            double dValue = 0.0;
            if (!ReadWhole(token, key.bInteger, &dValue)) {
                char szValue[64];
                std::snprintf(szValue, sizeof(szValue), "%g", std::atof(std::string(token).c_str()));
                warnings.push_back(lines.Place(at) + ": " + std::string(key.key) + " = " + std::string(token) +
                                   " is not a number; it reads as " + (key.bInteger ? std::to_string(std::atoi(std::string(token).c_str())) : szValue));
            }
        }
    }
}

// The first brace at or after nFrom, or npos. The text may end anywhere: the sixteen-byte
// steps stop short of its end.
size_t NextBrace(std::string_view text, size_t nFrom)
{
    const ByteTest open = ByteTest::Exact('{');
    const ByteTest close = ByteTest::Exact('}');
    const size_t nStepsEnd = text.size() >= kByteSearchPadding ? text.size() - kByteSearchPadding + 1 : 0;
    if (nFrom < nStepsEnd) {
        const int nFound = FindFirstByte(text.data(), static_cast<int>(nFrom), static_cast<int>(nStepsEnd), open, close);
        if (nFound >= 0) {
            return static_cast<size_t>(nFound);
        }
        nFrom = nStepsEnd;
    }
    for (; nFrom < text.size(); ++nFrom) {
        if (text[nFrom] == '{' || text[nFrom] == '}') {
            return nFrom;
        }
    }
    return npos;
}

// The "}" that closes the "{" at nOpen, or the text's size when none does.
size_t MatchingBrace(std::string_view text, size_t nOpen)
{
    int nDepth = 0;
    for (size_t i = NextBrace(text, nOpen); i != npos; i = NextBrace(text, i + 1)) {
        nDepth += text[i] == '{' ? 1 : -1;
        if (nDepth == 0) {
            return i;
        }
    }
    return text.size();
}

void WarnEndsBeforeBegins(const ScriptView& script, const TimingKeys& timing, CLineIndex& lines,
                          std::vector<std::string>& warnings)
{
    const std::string_view text = script.text;
    for (const size_t at : timing.effects) {
        const size_t nOpen = text.find('{', at);
        if (nOpen == npos) {
            break;
        }
        // The keys cannot hold a brace: one that starts before the closing brace ends there.
        const size_t nClose = MatchingBrace(text, nOpen);
        const size_t nBegin = FirstWithin(timing.begins, nOpen, nClose);
        const size_t nEnd = FirstWithin(timing.ends, nOpen, nClose);
        const size_t nBeginValue = nBegin == npos ? npos : ValueStart(text, nBegin + 6);
        const size_t nEndValue = nEnd == npos ? npos : ValueStart(text, nEnd + 4);
        double dBegin = 0.0;
        double dEnd = 0.0;
        if (nBeginValue != npos && nEndValue != npos && ReadWhole(TokenAt(text, nBeginValue), false, &dBegin) &&
            ReadWhole(TokenAt(text, nEndValue), false, &dEnd) && dEnd < dBegin) {
            std::string strName;
            QuotedField(text, "#Name", LineStart(text, at), LineEnd(text, at), &strName);
            char szTimes[96];
            std::snprintf(szTimes, sizeof(szTimes), "#End = %g is before #Begin = %g", dEnd, dBegin);
            warnings.push_back(lines.Place(nEnd) + ": " + szTimes + ": effect " + strName + " is never active");
        }
    }
}

void WarnOpenStrings(const ScriptView& script, CLineIndex& lines, std::vector<std::string>& warnings)
{
    const std::string_view text = script.text;
    for (size_t nOpen = text.find('"'); nOpen != npos;) {
        const size_t nClose = text.find('"', nOpen + 1);
        if (nClose == npos) {
            warnings.push_back(lines.Place(nOpen) + ": a string opened here is never closed");
            return;
        }
        if (std::memchr(text.data() + nOpen, '\n', nClose - nOpen) != nullptr) {
            warnings.push_back(lines.Place(nOpen) + ": a string opened here is closed only on line " +
                               std::to_string(lines.LineAt(nClose)) + " (a missing '\"'?)");
            // Most likely that quote opens a string of its own line: read that line afresh.
            nOpen = text.find('"', LineStart(text, nClose));
            continue;
        }
        nOpen = text.find('"', nClose + 1);
    }
}

}  // namespace

std::vector<std::string> ReferenceScriptWarnings(const ScriptView& script)
{
    CLineIndex lines(script);
    std::vector<std::string> warnings;
    WarnOpenStrings(script, lines, warnings);
    TimingKeys timing;
    WarnNumbers(script, lines, warnings, &timing);
    WarnEndsBeforeBegins(script, timing, lines, warnings);
    return warnings;
}
