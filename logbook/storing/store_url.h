// Store locations as the user writes them: a SQLite file (a plain path or
// sqlite:PATH) or a PostgreSQL URL (postgresql:// or postgres://). A URL
// may name a user, host, port and database, never a password: passwords
// come from ~/.pgpass, PGPASSWORD or libpq's other environment variables.
#pragma once
#include <string>

namespace logbook {

bool isPostgresUrl(const std::string& where);
// True when the URL carries a password, in its user part or as a
// password= parameter.
bool urlHasPassword(const std::string& url);
// The URL with any password taken out, for messages.
std::string urlWithoutPassword(const std::string& url);
// The SQLite path of "sqlite:PATH" or of a plain path.
std::string sqlitePathOf(const std::string& where);

}  // namespace logbook
