// The texts Pencaster shows on screen: the confirmation box, the log notice
// at the top, the status line and the panel labels of the six pixel tests.
// Each is drawn with a fixed number of characters, so every text carries
// blank padding beyond that length.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

#include "pencaster/state.h"

namespace pencaster {

// "Command: ...\n\nTest at W x H x B bits\n\nAt end, results should be\nin
// file <log>\n\nPress OK to run"
std::string confirmText(const PencasterState& s);

// "Log <log>, Test seconds <n>, Auto Save. Hold down ESC to kill on running. "
std::string logNoticeText(const PencasterState& s);

// Status line while test 1..6 runs: " Test N" padded with blanks.
std::string testStatusText(int test);
// Status line of the panel display: " %5.1f seconds" with elapsedTotal.
std::string elapsedStatusText(double elapsedTotal);
// Status line of test 7 before its first frame, and its running rate.
std::string linesStartStatusText();
std::string linesStatusText(double framesPerSecond);
// Running rate of test 8.
std::string ellipsesStatusText(double framesPerSecond);

// Label of test 1..6 while it runs ("BitBlt from memory", "Ellipse", ...).
// The same two status lines formatted straight into a status buffer, with
// no allocation: the frame tests do this once per frame while timed.
void formatLinesStatus(char (&out)[sizeof(PencasterState::statusText)], double framesPerSecond);
void formatEllipsesStatus(char (&out)[sizeof(PencasterState::statusText)], double framesPerSecond);

std::string testStartLabel(int test);
// Label of test 1..5 once its rate is known ("BitBlt %8.1f MP/sec", ...).
// Test 6 keeps its start label.
std::string resultLabel(int test, double rate);

// Puts text into testLabel of test 1..6.
void setLabel(PencasterState& s, int test, const std::string& text);
// Puts the result label of test 1..5, from results[test - 1], into its
// testLabel; test 6 keeps the label it has.
void formatResultLabel(PencasterState& s, int test);

// The terminal line of a finished test: its number, its log column name,
// its rate with the log's decimals and its unit
// ("  1  BitBlt1             1234.57 Mpixels/s").
std::string finishedTestLine(int test, double rate);

// Why test 1..8 gives no figure when drawn natively on Wayland, nullptr
// for a test that does: such a test is not run there.
const char* noWaylandMeaning(int test);
// The terminal line of a test not run for that reason, in the columns of
// finishedTestLine ("  4  SetPixel         n/a on Wayland: ...").
std::string notRunTestLine(int test, const char* reason);

// Exactly `count` characters of text: cut, or padded with blanks when the
// text is shorter, so drawing `count` characters never reads past its end.
std::string drawnText(const char* text, size_t count);

// Copies text into one of the state's fixed text buffers, cutting it to fit.
template <size_t N>
void storeText(char (&buffer)[N], const std::string& text) {
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace pencaster
