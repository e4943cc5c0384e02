// CaptureProgress.cpp: the texts and when they are printed.
#include "capture/CaptureProgress.h"

#include <unistd.h>

#include <cmath>

namespace {

// Turns frame counts, seconds and byte counts into short texts and prints a capture's progress at
// a limited rate. Update drops calls that come too soon after the last print, judged by the
// elapsed time the caller passes in, not by a clock of its own. End sends the final state through
// Update and closes a line left open on a terminal.
constexpr double kTerminalInterval = 0.25;
constexpr double kFileInterval = 5.0;

} // namespace

std::string FormatDuration(double dSeconds)
{
    // Zero, negative and NaN input all give 0; the rest round to the nearest second, so 59.6 shows
    // as "1:00".
    const long total = dSeconds > 0.0 ? std::lround(dSeconds) : 0;
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    }
    return text;
}

std::string FormatProgress(int64_t nDone, int64_t nTotal, double dElapsedSeconds)
{
    const double fps = dElapsedSeconds > 0.0 ? nDone / dElapsedSeconds : 0.0;
    // Integer division rounds down, so 100% appears only once nDone reaches nTotal; a total of
    // zero counts as done.
    const int percent = nTotal > 0 ? static_cast<int>(nDone * 100 / nTotal) : 100;
    // 300 of 900 frames after 10 s make 30 fps, so the other 600 need "0:20". With no speed yet
    // there is nothing to divide by, hence "?".
    const std::string left = fps > 0.0 ? FormatDuration((nTotal - nDone) / fps) : "?";
    char text[160];
    std::snprintf(text, sizeof text, "frame %lld/%lld (%d%%), %.1f fps, %s elapsed, %s left",
                  static_cast<long long>(nDone), static_cast<long long>(nTotal), percent, fps,
                  FormatDuration(dElapsedSeconds).c_str(), left.c_str());
    return text;
}

std::string FormatSize(uint64_t nBytes)
{
    char text[32];
    if (nBytes >= 1000000) {
        std::snprintf(text, sizeof text, "%.1f MB", nBytes / 1e6);
    } else if (nBytes >= 1000) {
        std::snprintf(text, sizeof text, "%.0f KB", nBytes / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(nBytes));
    }
    return text;
}

CCaptureProgress::CCaptureProgress(FILE* pOut) : m_pOut(pOut), m_bTerminal(isatty(fileno(pOut)) != 0) {}

void CCaptureProgress::Update(int64_t nDone, int64_t nTotal, double dElapsedSeconds)
{
    const double interval = m_bTerminal ? kTerminalInterval : kFileInterval;
    // A negative m_dLastPrinted means nothing has been printed, so the first call gets through.
    if (m_dLastPrinted >= 0.0 && dElapsedSeconds - m_dLastPrinted < interval) {
        return;
    }
    m_dLastPrinted = dElapsedSeconds;
    const std::string line = FormatProgress(nDone, nTotal, dElapsedSeconds);
    if (m_bTerminal) {
        // Trailing blanks wipe what a longer line left.
        std::fprintf(m_pOut, "\rCapturing: %s   ", line.c_str());
        m_bLineOpen = true;
    } else {
        std::fprintf(m_pOut, "Capturing: %s\n", line.c_str());
    }
    std::fflush(m_pOut);
}

void CCaptureProgress::End(int64_t nDone, int64_t nTotal, double dElapsedSeconds)
{
    // Lifts the rate limit; otherwise the final state could be dropped for coming too soon after
    // the last line.
    m_dLastPrinted = -1.0;
    Update(nDone, nTotal, dElapsedSeconds);
    if (m_bLineOpen) {
        std::fputc('\n', m_pOut);
        m_bLineOpen = false;
    }
    std::fflush(m_pOut);
}
