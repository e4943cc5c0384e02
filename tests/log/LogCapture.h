// LogCapture.h: the process-wide log sent to a temporary file for the length of a test and
// read back as text (the log flushes after every write). Shared by every suite that checks
// what was logged.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSystem.h"
#include "log/Logger.h"

// Occurrences of part in text that do not overlap, for "logged exactly once" checks.
inline size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class LogCapture {
public:
    LogCapture()
    {
        char pattern[] = "/tmp/orbelune-log-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        m_path = pattern;
        EXPECT_TRUE(CLogger::Instance().OpenFile(m_path.c_str()));
    }
    ~LogCapture()
    {
        CLogger::Instance().Close();
        std::remove(m_path.c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const
    {
        // Text mode: a log written on Windows ends its lines with CR LF on disk.
        std::ifstream in(m_path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const { return CountOccurrences(Text(), text); }
    // Forgets what was written so far.
    void Clear() { EXPECT_TRUE(CLogger::Instance().OpenFile(m_path.c_str())); }

private:
    std::string m_path;
};
