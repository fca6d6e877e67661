// The progress lines a program prints on a terminal while it runs: a line
// when a test (or a phase of one) starts, so a long run is not silent. They
// go to standard output only when it is a terminal; a pipe or a file gets
// the same lines as without them. Each is printed between timed spans,
// never inside one.
#pragma once
#include <string>
#include <string_view>

namespace support {

// Whether standard output is a terminal (isatty), which is when a program
// prints its progress lines.
bool stdoutIsTerminal();

// A whole number of seconds in words: "5 s", "2 min", "2 min 10 s",
// "1 h", "1 h 5 min" (an hour or more is told to the minute, the seconds
// left out).
std::string durationText(long seconds);

// "PROGRAM: test K of N, NAME, LENGTH": the line when a test starts, the
// length in durationText's words.
std::string testStartLine(std::string_view program, int k, int n, std::string_view name, long seconds);

// Writes one progress line (with its line end) to standard output at once.
void printProgressLine(const std::string& line);

}  // namespace support
