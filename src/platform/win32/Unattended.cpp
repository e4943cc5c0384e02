// Unattended.cpp: the unattended switch, one environment variable on either system.
#include "platform/win32/Unattended.h"

#include <cstdlib>
#include <cstring>

bool IsUnattended()
{
    const char* value = std::getenv("ORBELUNE_UNATTENDED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void SetUnattended()
{
#ifdef _WIN32
    // The C runtime's copy of the environment and the process's own, both.
    _putenv_s("ORBELUNE_UNATTENDED", "1");
#else
    setenv("ORBELUNE_UNATTENDED", "1", 1);
#endif
}
