/*
 * Checks the application's free helper functions: conversions between numbers and text, clean-up
 * and filling of message texts, font listing, program launching, icon loading and IPv4 address
 * listing. Fixed inputs are kept in local tables, and SCOPED_TRACE adds the current row to a
 * failure message. The tests share no fixture, but the first changes the process-wide default
 * locale and has to put it back. Fonts and network adapters differ between machines, so those
 * tests check order, counts and agreement with Qt rather than fixed names or addresses.
 */
#include "app/utilities.h"

// Qt
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QLocale>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QWidget>

// GoogleTest
#include <gtest/gtest.h>

namespace {

TEST(Utilities, NumberTextConversions)
{
    // A default-constructed QLocale copies the current default, which is restored below so that
    // later tests don't run in German. German writes a decimal comma, so "1.500000" shows that the
    // conversion ignores the locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(IntToString(-42), QStringLiteral("-42"));
    EXPECT_EQ(LongToString(2147483647L), QStringLiteral("2147483647"));
    EXPECT_EQ(FloatToString(1.5f), QStringLiteral("1.500000"));
    EXPECT_EQ(FloatToString(-0.25f), QStringLiteral("-0.250000"));
    EXPECT_EQ(BoolToString(2), QStringLiteral("1"));
    EXPECT_EQ(BoolToString(0), QStringLiteral("0"));
    // Only the low eight bits count: 300 - 256 = 44, and -1 wraps to 255.
    EXPECT_EQ(ByteToString(300), QStringLiteral("44"));
    EXPECT_EQ(ByteToString(-1), QStringLiteral("255"));
    QLocale::setDefault(saved);

    struct IntCase
    {
        const char *text;
        int expected;
    };
    // Reading skips leading blanks and stops at the first character that is not a digit; text
    // without a leading number gives 0 and overflow clamps to the int limits. The lowest int is a
    // subtraction because 2147483648 alone does not fit an int.
    const IntCase ints[] = {
        {"12px", 12}, {"", 0}, {"  -3", -3}, {"x1", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const IntCase &c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToInt(QString::fromLatin1(c.text)), c.expected);
    }
    EXPECT_DOUBLE_EQ(StringToDouble(u"0.0002527"), 0.0002527);
    // The comma ends the number, so only the 1 is read.
    EXPECT_DOUBLE_EQ(StringToDouble(u"1,5"), 1.0);
    EXPECT_DOUBLE_EQ(StringToDouble(u"none"), 0.0);

    struct ListCase
    {
        const char *text;
        QList<int> expected;
    };
    // Empty pieces are dropped, while a piece that is not a number counts as 0: "a|7" gives 0 and
    // 7.
    const ListCase lists[] = {
        {"1||2|-3", {1, 2, -3}}, {"", {}}, {"|", {}}, {"15300|17001|", {15300, 17001}}, {"a|7", {0, 7}},
    };
    for (const ListCase &c : lists) {
        SCOPED_TRACE(c.text);
        // The 99 must be gone afterwards, even for empty text, which shows that the old content is
        // replaced.
        QList<int> list{99};
        EXPECT_TRUE(ParseIntList(QString::fromLatin1(c.text), &list));
        EXPECT_EQ(list, c.expected);
    }
    EXPECT_FALSE(ParseIntList(u"1", nullptr));
}

TEST(Utilities, ReplaceControlCharsTreatsCrLfAsOne)
{
    struct Case
    {
        QString in, replacement, out;
    };
    // A line feed, tab, vertical tab or form feed is replaced, but a carriage return only together
    // with a following line feed. In "\r\r\n" the first one therefore stays and the remaining pair
    // becomes a single "|".
    const Case cases[] = {
        {"a\r\nb", " ", "a b"}, {"a\nb\tc", " ", "a b c"}, {"lone\rcr", " ", "lone\rcr"},
        {"v\vf\f", "", "vf"}, {"\r\n\r\n", "<br>", "<br><br>"}, {"\r\r\n", "|", "\r|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        QString text = c.in;
        ReplaceControlChars(text, c.replacement);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Utilities, FillPlaceholdersInOrderWithoutFormatting)
{
    struct Case
    {
        QString text;
        QStringList values;
        QString out;
    };
    // Placeholders without a value stay as they are, and surplus values are dropped: "%s%d" with
    // a, b and c gives "ab".
    const Case cases[] = {
        {"%d of %d image(s) copied.\r\n%s", {"1", "2", "disk full"}, "1 of 2 image(s) copied.\r\ndisk full"},
        {"%d image(s) copied to %s.", {"3", "/out/%d%s"}, "3 image(s) copied to /out/%d%s."}, // values stay text
        {"%d of %d", {"5"}, "5 of %d"},
        {"none here %x 100%", {"1"}, "none here %x 100%"},
        {"%s%d", {"a", "b", "c"}, "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FillPlaceholders(c.text, c.values), c.out);
    }
}

TEST(Utilities, FontNamesAreSortedWithoutSymbolFonts)
{
    QStringList names;
    ASSERT_TRUE(EnumerateFontNames(&names));
    ASSERT_FALSE(names.isEmpty()) << "no fonts installed (fonts-dejavu-core)";
    // This comparison is case-sensitive by code unit, so "Z" sorts before "a"; equal neighbours
    // are accepted.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LE(names[i - 1].compare(names[i]), 0) << names[i].toStdString();
    for (const QString &n : names) {
        EXPECT_FALSE(n.contains(QStringLiteral("Webdings")));
        EXPECT_FALSE(n.contains(QStringLiteral("Wingdings")));
    }
    EXPECT_FALSE(EnumerateFontNames(nullptr));
}

TEST(Utilities, RunsProgramsWithoutAShell)
{
    QTemporaryDir tmp;
    // A shell would act on the semicolon and the $(x). The quotes keep the spaces inside one
    // argument, so exactly this name must appear on disk.
    const QString target = tmp.filePath(QStringLiteral("made by touch; not a shell $(x)"));
    ASSERT_TRUE(RunShellCommand(QStringLiteral("/usr/bin/touch"), u'"' + target + u'"', 0, true));
    // Looked up straight after the call, so touch has to be finished when the call returns.
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(RunShellCommand(tmp.filePath(QStringLiteral("no-such-program")), QString(), 0, true));
    EXPECT_FALSE(RunShellCommand(tmp.filePath(QStringLiteral("no-such-program")), QString(), 0, false));
    EXPECT_FALSE(RunShellCommand(QString(), QString(), 0, true));
}

TEST(Utilities, IconsAddressesAndStubs)
{
    QTemporaryDir tmp;
    const QString png = tmp.filePath(QStringLiteral("Viewer.png"));
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    const QIcon icon = LoadIconFromFile(png, 32);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
    EXPECT_TRUE(LoadIconFromFile(tmp.filePath(QStringLiteral("missing.ico")), 32).isNull());

    EXPECT_FALSE(GetSystemErrorText(2).isEmpty());
    QWidget w;
    EXPECT_TRUE(PreventTaskbarPinning(&w));
    EXPECT_FALSE(PreventTaskbarPinning(nullptr));
    EXPECT_TRUE(GetCustomIconFolder().isEmpty());

    // The entry already present must survive, and the returned number includes it. Hence the count
    // is n - 1 below, and address 0 matches addresses[1].
    QStringList addresses{QStringLiteral("kept")};
    const int n = GetLocalIPv4Addresses(&addresses);
    EXPECT_EQ(n, addresses.size());
    EXPECT_EQ(addresses.first(), QStringLiteral("kept"));
    for (qsizetype i = 1; i < addresses.size(); ++i) {
        QHostAddress a(addresses[i]);
        EXPECT_EQ(a.protocol(), QAbstractSocket::IPv4Protocol) << addresses[i].toStdString();
        EXPECT_FALSE(a.isLoopback());
    }
    EXPECT_EQ(GetLocalIPv4Count(), n - 1);
    EXPECT_TRUE(GetLocalIPv4Address(-1).isEmpty());
    EXPECT_TRUE(GetLocalIPv4Address(GetLocalIPv4Count()).isEmpty());
    if (GetLocalIPv4Count() > 0) {
        EXPECT_EQ(GetLocalIPv4Address(0), addresses[1]);
    }
    EXPECT_EQ(GetLocalIPv4Addresses(nullptr), 0);
}

// Qt's own list of interfaces is the reference: every interface but loop-back, down ones too, in
// the system's order, "0.0.0.0" standing for one without an IPv4 address.
TEST(Utilities, LocalIPv4AddressesFollowEveryInterfaceButLoopBack)
{
    QStringList expected;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        if (nic.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const qsizetype before = expected.size();
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                expected.append(entry.ip().toString());
        if (expected.size() == before)
            expected.append(QStringLiteral("0.0.0.0"));
    }
    QStringList addresses;
    EXPECT_EQ(GetLocalIPv4Addresses(&addresses), expected.size());
    EXPECT_EQ(addresses, expected);
}

} // namespace
