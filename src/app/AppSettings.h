// AppSettings.h: what the application shell shares between its parts: the choices of the
// start-up dialog with the driver's shadow-mapping verdict, and the values the entry point
// keeps for the whole process (instance, raw command line and its words, data archive name).
#pragma once

#include <string>
#include <vector>

#include "app/LaunchOptions.h"

#include "platform/win32/Win32Types.h"

struct AppSettings {
    int samples = 1;         // antialiasing samples; 1 or less keeps the first render context
    float aspect = 2.0f;     // 1.5 times the screen ratio the user picked (4:3 gives 2.0)
    bool loop = false;
    bool shadows = false;    // shown greyed in the dialog, never changed by the user
    bool shadowSupport = true;
    int depthMapBits = 24;   // 16, 24 or 32
};

struct AppProcess {
    HINSTANCE instance = nullptr;
    std::string commandLine;  // the raw argument text, program name not included
    std::string dataArchive;  // "demo.dat" when it exists, else empty: loose files
    std::vector<std::string> words;  // the command line's words (argv on Linux)
    LaunchOptions options;           // the whole-word options read from them
};

AppSettings& GetAppSettings();
AppProcess& GetAppProcess();
