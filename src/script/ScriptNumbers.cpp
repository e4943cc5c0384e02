// ScriptNumbers.cpp: numbers read from script text the same way in any process locale.
#include "script/ScriptNumbers.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

#if defined(_WIN32)
double TextToDoubleC(const char* szText)
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return _strtod_l(szText, nullptr, locale);
}
#else
double TextToDoubleC(const char* szText)
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(szText, nullptr, locale);
}
#endif

// White space as isspace tells it in the "C" locale: blank, and tab to carriage return.
bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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

// What the short decimals leave: other plain decimal numbers take std::from_chars, which
// rounds exactly as strtod does; a sign "+" and out of range are left to strtod itself. The
// Windows runtime the scripts were written for reads no hexadecimal, infinity or NaN: "0x10"
// is its leading 0 and "inf" or "nan" no number, on every platform (C99 libraries would read
// 16, infinity, NaN). Kept out of line, so that the short decimals' path stays lean.
[[gnu::noinline]] float LongNumberToFloat(const char* p, std::string_view text)
{
    const char* pEnd = text.data() + text.size();
    const bool bNegative = p < pEnd && *p == '-';
    const char* pDigits = (p < pEnd && (*p == '-' || *p == '+')) ? p + 1 : p;
    if (pDigits == pEnd || !((*pDigits >= '0' && *pDigits <= '9') || *pDigits == '.')) {
        return 0.0f;
    }
    if (pDigits + 1 < pEnd && pDigits[0] == '0' && (pDigits[1] == 'x' || pDigits[1] == 'X')) {
        return bNegative ? -0.0f : 0.0f;
    }
    double dValue = 0.0;
    if (std::from_chars(p, pEnd, dValue).ec == std::errc()) {
        return DoubleToFloat(dValue);
    }
    return DoubleToFloat(TextToDoubleC(std::string(text).c_str()));
}

} // namespace

// atoi: leading white space, a sign, the digits that follow; values beyond the integer
// range saturate, as the C library's conversion does before it is narrowed.
int TextToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    const bool bNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    constexpr int64_t kBeyondRange = static_cast<int64_t>(INT_MAX) + 1;
    int64_t nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        nValue = std::min(nValue * 10 + (text[i] - '0'), kBeyondRange);
    }
    if (bNegative) {
        return static_cast<int>(-nValue);   // -kBeyondRange is INT_MIN
    }
    return static_cast<int>(std::min(nValue, static_cast<int64_t>(INT_MAX)));
}

// atof, as a float: short decimals are computed directly, rounding exactly as strtod does.
float TextToFloat(std::string_view text)
{
    const char* p = text.data();
    const char* pEnd = p + text.size();
    while (p < pEnd && IsCSpace(*p)) {
        ++p;
    }
    double dValue = 0.0;
    if (ShortDecimalEnd(p, pEnd, &dValue) != nullptr) {
        return static_cast<float>(dValue);   // at most 2^53: within the float range
    }
    return LongNumberToFloat(p, text);
}
