// Self
#include "spine_viewer_host.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
// Local
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"

namespace spinetest {

// The file's cell must exist, as it is used unchecked. The position is worked out anew for each
// event, and the queued calls run once after the last click, so that deferred work is done before
// the caller looks at the result.
void ViewerHost::clicks(const QString &file, const std::vector<QPoint> &image)
{
    CUIInstanceBase *cell = cellOf(file);
    for (const QPoint &p : image) {
        QTest::mouseMove(cell->Surface(), screen(file, p));
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(file, p));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(file, p));
    }
    EXPECT_TRUE(testdata::runQueuedCalls());
}

void ViewerHost::doubleClick(const QString &file, QPoint image)
{
    QTest::mouseDClick(cellOf(file)->Surface(), Qt::LeftButton, {}, screen(file, image));
    EXPECT_TRUE(testdata::runQueuedCalls());
}

bool runChild(const QString &filter, const char *variable, const QString &value)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(variable), value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    // A child that does not start or finish in time gives false without a recorded failure, so the
    // caller has to check the result.
    if (!child.waitForFinished(testdata::kPatienceMs))
        return false;
    const QByteArray output = child.readAll();
    // The exit code alone is not enough: a filter that matches nothing also ends with 0, but then
    // the summary counts 0 tests.
    const bool passed = child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test");
    if (!passed)
        ADD_FAILURE() << output.constData();
    return passed;
}

} // namespace spinetest
