#pragma once

#include "test_data.h"

// std
#include <functional>
#include <optional>
#include <vector>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "app/desktop_geometry.h"
#include "app/review_study_file.h"
#include "app/user_param.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "medium_viewer.h"
#include "platform/recording_graphics.h"
#include "queued_calls.h"
#include "restart_child.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

// The viewer's windows on one monitor, for the tests where one process measures and quits and
// a fresh one finds the measurements: the child is this binary run again with a filter, the
// review file's path and the files in its environment.
namespace generalrestart {

// The viewer on one 1200 x 700 monitor, with the clicks of the tools.
struct Viewer : testdata::MediumViewer {
    explicit Viewer(_USER_PARAM_ *config)
        : MediumViewer(config)
    { }
    // The ribbon command, then a click at each image point of the file's cell.
    void place(const QString &file, int command, std::initializer_list<QPoint> points)
    {
        frame()->onCommand(command);
        CUIInstanceBase *cell = cellOf(file);
        for (const QPoint p : points)
            QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, screen(file, p));
        EXPECT_TRUE(testdata::runQueuedCalls());
    }
    // The same as a hand does it: the pointer moves to each point, the paints it asks for run,
    // then the click.
    void placeMoving(const QString &file, int command, const std::vector<QPoint> &points)
    {
        frame()->onCommand(command);
        QWidget *surface = cellOf(file)->Surface();
        for (const QPoint p : points) {
            const QPointF at(screen(file, p));
            QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(surface, &move);
            EXPECT_TRUE(testdata::runQueuedCalls());
            QTest::mouseClick(surface, Qt::LeftButton, {}, at.toPoint());
        }
        EXPECT_TRUE(testdata::runQueuedCalls());
    }
    // A click at an image point of the file's cell with the tool already chosen.
    void clickAt(const QString &file, QPoint image, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(cellOf(file)->Surface(), button, {}, screen(file, image));
    }
    // A double-click as the window system delivers it: a click, then the double-click event in
    // place of the second press, then its release.
    void doubleClickAt(const QString &file, QPoint image)
    {
        CUIInstanceBase *cell = cellOf(file);
        const QPoint at = screen(file, image);
        QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cell->Surface(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(testdata::runQueuedCalls());
    }
};

// Where the parent names the review file to its child.
inline constexpr char kReviewVariable[] = "ZAVRIX_GENERAL_REVIEW_FILE";

// Runs this binary's child test with the review file and the files in the environment; what the
// child saw, or none when it failed.
inline std::optional<QString> runChild(const char *filter, const QString &reviewFile, const QStringList &files)
{
    return RestartChild::run(QLatin1String(filter), reviewFile,
                             {{QLatin1String(kReviewVariable), reviewFile},
                              {QStringLiteral("ZAVRIX_GENERAL_FILES"), files.join(u'\n')}});
}

inline QStringList childFiles()
{
    return qEnvironmentVariable("ZAVRIX_GENERAL_FILES").split(u'\n', Qt::SkipEmptyParts);
}

inline void saveScreenshot(QWidget *window, const char *file)
{
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        window->grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(file)));
}

} // namespace generalrestart
