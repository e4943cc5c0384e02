// RarPassword.h: CRarPasswordCopy, the caller's password as the extractor holds it for one call.
//
// Copied at the start of a call and wiped with zeros when the call ends, whatever its outcome;
// nothing derived from it outlives the call (see CRarCrypt, which wipes its keys as well).
#pragma once

#include <cstddef>

class CRarPasswordCopy {
public:
    // RAR itself limits passwords to this many characters.
    static constexpr size_t MaxLength = 127;

    explicit CRarPasswordCopy(const char* szPassword)
    {
        if (!szPassword)
            return;
        m_bPresent = true;
        while (m_nLength < MaxLength && szPassword[m_nLength] != '\0') {
            m_text[m_nLength] = szPassword[m_nLength];
            ++m_nLength;
        }
    }
    ~CRarPasswordCopy()
    {
        volatile char* p = m_text;
        for (size_t i = 0; i < sizeof(m_text); ++i)
            p[i] = 0;
        m_nLength = 0;
    }
    CRarPasswordCopy(const CRarPasswordCopy&) = delete;
    CRarPasswordCopy& operator=(const CRarPasswordCopy&) = delete;

    bool IsPresent() const { return m_bPresent; }
    const char* Text() const { return m_text; }
    size_t Length() const { return m_nLength; }

private:
    char m_text[MaxLength + 1] = {};
    size_t m_nLength = 0;
    bool m_bPresent = false;
};
