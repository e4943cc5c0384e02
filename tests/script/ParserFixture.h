// ParserFixture.h: a parser over a text, read either through its copy or character by
// character, so that every parser test runs on both ways of reading and must agree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/InputMemory.h"
#include "script/ScriptParser.h"

enum class Reading { Copied, ByCharacter };

inline std::string ReadingName(const testing::TestParamInfo<Reading>& info)
{
    return info.param == Reading::Copied ? "Copied" : "ByCharacter";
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
        : m_strText(strText),
          m_pInput(reading == Reading::Copied ? std::make_unique<CInputMemory>()
                                              : std::make_unique<CharacterOnlyInput>())
    {
        m_pInput->Open(m_strText.data(), static_cast<int>(m_strText.size()));
        m_parser.Attach(m_pInput.get());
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
