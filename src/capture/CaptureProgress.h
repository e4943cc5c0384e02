// CaptureProgress.h: the capture's lines on the terminal, while it runs and at its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "1:05" for 65 seconds, "1:01:05" past the hour.
std::string FormatDuration(double dSeconds);
// "frame 120/3684 (3%), 85.2 fps, 0:01 elapsed, 0:41 left".
std::string FormatProgress(int64_t nDone, int64_t nTotal, double dElapsedSeconds);
// "12.3 MB", "512 KB", "900 bytes".
std::string FormatSize(uint64_t nBytes);

// Prints the progress line now and then: redrawn in place a few times a second on a
// terminal, a new line every few seconds into a file or pipe.
class CCaptureProgress {
public:
    explicit CCaptureProgress(FILE* pOut);
    void Update(int64_t nDone, int64_t nTotal, double dElapsedSeconds);
    // The last state, and the line ended.
    void End(int64_t nDone, int64_t nTotal, double dElapsedSeconds);

private:
    FILE* m_pOut;
    bool m_bTerminal;
    double m_dLastPrinted = -1.0;
    bool m_bLineOpen = false;
};
