/*
 * Sends PostgreSQL URLs to that back end and takes every other location as a SQLite path.
 */
#include "logbook/storing/store.h"
#include "logbook/storing/store_url.h"

namespace logbook {

std::unique_ptr<Store> openStore(const std::string& where, const StoreOptions& options) {
    if (isPostgresUrl(where)) return openPostgresStore(where, options);
    return openSqliteStore(sqlitePathOf(where), options);
}

}  // namespace logbook
