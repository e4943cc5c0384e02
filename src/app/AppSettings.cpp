// AppSettings.cpp: the shell's process-wide values.
#include "app/AppSettings.h"

AppSettings& GetAppSettings()
{
    static AppSettings settings;
    return settings;
}

AppProcess& GetAppProcess()
{
    static AppProcess process;
    return process;
}
