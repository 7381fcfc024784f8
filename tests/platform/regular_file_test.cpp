/*
 * Checks on a real file system how regular files are told from the other things a path can name.
 * Each test builds its files, FIFOs and links in a temporary folder of its own, which goes when
 * the test ends, then walks a table whose rows pair a path with the expected answer. The tests
 * cover reading under a size limit, whether a path ends inside a folder, and how a missing file
 * differs from a path the system will not follow.
 */
#include "platform/regular_file.h"

// POSIX
#include <sys/stat.h>

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

#include "link_chain.h"

namespace {

// Makes the folders above the file first, since opening a file for writing does not create them.
// The function returns void because the ASSERT macros leave it with a bare return.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(RegularFile, ReadsWholeRegularFilesWithinTheLimitOnly)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    writeAll(small, "0123456789");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // The C call takes the name in the file system's own encoding; the temporary byte array lives
    // until the call has returned, so its pointer stays valid.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char *name;
        QString path;
        // The limit is inclusive: the ten bytes of "small" pass at 10 and are refused at 9, as a
        // whole rather than cut to nine bytes.
        qint64 limit;
        bool ok;
    } cases[] = {
        {"within the limit", small, 10, true},
        {"one byte over", small, 9, false},
        {"a FIFO (the open would wait for a writer)", fifo, 100, false},
        {"a device that never ends", QStringLiteral("/dev/zero"), 100, false},
        {"a folder", dir.path(), 100, false},
        {"nothing", dir.filePath(QStringLiteral("missing")), 100, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that a refused read leaves the caller's buffer alone; a buffer that
        // started empty could not be told from one that was cleared.
        QByteArray bytes("untouched");
        QString error;
        EXPECT_EQ(platform::readRegularFile(c.path, c.limit, &bytes, &error), c.ok);
        EXPECT_EQ(bytes, c.ok ? QByteArray("0123456789") : QByteArray("untouched"));
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    }
    QByteArray head;
    // Unlike the limit above, the count here does not refuse a longer file: the first four of the
    // ten bytes come back.
    EXPECT_TRUE(platform::readFilePrefix(small, 4, &head));
    EXPECT_EQ(head, QByteArray("0123"));
    EXPECT_FALSE(platform::readFilePrefix(fifo, 4, &head));
}

TEST(RegularFile, InsideMeansInsideOnceEveryLinkIsResolved)
{
    QTemporaryDir dir;
    const QString medium = dir.filePath(QStringLiteral("medium"));
    writeAll(medium + QStringLiteral("/IMG/IM1"), "image");
    writeAll(dir.filePath(QStringLiteral("elsewhere/IM9")), "image");
    // The FIFO and "elsewhere" lie beside the medium, not below it, so links to them lead out.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(medium + QStringLiteral("/IMG/IM1"), medium + QStringLiteral("/IMG/SAME")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere/IM9")), medium + QStringLiteral("/IMG/OUT")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), medium + QStringLiteral("/DIR")));
    ASSERT_TRUE(QFile::link(fifo, medium + QStringLiteral("/IMG/FIFO")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), medium + QStringLiteral("/IMG/PASSWD")));
    // The medium reached through a link of its own is still the medium.
    ASSERT_TRUE(QFile::link(medium, dir.filePath(QStringLiteral("mounted"))));
    // Both the path and the folder may be named through links, so the answer cannot come from
    // comparing their text. The last row shows the same from another side: chopped(1) turns
    // ".../medium" into ".../mediu", and ".../medium/IMG/IM1" starts with that text without lying
    // in such a folder.
    const struct
    {
        const char *name;
        QString path;
        QString folder;
        bool inside;
    } cases[] = {
        {"a file of the medium", medium + "/IMG/IM1", medium, true},
        {"a link within the medium", medium + "/IMG/SAME", medium, true},
        {"through a link to the medium", dir.filePath("mounted/IMG/IM1"), medium, true},
        {"the medium named through a link", medium + "/IMG/IM1", dir.filePath("mounted"), true},
        {"a link to a file elsewhere", medium + "/IMG/OUT", medium, false},
        {"a file under a link to a folder elsewhere", medium + "/DIR/IM9", medium, false},
        {"a link to /etc/passwd", medium + "/IMG/PASSWD", medium, false},
        {"a link to a FIFO", medium + "/IMG/FIFO", medium, false},
        {"up and out by ..", medium + "/IMG/../../elsewhere/IM9", medium, false},
        {"a folder of the medium", medium + "/IMG", medium, false},
        {"a medium folder that is a prefix of another name", medium + "/IMG/IM1", medium.chopped(1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::isRegularFileInside(c.path, c.folder), c.inside);
    }
}

// Only "no such file" is nothing there. A path the system refuses to follow (more than forty links
// over the whole path, the kernel's count) or that runs through a file as if it were a folder was
// taken for a missing file: a review file reached that way read as empty, and its records were
// lost without a word.
TEST(RegularFile, APathTheSystemRefusesIsNotMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fortyOne = linkchain::make(dir.filePath(QStringLiteral("41")), 21, 20, QStringLiteral("file"));
    const QString forty = linkchain::make(dir.filePath(QStringLiteral("40")), 20, 20, QStringLiteral("file"));
    const QString dangling = linkchain::make(dir.filePath(QStringLiteral("dangling")), 3, 3, QStringLiteral("file"));
    ASSERT_FALSE(fortyOne.isEmpty() || forty.isEmpty() || dangling.isEmpty());
    // The files are written at their real place, not through the links, because the path of 41
    // links cannot be opened. The dangling chain gets no file, which is what makes its row
    // Missing.
    writeAll(dir.filePath(QStringLiteral("41/real/file")), "records");
    writeAll(dir.filePath(QStringLiteral("40/real/file")), "records");
    writeAll(dir.filePath(QStringLiteral("plain")), "records");
    const struct
    {
        const char *name;
        QString path;
        platform::FileKind kind;
        const char *why; // part of the reason given for an unreachable path
    } cases[] = {
        {"forty-one links over the path, twenty-one of them for its folder", fortyOne, platform::FileKind::Unreachable,
         "Too many levels of symbolic links"},
        {"forty links over the path", forty, platform::FileKind::Regular, ""},
        {"a file taken for a folder", dir.filePath(QStringLiteral("plain/review_study.ini")),
         platform::FileKind::Unreachable, "Not a directory"},
        {"no such file", dir.filePath(QStringLiteral("missing")), platform::FileKind::Missing, ""},
        {"links that lead to no file", dangling, platform::FileKind::Missing, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_EQ(platform::fileKind(c.path, &why), c.kind);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
    // Neither read as an empty file.
    QString error;
    // The file behind the links exists and its seven bytes are well under the limit of 100, so
    // only the path can be the reason for the refusal.
    EXPECT_FALSE(platform::readRegularFile(fortyOne, 100, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Too many levels of symbolic links"))) << error.toStdString();
}
