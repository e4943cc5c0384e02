// ScriptNumbers.h: how the script formats read a number from its text.
//
// As atoi and atof read them in the "C" locale, whatever locale the process runs in (a
// comma-decimal desktop must not turn "120.5" into 120): leading white space, then the
// longest number there; text that is no number reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The digits of a plain decimal "[-]ddd[.ddd]" read from p: what the short-decimal readers
// divide, each to the precision it promises.
struct DecimalDigits {
    uint64_t nValue = 0;   // all the digits as one integer (wraps past 19 of them)
    size_t nCount = 0;     // digits in all
    size_t nFraction = 0;  // digits after the point
    bool bNegative = false;
    const char* pEnd = nullptr;  // the first character after them
};

inline DecimalDigits ReadDecimalDigits(const char* p, const char* pEnd)
{
    DecimalDigits digits;
    digits.bNegative = p < pEnd && *p == '-';
    p += digits.bNegative ? 1 : 0;
    // One pass over the digits and at most one point: its end is the one branch that is
    // hard to foretell.
    const char* const pFirst = p;
    const char* pPoint = nullptr;
    for (; p < pEnd; ++p) {
        const auto nDigit = static_cast<unsigned char>(*p - '0');
        if (nDigit < 10) {
            digits.nValue = digits.nValue * 10 + nDigit;
        } else if (*p == '.' && pPoint == nullptr) {
            pPoint = p;
        } else {
            break;
        }
    }
    digits.nFraction = pPoint != nullptr ? static_cast<size_t>(p - pPoint - 1) : 0;
    digits.nCount = static_cast<size_t>(p - pFirst) - (pPoint != nullptr ? 1 : 0);
    digits.pEnd = p;
    return digits;
}

// The short decimals scripts are made of ("12", "-0.25", "1.7777"): when at most 18 digits
// form an integer of at most 2^53, both that integer and the power of ten for the digits
// after the point are exact doubles, so one division rounds exactly as strtod does. The end
// of the number, or null for anything else (more digits, an exponent, no digit at all).
inline const char* ShortDecimalEnd(const char* p, const char* pEnd, double* pValue)
{
    constexpr int kMostDigits = 18;
    static constexpr double kPowersOfTen[kMostDigits + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                             1e14, 1e15, 1e16, 1e17, 1e18};
    constexpr uint64_t kExactLimit = uint64_t{1} << 53;
    const DecimalDigits digits = ReadDecimalDigits(p, pEnd);
    // An exponent or a hexadecimal "0x" would continue the number. Past 19 digits the
    // integer wraps around; such a number is refused for its count anyway.
    const char* const pAfter = digits.pEnd;
    const bool bContinues = pAfter < pEnd && (*pAfter == 'e' || *pAfter == 'E' || *pAfter == 'x' || *pAfter == 'X');
    if (digits.nCount == 0 || digits.nCount > kMostDigits || bContinues || digits.nValue > kExactLimit) {
        return nullptr;
    }
    const double dValue = static_cast<double>(digits.nValue) / kPowersOfTen[digits.nFraction];
    *pValue = digits.bNegative ? -dValue : dValue;
    return pAfter;
}

// Values beyond the integer range saturate.
int TextToInt(std::string_view text);
// Rounded exactly as the C library rounds, then stored as a float.
float TextToFloat(std::string_view text);
