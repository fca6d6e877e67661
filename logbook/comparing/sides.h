// What a side of a comparison, or a series of a chart or report, names: a
// log file (a text log or run records), run ids of the store ("12" or
// "3,4,5"), or a machine of the store (its latest run of each program, or
// with `all` every complete run). A regular file of that name wins; a list
// of digits is run ids; anything else must be a machine of the store.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "logbook/model.h"
#include "logbook/storing/store.h"

namespace logbook {

struct SideQuery {
    std::string side;
    bool all = false;     // a machine's every complete run, not its latest of each program
    std::string program;  // only this program's runs; "" for all
    std::string backend;  // only the runs timed through this back end (kX11, kWayland); "" for all
};

struct ResolvedSide {
    enum class Kind { file, runs, machine };
    Kind kind = Kind::file;
    std::vector<Run> runs;  // the program's runs asked for, in the order found
    // What the side holds, for the comparison's heading: "file VideoLog.txt
    // (3 complete runs)", "runs 3, 4", "machine lab1, latest run of each
    // program (runs 1, 2)"; with a back end asked for, ", on Wayland" after it.
    std::string label;
};

// The side's runs, or why there are none to give. Either way notes holds
// what was found on the way, in order, for the user (the problems of a
// log file, a run asked for that does not count as a result); all texts are
// safe to print.
struct SideResult {
    std::optional<ResolvedSide> side;
    std::string error;  // when side is nullopt
    std::vector<std::string> notes;
};

// Whether the side is a regular file, which needs no store.
bool sideIsFile(const std::string& side);
// Whether the side is a list of run ids: digits and commas, not starting
// with a comma.
bool isRunList(const std::string& side);

// store may be null only when the side is a file: run ids and machines are
// looked up in it.
SideResult resolveSide(Store* store, const SideQuery& query);

// The error of a side that names no file, run or machine of the store, with
// the machine it may have meant and the machines there are.
std::string noSuchSourceText(const std::vector<std::string>& machines, const std::string& side);

}  // namespace logbook
