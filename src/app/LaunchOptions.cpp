// LaunchOptions.cpp: the whole-word options and the raw command line's words.
#include "app/LaunchOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Cuts the raw command line into words and turns the words into fields of LaunchOptions.
// StartsWith splits a prefixed option such as "-fps=30" into its name and the rest "30", and a
// reader for numbers or sizes then checks that rest as a whole. A value that cannot be used ends
// the parsing with a message, and the options set by earlier words stay set.
bool StartsWith(const std::string& word, const char* prefix, std::string* pRest)
{
    const std::string p(prefix);
    if (word.compare(0, p.size(), p) != 0) {
        return false;
    }
    *pRest = word.substr(p.size());
    return true;
}

// Succeeds only if the whole text is one decimal number from nMin to nMax; otherwise *pValue is
// left alone, so a default in the options survives.
bool ReadWholeInt(const std::string& text, int nMin, int nMax, int* pValue)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would make a
    // good number fail.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end test refuses "30x", where strtol stops at the x. The range is compared while the
    // value is still a long, so the cast to int below cannot cut it.
    if (errno != 0 || *end != '\0' || value < nMin || value > nMax) {
        return false;
    }
    *pValue = static_cast<int>(value);
    return true;
}

bool ReadWholeSeconds(const std::string& text, double* pValue)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns an overflow into infinity; isfinite refuses them
    // all. Forms such as "1.5" and "1e2" pass.
    if (*end != '\0' || !std::isfinite(value) || value < 0.0) {
        return false;
    }
    *pValue = value;
    return true;
}

// "1280x720" is cut at the first x into 1280 and 720. "800" has no x, "x720" has an empty width
// and "1x2x3" leaves "2x3" as height, so all three fail. The width is stored before the height is
// read, so the outputs count only when the result is true.
bool ReadSize(const std::string& text, int* pWidth, int* pHeight)
{
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && ReadWholeInt(text.substr(0, x), 1, 16384, pWidth) &&
           ReadWholeInt(text.substr(x + 1), 1, 16384, pHeight);
}


}

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that a pair of quotes with nothing between them still
    // yields a word, an empty one.
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            // A quote switches the grouping without ending the word, so -capture="my film.mp4"
            // becomes the single word -capture=my film.mp4. A quote left open groups everything to
            // the end of the line.
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it out.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

bool ParseLaunchOptions(const std::vector<std::string>& words, LaunchOptions& options, std::string& error)
{
    // A repeated option overwrites the earlier one, so "-fps=25 -fps=30" plays at 30; only a
    // second folder is an error.
    for (const std::string& word : words) {
        std::string value;
        if (word == "-window") {
            options.window = true;
        } else if (word == "-author") {
            // An author works beside an editor: the author mode plays in a window.
            options.author = true;
            options.window = true;
        } else if (word == "--help" || word == "-h" || word == "/?") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (StartsWith(word, "-start=", &value)) {
            if (!ReadWholeSeconds(value, &options.startSeconds)) {
                error = "-start needs a time in seconds, not \"" + value + "\"";
                return false;
            }
            // Set only after the value was read, and needed because "-start=0" leaves startSeconds
            // at the same 0.0 as no option.
            options.hasStart = true;
        } else if (StartsWith(word, "-capture=", &value)) {
            if (value.empty()) {
                error = "-capture needs a file name";
                return false;
            }
            options.capturePath = value;
        } else if (StartsWith(word, "-fps=", &value)) {
            if (!ReadWholeInt(value, 1, 1000, &options.fps)) {
                error = "-fps needs a whole number of frames per second from 1 to 1000, not \"" + value + "\"";
                return false;
            }
        } else if (StartsWith(word, "-quality=", &value)) {
            if (!ReadWholeInt(value, 0, 51, &options.quality)) {
                error = "-quality needs a whole number from 0 (lossless) to 51 (smallest), not \"" + value + "\"";
                return false;
            }
        } else if (StartsWith(word, "-size=", &value)) {
            if (!ReadSize(value, &options.width, &options.height)) {
                error = "-size needs WIDTHxHEIGHT, such as 1280x720, not \"" + value + "\"";
                return false;
            }
        } else if (!word.empty() && word[0] != '-') {
            // The empty test comes first since SplitCommandLine can deliver an empty word, which
            // must not be taken for a folder.
            if (!options.folder.empty()) {
                error = "one production folder at a time: \"" + options.folder + "\" and \"" + word + "\"";
                return false;
            }
            options.folder = word;
        }
        // Any other word (the five substring options among them) is the entry point's or
        // is ignored, as it always was.
    }
    return true;
}

// The defaults 60 and 18 are written out here as text; they have to be changed together with the
// initial values in LaunchOptions.
std::string LaunchOptionsHelp()
{
    return "Usage: orbelune [folder] [options]\n"
           "Plays the production (demo.txt, demo.dat, *.dll) in the folder, or in the working directory.\n"
           "\n"
           "  -log            write log.txt in the production's folder\n"
           "  -nodestalpha    no destination alpha in the render context\n"
           "  -depthmap16, -depthmap24, -depthmap32\n"
           "                  the shadow maps' depth precision\n"
           "  -window         play in a desktop window instead of full screen\n"
           "  -author         author mode (in a window): Space pause, Left/Right 1 s (Shift 10 s),\n"
           "                  Home/End start/end, . one frame, O overlay; reloads what changes\n"
           "  -start=SECONDS  start at this demo time\n"
           "  -capture=FILE   render to a video file (.mp4, .mkv, or a folder/ of PNG frames)\n"
           "  -fps=N          frames per second of a capture (60)\n"
           "  -size=WxH       picture size of a capture (the script's window size)\n"
           "  -quality=N      H.264 quality of an .mp4 capture, 0 (lossless) to 51 (smallest) (18)\n"
           "  --help          this text\n"
           "  --version       the player's version\n";
}

const char* PlayerVersion()
{
    return "Orbelune 0.9";
}
