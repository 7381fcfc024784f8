/*
 * Checks that numbers are parsed and written with a decimal point whatever the default locale. The
 * fixture puts a German locale in place around each test and restores the former one. Parsing
 * takes the longest number at the start of the text and reports through a flag whether there was
 * one.
 */
#include "platform/numbers.h"

// std
#include <cmath>
#include <limits>

// Qt
#include <QLocale>

// GoogleTest
#include <gtest/gtest.h>

namespace {

// Numbers in files must not follow the user's locale; run under a comma-decimal one.
class Numbers : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(saved); }
    // Filled when the fixture is constructed, before SetUp changes the default.
    QLocale saved;
};

TEST_F(Numbers, ParseDoubleReadsALeadingCNumber)
{
    struct Case
    {
        const char *text;
        double expected;
        bool ok;
    };
    // What cannot continue the number ends it: "7e+" gives 7 as no digit follows, "0x10" the 0
    // before the x, "1,5" the 1. Overflow gives infinity and still counts as read.
    const Case cases[] = {
        {"0.0002527", 0.0002527, true}, {" \t-1.5e3xyz", -1500.0, true}, {"+.25", 0.25, true},
        {"3.", 3.0, true}, {"1,5", 1.0, true}, {"7e", 7.0, true}, {"7e+", 7.0, true},
        {"1E-2", 0.01, true}, {"", 0.0, false}, {".", 0.0, false}, {"-", 0.0, false},
        {"abc", 0.0, false}, {"inf", 0.0, false}, {"nan", 0.0, false}, {"0x10", 0.0, true},
        {"1e999", std::numeric_limits<double>::infinity(), true}, {"1e-999", 0.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected flag, so a parse that leaves it unset fails.
        bool ok = !c.ok;
        const double v = platform::parseDouble(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_DOUBLE_EQ(v, c.expected);
    }
}

TEST_F(Numbers, IntegerParsesStopAtTheFirstOtherCharacter)
{
    struct Case
    {
        const char *text;
        qint64 expected;
        bool ok;
    };
    // Values out of range stop at the nearest limit and count as read; a blank after the sign
    // leaves no number.
    const Case cases[] = {
        {"12px", 12, true}, {"  -7", -7, true}, {"+3", 3, true}, {"", 0, false}, {"px", 0, false},
        {"- 1", 0, false}, {"99999999999999999999", std::numeric_limits<qint64>::max(), true},
        {"-99999999999999999999", std::numeric_limits<qint64>::min(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        EXPECT_EQ(platform::parseInteger(QString::fromLatin1(c.text), &ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
    // Too large a value becomes the largest one, while -2 wraps to 2^32 - 2. In base 8 the 9 ends
    // the number, and octal 12 is 10.
    EXPECT_EQ(platform::parseUInt32(u"ffffffff", 16), 0xFFFFFFFFu);
    EXPECT_EQ(platform::parseUInt32(u"100000000", 16), 0xFFFFFFFFu);
    EXPECT_EQ(platform::parseUInt32(u"-2", 10), 0xFFFFFFFEu);
    EXPECT_EQ(platform::parseUInt32(u"0x1g", 16), 1u);
    EXPECT_EQ(platform::parseUInt32(u"129", 8), 10u);
}

TEST_F(Numbers, FormatFixedAlwaysUsesAPoint)
{
    EXPECT_EQ(platform::formatFixed(1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(platform::formatFixed(-0.0002527, 7), QStringLiteral("-0.0002527"));
    EXPECT_EQ(platform::formatFixed(1234567.0, 0), QStringLiteral("1234567"));
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5")); // the locale is in effect
}

} // namespace
