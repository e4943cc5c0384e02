// ModeWatchdog.cpp: forking the watchdog with its own X connection, its wait on the socket,
// and the word that tells it the player restored the mode itself.
#include "platform/win32/x11/ModeWatchdog.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/x11/X11Connection.h"

namespace orb::x11 {
namespace {

// What the player sends before it closes its end: the mode is back, nothing to do.
constexpr char kRestoredByPlayer = 'R';

struct Watchdog {
    pid_t pid = -1;
    int socket = -1;
};

Watchdog g_watchdog;

int LeaveQuietly(Display*) { _exit(0); }

void CloseInheritedDescriptors(int keep) {
    // Nothing of the player may stay open here: its X connection would keep its windows on
    // the screen, its end of the socket would never let the wait end.
    if (keep > 3)
        close_range(3, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0u, 0);
}

[[noreturn]] void WatchAndRestore(int socket, const std::string& displayName, const ScreenMode& saved) {
    // Signals meant for the player (Ctrl+C, a closed terminal, a kill of its group) must not
    // end the one process that can still put the screen right.
    setsid();
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        signal(signalNumber, SIG_IGN);
    CloseInheritedDescriptors(socket);
    char word = 0;
    ssize_t got;
    do
        got = read(socket, &word, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1 && word == kRestoredByPlayer)
        _exit(0);
    XSetIOErrorHandler(LeaveQuietly);
    if (Display* display = XOpenDisplay(displayName.c_str()))
        ApplyScreenMode(display, saved);
    _exit(0);
}

} // namespace

bool ApplyScreenMode(Display* display, const ScreenMode& mode) {
    Window root = RootWindow(display, DefaultScreen(display));
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, root);
    if (!config)
        return false;
    Status status = XRRSetScreenConfigAndRate(display, config, root, mode.size, mode.rotation, mode.rate, CurrentTime);
    XRRFreeScreenConfigInfo(config);
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

bool StartModeWatchdog(const ScreenMode& saved) {
    StopModeWatchdog();
    Display* display = GetDisplay();
    if (!display)
        return false;
    const std::string displayName = DisplayString(display);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The player's Xlib is used only on this thread, so no Xlib lock is held in the child;
    // the C library's allocator is safe to use after fork.
    pid_t pid = fork();
    if (pid == 0)
        WatchAndRestore(ends[1], displayName, saved);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    g_watchdog = {pid, ends[0]};
    return true;
}

void StopModeWatchdog() {
    if (g_watchdog.pid < 0)
        return;
    send(g_watchdog.socket, &kRestoredByPlayer, 1, MSG_NOSIGNAL);
    close(g_watchdog.socket);
    pid_t waited;
    do
        waited = waitpid(g_watchdog.pid, nullptr, 0);
    while (waited < 0 && errno == EINTR);
    g_watchdog = {};
}

} // namespace orb::x11
