// ReportRuntimeError lives with the effect model because it reads the effect's name.
#include <cstdarg>
#include <cstdio>

#include "log/Logger.h"
#include "script/Effect.h"

// Formats the message behind the effect's name (empty for a null effect), passes it to the error
// sink, then returns the log write's result.
bool ReportRuntimeError(const CEffect* pEffect, const char* szFormat, ...)
{
    char szMessage[1000];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szMessage, sizeof(szMessage), szFormat, args);
    va_end(args);
    const std::string strName = pEffect ? pEffect->GetName() : std::string();
    // A full 999-character message still fits whole after a name of up to 1080 characters.
    char szText[sizeof(szMessage) + 1100];
    std::snprintf(szText, sizeof(szText), "Effect %s at runtime: %s", strName.c_str(), szMessage);
    PassToErrorSink(szText);
    return CLogger::Instance().Write("\nERROR - %s", szText);
}
