// ScriptNumbers.h: how the script formats read a number from its text.
//
// As atoi and atof read them in the "C" locale, whatever locale the process runs in (a
// comma-decimal desktop must not turn "120.5" into 120): leading white space, then the
// longest number there; text that is no number reads as 0.
#pragma once

#include <string_view>

// Values beyond the integer range saturate.
int TextToInt(std::string_view text);
// Rounded exactly as the C library rounds, then stored as a float.
float TextToFloat(std::string_view text);
// True when the whole text is a short decimal ("-12", "0.25", "5.", at most 18 digits that
// form an integer of at most 2^53), with the value strtod gives it in the "C" locale; false
// leaves any other text to a full reader.
bool ShortDecimalToDouble(std::string_view text, double* pValue);
