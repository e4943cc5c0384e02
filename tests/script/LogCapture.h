// LogCapture.h: points the process-wide log at a temporary file for one test and reads
// back what was written (the log flushes after every write).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "log/Logger.h"

class LogCapture {
public:
    LogCapture()
    {
        char szPath[] = "/tmp/orbelune-log-XXXXXX";
        const int nFile = mkstemp(szPath);
        if (nFile >= 0) {
            close(nFile);
        }
        m_strPath = szPath;
        CLogger::Instance().OpenFile(m_strPath.c_str());
    }
    ~LogCapture()
    {
        CLogger::Instance().Close();
        std::remove(m_strPath.c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string m_strPath;
};
