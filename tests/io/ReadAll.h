// ReadAll.h: a whole stream as one string, as far as it can be read, for the io suites.
#pragma once

#include <string>

#include "io/Input.h"

inline std::string ReadAll(CInput& stream)
{
    std::string bytes(static_cast<size_t>(stream.GetLength()), '\0');
    const int got = stream.ReadRawData(1, stream.GetLength(), bytes.data());
    bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
    return bytes;
}
