// Log time stamps: day/month/year hour:minute:second, no leading zeros,
// ending in a blank and a line feed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "support/local_time.h"

namespace {

// struct tm counts years from 1900 and months from 0, so 2024 and 1 are stored as 124 and 0.
// Fields not set here, such as the weekday, stay zero.
struct tm makeTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

TEST(FormatLocalTime, FormatsWithoutLeadingZeros) {
    char text[64];
    support::formatLocalTime(text, sizeof text, makeTime(2024, 1, 3, 9, 7, 5));
    EXPECT_STREQ(text, "3/1/2024 9:7:5 \n");
    support::formatLocalTime(text, sizeof text, makeTime(1999, 12, 31, 23, 59, 0));
    EXPECT_STREQ(text, "31/12/1999 23:59:0 \n");
}

TEST(FormatLocalTime, CutsAtTheBufferSize) {
    // Six bytes hold five characters and the closing null, so "3/1/2024" stops after the first
    // digit of the year.
    char text[6] = "xxxxx";
    support::formatLocalTime(text, sizeof text, makeTime(2024, 1, 3, 9, 7, 5));
    EXPECT_STREQ(text, "3/1/2");
}

TEST(FormatLocalTime, CurrentTimeIsWellFormed) {
    char text[64];
    const time_t before = std::time(nullptr);
    support::formatLocalTime(text, sizeof text);
    int day, month, year, hour, minute, second;
    char blank, lineFeed;
    // %c does not skip blanks as %d does, so the last two conversions read the blank and the line
    // feed themselves; 8 is six numbers and two characters.
    ASSERT_EQ(std::sscanf(text, "%d/%d/%d %d:%d:%d%c%c", &day, &month, &year, &hour, &minute, &second, &blank,
                          &lineFeed),
              8)
        << text;
    EXPECT_EQ(blank, ' ');
    EXPECT_EQ(lineFeed, '\n');
    struct tm now{};
    localtime_r(&before, &now);
    EXPECT_EQ(year, now.tm_year + 1900);
    // A struct tm may hold second 60 for a leap second.
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60);
}

}  // namespace

namespace {

TEST(CtimeText, TheCLibraryFormInLocalTime) {
    // The expected texts are in UTC; tzset makes the C library take up the new zone, which stays
    // set for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(support::ctimeText(0), "Thu Jan  1 00:00:00 1970\n");
    EXPECT_EQ(support::ctimeText(1797934312), "Tue Dec 22 10:11:52 2026\n");
}

}  // namespace
