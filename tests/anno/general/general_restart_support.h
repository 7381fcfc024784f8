#pragma once

#include "test_data.h"

// std
#include <functional>
#include <vector>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
#include "platform/recording_graphics.h"
#include "queued_calls.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "scripted_desktop.h"

// The viewer's windows on one monitor, for the tests where one process measures and quits and
// a fresh one finds the measurements: the child is this binary run again with a filter, the
// review file's path and the files in its environment.
namespace generalrestart {

// The viewer on one 1200 x 700 monitor.
struct Viewer {
    explicit Viewer(_USER_PARAM_ *config)
        : windows(config)
    {
        started = windows.Start();
        windows.InstallInputFilter();
    }
    ~Viewer() { SetDesktopGeometryOverride(std::nullopt); }
    CMainFrameViewer *window() const { return windows.MainWindow(); }
    CUIStudyViewerManager *Manager()
    {
        return dynamic_cast<CUIStudyViewerManager *>(windows.ViewerManager().GetStudyViewerManager(0));
    }
    CInstance *instanceOf(const QString &file)
    {
        const CStudyManager *studies = windows.ViewerManager().GetStudyManager(0);
        for (int i = 0; i < studies->GetStudyCount(); ++i) {
            const CStudy *study = studies->GetStudyAt(i);
            for (int j = 0; j < study->GetSeriesCount(); ++j) {
                const CSeries *series = study->GetSeriesAt(j);
                for (int k = 0; k < series->GetInstanceCount(); ++k) {
                    if (series->GetInstanceAt(k)->GetAttributeInfo()->filePath == file)
                        return series->GetInstanceAt(k);
                }
            }
        }
        return nullptr;
    }
    CUIInstanceBase *cellOf(const QString &file)
    {
        CInstance *instance = instanceOf(file);
        return instance ? dynamic_cast<CUIInstanceBase *>(instance->GetImageView()) : nullptr;
    }
    // The files open side by side, one cell each.
    bool open(const QStringList &files)
    {
        if (!started)
            return false;
        window()->show();
        if (!QTest::qWaitForWindowExposed(window()))
            return false;
        for (const QString &file : files)
            windows.OpenMedium(file);
        if (!QTest::qWaitFor([&] { return !windows.IsLoading(); }, 30000))
            return false;
        if (!Manager()->SetStudyLayout(1, int(files.size())))
            return false;
        return QTest::qWaitFor(
            [&] {
                for (const QString &file : files) {
                    if (!cellOf(file))
                        return false;
                }
                return true;
            },
            10000);
    }
    // The ribbon command, then a click at each image point of the file's cell.
    void place(const QString &file, int command, std::initializer_list<QPoint> points)
    {
        window()->GetSubFrame(0)->onCommand(command);
        CUIInstanceBase *cell = cellOf(file);
        for (const QPoint p : points) {
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            const QPoint at = annogeometry::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
            QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, at);
        }
        EXPECT_TRUE(testdata::runQueuedCalls());
    }
    // A click at an image point of the file's cell with the tool already chosen.
    void clickAt(const QString &file, QPoint image, Qt::MouseButton button = Qt::LeftButton)
    {
        CUIInstanceBase *cell = cellOf(file);
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        QTest::mouseClick(cell->Surface(), button, {},
                          annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect));
    }
    // A double-click as the window system delivers it: a click, then the double-click event in
    // place of the second press, then its release.
    void doubleClickAt(const QString &file, QPoint image)
    {
        CUIInstanceBase *cell = cellOf(file);
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const QPoint at = annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
        QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cell->Surface(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(testdata::runQueuedCalls());
    }
    // Each file's records, then the labels its annotations draw.
    QString describe(const QStringList &files)
    {
        QString text;
        for (const QString &file : files) {
            CInstance *instance = instanceOf(file);
            auto *cell = cellOf(file);
            auto *annotations = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
            platform::RecordingGraphics g;
            annotations->Draw(g, cell->GetDisplayStatus().imageArea, cell->GetDisplayStatus().imageRect);
            text += annotations->SaveAnnotations() + u'\n' + g.texts().join(u'|') + u'\n';
        }
        return text;
    }

    const bool desktop = testdata::scriptDesktop({{0, 0, 1200, 700}});
    ViewerWindows windows;
    bool started = false;
};

// Runs this binary's child test with the review file and the files in the environment; true
// when it passed.
inline bool runChild(const char *filter, const QString &reviewFile, const QStringList &files)
{
    return testdata::runChildTests(QLatin1String(filter),
                                   {{QStringLiteral("ZAVRIX_GENERAL_REVIEW_FILE"), reviewFile},
                                    {QStringLiteral("ZAVRIX_GENERAL_FILES"), files.join(u'\n')}});
}

inline QString childReviewFile()
{
    return qEnvironmentVariable("ZAVRIX_GENERAL_REVIEW_FILE");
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
