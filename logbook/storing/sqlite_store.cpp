// The SQLite back end of the store. Every statement is prepared with
// placeholders and bound: nothing read from a log ever becomes SQL text.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "logbook/storing/import_sequence.h"
#include "logbook/storing/schema.h"
#include "logbook/storing/store.h"
#include "logbook/storing/stored_form.h"
#include "support/run_record.h"

namespace logbook {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One prepared statement, owned from construction to destruction and not copyable, since two
// owners would finalize it twice. Placeholders count from 1, columns from 0. The order of use is
// bind, step, reset, then bind again: SQLite refuses to bind a statement that was stepped to a row
// and not reset. Failures throw StoreError with the connection's message.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // The length -1 makes SQLite read the SQL up to its terminating zero. On failure stmt_
        // stays null, so the throw leaves nothing to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary may be passed, as
        // latestRuns does with groups.text(0).
        check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Binds text without a copy: it must stay as it is until the statement
    // is reset.
    Statement& bindKept(int i, std::string_view text) {
        // SQLITE_STATIC makes SQLite keep just the pointer. The length goes with it, so the view
        // needs no terminating zero.
        check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
        return *this;
    }
    Statement& bind(int i, int64_t value) {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    Statement& bind(int i, int value) { return bind(i, static_cast<int64_t>(value)); }
    Statement& bind(int i, const std::optional<double>& value) {
        // A missing value is bound as NULL, which real() reads back as a missing value.
        check(value ? sqlite3_bind_double(stmt_, i, *value) : sqlite3_bind_null(stmt_, i));
        return *this;
    }
    // True while there is a row.
    bool step() {
        // A result that is neither a row nor the end throws, for instance when another connection
        // still holds a lock after the busy timeout.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }
    void run() {
        // Rows, if the statement gives some, are passed over; the reset then makes it ready for
        // its next values.
        while (step()) {
        }
        reset();
    }
    void reset() {
        // sqlite3_reset alone keeps the bound values. Clearing them too lets go of the pointers
        // given to bindKept and bindBlobKept, and a placeholder not bound again reads as NULL.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // The text is fetched before its length, because sqlite3_column_bytes then counts the
        // UTF-8 form just made. Taking the length keeps zero bytes inside the text; NULL gives an
        // empty string.
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    // Valid until the next step or reset.
    std::string_view blobView(int column) const {
        // SQLite gives a null pointer both for NULL and for a blob of no bytes; either becomes an
        // empty view.
        const void* b = sqlite3_column_blob(stmt_, column);
        return b ? std::string_view(static_cast<const char*>(b), sqlite3_column_bytes(stmt_, column)) : std::string_view();
    }
    // Binds bytes without a copy: they must stay as they are until the
    // statement is reset.
    Statement& bindBlobKept(int i, std::string_view bytes) {
        check(sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC));
        return *this;
    }
    std::optional<double> real(int column) const {
        // sqlite3_column_double turns NULL into 0.0, so the type is asked first to keep a missing
        // value apart from a zero.
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(stmt_, column);
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("cannot bind a value: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};







// The columns readRun reads; without the setups, empty settings and setup
// in their places, so that their table need not be joined. backend: the
// back end's column, or its value in a store of an older schema.
std::string runColumns(const char* backend, bool withSetup = true) {
    // readRun fetches these by position, from r.id at 0 to the back end at 19. A column added or
    // moved here must be moved there too; the two empty strings keep positions 15 and 16 filled.
    return std::string("r.id, m.name, r.program, r.version, r.bits, r.start_utc, r.start_local, r.end_utc, "
                       "r.end_local, r.state, r.error, r.source_kind, r.source_file, r.source_line, r.command_line, ") +
           (withSetup ? "r.settings, u.setup" : "'', ''") + ", r.identity, r.results, " + backend;
}

// "file:" URI of a path, for the open flags only a URI can carry.
std::string fileUri(const std::string& path, const char* parameters) {
    std::string out = "file:";
    for (unsigned char c : path) {
        // Other bytes are escaped, among them ?, # and %, which would otherwise end the path or
        // start an escape in the URI. The path "/a b" with immutable=1 gives
        // "file:/a%20b?immutable=1".
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out + "?" + parameters;
}

// A logbook in one SQLite file, over one connection. The constructor opens and checks the file
// and, unless the access is read, brings its schema up to date, so the queries can rely on the
// tables. Row ids of machines, tests and setups are cached for imports and test names for reads;
// forgetIds empties these caches when a rename or a rollback may have made them stale.
class SqliteStore : public Store {
public:
    SqliteStore(const std::string& path, StoreAccess access) : path_(path) {
        // Before SQLite's first use: no count of its memory, which would
        // take a lock at every allocation (an import makes millions).
        static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        (void)configured;
        std::error_code ec;
        const fs::path file(path);
        if (access != StoreAccess::create) {
            // The open for writing below passes SQLITE_OPEN_CREATE whatever the access, so a
            // mistyped path has to be stopped here, or an empty store would be made in its place.
            if (!fs::exists(file, ec))
                throw StoreError("no logbook at " + path + " (an import makes one; check --db or LOGBOOK_DB)");
            if (fs::is_directory(file, ec)) throw StoreError("the logbook " + path + " is a directory");
        } else if (!file.parent_path().empty()) {
            // The error code is not looked at: if the folder could not be made, the open below
            // fails and reports it.
            fs::create_directories(file.parent_path(), ec);
        }
        if (access == StoreAccess::read) {
            openForReading();
        } else {
            open(path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        }
        // A statement waits up to five seconds for another connection's lock before it fails as
        // busy.
        sqlite3_busy_timeout(db_, 5000);
        try {
            exec("PRAGMA foreign_keys = ON");
            // A negative size counts KiB instead of pages: 65536 KiB are 64 MiB.
            exec("PRAGMA cache_size = -65536");
            // Sorts stay in memory: a temporary file costs a compare of all
            // of a machine's runs more than the sort itself.
            exec("PRAGMA temp_store = MEMORY");
            if (access == StoreAccess::read) {
                checkReadable();
            } else {
                // On a read-only file or mount SQLite opens the file for
                // reading only and says so only at the first write.
                if (sqlite3_db_readonly(db_, "main") == 1) throw StoreError("it cannot be written");
                // With a write-ahead log, readers can go on while an import writes.
                exec("PRAGMA journal_mode = WAL");
                // In this journal mode NORMAL does not sync at each commit: a power loss may undo
                // the last commits but leaves the database consistent.
                exec("PRAGMA synchronous = NORMAL");
                migrate();
            }
            // A store that went through migrate has the column, so this concerns stores opened for
            // reading. The inner quotes belong to the value: it is put into the SQL as a literal
            // where r.backend would name a missing column.
            if (schemaVersion() < kBackendSchema) backend_ = "'x11'";
        } catch (const StoreError& e) {
            // The destructor does not run for an object whose constructor throws, so the
            // connection is closed here.
            sqlite3_close(db_);
            db_ = nullptr;
            const std::string folder = file.parent_path().string();
            // A path without a folder part lies in the current directory. The next line reads the
            // errno this call leaves.
            const bool readOnlyFolder = ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
            const std::string why = readOnlyFolder ? std::strerror(errno) : "";
            throw StoreError("logbook " + path + ": " + e.what() +
                             (access != StoreAccess::read && readOnlyFolder ? " (its folder cannot be written: " + why + ")"
                                                                            : ""));
        }
    }
    ~SqliteStore() override { sqlite3_close(db_); }

    int schemaVersion() override {
        Statement s(db_, "SELECT version FROM schema_version");
        // A schema_version table without a row counts as version 0, below the first migration. The
        // table itself must exist, or preparing the statement throws.
        return s.step() ? static_cast<int>(s.integer(0)) : 0;
    }

    std::unique_ptr<Importer> beginImport() override;

    std::vector<RunSummary> listRuns(const RunFilter& filter) override {
        std::vector<RunSummary> out;
        // The indexes below follow this select list. A test takes 12 bytes of results, so a blob
        // of 36 bytes counts as 3 tests without being decoded. Among runs of one sort_time the
        // higher id comes first, which keeps the order, and so the cut the limit makes, definite.
        Statement s(db_, (std::string("SELECT r.id, m.name, r.program, r.version, r.bits, r.sort_time, r.state, "
                                      "r.error, r.source_file, r.source_line, r.source_kind, length(r.results) / 12, " +
                                      std::string(backend_) + " FROM runs r JOIN machines m ON m.id = r.machine_id") +
                          whereOf(filter) + " ORDER BY r.sort_time DESC, r.id DESC LIMIT ?4")
                             .c_str());
        bindFilter(s, filter);
        while (s.step()) {
            RunSummary r;
            r.id = s.integer(0);
            r.machine = s.text(1);
            r.program = s.text(2);
            r.version = s.text(3);
            r.bits = static_cast<int>(s.integer(4));
            r.sortTime = s.text(5);
            r.state = s.text(6);
            r.error = s.text(7);
            r.sourceFile = s.text(8);
            r.sourceLine = static_cast<int>(s.integer(9));
            r.source = s.text(10) == "record" ? SourceKind::record : SourceKind::text;
            r.tests = static_cast<int>(s.integer(11));
            r.backend = s.text(12);
            out.push_back(std::move(r));
        }
        return out;
    }

    int64_t countRuns(const RunFilter& filter) override {
        // The condition ?4 = ?4 holds for every run. It is there so that the statement has a
        // fourth placeholder, as bindFilter binds four values; the limit does not affect the
        // count.
        Statement s(db_,
                    ("SELECT count(*) FROM runs r" + whereOf(filter) + " AND ?4 = ?4").c_str());
        bindFilter(s, filter);
        return s.step() ? s.integer(0) : 0;
    }

    std::vector<StoredRun> loadRuns(const RunFilter& filter) override {
        std::vector<StoredRun> out;
        // Given ids take the place of the machine, program, state and limit of the filter. The
        // runs come in the order of the ids; an id without a run is left out, and one given twice
        // gives its run twice.
        if (!filter.ids.empty()) {
            Statement s(db_, ("SELECT " + runColumns(backend_) +
                              " FROM runs r JOIN machines m ON m.id = r.machine_id JOIN setups u ON u.id = r.setup_id WHERE r.id = ?1").c_str());
            for (int64_t id : filter.ids) {
                s.bind(1, id);
                if (s.step()) out.push_back(readRun(s, filter.withSetup));
                s.reset();
            }
        } else {
            // Without the setups their table is not read at all.
            const char* setups = filter.withSetup ? " JOIN setups u ON u.id = r.setup_id" : "";
            Statement s(db_, ("SELECT " + runColumns(backend_, filter.withSetup) + " FROM runs r JOIN machines m ON m.id = r.machine_id" +
                              setups + whereOf(filter) + " ORDER BY r.sort_time DESC, r.id DESC LIMIT ?4")
                                 .c_str());
            bindFilter(s, filter);
            while (s.step()) out.push_back(readRun(s, filter.withSetup));
        }
        return out;
    }

    // The newest complete run of each combination of program, bits and back end on the machine.
    // The first statement lists the combinations, the second is run once for each. A program timed
    // at 64 and 32 bits on one back end gives two runs, the 64-bit one first.
    std::vector<StoredRun> latestRuns(const std::string& machine) override {
        std::vector<StoredRun> out;
        const std::string backend = backend_;
        // With an older schema the back end here is the literal 'x11', the same in each row, so
        // the groups differ by program and bits alone. The 3 in ORDER BY means the third column,
        // which works for a column and a literal alike.
        Statement groups(db_, ("SELECT DISTINCT r.program, r.bits, " + backend +
                               " FROM runs r JOIN machines m ON m.id = r.machine_id "
                               "WHERE m.name = ?1 AND r.state = 'complete' ORDER BY r.program, r.bits DESC, 3 DESC")
                                  .c_str());
        Statement newest(db_, ("SELECT " + runColumns(backend_) +
                               " FROM runs r JOIN machines m ON m.id = r.machine_id JOIN setups u ON u.id = r.setup_id "
                               "WHERE m.name = ?1 AND r.program = ?2 AND r.bits = ?3 AND " + backend +
                               " = ?4 AND r.state = 'complete' ORDER BY r.sort_time DESC, r.id DESC LIMIT 1")
                                  .c_str());
        groups.bind(1, machine);
        while (groups.step()) {
            // All four values are bound on each pass, because the reset at its end clears them.
            newest.bind(1, machine).bind(2, groups.text(0)).bind(3, groups.integer(1)).bind(4, groups.text(2));
            if (newest.step()) out.push_back(readRun(newest));
            newest.reset();
        }
        return out;
    }

    std::vector<std::string> machines() override {
        std::vector<std::string> out;
        // A machine row can be without runs: insertRun looks up or makes the machine before the
        // insert finds out that the run is stored already. EXISTS leaves such names out.
        Statement s(db_, "SELECT m.name FROM machines m WHERE EXISTS (SELECT 1 FROM runs r WHERE r.machine_id = m.id) ORDER BY m.name");
        while (s.step()) out.push_back(s.text(0));
        return out;
    }

    // For the importer.
    sqlite3* db() const { return db_; }
    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // SQLite allocates the message, and sqlite3_free must release it, so it is copied
            // before the throw.
            const std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreError(why);
        }
    }

    // Must follow each rollback that may have undone inserts: a cached id whose row is gone would
    // otherwise go into later runs. The maps fill again on demand.
    void forgetIds() {
        machineIds_.clear();
        testIds_.clear();
        setupIds_.clear();
        testNames_.clear();
    }

    // The row id of a setup, made when missing. The digest alone identifies it, in the cache as in
    // the table; the setup text is used just for a new row.
    int64_t setupId(const std::string& setup, const std::string& digest) {
        const auto it = setupIds_.find(digest);
        if (it != setupIds_.end()) return it->second;
        Statement find(db_, "SELECT id FROM setups WHERE digest = ?1");
        find.bind(1, digest);
        int64_t id = 0;
        if (find.step()) {
            id = find.integer(0);
        } else {
            Statement insert(db_, "INSERT INTO setups (digest, setup) VALUES (?1, ?2)");
            insert.bind(1, digest).bind(2, setup).run();
            // Read right after the insert, before another insert on this connection can change it.
            id = sqlite3_last_insert_rowid(db_);
        }
        setupIds_[digest] = id;
        return id;
    }

    // The row id of a machine by its exact name, made when missing. Inserts by this method belong
    // to the caller's transaction.
    int64_t machineId(const std::string& name) {
        const auto it = machineIds_.find(name);
        if (it != machineIds_.end()) return it->second;
        Statement find(db_, "SELECT id FROM machines WHERE name = ?1");
        find.bind(1, name);
        int64_t id = 0;
        if (find.step()) {
            id = find.integer(0);
        } else {
            Statement insert(db_, "INSERT INTO machines (name) VALUES (?1)");
            insert.bind(1, name).run();
            id = sqlite3_last_insert_rowid(db_);
        }
        machineIds_[name] = id;
        return id;
    }

    // The row id of a test, which is identified by name and unit together. The cache holds one
    // unit for each name.
    int64_t testId(const std::string& name, const std::string& unit) {
        const auto it = testIds_.find(name);
        if (it != testIds_.end() && it->second.first == unit) return it->second.second;
        Statement find(db_, "SELECT id FROM tests WHERE name = ?1 AND unit = ?2");
        find.bind(1, name).bind(2, unit);
        int64_t id = 0;
        if (find.step()) {
            id = find.integer(0);
        } else {
            Statement insert(db_, "INSERT INTO tests (name, unit) VALUES (?1, ?2)");
            insert.bind(1, name).bind(2, unit).run();
            id = sqlite3_last_insert_rowid(db_);
        }
        // The first unit seen for a name keeps its place in the cache. The same name with another
        // unit is looked up in the table at each call, so both get their own id.
        if (it == testIds_.end()) testIds_[name] = {unit, id};
        return id;
    }

    // Gives nullopt when no machine has the old name. If the new name is free the row is renamed;
    // if another machine has it, the runs move there and merged is set. The count is taken before
    // the move: merging 3 runs into a machine with 5 reports 3. A failure undoes all of it.
    std::optional<RenameSummary> renameMachine(const std::string& from, const std::string& to) override {
        exec("BEGIN IMMEDIATE");
        try {
            std::optional<RenameSummary> out;
            Statement find(db_, "SELECT id FROM machines WHERE name = ?1");
            find.bind(1, from);
            if (find.step()) {
                const int64_t fromId = find.integer(0);
                // The statement must be reset before it can be bound to the other name.
                find.reset();
                out.emplace();
                Statement count(db_, "SELECT count(*) FROM runs WHERE machine_id = ?1");
                count.bind(1, fromId);
                out->runs = count.step() ? count.integer(0) : 0;
                find.bind(1, to);
                if (find.step()) {
                    const int64_t toId = find.integer(0);
                    find.reset();
                    out->merged = true;
                    // The runs move before the old machine is deleted: with foreign keys on, a
                    // machine that runs still refer to cannot be deleted.
                    Statement move(db_, "UPDATE runs SET machine_id = ?2 WHERE machine_id = ?1");
                    move.bind(1, fromId).bind(2, toId).run();
                    Statement drop(db_, "DELETE FROM machines WHERE id = ?1");
                    drop.bind(1, fromId).run();
                } else {
                    find.reset();
                    Statement rename(db_, "UPDATE machines SET name = ?2 WHERE id = ?1");
                    rename.bind(1, fromId).bind(2, to).run();
                }
            }
            exec("COMMIT");
            // machineIds_ may still map the old name to an id that now has another name or is
            // deleted.
            forgetIds();
            return out;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            forgetIds();
            throw;
        }
    }

private:
    void open(const char* name, int flags) {
        // SQLITE_OPEN_NOMUTEX leaves out SQLite's lock on the connection, so a store must not be
        // used by two threads at once.
        if (sqlite3_open_v2(name, &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // A failed open mostly still gives a handle, which holds the message and has to be
            // closed; it is null when there was no memory for it.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open the logbook " + path_ + ": " + why);
        }
    }

    // Read-only. A store in write-ahead-log mode needs its -shm file to be
    // read: in a folder that cannot be written (a read-only mount), with
    // no log of changes beside it, the file is read as one that cannot
    // change instead.
    void openForReading() {
        open(path_.c_str(), SQLITE_OPEN_READONLY);
        // SQLite opens files lazily, so a first small read is needed to show whether this one can
        // be read.
        const int rc = sqlite3_exec(db_, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        // Copied before the close, which frees the message's memory.
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        std::string folder = fs::path(path_).parent_path().string();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        const auto walSize = fs::file_size(path_ + "-wal", ec);
        // A log that is missing or empty holds no changes the main file lacks.
        const bool pendingChanges = !ec && walSize > 0;
        // The low byte is the primary result code; an extended code carries its detail above it,
        // so 14 + 5 * 256 still counts as SQLITE_CANTOPEN. The fallback is kept for that failure
        // in a folder that cannot be written; other failures are reported as they are.
        if ((rc & 0xff) != SQLITE_CANTOPEN || ::access(folder.c_str(), W_OK) == 0)
            throw StoreError("cannot read the logbook " + path_ + ": " + why);
        if (pendingChanges)
            throw StoreError("cannot read the logbook " + path_ + " in a folder that cannot be written: its log of "
                             "recent changes (" + path_ + "-wal) needs a -shm file beside it; open it once where it "
                             "can be written");
        // With immutable=1 SQLite takes no locks and does not look for changes or a log, so it
        // needs no -shm file. That is why pending changes were refused above: they would be
        // silently left out.
        open(fileUri(path_, "immutable=1").c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }

    // A read finds its tables: the store must be a logbook of a schema
    // this logbook reads.
    void checkReadable() {
        Statement table(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
        if (!table.step()) {
            Statement any(db_, "SELECT count(*) FROM sqlite_master");
            // Tells a database with nothing in it yet from one that belongs to some other program.
            const bool empty = !any.step() || any.integer(0) == 0;
            throw StoreError(empty ? "it holds no logbook yet; an import makes one"
                                   : "it is no logbook (it has no schema_version table)");
        }
        const int version = schemaVersion();
        const int newest = kMigrations[std::size(kMigrations) - 1].version;
        if (version > newest)
            throw StoreError("its schema is version " + std::to_string(version) + ", newer than this logbook knows (" +
                             std::to_string(newest) + ")");
        if (version < kOldestReadableSchema)
            throw StoreError("its schema is version " + std::to_string(version) +
                             ", older than this logbook reads; run an import to upgrade it");
    }

    void migrate() {
        // Most opens find the schema up to date and take no write lock.
        {
            Statement table(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
            // A version newer than the last migration does not match here either; it is refused
            // inside the transaction below.
            if (table.step() && schemaVersion() == kMigrations[std::size(kMigrations) - 1].version) return;
        }
        // IMMEDIATE takes the write lock at the start, so two processes cannot both apply the same
        // migration.
        exec("BEGIN IMMEDIATE");
        try {
            exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            // Read again under the lock: another process may have migrated the store since the
            // check above. A new store has version 0.
            int version = schemaVersion();
            const int newest = kMigrations[std::size(kMigrations) - 1].version;
            if (version > newest)
                throw StoreError("its schema is version " + std::to_string(version) +
                                 ", newer than this logbook knows (" + std::to_string(newest) + ")");
            bool any = false;
            for (const Migration& m : kMigrations) {
                // kMigrations must stay in rising order of version. A store at version 2 skips the
                // first two steps and gets the third.
                if (m.version <= version) continue;
                exec(m.sql);
                version = m.version;
                any = true;
            }
            if (any) {
                // The old row is deleted first, so the table holds a single version for
                // schemaVersion to read. It changes in the same transaction as the tables.
                exec("DELETE FROM schema_version");
                Statement s(db_, "INSERT INTO schema_version (version) VALUES (?1)");
                s.bind(1, version).run();
            }
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // The WHERE clause of a filter: fixed fragments, one for each field that
    // is set, each with its own numbered placeholder. Only the choice of
    // fragments depends on the filter; its values are always bound, so the
    // query planner can use the time and the machine indexes.
    static std::string whereOf(const RunFilter& f) {
        // The condition that is always true lets each fragment begin with AND, whichever come
        // first.
        std::string where = " WHERE 1 = 1";
        // For a name no machine has, the subquery gives NULL, the comparison is not true, and no
        // run matches.
        if (!f.machine.empty()) where += " AND r.machine_id = (SELECT id FROM machines WHERE name = ?1)";
        if (!f.program.empty()) where += " AND r.program = ?2";
        if (!f.state.empty()) where += " AND r.state = ?3";
        return where;
    }

    static void bindFilter(Statement& s, const RunFilter& f) {
        // All four are bound even when the clause leaves some out. SQLite accepts each number up
        // to the highest in the statement, so a statement used with this must contain ?4. A limit
        // of 0 or less becomes -1, which SQLite takes as no limit.
        s.bind(1, f.machine).bind(2, f.program).bind(3, f.state).bind(4, f.limit > 0 ? f.limit : int64_t{-1});
    }

    // Builds a run from the statement's current row, by the positions runColumns lays down.
    // withSetup must be what runColumns was given, or false to leave settings and setup as empty
    // objects though they were read.
    StoredRun readRun(const Statement& s, bool withSetup = true) {
        StoredRun out;
        out.id = s.integer(0);
        Run& r = out.run;
        r.machine = s.text(1);
        r.program = s.text(2);
        r.version = s.text(3);
        r.bits = static_cast<int>(s.integer(4));
        r.startUtc = s.text(5);
        r.startLocal = s.text(6);
        r.endUtc = s.text(7);
        r.endLocal = s.text(8);
        // A state name that is not known reads as an error instead of making the whole run
        // unreadable.
        r.state = support::runStateFromName(s.text(9)).value_or(RunState::error);
        r.error = s.text(10);
        r.source = s.text(11) == "record" ? SourceKind::record : SourceKind::text;
        r.sourceFile = s.text(12);
        r.sourceLine = static_cast<int>(s.integer(13));
        r.commandLine = s.text(14);
        // With exceptions turned off, text that is no JSON gives a discarded value, which is
        // replaced by an empty object below.
        r.settings = withSetup ? json::parse(s.text(15), nullptr, false) : json::object();
        r.setup = withSetup ? json::parse(s.text(16), nullptr, false) : json::object();
        if (r.settings.is_discarded()) r.settings = json::object();
        if (r.setup.is_discarded()) r.setup = json::object();
        r.identity = s.text(17);
        r.backend = s.text(19);
        // The view points into the current row and is used up before the caller steps or resets
        // the statement. testName may run a query meanwhile, but on a statement of its own.
        const std::string_view blob = s.blobView(18);
        r.tests.reserve(blob.size() / 12);
        forEachResult(blob, [&](uint32_t id, std::optional<double> value) {
            const auto* name = testName(id);
            // An id without a row in tests keeps its value under a made-up name: id 7 becomes
            // "test 7" with an empty unit.
            r.tests.push_back({name ? name->first : "test " + std::to_string(id), value, name ? name->second : ""});
        });
        return out;
    }

    // A test's name and unit by its row id, from a copy of the tests table.
    const std::pair<std::string, std::string>* testName(int64_t id) {
        // A miss reads the whole table once, so a run with hundreds of tests costs one query
        // instead of hundreds. An id that is still missing afterwards gives null. The pointer
        // stays valid until forgetIds clears the map.
        auto it = testNames_.find(id);
        if (it == testNames_.end()) {
            Statement all(db_, "SELECT id, name, unit FROM tests");
            while (all.step()) testNames_[all.integer(0)] = {all.text(1), all.text(2)};
            it = testNames_.find(id);
        }
        return it == testNames_.end() ? nullptr : &it->second;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    const char* backend_ = "r.backend";  // the back end of each run, as a column or a value
    // Machine name to row id.
    std::unordered_map<std::string, int64_t> machineIds_;
    std::unordered_map<std::string, std::pair<std::string, int64_t>> testIds_;  // name -> unit, id
    // Setup digest to row id.
    std::unordered_map<std::string, int64_t> setupIds_;
    // Row id to name and unit, the reverse of testIds_, filled by testName.
    std::unordered_map<int64_t, std::pair<std::string, std::string>> testNames_;
};


// One import as one transaction: the constructor begins it, add passes each run to the
// ImportSequence, which calls back into the queries below, and commit ends it. Going out of scope
// without a commit undoes everything. The statements are prepared once and used again for each
// run, so each query has to leave its statement reset.
class SqliteImporter : public Importer, private ImportQueries {
public:
    explicit SqliteImporter(SqliteStore& store)
        : store_(store),
          db_(store.db()),
          known_(db_, "SELECT 1 FROM runs WHERE identity = ?1 UNION ALL SELECT 1 FROM aliases WHERE identity = ?1"),
          anyRecord_(db_, "SELECT 1 FROM runs WHERE source_kind = 'record' LIMIT 1"),
          anyAlias_(db_, "SELECT 1 FROM aliases LIMIT 1"),
          recordByTime_(db_,
                        "SELECT id FROM runs WHERE program = ?1 AND sort_time BETWEEN ?2 AND ?3 "
                        "AND start_key BETWEEN ?2 AND ?3 AND source_kind = 'record' LIMIT 1"),
          recordBySignature_(db_, "SELECT id FROM runs WHERE signature_hash = ?1 AND source_kind = 'record' LIMIT 1"),
          textByTime_(db_,
                      "SELECT id, identity FROM runs WHERE program = ?1 AND sort_time BETWEEN ?2 AND ?3 "
                      "AND start_key BETWEEN ?2 AND ?3 AND source_kind = 'text'"),
          textBySignature_(db_, "SELECT id, identity FROM runs WHERE signature_hash = ?1 AND source_kind = 'text'"),
          insertRun_(db_,
                     "INSERT INTO runs (identity, machine_id, program, version, bits, start_utc, start_local, "
                     "start_key, end_utc, end_local, sort_time, state, error, source_kind, source_file, "
                     "source_line, signature_hash, command_line, settings, setup_id, results, imported_at, backend) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                     "?18, ?19, ?20, ?21, ?22, ?23) ON CONFLICT (identity) DO NOTHING"),
          insertAlias_(db_, "INSERT OR IGNORE INTO aliases (identity, run_id) VALUES (?1, ?2)"),
          moveAliases_(db_, "UPDATE aliases SET run_id = ?2 WHERE run_id = ?1"),
          deleteRun_(db_, "DELETE FROM runs WHERE id = ?1"),
          importedAt_(support::isoTimeUtc(std::chrono::system_clock::now())) {
        // IMMEDIATE takes the write lock now, so another writer cannot come between the questions
        // of the import and its inserts.
        store_.exec("BEGIN IMMEDIATE");
        open_ = true;
        try {
            // Made after BEGIN, because its constructor asks for stored records and aliases and
            // the answers must hold for the whole transaction. The cast is done here since
            // ImportQueries is a private base, which std::optional could not convert to.
            sequence_.emplace(static_cast<ImportQueries&>(*this), false);
        } catch (...) {
            // The destructor will not run after a throw from the constructor, so the transaction
            // is ended here.
            rollback();
            throw;
        }
    }

    ~SqliteImporter() override {
        if (open_) rollback();
    }

    void add(const Run& run, const RunTexts& texts) override {
        // After a rollback or a commit there is no transaction left, and a further insert would be
        // committed on its own.
        if (!open_) throw StoreError("the import was abandoned after a failure");
        try {
            sequence_->add(run, texts);
        } catch (...) {
            // One failed run undoes the whole import, including the runs added before it.
            rollback();
            throw;
        }
    }

    ImportSummary commit() override {
        try {
            store_.exec("COMMIT");
            // Tells the destructor that there is nothing left to roll back.
            open_ = false;
        } catch (...) {
            rollback();
            throw;
        }
        return sequence_->summary();
    }

private:
    void rollback() {
        if (!open_) return;
        // The result is ignored: after some errors SQLite has already rolled back by itself, and
        // this statement then fails. lastMachineId_ and lastSetupId_ may be stale afterwards, but
        // add refuses further runs.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        open_ = false;
        store_.forgetIds();  // ids made in the transaction are gone with it
    }

    // ---- the queries of the import ----

    static bool any(Statement& s) {
        // One step answers the question; the reset ends the read and frees the statement for its
        // next binding.
        const bool found = s.step();
        s.reset();
        return found;
    }
    bool anyRecord() override { return any(anyRecord_); }
    bool anyAlias() override { return any(anyAlias_); }
    // The statement uses ?1 in both halves, over runs and over aliases, so one binding serves
    // both.
    bool known(const std::string& identity) override { return any(known_.bind(1, identity)); }

    static int64_t firstId(Statement& s) {
        // 0 stands for no row, which is how ImportSequence reads it.
        const int64_t id = s.step() ? s.integer(0) : 0;
        s.reset();
        return id;
    }
    int64_t recordByTime(const std::string& program, const std::string& early, const std::string& late) override {
        // The query limits sort_time, which has an index, as well as start_key, which has none.
        // Times are compared as text, which sorts like time because the bounds have a fixed-width
        // form.
        return firstId(recordByTime_.bind(1, program).bind(2, early).bind(3, late));
    }
    int64_t recordBySignature(const std::string& signature) override {
        return firstId(recordBySignature_.bind(1, signature));
    }

    static std::vector<std::pair<int64_t, std::string>> idsAndIdentities(Statement& s) {
        // All rows are copied out before the reset, so the caller can delete these very runs while
        // going through the list.
        std::vector<std::pair<int64_t, std::string>> out;
        while (s.step()) out.emplace_back(s.integer(0), s.text(1));
        s.reset();
        return out;
    }
    std::vector<std::pair<int64_t, std::string>> textsByTime(const std::string& program, const std::string& early,
                                                             const std::string& late) override {
        return idsAndIdentities(textByTime_.bind(1, program).bind(2, early).bind(3, late));
    }
    std::vector<std::pair<int64_t, std::string>> textsBySignature(const std::string& signature) override {
        return idsAndIdentities(textBySignature_.bind(1, signature));
    }

    void insertAlias(const std::string& identity, int64_t runId) override {
        // With OR IGNORE an identity that is already an alias keeps the run it points to.
        insertAlias_.bind(1, identity).bind(2, runId).run();
    }
    void moveAliases(int64_t fromRun, int64_t toRun) override { moveAliases_.bind(1, fromRun).bind(2, toRun).run(); }
    // Aliases that still refer to the run are deleted with it by the foreign key.
    void deleteRun(int64_t runId) override { deleteRun_.bind(1, runId).run(); }

    // The row ids of a run's tests. Runs of one program mostly have the
    // same tests: the ids are kept by the key of the tests' names, which
    // are then not read again.
    const std::vector<uint32_t>& testIdsOf(const Run& run, uint64_t key) {
        // The number of tests is compared besides the key, so a list of another length is not
        // taken for a match.
        auto known = std::find_if(knownTests_.begin(), knownTests_.end(),
                                  [&](const KnownTests& k) { return k.key == key && k.ids.size() == run.tests.size(); });
        if (known != knownTests_.end()) return known->ids;
        // At most 16 lists are kept. New ones go to the front and a hit does not move its list, so
        // the one dropped is the oldest made.
        if (knownTests_.size() == 16) knownTests_.pop_back();
        KnownTests k{key, {}};
        // The ids stand in the order of run.tests. The reference returned is valid until the next
        // call that adds a list.
        for (const TestValue& t : run.tests) k.ids.push_back(static_cast<uint32_t>(store_.testId(t.name, t.unit)));
        knownTests_.insert(knownTests_.begin(), std::move(k));
        return knownTests_.front().ids;
    }

    int64_t insertRun(const Run& run, const RunTexts& texts) override {
        // assign reuses the memory of the previous run's blob. The copy is needed because the test
        // ids are put into it while texts stays const.
        results_.assign(texts.results);
        numberResults(results_, testIdsOf(run, texts.testsKey));
        // A file's runs mostly share their machine and setup.
        const std::string& machine = run.machine.empty() ? kUnknown : run.machine;
        // A run without a machine name is filed under "unknown". An id of 0 means that none was
        // looked up yet.
        if (machine != lastMachine_ || !lastMachineId_) {
            lastMachineId_ = store_.machineId(machine);
            lastMachine_ = machine;
        }
        // The test for 0 matters on the first run, when lastSetup_ is 0 without standing for a
        // setup.
        if (texts.setupKey != lastSetup_ || !lastSetupId_) {
            lastSetupId_ = store_.setupId(texts.setup, texts.setupDigest);
            lastSetup_ = texts.setupKey;
        }
        // Most values are bound without a copy, which holds because run, texts and the members
        // outlive the run() at the end of the chain, and its reset lets go of the pointers. The
        // numbers match the column list of insertRun_.
        insertRun_.bindKept(1, run.identity)
            .bind(2, lastMachineId_)
            .bindKept(3, run.program)
            .bindKept(4, run.version)
            .bind(5, run.bits)
            .bindKept(6, run.startUtc)
            .bindKept(7, run.startLocal)
            .bindKept(8, texts.startKey)
            .bindKept(9, run.endUtc)
            .bindKept(10, run.endLocal)
            .bindKept(11, texts.sortTime)
            .bindKept(12, std::string_view(support::runStateName(run.state)))
            .bindKept(13, run.error)
            .bindKept(14, std::string_view(sourceName(run.source)))
            .bindKept(15, run.sourceFile)
            .bind(16, run.sourceLine)
            .bindKept(17, texts.signature)
            .bindKept(18, run.commandLine)
            .bindKept(19, texts.settings)
            .bind(20, lastSetupId_)
            .bindBlobKept(21, results_)
            .bindKept(22, importedAt_)
            .bindKept(23, run.backend)
            .run();
        // When the identity is stored already, nothing is inserted and the count of changes is 0.
        // sqlite3_last_insert_rowid would then still give the id of some earlier insert, so the
        // count is checked first.
        return sqlite3_changes(db_) == 1 ? sqlite3_last_insert_rowid(db_) : 0;
    }

    // The store must outlive the importer, which uses its connection and its id caches.
    SqliteStore& store_;
    sqlite3* db_;
    // Members are initialised in the order of their declaration, so these must stay below db_,
    // which prepares them.
    Statement known_, anyRecord_, anyAlias_, recordByTime_, recordBySignature_, textByTime_, textBySignature_, insertRun_,
        insertAlias_, moveAliases_, deleteRun_;
    const std::string importedAt_;
    std::string results_;  // the blob being bound, kept for its memory
    struct KnownTests {
        uint64_t key;  // RunTexts::testsKey
        std::vector<uint32_t> ids;
    };
    std::vector<KnownTests> knownTests_;
    static inline const std::string kUnknown = "unknown";
    std::string lastMachine_;
    uint64_t lastSetup_ = 0;  // RunTexts::setupKey
    int64_t lastMachineId_ = 0, lastSetupId_ = 0;
    bool open_ = false;
    // Optional because it can be made only once the transaction is open, in the constructor's
    // body.
    std::optional<ImportSequence> sequence_;
};

std::unique_ptr<Importer> SqliteStore::beginImport() { return std::make_unique<SqliteImporter>(*this); }

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, const StoreOptions& options) {
    return std::make_unique<SqliteStore>(path, options.access);
}

// The folder for user data: XDG_DATA_HOME if it is an absolute path, else .local/share under HOME,
// else the current directory. An empty or relative XDG_DATA_HOME is passed over, so with
// HOME=/home/u the base is /home/u/.local/share. Nothing is created here; opening with create
// access makes the folders.
std::string defaultStorePath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0]) base = std::string(home) + "/.local/share";
    else base = ".";
    return base + "/display-speed-suite/logbook.sqlite";
}

}  // namespace logbook
