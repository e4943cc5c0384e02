// LaunchOptions.h: the player's command-line words beyond the five substring options.
//
// The five options of the entry point ("-log", "-nodestalpha", "-depthmap16/24/32") keep
// their substring rule (CommandLine.h) and are not seen here. The words below are whole
// words; a word without a leading '-' names the production's folder. Without any of them
// the player runs exactly as before.
#pragma once

#include <string>
#include <vector>

struct LaunchOptions {
    bool window = false;          // -window: a desktop window instead of full screen
    bool author = false;          // -author: seek, pause, reload and the overlay
    bool hasStart = false;        // -start=SECONDS given
    double startSeconds = 0.0;
    std::string capturePath;      // -capture=FILE: render to a video file, no dialog
    int fps = 60;                 // -fps=N, for a capture
    int quality = 18;             // -quality=N: an .mp4 capture's H.264 constant quality
    int width = 0;                // -size=WxH; 0 keeps the script's window size
    int height = 0;
    std::string folder;           // the production's folder; empty: the working directory
    bool help = false;            // --help
    bool version = false;         // --version
};

// Whether the demo plays in a desktop window (resizable, the picture at the script's aspect,
// the cursor shown, no mode switch) instead of full screen. Author mode plays in one too.
inline bool PlaysInWindow(const LaunchOptions& options) { return options.window || options.author; }

// The words of a raw Windows command line: blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line);

// false, with the reason in error, for a word whose value cannot be used (-fps=abc,
// -size=800, a second folder). Other words starting with '-' (the five substring options
// among them) are not this parser's and are ignored here.
bool ParseLaunchOptions(const std::vector<std::string>& words, LaunchOptions& options, std::string& error);

// The text --help prints.
std::string LaunchOptionsHelp();

// The text --version prints.
const char* PlayerVersion();
