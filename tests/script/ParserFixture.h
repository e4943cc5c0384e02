// ParserFixture.h: a parser over a text, read through its copy, through the text its owner
// holds, or character by character, so that every parser test runs on each way of reading
// and they must agree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/InputMemory.h"
#include "script/ScriptParser.h"

enum class Reading { Copied, OwnersText, ByCharacter };

inline std::string ReadingName(const testing::TestParamInfo<Reading>& info)
{
    switch (info.param) {
    case Reading::Copied: return "Copied";
    case Reading::OwnersText: return "OwnersText";
    default: return "ByCharacter";
    }
}

// A memory stream that refuses bulk reads, like a text-mode file that folds CR LF: the
// parser cannot copy it and reads one character at a time.
class CharacterOnlyInput : public CInputMemory {
public:
    int ReadRawData(int, int, void*) override { return 0; }
};

class ParsedText {
public:
    ParsedText(const std::string& strText, Reading reading, int nCursor = 0)
        : m_strText(strText + std::string(CScriptParser::kTextPadding, '\0')),
          m_pInput(reading == Reading::ByCharacter ? std::make_unique<CharacterOnlyInput>()
                                                   : std::make_unique<CInputMemory>())
    {
        // The padding is the owner's, after the text.
        m_pInput->Open(m_strText.data(), static_cast<int>(strText.size()));
        if (reading == Reading::OwnersText) {
            m_parser.AttachWithText(m_pInput.get(), std::string_view(m_strText.data(), strText.size()));
        } else {
            m_parser.Attach(m_pInput.get());
        }
        m_pInput->Seek(nCursor, CInput::FromStart);
    }
    ~ParsedText() { m_parser.Attach(nullptr); }

    CScriptParser& Parser() { return m_parser; }
    int Cursor() { return m_pInput->Tell(); }

private:
    std::string m_strText;
    std::unique_ptr<CInputMemory> m_pInput;
    CScriptParser m_parser;
};
