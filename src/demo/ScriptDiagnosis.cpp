// ScriptDiagnosis.cpp: the reasons behind the loader's messages, and the script's warnings.
//
// Index:
//   text helpers      lines, keys, tokens, quoted values
//   names             the nearest known name
//   delimiters        brackets, braces, quotes that lack a partner
//   entries, blocks   the loader's failures explained
//   effect blocks     CEffect::Parse's failures explained
//   warnings          numbers not read whole, ends before begins, strings left open
#include "demo/ScriptDiagnosis.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "script/ByteSearch.h"
#include "script/Effect.h"
#include "script/ScriptNumbers.h"
#include "script/Var.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// ---- text helpers ---------------------------------------------------------------------

// Keys fold like the script parser's: only A-Z change (a library call per byte would cost
// the load more than its reading).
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
inline bool KeyAt(std::string_view text, size_t at, std::string_view key)
{
    if (at > text.size() || key.size() > text.size() - at) {
        return false;
    }
    for (size_t k = 0; k < key.size(); ++k) {
        // Equal, or the two forms of one letter: they differ in the case bit alone.
        const char cText = text[at + k];
        const char cKey = key[k];
        if (cText != cKey && ((cText ^ cKey) != 0x20 || Lower(cText) != Lower(cKey))) {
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
inline bool WholeKeyAt(std::string_view text, size_t at, std::string_view key)
{
    const size_t nAfter = at + key.size();
    return KeyAt(text, at, key) && (nAfter >= text.size() || !std::isalnum(static_cast<unsigned char>(text[nAfter])));
}

// After "key =": the value's first character (blanks skipped, not line breaks), or npos
// when no separator follows on the line.
inline size_t ValueStart(std::string_view text, size_t nKeyEnd)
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

inline std::string_view TokenAt(std::string_view text, size_t nStart)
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

std::string Joined(const std::vector<std::string>& names, size_t nMost)
{
    std::string strList;
    for (size_t i = 0; i < names.size() && i < nMost; ++i) {
        strList += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > nMost) {
        strList += ", ...";
    }
    return strList;
}

// ---- names ----------------------------------------------------------------------------

size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t nDiagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t nAbove = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, nDiagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
            nDiagonal = nAbove;
        }
    }
    return row[b.size()];
}

// ---- delimiters -------------------------------------------------------------------------

struct Pair {
    char cOpen;
    char cClose;
};
constexpr Pair kPairs[] = {{'(', ')'}, {'{', '}'}, {'<', '>'}, {'[', ']'}};

}  // namespace

int LineAt(std::string_view text, size_t nOffset)
{
    nOffset = std::min(nOffset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nOffset), '\n'));
}

std::string ScriptPlace(const ScriptView& script, size_t nOffset)
{
    return script.strName + " line " + std::to_string(LineAt(script.text, nOffset));
}

std::string NearestName(const std::string& strName, const std::vector<std::string>& known)
{
    std::string strBest;
    size_t nBest = npos;
    for (const std::string& strKnown : known) {
        const size_t nDistance = EditDistance(strName, strKnown);
        if (nDistance < nBest) {
            nBest = nDistance;
            strBest = strKnown;
        }
    }
    // Near means a letter case or a few letters off, never half the word.
    const size_t nNear = std::max<size_t>(2, strName.size() / 3);
    return nBest <= nNear && strBest != strName ? strBest : std::string();
}

std::string ExplainUnknownClass(const std::string& strClass, const std::vector<std::string>& offered,
                                const std::map<std::string, std::string>& skippedLibraries)
{
    std::vector<std::string> unique;
    for (const std::string& strOffered : offered) {
        if (std::find(unique.begin(), unique.end(), strOffered) == unique.end()) {
            unique.push_back(strOffered);
        }
    }
    std::string strText = strClass + ": no such class";
    const std::string strNearest = NearestName(strClass, unique);
    if (!strNearest.empty()) {
        strText += "; did you mean " + strNearest + "?";
    }
    strText += unique.empty() ? "\nno loaded plugin offers a class of this kind"
                              : "\nthe plugins offer " + Joined(unique, 24);
    for (const auto& [strLibrary, strReason] : skippedLibraries) {
        strText += "\nplugin " + strLibrary + " did not load: " + strReason;
    }
    return strText;
}

std::string FindUnbalanced(std::string_view text)
{
    // Quotes first: brackets inside a string do not count.
    if (std::count(text.begin(), text.end(), '"') % 2 != 0) {
        return "missing '\"'";
    }
    std::vector<char> open;
    bool bQuoted = false;
    for (const char c : text) {
        if (c == '"') {
            bQuoted = !bQuoted;
            continue;
        }
        if (bQuoted) {
            continue;
        }
        for (const Pair& pair : kPairs) {
            if (c == pair.cOpen) {
                open.push_back(pair.cClose);
            } else if (c == pair.cClose) {
                if (open.empty() || open.back() != c) {
                    return std::string("missing '") + pair.cOpen + "' before '" + c + "'";
                }
                open.pop_back();
            }
        }
    }
    return open.empty() ? std::string() : std::string("missing '") + open.back() + "'";
}

// ---- entries, blocks ----------------------------------------------------------------------

std::string ExplainBlock(const ScriptView& script, size_t nKeyOffset, const char* szKey)
{
    const std::string_view text = script.text;
    const size_t nOpen = text.find('{', nKeyOffset + std::string_view(szKey).size());
    if (nOpen == npos) {
        return ScriptPlace(script, nKeyOffset) + ": no '{' after " + szKey;
    }
    int nDepth = 0;
    for (size_t i = nOpen; i < text.size(); ++i) {
        nDepth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (nDepth == 0) {
            return std::string();
        }
    }
    return ScriptPlace(script, nOpen) + ": missing '}' for the '{' of " + szKey;
}

std::string ExplainEntry(const ScriptView& script, size_t nKeyOffset, const char* szKey,
                         const std::vector<const char*>& fields)
{
    const std::string_view text = script.text;
    const size_t nStart = LineStart(text, nKeyOffset);
    const size_t nEnd = LineEnd(text, nKeyOffset);
    const std::string strPlace = ScriptPlace(script, nKeyOffset);
    if (FindKey(text, szKey, nKeyOffset + std::string_view(szKey).size(), nEnd) != npos) {
        return strPlace + ": two " + szKey + " entries on one line";
    }
    for (const char* szField : fields) {
        std::string strValue;
        size_t nFieldAt = npos;
        if (QuotedField(text, szField, nStart, nEnd, &strValue, &nFieldAt)) {
            continue;
        }
        if (nFieldAt != npos) {
            const std::string strUnbalanced = FindUnbalanced(text.substr(nFieldAt, nEnd - nFieldAt));
            return strPlace + ": " + (strUnbalanced.empty() ? std::string("no quoted value") : strUnbalanced) +
                   " in " + szField + " of " + szKey;
        }
        // On the line before or after, unless that line is an entry of its own: the fields of
        // an entry stand on the line of its key.
        const auto fieldOnLine = [&](size_t nLineStart, size_t nLineEnd) {
            return FindKey(text, szKey, nLineStart, nLineEnd) != npos ? npos : FindKey(text, szField, nLineStart, nLineEnd);
        };
        const size_t nBefore = nStart == 0 ? npos : fieldOnLine(LineStart(text, nStart - 1), nStart);
        const size_t nAfter = nEnd >= text.size() ? npos : fieldOnLine(nEnd + 1, LineEnd(text, nEnd + 1));
        if (nBefore != npos || nAfter != npos) {
            return strPlace + ": " + szField + " stands on line " +
                   std::to_string(LineAt(text, nBefore != npos ? nBefore : nAfter)) + ", not on the line of its " +
                   szKey;
        }
        return strPlace + ": " + szKey + " without " + szField;
    }
    return std::string();
}

// ---- effect blocks --------------------------------------------------------------------------

namespace {

// Keyframes "(time, value)" whose times go back: "3 after 4", or "".
std::string KeyframesOutOfOrder(std::string_view value)
{
    bool bHave = false;
    double dLast = 0.0;
    for (size_t at = value.find('('); at != npos; at = value.find('(', at + 1)) {
        const std::string strNumber(value.substr(at + 1, value.find(',', at) - at - 1));
        char* pEnd = nullptr;
        const double dTime = std::strtod(strNumber.c_str(), &pEnd);
        if (pEnd == strNumber.c_str()) {
            continue;
        }
        if (bHave && dTime < dLast) {
            char szText[96];
            std::snprintf(szText, sizeof(szText), "keyframes out of order (%g after %g)", dTime, dLast);
            return szText;
        }
        bHave = true;
        dLast = dTime;
    }
    return std::string();
}

std::string ExplainVar(const ScriptView& script, size_t nBlockOffset, std::string_view block, size_t nVar,
                       const CEffect& effect)
{
    const std::string strPlace = ScriptPlace(script, nBlockOffset + nVar);
    const size_t nEnd = LineEnd(block, nVar);
    const std::string_view line = block.substr(LineStart(block, nVar), nEnd - LineStart(block, nVar));
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
        return strPlace + ": missing '\"' in #Var";
    }
    std::string strName;
    std::string strClass;
    size_t nClassAt = npos;
    if (!QuotedField(block, "#Name", LineStart(block, nVar), nEnd, &strName) ||
        !QuotedField(block, "#Class", LineStart(block, nVar), nEnd, &strClass, &nClassAt)) {
        const std::string strUnbalanced = FindUnbalanced(block.substr(nVar, nEnd - nVar));
        return strPlace + ": " + (strUnbalanced.empty() ? "#Var needs #Name and #Class in double quotes"
                                                         : strUnbalanced + " in #Var");
    }
    const auto& vars = effect.GetVars();
    const auto found = vars.find(strName);
    if (found == vars.end()) {
        std::vector<std::string> names;
        for (const auto& [strKnown, pVar] : vars) {
            names.push_back(strKnown);
        }
        const std::string strNearest = NearestName(strName, names);
        return strPlace + ": #Var " + strName + ": no such variable" +
               (strNearest.empty() ? std::string() : "; did you mean " + strNearest + "?") +
               (names.empty() ? std::string(" (the effect has none)") : " (the effect has " + Joined(names, 24) + ")");
    }
    const std::string strExpected = found->second->GetClassName();
    if (strExpected != strClass) {
        return strPlace + ": #Var " + strName + " is of class " + strExpected + ", not " + strClass;
    }
    // The value: from the class's closing quote on, over more lines while a bracket is open.
    const size_t nValue = block.find('"', block.find('"', nClassAt) + 1) + 1;
    std::string_view value = block.substr(nValue, nEnd - nValue);
    std::string strReason = FindUnbalanced(value);
    if (!strReason.empty() && strReason.find("before") == std::string::npos) {
        const size_t nLast = block.find("#Var", nEnd);
        const std::string_view longer = block.substr(nValue, (nLast == npos ? block.size() : nLast) - nValue);
        if (FindUnbalanced(longer).empty()) {
            value = longer;
            strReason.clear();
        }
    }
    if (strReason.empty()) {
        strReason = KeyframesOutOfOrder(value);
    }
    return strReason.empty() ? std::string() : strPlace + ": " + strReason + " in the value of #Var " + strName;
}

std::string ExplainCommand(const ScriptView& script, size_t nBlockOffset, std::string_view block, size_t nCommand)
{
    const std::string strPlace = ScriptPlace(script, nBlockOffset + nCommand);
    const size_t nOpen = block.find('<', nCommand);
    if (nOpen == npos || nOpen > LineEnd(block, nCommand)) {
        return strPlace + ": #Command without its text in '<' '>' on its line";
    }
    int nDepth = 0;
    size_t nClose = npos;
    for (size_t i = nOpen; i < block.size() && nClose == npos; ++i) {
        nDepth += block[i] == '<' ? 1 : block[i] == '>' ? -1 : 0;
        if (nDepth == 0) {
            nClose = i;
        }
    }
    if (nClose == npos) {
        return strPlace + ": missing '>' in #Command";
    }
    const size_t nTime = FindKey(block, "#Time", nClose, LineEnd(block, nClose));
    if (nTime == npos || ValueStart(block, nTime + 5) == npos) {
        return strPlace + ": #Command without #Time = on line " + std::to_string(LineAt(script.text, nBlockOffset + nClose)) +
               ", where its text ends";
    }
    return std::string();
}

}  // namespace

std::string ExplainEffectBlock(const ScriptView& script, size_t nBlockOffset, std::string_view block,
                               const CEffect& effect)
{
    const std::string strName = effect.GetNameRef();
    for (const char* szKey : {"#Begin", "#End", "#Layer"}) {
        if (FindKey(block, szKey, 0, block.size()) == npos) {
            return ScriptPlace(script, nBlockOffset) + ": missing " + szKey + " in the block of effect " + strName;
        }
    }
    for (size_t at = FindKey(block, "#Resource", 0, block.size()); at != npos;
         at = FindKey(block, "#Resource", at + 1, block.size())) {
        const size_t nStart = LineStart(block, at);
        const size_t nEnd = LineEnd(block, at);
        const std::string strPlace = ScriptPlace(script, nBlockOffset + at);
        std::string strSlot;
        std::string strClass;
        if (!QuotedField(block, "#Name", nStart, nEnd, &strSlot) || !QuotedField(block, "#Class", nStart, nEnd, &strClass) ||
            FindKey(block, "#Value", nStart, nEnd) == npos) {
            const std::string strUnbalanced = FindUnbalanced(block.substr(nStart, nEnd - nStart));
            return strPlace + ": " + (strUnbalanced.empty() ? "#Resource needs #Name, #Class and #Value" : strUnbalanced + " in #Resource");
        }
        const int nSlot = effect.FindResourceSlot(strSlot);
        std::string strExpected;
        if (nSlot < 0) {
            return strPlace + ": effect " + strName + " has no resource slot \"" + strSlot + "\"";
        }
        if (effect.GetResourceSlotClass(nSlot, &strExpected) && strExpected != strClass) {
            return strPlace + ": resource slot \"" + strSlot + "\" takes class " + strExpected + ", not " + strClass;
        }
        const size_t nValue = ValueStart(block, FindKey(block, "#Value", nStart, nEnd) + 6);
        if (nValue != npos && TokenAt(block, nValue) != "empty" && (nValue >= block.size() || block[nValue] != '"')) {
            return strPlace + ": #Value of resource slot \"" + strSlot + "\" is neither empty nor a quoted name";
        }
    }
    // Parse stops at the first variable whose value fails, which only its class knows; a
    // variable in which something plain is wrong is the one to name.
    for (size_t at = FindKey(block, "#Var", 0, block.size()); at != npos; at = FindKey(block, "#Var", at + 1, block.size())) {
        const std::string strReason = ExplainVar(script, nBlockOffset, block, at, effect);
        if (!strReason.empty()) {
            return strReason;
        }
    }
    for (size_t at = FindKey(block, "#Command", 0, block.size()); at != npos;
         at = FindKey(block, "#Command", at + 1, block.size())) {
        const std::string strReason = ExplainCommand(script, nBlockOffset, block, at);
        if (!strReason.empty()) {
            return strReason;
        }
    }
    return std::string();
}

// ---- warnings -------------------------------------------------------------------------------

namespace {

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
    bool bInteger;
};
constexpr NumberKey kDemoStart{"#DemoStart", false};
constexpr NumberKey kDemoLength{"#DemoLength", false};
constexpr NumberKey kAspect{"#Aspect", false};
constexpr NumberKey kBegin{"#Begin", false};
constexpr NumberKey kEnd{"#End", false};
constexpr NumberKey kTime{"#Time", false};
constexpr NumberKey kLayer{"#Layer", true};

// The number a value token is read as, and whether it was read whole: the full reading, for
// what ReadsAsShortDecimal leaves.
bool ReadWhole(std::string_view token, bool bInteger, double* pValue)
{
    // A closing brace or parenthesis written against the number ends it as a blank would.
    while (!token.empty() && (token.back() == '}' || token.back() == ')')) {
        token.remove_suffix(1);
    }
    const std::string strToken(token);
    char* pEnd = nullptr;
    *pValue = bInteger ? static_cast<double>(std::strtol(strToken.c_str(), &pEnd, 10)) : std::strtod(strToken.c_str(), &pEnd);
    return !strToken.empty() && *pEnd == '\0';
}

// The value at nStart read whole as ReadWhole reads its token, for the short decimals most
// values are (strtod and strtol read them to the same value), without cutting the token out
// first; false leaves the value to ReadWhole.
bool ReadsAsShortDecimal(std::string_view text, size_t nStart, bool bInteger, double* pValue)
{
    const char* const p = text.data() + nStart;
    const char* const pEnd = text.data() + text.size();
    const char* pAfter = ShortDecimalEnd(p, pEnd, pValue);
    if (pAfter == nullptr || (bInteger && std::find(p, pAfter, '.') != pAfter)) {
        return false;
    }
    // Closing braces or parentheses written against the number, then the token's end.
    while (pAfter < pEnd && (*pAfter == '}' || *pAfter == ')')) {
        ++pAfter;
    }
    return pAfter == pEnd || IsBlank(*pAfter) || *pAfter == '\0';
}

// A "#Begin" or "#End" that stands as a whole word, with its value as the number check read it.
struct TimingKey {
    size_t nAt;
    bool bRead;     // a value stands after "=" and reads whole
    double dValue;
};

// The first of keys in [nFrom, nTo), or null.
const TimingKey* FirstWithin(const std::vector<TimingKey>& keys, size_t nFrom, size_t nTo)
{
    const auto found = std::lower_bound(keys.begin(), keys.end(), nFrom,
                                        [](const TimingKey& key, size_t nOffset) { return key.nAt < nOffset; });
    return found != keys.end() && found->nAt < nTo ? &*found : nullptr;
}

// The number key that can stand at a mark whose next character (in lower case) is cSecond,
// or null: the keys differ from that character on, but for the two of the settings.
const NumberKey* NumberKeyFor(char cSecond, std::string_view text, size_t at)
{
    switch (cSecond) {
    case 'd': return WholeKeyAt(text, at, kDemoStart.key) ? &kDemoStart : &kDemoLength;
    case 'a': return &kAspect;
    case 'b': return &kBegin;
    case 'e': return &kEnd;
    case 't': return &kTime;
    case 'l': return &kLayer;
    default: return nullptr;
    }
}

// Where the keys that the check of the effects' times needs stand, and the braces, ascending.
struct TimingKeys {
    std::vector<size_t> effects;
    std::vector<TimingKey> begins;
    std::vector<TimingKey> ends;
    std::vector<size_t> braces;
};

// "#Layer = 1.5 is not a number; it reads as 1": kept out of the pass, which rarely needs it.
[[gnu::noinline]] std::string NotANumber(const NumberKey& key, std::string_view token)
{
    char szValue[64];
    std::snprintf(szValue, sizeof(szValue), "%g", std::atof(std::string(token).c_str()));
    return std::string(key.key) + " = " + std::string(token) + " is not a number; it reads as " +
           (key.bInteger ? std::to_string(std::atoi(std::string(token).c_str())) : szValue);
}

// The marks whose next character can start a number key (or "#Effect").
inline bool MayStartNumberKey(std::string_view text, size_t at)
{
    constexpr auto bit = [](char c) { return 1u << (c - 'a'); };
    constexpr unsigned int kLetters = bit('d') | bit('a') | bit('b') | bit('e') | bit('t') | bit('l');
    const unsigned int nLetter = at + 1 < text.size() ? static_cast<unsigned char>(Lower(text[at + 1])) - 'a' : 26u;
    return nLetter < 26 && ((kLetters >> nLetter) & 1u) != 0;
}

// The number key at a mark, if any: a warning when its value does not read whole; notes the
// timing keys on the way.
void CheckNumberAt(std::string_view text, size_t at, CLineIndex& lines, std::vector<std::string>& warnings,
                   TimingKeys* pTiming)
{
    const char cSecond = at + 1 < text.size() ? Lower(text[at + 1]) : '\0';
    const NumberKey* pKey = NumberKeyFor(cSecond, text, at);
    if (pKey == nullptr) {
        return;
    }
    if (cSecond == 'e' && WholeKeyAt(text, at, "#Effect")) {
        pTiming->effects.push_back(at);
        return;
    }
    const NumberKey& key = *pKey;
    if (!WholeKeyAt(text, at, key.key)) {
        return;
    }
    const size_t nValue = ValueStart(text, at + key.key.size());
    std::string_view token;
    double dValue = 0.0;
    bool bRead = false;
    if (nValue != npos) {
        bRead = ReadsAsShortDecimal(text, nValue, key.bInteger, &dValue);
        if (!bRead) {
            token = TokenAt(text, nValue);
            bRead = ReadWhole(token, key.bInteger, &dValue);
        }
    }
    if (&key == &kBegin) {
        pTiming->begins.push_back(TimingKey{at, bRead, dValue});
    } else if (&key == &kEnd) {
        pTiming->ends.push_back(TimingKey{at, bRead, dValue});
    }
    if (nValue != npos && !bRead) {
        warnings.push_back(lines.Place(at) + ": " + NotANumber(key, token));
    }
}

// The "}" that closes the "{" at braces[nOpen], or the text's size when none does.
size_t MatchingBrace(std::string_view text, const std::vector<size_t>& braces, size_t nOpen)
{
    int nDepth = 0;
    for (size_t i = nOpen; i < braces.size(); ++i) {
        nDepth += text[braces[i]] == '{' ? 1 : -1;
        if (nDepth == 0) {
            return braces[i];
        }
    }
    return text.size();
}

void WarnEndsBeforeBegins(const ScriptView& script, const TimingKeys& timing, CLineIndex& lines,
                          std::vector<std::string>& warnings)
{
    const std::string_view text = script.text;
    const std::vector<size_t>& braces = timing.braces;
    size_t nBrace = 0;
    for (const size_t at : timing.effects) {
        // The effects ascend: so does the first "{" after each.
        while (nBrace < braces.size() && (braces[nBrace] < at || text[braces[nBrace]] != '{')) {
            ++nBrace;
        }
        if (nBrace == braces.size()) {
            break;
        }
        const size_t nOpen = braces[nBrace];
        // The keys cannot hold a brace: one that starts before the closing brace ends there.
        const size_t nClose = MatchingBrace(text, braces, nBrace);
        const TimingKey* pBegin = FirstWithin(timing.begins, nOpen, nClose);
        const TimingKey* pEnd = FirstWithin(timing.ends, nOpen, nClose);
        if (pBegin != nullptr && pEnd != nullptr && pBegin->bRead && pEnd->bRead && pEnd->dValue < pBegin->dValue) {
            std::string strName;
            QuotedField(text, "#Name", LineStart(text, at), LineEnd(text, at), &strName);
            char szTimes[96];
            std::snprintf(szTimes, sizeof(szTimes), "#End = %g is before #Begin = %g", pEnd->dValue, pBegin->dValue);
            warnings.push_back(lines.Place(pEnd->nAt) + ": " + szTimes + ": effect " + strName + " is never active");
        }
    }
}

// Strings whose closing quote is not on their line: the quotes pair up in turn, and a line
// break within a pair is the slip.
class COpenStrings {
public:
    COpenStrings(CLineIndex& lines, std::vector<std::string>& warnings) : m_lines(lines), m_warnings(warnings) {}

    void LineBreak() { m_bLineBreak = m_bOpen; }
    void Quote(size_t at)
    {
        if (!m_bOpen) {
            m_bOpen = true;
            m_nOpen = at;
        } else if (m_bLineBreak) {
            ClosedOnALaterLine(at);
        } else {
            m_bOpen = false;
        }
    }
    void End()
    {
        if (m_bOpen) {
            m_warnings.push_back(m_lines.Place(m_nOpen) + ": a string opened here is never closed");
        }
    }

private:
    // Kept out of the pass, which rarely needs it.
    [[gnu::noinline]] void ClosedOnALaterLine(size_t at)
    {
        m_warnings.push_back(m_lines.Place(m_nOpen) + ": a string opened here is closed only on line " +
                             std::to_string(m_lines.LineAt(at)) + " (a missing '\"'?)");
        // Most likely that quote opens a string of its own line: read that line afresh.
        m_nOpen = at;
        m_bLineBreak = false;
    }

    CLineIndex& m_lines;
    std::vector<std::string>& m_warnings;
    bool m_bOpen = false;
    bool m_bLineBreak = false;
    size_t m_nOpen = 0;
};

}  // namespace

std::vector<std::string> LintScript(const ScriptView& script)
{
    const std::string_view text = script.text;
    CLineIndex lines(script);
    // The strings' warnings come first, then the numbers', then the times'.
    std::vector<std::string> warnings;
    std::vector<std::string> numberWarnings;
    COpenStrings strings(lines, warnings);
    TimingKeys timing;
    // One pass over the bytes every check starts from. '"' and '#' differ in the lowest bit
    // alone: one test takes both.
    constexpr ByteTest kMarkOrQuote{0x01, '#'};
    static_assert('"' == ('#' & ~0x01));
    ForEachByte(text.data(), 0, text.size(), [&](size_t at) {
        switch (text[at]) {
        case '#':
            // Most marks start none of the number keys.
            if (MayStartNumberKey(text, at)) {
                CheckNumberAt(text, at, lines, numberWarnings, &timing);
            }
            break;
        case '"': strings.Quote(at); break;
        case '\n': strings.LineBreak(); break;
        default: timing.braces.push_back(at); break;
        }
        return true;
    }, kMarkOrQuote, ByteTest::Exact('\n'), ByteTest::Exact('{'), ByteTest::Exact('}'));
    strings.End();
    warnings.insert(warnings.end(), std::make_move_iterator(numberWarnings.begin()), std::make_move_iterator(numberWarnings.end()));
    WarnEndsBeforeBegins(script, timing, lines, warnings);
    return warnings;
}
