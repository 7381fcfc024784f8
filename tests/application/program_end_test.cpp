// The end of the program as a user or the system asks for it, with the viewer program itself:
// SIGTERM while a message box waits for an answer and while a medium loads. The program ends in
// its order (no fault from the C library or a sanitizer in its log) within two seconds, and
// not by the last-resort deadline. Run with ZAVRIX_VIEWER_PROGRAM naming a build with the
// sanitizers to have them watch.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QTemporaryDir>
// Local
#include "test_data.h"
#include "viewer_process.h"

namespace {

void expectCleanEnd(ViewerProcess &viewer, qint64 ms)
{
    EXPECT_GE(ms, 0) << "still running after 2 s";
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_EQ(viewer.faults(), QString());
    EXPECT_FALSE(viewer.log().contains(QStringLiteral("did not end in time"))) << "ended by the deadline";
}

} // namespace

// Issue 40: a SIGTERM with a message box open once ended in "double free or corruption". The
// box: "No DICOM file was found." for an empty folder named on the command line.
TEST(ProgramEnd, SigtermWithAMessageBoxOpenEndsInOrderWithinTwoSeconds_issue40)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady()) << ViewerProcess::program().toStdString();
    const QString empty = root.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(viewer.start({empty}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("No DICOM file found"), 30000)) << viewer.log().toStdString();
    const qint64 ms = viewer.terminate(2000);
    expectCleanEnd(viewer, ms);
}

// pydicom's test folder (some 200 files) named on the command line: SIGTERM once the first
// files have been read stops the run and ends the program.
TEST(ProgramEnd, SigtermWhileAMediumLoadsEndsWithinTwoSeconds_issue40)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady());
    ASSERT_TRUE(viewer.start({testdata::pydicomDir()}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("review record"), 30000)) << viewer.log().toStdString();
    const qint64 ms = viewer.terminate(2000);
    expectCleanEnd(viewer, ms);
}
