#include "platform/x11/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/x11/message_box.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

volatile sig_atomic_t gSignal = 0;
int gWakePipe[2] = {-1, -1};
bool gCloseWindows = true;

void onSignal(int sig) {
    if (gSignal == 0) gSignal = sig;
    const int saved = errno;
    const char byte = 1;
    if (gWakePipe[1] >= 0) (void)!write(gWakePipe[1], &byte, 1);
    errno = saved;
}

// Runs in the event loop once a signal has woken it.
void onWake(int fd, void*) {
    char buffer[16];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    if (gCloseWindows) closeAllProgramWindows();
    // A message box waits in a loop of its own; hiding its window answers
    // it as Escape would.
    dismissMessageBoxes();
}

}  // namespace

void installTerminationSignals(const TerminationOptions& options) {
    if (gWakePipe[0] >= 0) return;
    gCloseWindows = options.closeWindows;
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    if (gWakePipe[0] >= 0) Fl::add_fd(gWakePipe[0], FL_READ, onWake);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // a blocking call returns EINTR instead of going on
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &ignore, nullptr);
}

int terminationSignal() { return gSignal; }

bool terminationClosesWindows() { return gCloseWindows; }

void setTerminationSignal(int sig) { gSignal = sig; }

}  // namespace platform
