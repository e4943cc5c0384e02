// CommandLine.h: the player's command-line rules, kept apart from the run so they are
// tested on their own.
//
// An option counts when its text occurs anywhere in the raw command line, letter case
// significant: "-logfile" turns "-log" on, "-LOG" does not. There is no tokenising.
#pragma once

#include <string>

// The raw command line of a Windows program: the arguments after the program name, joined by
// single blanks.
std::string JoinArguments(int argc, const char* const* argv);

bool HasOption(const std::string& commandLine, const char* szOption);

// The shadow maps' depth precision: 24 on a driver whose vendor text contains "NVIDIA", 16 on
// any other; then "-depthmap16", "-depthmap24" and "-depthmap32" are tested in this order and
// the last that occurs wins, wherever it stands on the line.
int ChooseDepthMapBits(const std::string& vendor, const std::string& commandLine);
