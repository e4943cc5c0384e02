// Main.cpp: the process entry. Options, the log, the data archive, plugins, script, run.
//
// The exit code is 1 after a complete run (also one the user ended early with Escape or the
// close box) and 0 for every failure and for "Cancel" in the start-up dialog. Each failing
// step has already told the user; the entry point shows nothing of its own.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/AppSettings.h"
#include "app/AuthorMode.h"
#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/DesktopLogSink.h"
#include "capture/Capture.h"
#include "gl/RenderContext.h"
#include "io/OpenInput.h"
#include "log/Logger.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Unattended.h"
#include "platform/win32/Window.h"
#include "plugin/PluginManager.h"
#include "texture/Texture.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine, int /*nShowCmd*/)
{
    // The log is the first process-wide object, so that it is destroyed last and its closing
    // banner ends the file after everything the other objects write while they go.
    // Before it the desktop that shows its error boxes, which must outlive it.
    static CDesktopLogSink s_desktop;
    SetLogDesktopSink(&s_desktop);
    CLogger& log = CLogger::Instance();

    AppProcess& process = GetAppProcess();
    process.instance = hInstance;
    process.commandLine = lpCmdLine != nullptr ? lpCmdLine : "";
    if (process.words.empty()) {
        process.words = SplitCommandLine(process.commandLine);
    }
    std::string optionError;
    if (!ParseLaunchOptions(process.words, process.options, optionError)) {
        std::fprintf(stderr, "orbelune: %s (orbelune --help lists the options)\n", optionError.c_str());
        return 0;
    }
    if (process.options.help) {
        std::fputs(LaunchOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (process.options.version) {
        std::printf("%s\n", PlayerVersion());
        return 0;
    }
    // A capture's file is named from where the player was started, not from the folder.
    std::unique_ptr<CCapture> capture;
    if (!process.options.capturePath.empty()) {
        capture = std::make_unique<CCapture>(std::filesystem::absolute(process.options.capturePath).string(),
                                             process.options.fps, process.options.quality);
        std::string captureError;
        if (!capture->Prepare(&captureError)) {
            std::fprintf(stderr, "orbelune: %s\n", captureError.c_str());
            return 0;
        }
        // No one is at the screen: messages go to standard error only.
        SetUnattended();
    }
    if (!process.options.folder.empty() && !SetCurrentDirectoryA(process.options.folder.c_str())) {
        std::fprintf(stderr, "orbelune: no production folder \"%s\"\n", process.options.folder.c_str());
        return 0;
    }

    if (!HasOption(process.commandLine, "-nodestalpha")) {
        UtilGL::RenderContext::SetDestinationAlphaBits(8);
    }
    if (HasOption(process.commandLine, "-log")) {
        log.Open("log.txt");
    }

    auto demo = std::make_unique<CDemoApp>();
    const TextureLoadSettings textureSettings{32, 3, true, false};
    process.dataArchive = FileExists("demo.dat") ? "demo.dat" : "";

    if (!CPluginManager::Instance().LoadPlugins("")) {
        return 0;
    }
    if (!demo->LoadScript("demo.txt", process.dataArchive)) {
        return 0;
    }
    if (process.options.hasStart) {
        // The first frame of every pass stands where a straight run to that time would.
        demo->SetDemoStart(static_cast<float>(process.options.startSeconds));
        demo->RequestSeekFrame();
    }
    if (capture != nullptr) {
        const LaunchOptions& options = process.options;
        std::string captureError;
        if (!capture->Open(options.width > 0 ? options.width : demo->GetWindowWidth(),
                           options.height > 0 ? options.height : demo->GetWindowHeight(), demo->GetDemoStart(),
                           demo->GetDemoLength(), &captureError)) {
            std::fprintf(stderr, "orbelune: %s\n", captureError.c_str());
            return 0;
        }
        demo->SetCapture(capture.get());
        demo->SetClock(&capture->GetClock());
    }
    std::unique_ptr<CAuthorMode> author;
    if (process.options.author) {
        author = std::make_unique<CAuthorMode>(*demo, &textureSettings);
        demo->SetAuthorMode(author.get());
    }
    bool completed = demo->Run(process.dataArchive, &textureSettings);
    demo->SetAuthorMode(nullptr);
    author.reset();
    demo.reset();
    if (capture != nullptr) {
        std::string captureError;
        if (!capture->Finish(&captureError)) {
            std::fprintf(stderr, "orbelune: %s\n", captureError.c_str());
            completed = false;
        }
    }
    return completed ? 1 : 0;
}

#ifndef _WIN32
namespace {

// The X server went away: no window may be touched again. The log says why and is closed
// before the process ends with the code of a run that did not complete.
void OnDisplayLost()
{
    CLogger& log = CLogger::Instance();
    log.Write("\nERROR - The connection to the X display was lost: the demo ends.");
    log.Close();
}

} // namespace

int main(int argc, char** argv)
{
    SetDisplayLostHandler(OnDisplayLost);
    std::string commandLine = JoinArguments(argc, argv);
    GetAppProcess().words.assign(argv + 1, argv + argc);
    return WinMain(nullptr, nullptr, commandLine.data(), 0);
}
#endif
