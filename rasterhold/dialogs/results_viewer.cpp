// The results viewer: pick an entry of a log ("Select Log Entry"), then see
// its result lines under the three column headings.
#include <cstdio>
#include <string>

#include "platform/ui/dialog_window.h"
#include "platform/x11/message_box.h"
#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/dialogs/log_entries.h"

namespace rasterhold {

namespace {

constexpr int kListEntries = 811;
constexpr int kListResults = 801;

// The index of the chosen entry, -1 when none was chosen.
int selectLogEntry(RasterholdState& s, const std::vector<LogEntry>& entries) {
    platform::DialogWindow d("Results", 220, 150);
    d.addText("Select Log Entry", 5, 4, 210, 8);
    d.addList(kListEntries, 5, 14, 210, 110);
    d.addButton(platform::kIdCancel, "Cancel", 120, 130, 40, 14);
    d.addButton(platform::kIdOk, "OK", 170, 130, 40, 14, true);
    for (const LogEntry& e : entries) d.addListLine(kListEntries, entryLabel(e));
    d.selectListLine(kListEntries, static_cast<int>(entries.size()) - 1);
    d.onCommand([&d](int id, int code) {
        if (id == platform::kIdOk || (id == kListEntries && code == platform::kNotifyDoubleClick))
            d.endDialog(d.listSelection(kListEntries));
        else if (id == platform::kIdCancel)
            d.endDialog(-1);
    });
    return d.runModal([&s] { return modalAbandoned(s); });
}

void showEntry(RasterholdState& s, const LogEntry& entry) {
    platform::DialogWindow d("Results", 300, 160);
    d.addList(kListResults, 5, 5, 290, 130, {36, 72, 108, 144, 180, 216, 252});
    d.addButton(platform::kIdOk, "OK", 130, 140, 40, 14, true);
    for (const std::string& line : resultHeadingLines()) d.addListLine(kListResults, line);
    d.addListLine(kListResults, "");
    for (const LogResultRow& row : entry.rows) d.addListLine(kListResults, resultRowLine(row));
    d.onCommand([&d](int id, int) {
        if (id == platform::kIdOk || id == platform::kIdCancel) d.endDialog(id);
    });
    d.runModal([&s] { return modalAbandoned(s); });
}

}  // namespace

void viewLogResults(RasterholdState& s, const char* path) {
    if (!s.window) return;
    std::vector<LogEntry> entries;
    if (!readLogEntries(path, entries)) {
        platform::messageBox(path, "Cannot open log file", platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    if (entries.empty()) {
        platform::messageBox("Results", "The log file holds no results of this program", platform::Buttons::Ok,
                             platform::Icon::Information);
        return;
    }
    const int chosen = selectLogEntry(s, entries);
    if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && !modalAbandoned(s)) showEntry(s, entries[chosen]);
}

void chooseAndViewLog(RasterholdState& s) {
    if (!s.window) return;
    if (!s.logDirectory[0]) std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", s.startDirectory);
    std::string chosen;
    if (!platform::chooseFile("Open", "File (*.txt)", s.logDirectory, chosen, [&s] { return modalAbandoned(s); }))
        return;
    const size_t slash = chosen.rfind('/');
    if (slash != std::string::npos)
        std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", chosen.substr(0, slash + 1).c_str());
    viewLogResults(s, chosen.c_str());
}

}  // namespace rasterhold
