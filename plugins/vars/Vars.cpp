// Vars.cpp: reading and evaluating the variable classes.
#include "vars/Vars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "io/Input.h"
#include "log/Logger.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptParser.h"

namespace OrbVars {

namespace {

constexpr const char* kValueKey = "#Value";
constexpr char kSeparator = '=';
// The value stands on the entry's line, after the cursor (which is on "#Class"'s quote).
constexpr int kMode = CScriptParser::SEARCH_REST_OF_LINE;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view Trim(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// "#Value = <open> ... <close>": the text between the delimiters, a view that holds until the
// next value this thread reads. The key, the separator and the opening delimiter share the
// entry's line; the text may run over several lines. On failure the cursor is where it was.
bool ReadDelimitedValue(CScriptParser* pParser, char cOpen, char cClose, std::string_view* pBlock) {
    // One buffer for every value read: the values are read one at a time, and a buffer of
    // each value's own would be taken from the heap for each of them.
    thread_local std::string tRead;
    CInput* pInput = pParser->GetInput();
    const int nStart = pParser->Tell();
    if (!pInput || nStart < 0) {
        return false;
    }
    auto fail = [&] {
        pInput->Seek(nStart, CInput::FromStart);
        return false;
    };
    if (pParser->Find(kValueKey, kMode, false) < 0) {
        return fail();
    }
    pParser->Skip(static_cast<int>(std::char_traits<char>::length(kValueKey)));
    // One read up to the first cClose; the first cOpen must come before it, after nothing
    // but the separator and blanks on the key's line.
    tRead.clear();
    if (!pParser->ReadUntil(&tRead, cClose)) {
        return fail();
    }
    const std::string_view read = tRead;
    const size_t open = read.find(cOpen);
    if (open == std::string_view::npos) {
        return fail();
    }
    const std::string_view between = read.substr(0, open);
    if (between.find('\n') != std::string_view::npos || Trim(between) != std::string_view(&kSeparator, 1)) {
        return fail();
    }
    pParser->Skip(1);  // past cClose
    *pBlock = read.substr(open + 1);
    return true;
}

// "a, b, c": between nMin and nMax numbers, read into pOut (room for nMax); their count, or
// 0 when the text is not such a list.
size_t ParseList(std::string_view text, size_t nMin, size_t nMax, float* pOut) {
    size_t nCount = 0;
    size_t start = 0;
    while (true) {
        // The numbers are a few characters each: a library search per comma would cost more.
        size_t comma = start;
        while (comma < text.size() && text[comma] != ',') {
            ++comma;
        }
        if (nCount == nMax || !ParseNumber(text.substr(start, comma - start), &pOut[nCount])) {
            return 0;
        }
        ++nCount;
        if (comma == text.size()) {
            break;
        }
        start = comma + 1;
    }
    return nCount >= nMin ? nCount : 0;
}

// "[-]ddd[.ddd]" of at most 7 digits, the form script values take: the digits make an integer
// below 2^24 and the divisor a power of ten up to 10^7, both exact in a float, so one float
// division rounds the decimal correctly, to the value a full decimal reader gives. False,
// with nothing written, for any other form.
bool ShortDecimal(std::string_view text, float* pOut) {
    constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    constexpr size_t kMaxDigits = 7;
    const char* const pEnd = text.data() + text.size();
    const DecimalDigits digits = ReadDecimalDigits(text.data(), pEnd);
    if (digits.pEnd != pEnd || digits.nCount == 0 || digits.nCount > kMaxDigits) {
        return false;
    }
    const float fValue = static_cast<float>(digits.nValue) / kPowersOfTen[digits.nFraction];
    *pOut = digits.bNegative ? -fValue : fValue;
    return true;
}

float Ease(float u) { return u * u * (3.0f - 2.0f * u); }

}  // namespace

bool ParseNumber(std::string_view strText, float* pOut) {
    std::string_view text = Trim(strText);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    if (ShortDecimal(text, pOut)) {
        return true;
    }
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    *pOut = value;
    return true;
}

bool CVarNumber::Parse(CScriptParser* pParser) {
    const int nStart = pParser->Tell();
    std::string token;
    float value = 0.0f;
    if (!pParser->ReadRawValue(kValueKey, kSeparator, &token, kMode)) {
        return false;
    }
    if (!ParseNumber(token, &value)) {
        pParser->GetInput()->Seek(nStart, CInput::FromStart);
        CLogger::Instance().Write("\nWARNING - CVarNumber::Parse(): \"%s\" is not a number.", token.c_str());
        return false;
    }
    m_fValue = value;
    return true;
}

bool CVarBool::Parse(CScriptParser* pParser) {
    return pParser->ReadBool(kValueKey, kSeparator, &m_bValue, kMode);
}

bool CVarString::Parse(CScriptParser* pParser) {
    return pParser->ReadString(kValueKey, kSeparator, &m_strValue, kMode);
}

bool CVarColor::Parse(CScriptParser* pParser) {
    std::string_view text;
    float values[4];
    if (!ReadDelimitedValue(pParser, '(', ')', &text)) {
        return false;
    }
    const size_t nCount = ParseList(text, 3, 4, values);
    if (nCount == 0) {
        CLogger::Instance().Write("\nWARNING - CVarColor::Parse(): (%.*s) is not 3 or 4 numbers.",
                                  static_cast<int>(text.size()), text.data());
        return false;
    }
    m_value = Color{values[0], values[1], values[2], nCount > 3 ? values[3] : 1.0f};
    return true;
}

bool CVarVector::Parse(CScriptParser* pParser) {
    std::string_view text;
    float values[3];
    if (!ReadDelimitedValue(pParser, '(', ')', &text)) {
        return false;
    }
    const size_t nCount = ParseList(text, 2, 3, values);
    if (nCount == 0) {
        CLogger::Instance().Write("\nWARNING - CVarVector::Parse(): (%.*s) is not 2 or 3 numbers.",
                                  static_cast<int>(text.size()), text.data());
        return false;
    }
    m_value = Vector{values[0], values[1], nCount > 2 ? values[2] : 0.0f};
    return true;
}

bool CVarKeyframes::Parse(CScriptParser* pParser) {
    std::string_view text;
    if (!ReadDelimitedValue(pParser, '{', '}', &text)) {
        return false;
    }
    if (!SetFromText(text)) {
        CLogger::Instance().Write(
            "\nWARNING - CVarKeyframes::Parse(): expected { [linear|step|smooth] (time, value) ... } "
            "in ascending order of time, got {%.*s}.", static_cast<int>(text.size()), text.data());
        return false;
    }
    return true;
}

bool CVarKeyframes::SetFromText(std::string_view strText) {
    EInterpolation interpolation = Linear;
    size_t pos = 0;
    auto skipSeparators = [&] {
        while (pos < strText.size() && (IsBlank(strText[pos]) || strText[pos] == ',')) ++pos;
    };
    skipSeparators();
    if (pos < strText.size() && strText[pos] != '(') {
        size_t end = pos;
        while (end < strText.size() && !IsBlank(strText[end]) && strText[end] != '(') ++end;
        const std::string_view word = strText.substr(pos, end - pos);
        if (word == "linear") {
            interpolation = Linear;
        } else if (word == "step") {
            interpolation = Step;
        } else if (word == "smooth") {
            interpolation = Smooth;
        } else {
            return false;
        }
        pos = end;
    }
    std::vector<Key> keys;
    // Every key opens with "(": one allocation however many there are.
    keys.reserve(static_cast<size_t>(std::count(strText.begin() + pos, strText.end(), '(')));
    while (true) {
        skipSeparators();
        if (pos >= strText.size()) {
            break;
        }
        if (strText[pos] != '(') {
            return false;
        }
        const size_t close = strText.find(')', pos);
        float pair[2];
        if (close == std::string_view::npos || ParseList(strText.substr(pos + 1, close - pos - 1), 2, 2, pair) == 0) {
            return false;
        }
        if (!keys.empty() && pair[0] < keys.back().fTime) {
            return false;
        }
        keys.push_back(Key{pair[0], pair[1]});
        pos = close + 1;
    }
    if (keys.empty()) {
        return false;
    }
    m_interpolation = interpolation;
    m_keys = std::move(keys);
    return true;
}

float CVarKeyframes::Evaluate(float fTime) const {
    if (m_keys.empty()) {
        return m_fDefault;
    }
    if (fTime <= m_keys.front().fTime) {
        return m_keys.front().fValue;
    }
    if (fTime >= m_keys.back().fTime) {
        return m_keys.back().fValue;
    }
    size_t next = 1;
    while (m_keys[next].fTime <= fTime) {
        ++next;
    }
    const Key& a = m_keys[next - 1];
    const Key& b = m_keys[next];
    if (m_interpolation == Step) {
        return a.fValue;
    }
    float u = (fTime - a.fTime) / (b.fTime - a.fTime);
    if (m_interpolation == Smooth) {
        u = Ease(u);
    }
    return a.fValue + (b.fValue - a.fValue) * u;
}

}  // namespace OrbVars
