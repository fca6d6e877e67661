// Each program's tests by one name: the heading of the test's column in
// the results log, with a longer description and the unit of its figure.
// --help, the terminal's result lines and the manual pages read these
// tables; the run records keep their own names (support/run_record.h).
#pragma once
#include <string>

namespace support {

struct TestName {
    const char* name;         // the log's column heading, e.g. "BitBlt1"
    const char* description;  // what the test does, e.g. "block copies from memory"
    const char* unit;         // the unit of its (first) figure
};

// By test number - 1.
extern const TestName kPencasterTestNames[8];
// Tests 1 to 5; tests 1, 3 and 5 also give frames per second, test 4 the
// refresh rate.
extern const TestName kFlitterdeckTestNames[5];
extern const TestName kTrellisorTestNames[8];
// Rasterhold's columns, each measured once an image size.
extern const TestName kRasterholdColumnNames[7];

// The tests as --help lists them, one a line: "  1 BitBlt1  block copies
// from memory (Mpixels/s)", the names in one column; a row without a
// number (numbered false) for Rasterhold's columns.
std::string testTableHelp(const TestName* tests, int count, bool numbered = true);

}  // namespace support
