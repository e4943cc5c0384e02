// Logger.cpp: the log's targets, indentation, banners, and the error reports on top of it.
#include "log/Logger.h"

#include <cstdarg>
#include <string>

#include "log/LogDesktopSink.h"
#include "platform/win32/LocalTime.h"

namespace {

// Formatted texts are cut at 999 characters: one byte stays for the terminator.
constexpr int kFormatBufferSize = 1000;

// One space, 76 equals signs, one space.
constexpr const char* kRule =
    " ============================================================================ ";

// Not owned here: the log it points at has to outlive its time as the override.
CLogger* g_pOverride = nullptr;
CLogDesktopSink* g_pDesktopSink = nullptr;

} // namespace

// The override is checked on every call, before the static is reached, so a module that sets it
// early never builds a log of its own. Setting it back to null brings the static one into use
// again.
CLogger& CLogger::Instance()
{
    if (g_pOverride != nullptr) {
        return *g_pOverride;
    }
    static CLogger instance;
    return instance;
}

void CLogger::SetInstanceOverride(CLogger* pLogger)
{
    g_pOverride = pLogger;
}

void SetLogDesktopSink(CLogDesktopSink* pSink)
{
    g_pDesktopSink = pSink;
}

CLogger::~CLogger()
{
    // Only a log that is still open gets the closing banner. It has to be written before Close,
    // which sets TargetNone and so turns Write into a no-op.
    if (m_nTarget != TargetNone) {
        Write("\n\n");
        WriteBanner("   Log closed on %u-%u-%u, at %u:%u:%u\n");
    }
    Close();
}

bool CLogger::Open(const char* szFileName)
{
    if (OpenFile(szFileName)) {
        WriteBanner("   Brenvik^Orbelune log.\n   Created on %u-%u-%u, at %u:%u:%u\n");
    }
    return true;
}

bool CLogger::OpenFile(const char* szFileName)
{
    Close();
    FILE* pFile = std::fopen(szFileName, "w");
    if (pFile == nullptr) {
        // Close has already set TargetNone, so when this object is the instance, the text reaches
        // the box or stderr and the sink, but not a log.
        ShowError("Couldn't open %s for output", szFileName);
        return false;
    }
    m_pFile = pFile;
    m_nTarget = TargetFile;
    return true;
}

bool CLogger::OpenStream(FILE* pStream)
{
    // The old target goes before the argument is checked, so a null stream leaves the log with no
    // target at all.
    Close();
    if (pStream == nullptr) {
        return false;
    }
    m_pFile = pStream;
    m_nTarget = TargetStream;
    return true;
}

bool CLogger::OpenMemory(void* pBuffer, int nCapacity)
{
    Close();
    if (!m_memory.Open(pBuffer, nCapacity)) {
        return false;
    }
    m_nTarget = TargetMemory;
    return true;
}

bool CLogger::OpenWindow(HWND hWindow)
{
    Close();
    if (hWindow == nullptr) {
        return false;
    }
    m_hWindow = hWindow;
    m_nTarget = TargetWindow;
    return true;
}

bool CLogger::Close()
{
    switch (m_nTarget) {
    case TargetFile:
        if (m_pFile != nullptr) {
            std::fclose(m_pFile);
        }
        break;
    case TargetMemory:
        m_memory.Close();
        break;
    case TargetWindow:
        if (g_pDesktopSink != nullptr) {
            g_pDesktopSink->DestroyLogWindow(m_hWindow);
        }
        break;
    default: // a stream belongs to whoever handed it over
        break;
    }
    // Reset for every kind, so a second Close finds nothing to release and the next target starts
    // at column 0.
    m_pFile = nullptr;
    m_hWindow = nullptr;
    m_nTarget = TargetNone;
    m_nIndentation = 0;
    return true;
}

bool CLogger::Write(const char* szFormat, ...)
{
    if (m_nTarget == TargetNone) {
        return true;
    }
    static char s_text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, szFormat);
    std::vsnprintf(s_text, sizeof(s_text), szFormat, arguments);
    va_end(arguments);

    for (const char* p = s_text; *p != '\0'; ++p) {
        if (*p != '\n') {
            Emit(*p);
            continue;
        }
        // The indentation is written right after the newline, so its value at that moment counts:
        // Write("a\n"), Indent(2), Write("b\nc") puts b at column 0 and c at column 2.
        Emit('\n');
        if (m_nTarget == TargetWindow) {
            Emit('\r');
        }
        for (int i = 0; i < m_nIndentation; ++i) {
            Emit(' ');
        }
    }
    if ((m_nTarget == TargetStream || m_nTarget == TargetFile) && m_pFile != nullptr) {
        std::fflush(m_pFile);
    }
    return true;
}

void CLogger::Indent(int n)
{
    m_nIndentation += n;
}

void CLogger::Unindent(int n)
{
    // Stops at 0 so that surplus calls leave no debt: from 2, Unindent(5) gives 0, and a following
    // Indent(2) gives 2, not -1.
    m_nIndentation -= n;
    if (m_nIndentation < 0) {
        m_nIndentation = 0;
    }
}

void CLogger::Emit(char c)
{
    switch (m_nTarget) {
    case TargetStream:
    case TargetFile:
        if (m_pFile != nullptr) {
            std::fputc(c, m_pFile);
        }
        break;
    case TargetMemory:
        m_memory.WriteByte(c); // dropped once the block is full
        break;
    case TargetWindow:
        AppendToWindowText(c);
        break;
    default:
        break;
    }
}

void CLogger::AppendToWindowText(char c)
{
    if (g_pDesktopSink != nullptr) {
        g_pDesktopSink->AppendWindowText(m_hWindow, c);
    }
}

// The rule, the title lines with the local date and time, the rule again, then "\n\n".
void CLogger::WriteBanner(const char* szTitleFormat)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    Write("%s\n", kRule);
    // The title must take six %u in this order. Numbers are not padded: five past nine prints as
    // 9:5:0.
    Write(szTitleFormat, unsigned(now.wDay), unsigned(now.wMonth), unsigned(now.wYear), unsigned(now.wHour),
          unsigned(now.wMinute), unsigned(now.wSecond));
    Write("%s", kRule);
    Write("\n\n");
}

namespace {
ErrorSink g_pfnErrorSink = nullptr;
bool g_bSinkInsteadOfBox = false;
}  // namespace

void SetErrorSink(ErrorSink pfnSink, bool bInsteadOfBox)
{
    g_pfnErrorSink = pfnSink;
    // Without a sink the flag stays false, so a null sink cannot silence the boxes.
    g_bSinkInsteadOfBox = pfnSink != nullptr && bInsteadOfBox;
}

const char* LogDetailsHint()
{
    return CLogger::Instance().GetTargetKind() == CLogger::TargetNone
               ? "(start the player with -log: log.txt then tells more)"
               : "(log.txt tells more)";
}

void PassToErrorSink(const char* szText)
{
    if (g_pfnErrorSink != nullptr) {
        g_pfnErrorSink(szText);
    }
}

bool ShowError(const char* szFormat, ...)
{
    // Separate from Write's buffer, because this text is later an argument of Write and must not
    // overlap its destination. The next ShowError overwrites it, so a sink that keeps the text has
    // to copy it.
    static char s_text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, szFormat);
    std::vsnprintf(s_text, sizeof(s_text), szFormat, arguments);
    va_end(arguments);

    if (g_pDesktopSink != nullptr && !g_bSinkInsteadOfBox) {
        g_pDesktopSink->ShowErrorBox(s_text);
    } else {
        std::fprintf(stderr, "Error!: %s\n", s_text);
        std::fflush(stderr);
    }
    PassToErrorSink(s_text);
    CLogger& log = CLogger::Instance();
    // The prefix has its own Write so that it takes nothing from the 999 characters: in one call,
    // its 9 would push the last 9 of a full-length text out.
    log.Write("\nERROR - ");
    log.Write("%s", s_text);
    return true;
}
