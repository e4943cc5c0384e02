// CommandLine.cpp: substring options and the depth-map rule.
#include "app/CommandLine.h"

// Works on the command line as one raw string: JoinArguments rebuilds it from argv, and the other
// functions only search it. ChooseDepthMapBits starts from the vendor's default and lets each
// option found overwrite it, so "-depthmap32 -depthmap16" gives 32.
std::string JoinArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

bool HasOption(const std::string& commandLine, const char* szOption)
{
    return commandLine.find(szOption) != std::string::npos;
}

int ChooseDepthMapBits(const std::string& vendor, const std::string& commandLine)
{
    int bits = vendor.find("NVIDIA") != std::string::npos ? 24 : 16;
    if (HasOption(commandLine, "-depthmap16")) {
        bits = 16;
    }
    if (HasOption(commandLine, "-depthmap24")) {
        bits = 24;
    }
    if (HasOption(commandLine, "-depthmap32")) {
        bits = 32;
    }
    return bits;
}
