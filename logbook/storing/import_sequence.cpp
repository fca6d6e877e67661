/*
 * Decides for each run whether it is a duplicate, an alias of a stored record or a new row, and
 * lets a new record absorb the text runs it matches. Matching goes by program and start time, then
 * by signature. The two flags are asked of the store once, at construction, and kept up by add
 * afterwards, so one sequence must see all the runs of its transaction in turn.
 */
#include "logbook/storing/import_sequence.h"

#include <algorithm>

namespace logbook {

ImportSequence::ImportSequence(ImportQueries& queries, bool askAlways)
    : q_(queries), askAlways_(askAlways), hasRecords_(queries.anyRecord()), hasAliases_(queries.anyAlias()) {}

void ImportSequence::add(const Run& run, const RunTexts& texts) {
    // Without records or aliases in the store, the insert itself finds a run
    // stored before (its identity is unique); otherwise ask first.
    if ((askAlways_ || hasRecords_ || hasAliases_ || run.source == SourceKind::record) && q_.known(run.identity)) {
        ++summary_.duplicates;
        return;
    }
    const std::string& startKey = texts.startKey;
    std::string early, late;
    // The bounds stay empty without a readable start time, and matching by time is then skipped.
    if (!startKey.empty() && (hasRecords_ || run.source == SourceKind::record)) {
        early = shiftedTime(startKey, -kSameStartSeconds);
        late = shiftedTime(startKey, kSameStartSeconds);
    }
    const std::string& signature = texts.signature;

    if (run.source == SourceKind::text && hasRecords_) {
        int64_t record = early.empty() ? 0 : q_.recordByTime(run.program, early, late);
        if (!record && !signature.empty()) record = q_.recordBySignature(signature);
        if (record) {
            q_.insertAlias(run.identity, record);
            hasAliases_ = true;
            ++summary_.describedByRecord;
            return;
        }
    }

    const int64_t runId = q_.insertRun(run, texts);
    if (runId == 0) {
        ++summary_.duplicates;
        return;
    }
    ++summary_.added;
    if (run.source != SourceKind::record) return;
    hasRecords_ = true;
    // The text blocks of the same run give way to the record.
    std::vector<std::pair<int64_t, std::string>> blocks;
    if (!early.empty()) blocks = q_.textsByTime(run.program, early, late);
    if (!signature.empty()) {
        auto same = q_.textsBySignature(signature);
        blocks.insert(blocks.end(), std::make_move_iterator(same.begin()), std::make_move_iterator(same.end()));
    }
    // A block found both by time and by signature is in the list twice; sorting brings the two
    // together for unique.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (const auto& [id, identity] : blocks) {
        // Aliases must move before deleteRun, since deleting a run deletes the aliases that still
        // point to it.
        q_.moveAliases(id, runId);
        q_.insertAlias(identity, runId);
        hasAliases_ = true;
        q_.deleteRun(id);
        ++summary_.replaced;
    }
}

}  // namespace logbook
