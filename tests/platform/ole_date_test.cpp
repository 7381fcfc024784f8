// Self
#include "platform/ole_date.h"

// std
#include <cmath>
#include <limits>
// GoogleTest
#include <gtest/gtest.h>

TEST(OleDate, DaysSinceTheEndOf1899InLocalTime)
{
    struct Row {
        const char *name;
        QDateTime local;
        double ole;
    } rows[] = {
        {"the epoch", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {"two days later", QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {"noon of 1 January 2000", QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5},
        {"6 a.m. the day before the epoch", QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    // The whole part counts days and the fraction's size is the time of day, below zero too: 6
    // a.m. on day -1 is -1.25, not -0.75.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(platform::toOleDate(r.local), r.ole);
        EXPECT_EQ(platform::fromOleDate(r.ole), r.local);
    }
    // An invalid date gives 0, the same number as the epoch, so it cannot be told from it
    // afterwards.
    EXPECT_EQ(platform::toOleDate(QDateTime()), 0);
    EXPECT_FALSE(platform::fromOleDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(platform::fromOleDate(1e9).isValid());
    // A value rounding up to midnight is the next day, not a 24:00 time.
    EXPECT_EQ(platform::fromOleDate(2.9999999999), QDateTime(QDate(1900, 1, 2), QTime(0, 0)));
    // QDateTime keeps whole milliseconds, about 1.2e-8 of a day, so the round trip is held to
    // 1e-7, not to equality.
    const double now = platform::currentOleDate();
    EXPECT_LT(std::fabs(platform::toOleDate(platform::fromOleDate(now)) - now), 1e-7);
}
