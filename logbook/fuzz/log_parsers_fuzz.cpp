// libFuzzer harness of the log parsers: any bytes, read as a text log and
// as run records, must give runs and problems, never a crash, a hang or
// undefined behaviour; and what is read must hold together, be the same
// when the text log is read in pieces and joined, and be made valid UTF-8
// and shown without a control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "logbook/reading/record_log.h"
#include "logbook/reading/text_log.h"
#include "logbook/safe_text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkRuns(const logbook::ParseResult& r, size_t lines) {
    for (const logbook::Run& run : r.runs) {
        check(!run.identity.empty());
        check(run.sourceLine >= 1 && static_cast<size_t>(run.sourceLine) <= lines);
        check(run.program == "pencaster" || run.program == "flitterdeck" || run.program == "trellisor" ||
              run.program == "rasterhold");
        (void)run.signature();
        (void)run.setup.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    for (const logbook::Problem& p : r.problems) check(p.line >= 1 && static_cast<size_t>(p.line) <= lines);
}

// Text made valid stays as it is when made valid again; text shown holds
// nothing a terminal obeys.
void checkSafeText(std::string_view text, const logbook::ParseResult& r) {
    const std::string valid = logbook::validUtf8(text);
    check(logbook::isValidUtf8(valid) && logbook::validUtf8(valid) == valid);
    check(logbook::isValidUtf8(text) == (valid == text));
    check(logbook::firstUnprintable(logbook::shownText(text)).empty());
    for (logbook::Run run : r.runs) {
        logbook::makeTextsValid(run);
        check(logbook::isValidUtf8(run.machine) && logbook::isValidUtf8(run.version) && logbook::isValidUtf8(run.error));
        check(!logbook::makeTextsValid(run));
    }
}

// The log read a piece a rule line and joined: the runs and problems of
// reading it whole.
void checkPieces(std::string_view text, const logbook::ParseResult& whole) {
    const std::vector<size_t> cuts = logbook::textLogCuts(text, text.size() + 1);
    std::vector<logbook::TextLogPiece> pieces;
    int line = 1;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        pieces.push_back(logbook::readTextLogPiece(text, cuts[k], cuts[k + 1], line, "fuzz.txt"));
        for (size_t i = cuts[k]; i < cuts[k + 1]; ++i) line += text[i] == '\n';
    }
    logbook::TextLogJoin join(text, "fuzz.txt");
    std::vector<logbook::Problem> problems;
    size_t n = 0;
    for (logbook::TextLogPiece& piece : pieces)
        join.join(piece, [&](logbook::Run&& run, size_t) {
            check(n < whole.runs.size());
            const logbook::Run& same = whole.runs[n++];
            check(run.identity == same.identity && run.sourceLine == same.sourceLine && run.state == same.state &&
                  run.version == same.version && run.signature() == same.signature());
        }, problems);
    check(n == whole.runs.size());
    check(problems.size() == whole.problems.size());
    for (size_t i = 0; i < problems.size(); ++i) check(problems[i].text() == whole.problems[i].text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    const logbook::ParseResult whole = logbook::parseTextLog(text, "fuzz.txt");
    checkRuns(whole, lines);
    checkPieces(text, whole);
    checkSafeText(text, whole);
    checkRuns(logbook::parseRecordLog(text, "fuzz.jsonl"), lines);
    return 0;
}
