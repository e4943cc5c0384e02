// Logger.h: the process-wide log, CLogger, and the two error reports built on it.
//
// The log writes to one target (only the file kind is opened by the player; plugins share
// this very object, so Write and Close serve all five kinds). Every newline is followed by
// the current indentation. Nothing is formatted while no target is open.
#pragma once

#include <cstdio>

#include "log/Output.h"
#include "platform/win32/Win32Types.h"

class CEffect;

#if defined(__GNUC__)
#define ORB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ORB_PRINTF(fmt, args)
#endif

class CLogger {
public:
    enum ETarget { TargetNone = 0, TargetStream = 1, TargetFile = 2, TargetMemory = 3, TargetWindow = 4 };

    // The single log: the override when one is set (a plugin points it at the host's log),
    // otherwise a static instance created on first use.
    static CLogger& Instance();
    static void SetInstanceOverride(CLogger* pLogger);

    CLogger() = default;
    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    bool Open(const char* szFileName);
    bool OpenFile(const char* szFileName);
    // The other targets, for plugins and tools that share this object: each closes the
    // current target first. A stream stays open at Close, a window is destroyed there.
    bool OpenStream(FILE* pStream);
    bool OpenMemory(void* pBuffer, int nCapacity);
    bool OpenWindow(HWND hWindow);
    bool Close();
    bool Write(const char* szFormat, ...) ORB_PRINTF(2, 3);
    void Indent(int n);
    void Unindent(int n);

    int GetIndentation() const { return m_nIndentation; }
    int GetTargetKind() const { return m_nTarget; }

private:
    void Emit(char c);
    void AppendToWindowText(char c);
    void WriteBanner(const char* szTitleFormat);

    int m_nTarget = TargetNone;
    FILE* m_pFile = nullptr;
    HWND m_hWindow = nullptr;
    COutputMemory m_memory;
    int m_nIndentation = 0;
};

// Shows an error box captioned "Error!" and logs "\nERROR - " with the same text.
bool ShowError(const char* szFormat, ...) ORB_PRINTF(1, 2);

// Where the author mode collects the host's error texts (the boxes' and the runtime
// errors'): each text is handed to the sink as well as logged, and while bInsteadOfBox
// holds ShowError shows no box. Null sets the boxes back.
typedef void (*ErrorSink)(const char* szText);
void SetErrorSink(ErrorSink pfnSink, bool bInsteadOfBox);
// For a message whose details went to the log: where to read them ("-log" when the log
// is not being written).
const char* LogDetailsHint();

// The sink, for the reports built outside this file.
void PassToErrorSink(const char* szText);

// Logs an error an effect raised while the demo runs (no box).
bool ReportRuntimeError(const CEffect* pEffect, const char* szFormat, ...) ORB_PRINTF(2, 3);
