/*
 * Keeps the state of termination in four file-level variables: the handler sets gSignal and pokes
 * the pipe, and ordinary code polls the one or waits on the other.
 */
#include "platform/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {

namespace {

volatile sig_atomic_t gSignal = 0;
int gWakePipe[2] = {-1, -1};
bool gCloseWindows = true;
bool gInstalled = false;

void onSignal(int sig) {
    if (gSignal == 0) gSignal = sig;
    // write may change errno under the code that was interrupted, so it is put back.
    const int saved = errno;
    const char byte = 1;
    if (gWakePipe[1] >= 0) (void)!write(gWakePipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int terminationWakeFd() {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and draining stops once it
    // is empty.
    if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    return gWakePipe[0];
}

void drainTerminationWake() {
    char buffer[16];
    while (gWakePipe[0] >= 0 && read(gWakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

void installTerminationSignals(const TerminationOptions& options) {
    if (gInstalled) return;
    gInstalled = true;
    gCloseWindows = options.closeWindows;
    // Made before the handlers go in, so the first signal finds a pipe to write to.
    terminationWakeFd();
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
