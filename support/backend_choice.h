// Which window system a program draws through: X11 (an X server, or
// XWayland on a Wayland desktop) or native Wayland. Chosen once at start-up,
// before the keywords are read: the --backend option wins, then the
// SUITE_BACKEND environment variable, then the session itself (Wayland
// when WAYLAND_DISPLAY names a compositor that answers, X11 otherwise).
#pragma once
#include <functional>
#include <string>

namespace support {

enum class Backend { automatic, x11, wayland };

// "x11", "wayland", "auto" (case as typed is ignored); false for any other word.
bool parseBackend(const std::string& word, Backend& out);
const char* backendName(Backend backend);

// Takes "--backend NAME" or "--backend=NAME" out of argv (every one; the
// last wins), so that the keywords never see it. Returns false, with the
// reason in error, for a missing or unknown name.
bool takeBackendOption(int& argc, char** argv, Backend& chosen, std::string& error);

// The back end to open: option when it names one, else the environment
// variable's value (nullptr or "" or "auto": none), else Wayland when
// waylandAnswers() says a compositor answers, else X11. An unknown value
// of the variable is an error (error set, X11 returned).
Backend chooseBackend(Backend option, const char* environmentValue, const std::function<bool()>& waylandAnswers,
                      std::string& error);

// The help text's lines for the option and the variable.
extern const char kBackendHelp[];

}  // namespace support
