/*
 * Settles the window system in two steps that share the Backend type and an error string.
 * takeBackendOption filters the option out of argv in place, and chooseBackend weighs the result
 * against the environment text and a probe of the session. Both turn words into values through
 * parseBackend, and both leave error alone when nothing is wrong.
 */
#include "support/backend_choice.h"

#include <strings.h>

#include <cstring>

namespace support {

const char kBackendHelp[] =
    "  --backend x11|wayland|auto  draw through X11 (an X server or XWayland) or\n"
    "                    natively on Wayland; auto (the default) takes Wayland when\n"
    "                    WAYLAND_DISPLAY names a compositor that answers, else X11.\n"
    "                    SUITE_BACKEND=x11|wayland|auto does the same.\n";

bool parseBackend(const std::string& word, Backend& out) {
    if (strcasecmp(word.c_str(), "x11") == 0) out = Backend::x11;
    else if (strcasecmp(word.c_str(), "wayland") == 0) out = Backend::wayland;
    else if (strcasecmp(word.c_str(), "auto") == 0) out = Backend::automatic;
    else return false;
    return true;
}

const char* backendName(Backend backend) {
    switch (backend) {
        case Backend::x11: return "x11";
        case Backend::wayland: return "wayland";
        case Backend::automatic: return "auto";
    }
    return "auto";
}

bool takeBackendOption(int& argc, char** argv, Backend& chosen, std::string& error) {
    // Next slot to keep a word in; argv[0] stays put. It does not overtake i, so compacting in
    // place is possible: {prog, --backend, x11, W} becomes {prog, W} with argc 2.
    int out = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        std::string name;
        bool isOption = false;
        if (std::strcmp(word, "--backend") == 0) {
            isOption = true;
            if (i + 1 < argc) {
                // The next word is taken as the name even if it starts with dashes, so it is gone
                // from argv as well.
                name = argv[++i];
            } else {
                error = "--backend needs a name: x11, wayland or auto";
                ok = false;
                continue;
            }
        } else if (std::strncmp(word, "--backend=", 10) == 0) {
            isOption = true;
            // Skips the 10 characters of "--backend="; with nothing behind them the name is empty
            // and parseBackend refuses it.
            name = word + 10;
        }
        if (!isOption) {
            argv[out++] = argv[i];
            continue;
        }
        Backend b;
        if (!parseBackend(name, b)) {
            error = "unknown back end '" + name + "': x11, wayland or auto";
            // The scan goes on after a bad name, so the remaining options still leave argv; a
            // later good name sets chosen but does not turn ok back to true.
            ok = false;
        } else {
            chosen = b;
        }
    }
    argc = out;
    // Keeps the null pointer that ends an argument vector at its new, shorter end.
    argv[argc] = nullptr;
    return ok;
}

Backend chooseBackend(Backend option, const char* environmentValue, const std::function<bool()>& waylandAnswers,
                      std::string& error) {
    // An explicit "auto" looks the same as no option here, so SUITE_BACKEND=x11 still decides
    // after --backend auto.
    if (option != Backend::automatic) return option;
    if (environmentValue && *environmentValue) {
        Backend b;
        if (!parseBackend(environmentValue, b)) {
            error = std::string("SUITE_BACKEND=") + environmentValue + " is not x11, wayland or auto";
            return Backend::x11;
        }
        if (b != Backend::automatic) return b;
    }
    // The probe runs only when neither source named a back end; an empty callable counts as no
    // answer.
    return waylandAnswers && waylandAnswers() ? Backend::wayland : Backend::x11;
}

}  // namespace support
