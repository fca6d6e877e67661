// The steps of an import that both stores take alike, over the few queries
// each store answers in its own terms: a run stored before is skipped; a
// text block whose run a stored record describes becomes an alias of that
// record; a record takes the place of the text blocks of its run, which
// become its aliases.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logbook/model.h"
#include "logbook/storing/store.h"
#include "logbook/storing/stored_form.h"

namespace logbook {

// What an import asks of a store and tells it, inside one transaction.
class ImportQueries {
public:
    virtual ~ImportQueries() = default;
    virtual bool anyRecord() = 0;
    virtual bool anyAlias() = 0;
    // A run or an alias of this identity is stored.
    virtual bool known(const std::string& identity) = 0;
    // A record of the program that started in [early, late], else 0.
    virtual int64_t recordByTime(const std::string& program, const std::string& early, const std::string& late) = 0;
    virtual int64_t recordBySignature(const std::string& signature) = 0;
    // Text runs (id, identity) of the program that started in [early, late].
    virtual std::vector<std::pair<int64_t, std::string>> textsByTime(const std::string& program,
                                                                     const std::string& early,
                                                                     const std::string& late) = 0;
    virtual std::vector<std::pair<int64_t, std::string>> textsBySignature(const std::string& signature) = 0;
    // The new run's id, 0 when a run of its identity is stored already.
    virtual int64_t insertRun(const Run& run, const RunTexts& texts) = 0;
    virtual void insertAlias(const std::string& identity, int64_t runId) = 0;
    virtual void moveAliases(int64_t fromRun, int64_t toRun) = 0;
    virtual void deleteRun(int64_t runId) = 0;
};

class ImportSequence {
public:
    // askAlways: ask whether a run is known before every insert, not only
    // where records or aliases may describe it (a store whose insert
    // conflicts cost something, such as numbers of an identity sequence).
    ImportSequence(ImportQueries& queries, bool askAlways);
    void add(const Run& run, const RunTexts& texts);
    const ImportSummary& summary() const { return summary_; }

private:
    ImportQueries& q_;
    const bool askAlways_;
    bool hasRecords_ = false;
    bool hasAliases_ = false;
    ImportSummary summary_;
};

}  // namespace logbook
