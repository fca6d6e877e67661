// libFuzzer harness of the log parsers: any bytes, read as a text log and
// as run records, must give runs and problems, never a crash, a hang or
// undefined behaviour; and what is read must hold together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "logbook/record_log.h"
#include "logbook/text_log.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    checkRuns(logbook::parseTextLog(text, "fuzz.txt"), lines);
    checkRuns(logbook::parseRecordLog(text, "fuzz.jsonl"), lines);
    return 0;
}
