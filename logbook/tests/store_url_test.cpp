// Store locations: which back end a location names, and that no message
// built from a URL can show its password.
#include <gtest/gtest.h>

#include "logbook/storing/store_url.h"

namespace logbook {
namespace {

TEST(StoreUrl, PasswordsAreFoundAndTakenOut) {
    struct Case {
        const char* url;
        bool hasPassword;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://lab@db.example/results", false, "postgresql://lab@db.example/results"},
        {"postgresql://lab:s3cret@db.example:5433/results", true, "postgresql://lab@db.example:5433/results"},
        {"postgres://lab:p@ss@db.example/results", true, "postgres://lab@db.example/results"},
        {"postgresql://lab:@db.example/results", true, "postgresql://lab@db.example/results"},
        {"postgresql://db.example:5432/results", false, "postgresql://db.example:5432/results"},
        {"postgresql://db.example/results?password=s3cret", true, "postgresql://db.example/results"},
        {"postgresql://db.example/r?sslmode=require&password=s3cret&connect_timeout=5", true,
         "postgresql://db.example/r?sslmode=require&connect_timeout=5"},
        {"postgresql://lab@db.example/r?application_name=a@b:c", false,
         "postgresql://lab@db.example/r?application_name=a@b:c"},
        {"postgresql:///results", false, "postgresql:///results"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlHasPassword(c.url), c.hasPassword) << c.url;
        EXPECT_EQ(urlWithoutPassword(c.url), c.shown) << c.url;
        EXPECT_FALSE(urlHasPassword(urlWithoutPassword(c.url))) << c.url;
    }
}

TEST(StoreUrl, LocationsChooseTheBackEnd) {
    EXPECT_TRUE(isPostgresUrl("postgresql://lab@h/db"));
    EXPECT_TRUE(isPostgresUrl("postgres://lab@h/db"));
    EXPECT_FALSE(isPostgresUrl("sqlite:/tmp/x.sqlite"));
    EXPECT_FALSE(isPostgresUrl("postgresql.sqlite"));
    EXPECT_EQ(sqlitePathOf("sqlite:/tmp/x.sqlite"), "/tmp/x.sqlite");
    EXPECT_EQ(sqlitePathOf("logbook.sqlite"), "logbook.sqlite");
}

}  // namespace
}  // namespace logbook
