// PlainTextSupport.h: what the suites of the one-pass entry reading share.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "demo/PlainEffectReader.h"

// A float's bits, so that two readings are compared exactly (NaN included).
inline uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// A script's text, followed by the padding the readers need.
class CPaddedText {
public:
    explicit CPaddedText(std::string strText) : m_nLength(strText.size()), m_strText(std::move(strText))
    {
        m_strText.append(CPlainEffectReader::kReadPadding, '\0');
    }
    std::string_view View() const { return std::string_view(m_strText.data(), m_nLength); }

private:
    size_t m_nLength;
    std::string m_strText;
};
