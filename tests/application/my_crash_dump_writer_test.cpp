/*
 * Crashes child processes on purpose and checks what CMyCrashDumpWriter leaves behind, then checks
 * its two static formatting helpers without a crash. Each crash runs inside EXPECT_EXIT, so the
 * writer is constructed and the fault raised in the child, while the parent only inspects the
 * folder on disk afterwards. The order matters: folders, links and the earlier time bound are set
 * up before the child starts, and the reports are read after it has died. The two probe functions
 * supply the faults, and their names are searched for in the report text.
 */
#include "application/my_crash_dump_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

// The functions a crash report must name. They have external linkage and the test binary exports
// its symbols (-rdynamic), as the program does.
int *volatile g_nullTarget = nullptr;

// The pointer itself is volatile, so its value must be loaded at run time and the compiler cannot
// treat the write as a known null access. Without noinline the function could merge into its
// caller and lose the frame whose name the report must show.
__attribute__((noinline)) void ZavrixCrashProbeWriteThroughNull()
{
    *g_nullTarget = 42;
}

__attribute__((noinline)) void ZavrixCrashProbeThrowUncaught()
{
    throw std::runtime_error("probe exception left uncaught");
}

namespace {

// A file that cannot be opened reads as an empty string, so the content checks on it fail instead
// of passing unnoticed.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct CrashCase {
    const char *name;
    std::function<void()> crash;
    // The raw signal that must end the child; an ordinary exit, whatever its code, does not
    // satisfy KilledBySignal.
    int signal;
    QStringList mustContain;
};

TEST(CrashDumpWriter, FatalErrorOnAWorkerLeavesANamedReportAndEndsByTheSignal)
{
    // Both crashes happen on a second thread while the main thread waits in join. An exception
    // leaving a thread's function calls std::terminate, which ends in SIGABRT. The type is
    // expected in its mangled form: St for std, then 13, the length of runtime_error.
    const CrashCase cases[] = {
        {"segfault on a worker",
         [] { std::thread(&ZavrixCrashProbeWriteThroughNull).join(); },
         SIGSEGV,
         {"Signal: 11 SIGSEGV", "Address: 0x0000000000000000", "ZavrixCrashProbeWriteThroughNull", "Memory map:"}},
        {"exception escaping a worker",
         [] { std::thread(&ZavrixCrashProbeThrowUncaught).join(); },
         SIGABRT,
         {"Reason: std::terminate", "Exception: St13runtime_error", "What: probe exception left uncaught",
          "ZavrixCrashProbeThrowUncaught"}},
    };
    for (const CrashCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/reports"); // made by the writer
        // The file name holds whole seconds. A crash at 10:00:05.7 is stamped 10:00:05, which
        // would lie before a start taken at 10:00:05.6; the second taken off keeps it in range.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        EXPECT_EXIT(
            {
                CMyCrashDumpWriter writer(folder, QStringLiteral("Zavrix Viewer"), QStringLiteral("X86"));
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "");
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Fatal on purpose, since files.first() below needs a non-empty list.
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        const QRegularExpressionMatch match
            = QRegularExpression(
                  QStringLiteral("^Zavrix_Viewer_(\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)_X86\\.dmp$"))
                  .match(files.first());
        ASSERT_TRUE(match.hasMatch()) << files.first().toStdString();
        // Parsed as local time and compared with local bounds, so the stamp in the name has to be
        // local time, not UTC.
        const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
        EXPECT_TRUE(stamp >= before && stamp <= after) << match.captured(1).toStdString();

        const QString report = readAll(QDir(folder).filePath(files.first()));
        for (const QString &text : c.mustContain)
            EXPECT_TRUE(report.contains(text)) << text.toStdString() << "\n" << report.left(3000).toStdString();
    }
}

TEST(CrashDumpWriter, ReportNeverWritesThroughALinkNorIntoAFolderThatIsOne)
{
    // Links at the report's names of the next seconds, to a file another user might want
    // overwritten: the report replaces the link and leaves the file as it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        // The inner block closes the file, so its content is written out before the child process
        // starts.
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("untouched");
    }
    const QString folder = dir.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 8; ++s) {
        const QString name = QStringLiteral("Zavrix_Viewer_%1_X86.dmp")
                                 .arg(now.addSecs(s).toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")));
        ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(name)));
    }
    EXPECT_EXIT(
        {
            CMyCrashDumpWriter writer(folder, QStringLiteral("Zavrix Viewer"), QStringLiteral("X86"));
            ZavrixCrashProbeWriteThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(readAll(victim), QStringLiteral("untouched"));
    int reports = 0;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::System)) {
        // Links left at the other names are skipped; only a regular file counts as the report.
        if (!entry.isSymLink()) {
            ++reports;
            EXPECT_TRUE(readAll(entry.filePath()).contains(QStringLiteral("Signal: 11 SIGSEGV")));
            EXPECT_EQ(entry.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
    }
    EXPECT_EQ(reports, 1);
    // The folder was made above by mkpath, so this checks the permissions of a folder the writer
    // found already there.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ExeOther), QFile::Permissions());

    // A report folder that is a link is refused: nothing lands where it points, and the crash
    // path says so on standard error.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    EXPECT_EXIT(
        {
            CMyCrashDumpWriter writer(linked, QStringLiteral("Zavrix Viewer"), QStringLiteral("X86"));
            EXPECT_TRUE(writer.GetFolder().isEmpty());
            ZavrixCrashProbeWriteThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "Failed to create dump file");
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
}

TEST(CrashDumpWriter, TimeStampMatchesTheCalendar)
{
    // Every 37 days and 1 hour 1 minute 1 second from 1900 to 2200 (leap years, century rules and
    // the seconds before 1970 included), against Qt's calendar.
    const std::int64_t step = 37 * 86400 + 3661;
    const std::int64_t from = QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const std::int64_t to = QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // -1 must give 1969_12_31_23_59_59, where division rounding toward zero would land on the
    // wrong day.
    std::vector<std::int64_t> samples
        = {-1, 0, 951868799 /* 2000-02-29 23:59:59 */, 1709647629 /* 2024-03-05 14:07:09 */};
    // The odd step also shifts the hour, minute and second with each sample, giving nearly three
    // thousand different times.
    for (std::int64_t s = from; s < to; s += step)
        samples.push_back(s);
    for (const std::int64_t seconds : samples) {
        // 19 characters and the terminating null.
        char text[20];
        CMyCrashDumpWriter::FormatDumpTime(seconds, text);
        const QString expected
            = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
        ASSERT_EQ(QString::fromLatin1(text), expected) << seconds;
    }
}

TEST(CrashDumpWriter, FileNameJoinsNameTimeAndPlatform)
{
    const struct {
        const char *name;
        const char *platform;
        // The size passed to the formatter, terminator included. The full name has 13 + 1 + 19 + 1
        // + 3 + 4 = 41 characters, so 42 just fits and 41 does not.
        std::size_t capacity;
        const char *expected; // nullptr: does not fit
    } cases[] = {
        {"Zavrix_Viewer", "X86", 64, "Zavrix_Viewer_2024_03_05_14_07_09_X86.dmp"},
        {"", "", 64, "2024_03_05_14_07_09.dmp"},
        {"", "X86", 64, "_2024_03_05_14_07_09_X86.dmp"},
        {"Zavrix_Viewer", "X86", 42, "Zavrix_Viewer_2024_03_05_14_07_09_X86.dmp"},
        {"Zavrix_Viewer", "X86", 41, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.platform + "/" + std::to_string(c.capacity));
        char out[64];
        const bool ok
            = CMyCrashDumpWriter::FormatDumpFileName(out, c.capacity, c.name, "2024_03_05_14_07_09", c.platform);
        EXPECT_EQ(ok, c.expected != nullptr);
        // A name that does not fit must leave an empty string, not a truncated name.
        EXPECT_STREQ(out, c.expected ? c.expected : "");
    }
}

} // namespace
