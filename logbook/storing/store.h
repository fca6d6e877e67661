// Where the logbook keeps its runs. Store is the interface every back end
// provides with the same schema (schema.h): SQLite is the embedded default,
// PostgreSQL the database many machines share. openStore chooses the back
// end by the location's form. Failures throw StoreError with a message for
// the user; a message never shows a password.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "logbook/model.h"
#include "logbook/storing/stored_form.h"

namespace logbook {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A commit whose outcome is unknown: the connection was lost while the
// server committed.
class StoreCommitInDoubt : public StoreError {
public:
    using StoreError::StoreError;
};

struct ImportSummary {
    int added = 0;             // new runs stored
    int duplicates = 0;        // already stored (the same block or record)
    int describedByRecord = 0; // text blocks whose run a stored record describes
    int replaced = 0;          // text runs replaced by the record of the same run
};

struct RenameSummary {
    int64_t runs = 0;     // runs that moved
    bool merged = false;  // the new name was a machine already
};

struct StoredRun {
    int64_t id = 0;
    Run run;
    std::string encodedTests;  // a back end's form of the tests while it loads them (PostgreSQL)
};

// Which runs: every field that is set must match; limit 0 means no limit.
struct RunFilter {
    std::string machine;
    std::string program;
    std::string state;
    std::vector<int64_t> ids;
    int64_t limit = 0;
    bool withSetup = true;  // false: leave each run's setup and settings empty (faster)
};

// One line of a listing: the run without its tests and setup.
struct RunSummary {
    int64_t id = 0;
    std::string machine, program, version, sortTime, state, error, sourceFile;
    std::string backend = kX11;
    int bits = 0;
    int sourceLine = 0;
    int tests = 0;
    SourceKind source = SourceKind::text;
};

// One import: the runs of one file, stored in one transaction. A run
// already stored (by identity) is skipped; a text run whose record is
// stored is recorded as described by it; a record replaces the text run of
// the same run. Nothing is kept unless commit() is called.
class Importer {
public:
    virtual ~Importer() = default;
    // texts: runTexts(run), made beforehand.
    virtual void add(const Run& run, const RunTexts& texts) = 0;
    void add(const Run& run) { add(run, runTexts(run)); }
    virtual ImportSummary commit() = 0;
};

class Store {
public:
    virtual ~Store() = default;
    virtual int schemaVersion() = 0;
    virtual std::unique_ptr<Importer> beginImport() = 0;
    // The runs as one import.
    ImportSummary importRuns(const std::vector<Run>& runs) {
        auto importer = beginImport();
        for (const Run& r : runs) importer->add(r);
        return importer->commit();
    }
    // Newest first.
    virtual std::vector<RunSummary> listRuns(const RunFilter& filter) = 0;
    virtual int64_t countRuns(const RunFilter& filter) = 0;
    std::optional<StoredRun> loadRun(int64_t id) {
        RunFilter filter;
        filter.ids = {id};
        auto runs = loadRuns(filter);
        if (runs.empty()) return std::nullopt;
        return std::move(runs.front());
    }
    // Full runs matching the filter, newest first.
    virtual std::vector<StoredRun> loadRuns(const RunFilter& filter) = 0;
    // A machine's newest complete run of each program, bits and back end,
    // by program, the larger bits first, X11 before Wayland (the back
    // ends' names in descending order).
    virtual std::vector<StoredRun> latestRuns(const std::string& machine) = 0;
    // The names of the machines that have runs, in byte order.
    virtual std::vector<std::string> machines() = 0;
    // Gives the runs of machine from to machine to, in one transaction:
    // from is renamed, or, when to exists already, its runs join to's and
    // from is gone. nullopt when there is no machine from.
    virtual std::optional<RenameSummary> renameMachine(const std::string& from, const std::string& to) = 0;
};

// How a command uses the store. read: it must exist and is opened
// read-only, never created or migrated (an older schema is read when its
// tables serve the queries). update: it must exist; its schema is brought
// up to date. create: as update, and a missing SQLite file (and its
// folder) is made.
enum class StoreAccess { read, update, create };

struct StoreOptions {
    StoreAccess access = StoreAccess::create;
    // PostgreSQL: how long connecting and a statement's wait for a lock
    // may take, in seconds (a statement may run twice as long); 0 for no
    // limit.
    int waitSeconds = 30;
};

// The schema of a store is read by commands from this version on: the
// later steps add indexes, and the back end's column, which a read of an
// older store takes as X11. A step that changes what the queries read in
// another way raises it.
inline constexpr int kOldestReadableSchema = 1;

// Opens the SQLite store at path.
std::unique_ptr<Store> openSqliteStore(const std::string& path, const StoreOptions& options = {});

// Connects to the PostgreSQL database of a postgresql:// URL. The URL must
// carry no password: libpq reads it from ~/.pgpass or PGPASSWORD.
std::unique_ptr<Store> openPostgresStore(const std::string& url, const StoreOptions& options = {});

// The store at a location: a postgresql:// (or postgres://) URL, else a
// SQLite file given as sqlite:PATH or as a plain path.
std::unique_ptr<Store> openStore(const std::string& where, const StoreOptions& options = {});

// $XDG_DATA_HOME/display-speed-suite/logbook.sqlite, XDG_DATA_HOME defaulting to
// ~/.local/share.
std::string defaultStorePath();

}  // namespace logbook
