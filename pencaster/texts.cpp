/*
 * Builds the panel labels, status lines and terminal lines from test numbers, rates and the
 * program state. A label passes through two stages: setLabel stores the start text, and once a
 * rate is in the results, formatResultLabel has resultLabel format it and stores it over the start
 * text in the same slot. Test numbers count from 1 while the arrays count from 0, so the functions
 * that index by test check the range first. The two frame-rate lines are formatted by functions
 * that write into a caller's buffer, and the string versions wrap these.
 */
#include "pencaster/texts.h"

#include <cstdio>

#include "support/log_format/pencaster.h"
#include "support/result_line.h"
#include "support/test_names.h"
#include "support/text_format.h"

namespace pencaster {

std::string confirmText(const PencasterState& s) {
    return support::formatText("Command: %s\n\nTest at %d x %d x %d bits\n\nAt end, results should be\nin file %s\n\nPress OK to run",
                  s.commandText, s.screenWidth, s.screenHeight, s.screenBits, s.logPath);
}

std::string logNoticeText(const PencasterState& s) {
    return support::formatText("Log %s, Test seconds %d, Auto Save. Hold down ESC to kill on running. ", s.logPath,
                  s.testSeconds);
}

std::string testStatusText(int test) { return support::formatText(" Test %d                          ", test); }

std::string elapsedStatusText(double elapsedTotal) {
    // The width of five keeps the decimal point in one column: 5.04 gives two blanks and 5.0,
    // 12.36 gives one blank and 12.4. A value of 1000.0 needs six characters and pushes the
    // padding right.
    return support::formatText(" %5.1f seconds                         ", elapsedTotal);
}

std::string linesStartStatusText() { return " 10000 lines                        "; }

std::string linesStatusText(double framesPerSecond) {
    // The size must equal that of statusText, because the formatter takes a reference to an array
    // of exactly that length.
    char text[sizeof(PencasterState::statusText)];
    formatLinesStatus(text, framesPerSecond);
    return text;
}

std::string ellipsesStatusText(double framesPerSecond) {
    char text[sizeof(PencasterState::statusText)];
    formatEllipsesStatus(text, framesPerSecond);
    return text;
}

void formatLinesStatus(char (&out)[sizeof(PencasterState::statusText)], double framesPerSecond) {
    // Since out is a reference to an array and not a pointer, sizeof gives the whole buffer;
    // snprintf cuts a longer text to fit and still terminates it.
    std::snprintf(out, sizeof out, " 10000 Lines %6.2f Frames Per Second                   ", framesPerSecond);
}

void formatEllipsesStatus(char (&out)[sizeof(PencasterState::statusText)], double framesPerSecond) {
    std::snprintf(out, sizeof out, " 1000 Ellipses %6.2f Frames Per Second                   ", framesPerSecond);
}

std::string testStartLabel(int test) {
    switch (test) {
        case 1: return "BitBlt from memory                   ";
        case 2: return "Ellipse                          ";
        case 3: return "Fill rectangle                    ";
        case 4: return "SetPixel                                  ";
        case 5: return "LineTo                                  ";
        case 6: return "BitBlt from screen                           ";
        default: return {};
    }
}

std::string resultLabel(int test, double rate) {
    switch (test) {
        case 1: return support::formatText("BitBlt %8.1f MP/sec       ", rate);
        case 2: return support::formatText("Ellipse %8.2f MP/sec      ", rate);
        case 3: return support::formatText("Fill %8.1f MP/sec          ", rate);
        case 4: return support::formatText("SetPixel %8.3f MP/sec          ", rate);
        case 5: return support::formatText("LineTo %8.2f MP/sec          ", rate);
        // Test 6 lands here and keeps its start text whatever the rate; a number outside 1 to 6
        // gives an empty string.
        default: return testStartLabel(test);
    }
}

void setLabel(PencasterState& s, int test, const std::string& text) {
    if (test < 1 || test > 6) return;
    storeText(s.testLabel[test - 1], text);
}

void formatResultLabel(PencasterState& s, int test) {
    // The limit is 5, not 6 as in setLabel, so the label of test 6 is left untouched.
    if (test < 1 || test > 5) return;
    setLabel(s, test, resultLabel(test, s.results[test - 1]));
}

std::string finishedTestLine(int test, double rate) {
    // Eight tests have a terminal line, though only the first six have a panel label.
    if (test < 1 || test > 8) return {};
    const support::TestName& t = support::kPencasterTestNames[test - 1];
    // The decimals come from the log's column table, so the terminal shows a rate with the same
    // precision as the log.
    return support::resultLine(test, t.name,
                               {{rate, support::log_format::pencaster::kColumns[test - 1].decimals, t.unit}},
                               t.description);
}

namespace {

// By test number - 1. On X these time the server's copy from its frame
// buffer and its single-pixel requests; a Wayland client has neither.
constexpr const char* kNoWaylandMeaning[8] = {
    nullptr,
    nullptr,
    nullptr,
    "single pixels are stores into the program's own memory, not requests to a server",
    nullptr,
    "a copy from the screen is a copy within the program's own image, not from the server's frame buffer",
    nullptr,
    nullptr,
};

}  // namespace

// A null result means either that the test does give a figure or that the number is out of range,
// so a caller that must tell these apart has to check the range itself.
const char* noWaylandMeaning(int test) { return test < 1 || test > 8 ? nullptr : kNoWaylandMeaning[test - 1]; }

std::string notRunTestLine(int test, const char* reason) {
    if (test < 1 || test > 8) return {};
    // A null reason is replaced by "not run", because building a std::string from a null pointer
    // is undefined.
    return support::resultNoteLine(test, support::kPencasterTestNames[test - 1].name,
                                   std::string("n/a on Wayland: ") + (reason ? reason : "not run"));
}

std::string drawnText(const char* text, size_t count) {
    // strnlen looks at no more than count characters, so a longer text is cut here and needs no
    // terminator within that length; text itself must not be null.
    std::string out(text, strnlen(text, count));
    out.resize(count, ' ');
    return out;
}

}  // namespace pencaster
