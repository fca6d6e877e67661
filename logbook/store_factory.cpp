/*
 * Picks the back end from the store's address: PostgreSQL for its URLs, otherwise SQLite.
 */
#include "logbook/store.h"
#include "logbook/store_url.h"

namespace logbook {

std::unique_ptr<Store> openStore(const std::string& where) {
    if (isPostgresUrl(where)) return openPostgresStore(where);
    return openSqliteStore(sqlitePathOf(where));
}

}  // namespace logbook
