/*
 * Turns the text that names one side into a list of runs, a label and notes. resolveSide tries a
 * regular file first, then a list of run ids, then a machine, and hands the same program and back
 * end filter to whichever reader it picks. Each reader fills a SideResult and, when it has to give
 * up, leaves through failed, so a result holds either a side or an error. A side whose runs were
 * all filtered out still counts as resolved, with an empty list.
 */
#include "logbook/comparing/sides.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "logbook/presenting/names.h"
#include "logbook/reading/record_log.h"
#include "logbook/reading/text_import.h"
#include "logbook/reading/text_log.h"
#include "logbook/safe_text.h"

namespace logbook {

namespace {

// Takes the result by value so that notes gathered before the failure reach the user along with
// the error.
SideResult failed(SideResult result, std::string error) {
    result.side.reset();
    result.error = std::move(error);
    return result;
}

SideResult fromFile(const SideQuery& q, const std::function<bool(const Run&)>& wanted) {
    SideResult result;
    LogText file;
    std::string why;
    if (!file.open(q.side, why)) return failed(std::move(result), "cannot read " + shownText(q.side) + ": " + why);
    ParseResult parsed = isRecordFile(q.side, file.text()) ? parseRecordLog(file.text(), q.side)
                                                           : parseTextLog(file.text(), q.side);
    // Problems in the log become notes and do not stop the import: the runs that could be parsed
    // are still used.
    for (const Problem& p : parsed.problems) result.notes.push_back(shownText(p.text()));
    ResolvedSide side;
    side.kind = ResolvedSide::Kind::file;
    size_t complete = 0;
    for (Run& r : parsed.runs) {
        if (!wanted(r)) continue;
        // Must come before the move below, which leaves r unfit to be asked. Incomplete runs are
        // kept in the side but left out of the label's count.
        complete += r.counts();
        side.runs.push_back(std::move(r));
    }
    side.label = "file " + q.side + " (" + std::to_string(complete) + " complete run" + (complete == 1 ? "" : "s") + ")";
    result.side = std::move(side);
    return result;
}

SideResult fromRunIds(Store& store, const SideQuery& q, const std::function<bool(const Run&)>& wanted) {
    SideResult result;
    ResolvedSide side;
    side.kind = ResolvedSide::Kind::runs;
    std::string ids;
    std::stringstream list(q.side);
    std::string item;
    while (std::getline(list, item, ',')) {
        // Doubled or trailing commas pass isRunList and give empty items here: "3,,4" reads as 3
        // and 4.
        if (item.empty()) continue;
        // More digits than a run id has: no run of the store.
        if (item.size() > 18) return failed(std::move(result), "no run " + item + " in the logbook");
        // Cannot throw: isRunList has let only digits through, and 18 of them stay below the
        // largest long long, which has 19.
        const auto stored = store.loadRun(std::stoll(item));
        // One unknown id fails the whole list, even if the others were found.
        if (!stored) return failed(std::move(result), "no run " + item + " in the logbook");
        // Such a run earns a note but still joins the side.
        if (!stored->run.counts())
            result.notes.push_back("run " + item + " ended " + support::runStateName(stored->run.state) +
                                   "; it does not count as a result");
        ids += (ids.empty() ? "" : ", ") + item;
        if (wanted(stored->run)) side.runs.push_back(stored->run);
    }
    side.label = "run" + std::string(q.side.find(',') == std::string::npos ? " " : "s ") + ids;
    result.side = std::move(side);
    return result;
}

SideResult fromMachine(Store& store, const SideQuery& q, const std::function<bool(const Run&)>& wanted) {
    SideResult result;
    const auto machines = store.machines();
    if (std::find(machines.begin(), machines.end(), q.side) == machines.end())
        return failed(std::move(result), noSuchSourceText(machines, q.side));
    std::vector<StoredRun> stored;
    if (q.all) {
        RunFilter f;
        f.machine = q.side;
        f.program = q.program;
        f.state = "complete";
        f.withSetup = false;
        stored = store.loadRuns(f);
    } else {
        stored = store.latestRuns(q.side);
    }
    // latestRuns is given only the machine, and the filter for all runs leaves out the back end,
    // so both branches need this pass. It runs before the label is built, so the ids and the count
    // there cover only the runs kept.
    stored.erase(std::remove_if(stored.begin(), stored.end(), [&](const StoredRun& s) { return !wanted(s.run); }),
                 stored.end());
    ResolvedSide side;
    side.kind = ResolvedSide::Kind::machine;
    std::string ids;
    side.runs.reserve(stored.size());
    for (StoredRun& s : stored) {
        ids += (ids.empty() ? "" : ", ") + std::to_string(s.id);
        side.runs.push_back(std::move(s.run));
    }
    // Without all, no runs give "(none)", one gives "(run 7)" and two give "(runs 7, 9)".
    side.label = "machine " + q.side +
                 (q.all ? ", all " + std::to_string(stored.size()) + " complete runs"
                        : ", latest run of each program (" +
                              (stored.empty() ? std::string("none") : (stored.size() == 1 ? "run " : "runs ") + ids) + ")");
    result.side = std::move(side);
    return result;
}

}  // namespace

bool sideIsFile(const std::string& side) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // goes on to be tried as run ids or a machine.
    return std::filesystem::is_regular_file(side, ec);
}

bool isRunList(const std::string& side) {
    // The empty test must stay first, since front() on an empty string is undefined.
    return !side.empty() && side.find_first_not_of("0123456789,") == std::string::npos && side.front() != ',';
}

std::string noSuchSourceText(const std::vector<std::string>& machines, const std::string& side) {
    std::string text = "\"" + shownText(side) + "\" is no file, run or machine of the logbook";
    const std::string near = nearestName(side, machines);
    if (!near.empty()) text += " (did you mean \"" + shownText(near) + "\"?)";
    if (!machines.empty()) text += "; the machines are " + joinedNames(machines);
    return text;
}

SideResult resolveSide(Store* store, const SideQuery& query) {
    const auto wanted = [&](const Run& r) {
        return (query.program.empty() || r.program == query.program) &&
               (query.backend.empty() || r.backend == query.backend);
    };
    SideResult result;
    if (sideIsFile(query.side)) {
        result = fromFile(query, wanted);
    } else if (!store) {
        result.error = "\"" + shownText(query.side) + "\" is no file, and runs and machines need the logbook";
        return result;
    } else if (isRunList(query.side)) {
        result = fromRunIds(*store, query, wanted);
    } else {
        result = fromMachine(*store, query, wanted);
    }
    // Only a resolved side has a label to extend; after a failure side is empty.
    if (result.side && !query.backend.empty()) result.side->label += ", on " + backendTitle(query.backend);
    return result;
}

}  // namespace logbook
