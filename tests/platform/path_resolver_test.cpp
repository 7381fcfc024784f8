/*
 * Checks that a path whose spelling differs from the disk in case, separators or a version suffix
 * is resolved to the file that is there. The test builds a small tree in a temporary folder, then
 * asks one resolver for each spelling and compares full paths.
 */
#include "platform/path_resolver.h"

// Qt
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// GoogleTest
#include <gtest/gtest.h>

namespace {

// Creates an empty file. A failed ASSERT leaves only this helper, and the calling test runs on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(PathResolver, FindsMediaFilesWhateverTheirCase)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("dicom/pat1/study1")));
    touch(root + QStringLiteral("/dicom/pat1/study1/im000001"));
    touch(root + QStringLiteral("/dicom/pat1/study1/IM000002.;1"));
    // These two names differ only in case, so the test needs a file system that tells them apart.
    touch(root + QStringLiteral("/dicom/pat1/study1/Exact"));
    touch(root + QStringLiteral("/dicom/pat1/study1/EXACT"));
    touch(root + QStringLiteral("/DICOMDIR"));

    struct Case
    {
        const char *name;
        QString path;
        QString expected; // relative to root; empty: not found
    };
    const Case cases[] = {
        {"upper-case file ID", "DICOM/PAT1/STUDY1/IM000001", "dicom/pat1/study1/im000001"},
        {"backslashes from a file ID", "DICOM\\PAT1\\STUDY1\\IM000001", "dicom/pat1/study1/im000001"},
        {"ISO 9660 version suffix on disk", "DICOM/PAT1/STUDY1/IM000002", "dicom/pat1/study1/IM000002.;1"},
        {"exact spelling preferred", "dicom/pat1/study1/EXACT", "dicom/pat1/study1/EXACT"},
        {"exact spelling preferred, other case", "dicom/pat1/study1/Exact", "dicom/pat1/study1/Exact"},
        {"existing path unchanged", "DICOMDIR", "DICOMDIR"},
        {"lower case asked, upper on disk", "dicomdir", "DICOMDIR"},
        {"missing file", "DICOM/PAT1/STUDY1/IM000009", ""},
        {"missing folder", "DICOM/PAT9/STUDY1/IM000001", ""},
    };
    // One resolver serves all the cases, so whatever it keeps from one lookup must not spoil the
    // next.
    platform::PathResolver resolver;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A path not found resolves to an empty string, so an empty expectation must not become
        // the root and a slash.
        const QString expected = c.expected.isEmpty() ? QString() : root + u'/' + c.expected;
        EXPECT_EQ(resolver.resolve(root + u'/' + c.path), expected);
    }
    // "Exact" or "EXACT" for a third spelling: the first in sorted order.
    EXPECT_EQ(platform::resolvePathIgnoringCase(root + QStringLiteral("/DICOM/pat1/study1/exact")),
              root + QStringLiteral("/dicom/pat1/study1/EXACT"));
    EXPECT_TRUE(resolver.resolve(QString()).isEmpty());
}

} // namespace
