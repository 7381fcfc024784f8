// Self
#include "spine_viewer_host.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "app/desktop_geometry.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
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

namespace geo = annogeometry;

namespace spinetest {

ViewerHost::ViewerHost(_USER_PARAM_ *config)
{
    testdata::scriptDesktop({{0, 0, 1200, 700}});
    m_windows = std::make_unique<ViewerWindows>(config);
    m_started = m_windows->Start();
    m_windows->InstallInputFilter();
}

ViewerHost::~ViewerHost()
{
    m_windows.reset();
    SetDesktopGeometryOverride(std::nullopt);
}

CMainFrameViewer *ViewerHost::window() const
{
    return m_windows->MainWindow();
}

CSubFrameViewer *ViewerHost::frame() const
{
    return window()->GetSubFrame(0);
}

void ViewerHost::setReviewSaver(std::function<void()> saver)
{
    m_windows->SetReviewSaver(std::move(saver));
}

bool ViewerHost::open(const QStringList &files)
{
    if (!m_started)
        return false;
    window()->show();
    if (!QTest::qWaitForWindowExposed(window()))
        return false;
    for (const QString &file : files)
        m_windows->OpenMedium(file);
    if (!QTest::qWaitFor([&] { return !m_windows->IsLoading(); }, 30000))
        return false;
    auto *manager = dynamic_cast<CUIStudyViewerManager *>(m_windows->ViewerManager().GetStudyViewerManager(0));
    if (!manager || !manager->SetStudyLayout(1, int(files.size())))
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

CInstance *ViewerHost::instanceOf(const QString &file) const
{
    const CStudyManager *studies = m_windows->ViewerManager().GetStudyManager(0);
    for (int i = 0; studies && i < studies->GetStudyCount(); ++i) {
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

CUIInstanceBase *ViewerHost::cellOf(const QString &file) const
{
    CInstance *instance = instanceOf(file);
    return instance ? dynamic_cast<CUIInstanceBase *>(instance->GetImageView()) : nullptr;
}

CAnnoContainer *ViewerHost::annotationsOf(const QString &file) const
{
    CInstance *instance = instanceOf(file);
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

QPoint ViewerHost::screen(const QString &file, QPoint image) const
{
    const CUIInstanceDisplayStatus &s = cellOf(file)->GetDisplayStatus();
    return geo::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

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

QString ViewerHost::describe(const QStringList &files) const
{
    QString text;
    for (const QString &file : files) {
        CUIInstanceBase *cell = cellOf(file);
        CAnnoContainer *annotations = annotationsOf(file);
        if (!cell || !annotations) {
            text += QStringLiteral("missing\n");
            continue;
        }
        platform::RecordingGraphics g;
        annotations->Draw(g, cell->GetDisplayStatus().imageArea, cell->GetDisplayStatus().imageRect);
        text += annotations->SaveAnnotations() + QLatin1Char('\n') + g.texts().join(QLatin1Char('|'))
            + QLatin1Char('\n');
    }
    return text;
}

bool runChild(const QString &filter, const char *variable, const QString &value)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(variable), value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(180000))
        return false;
    const QByteArray output = child.readAll();
    const bool passed = child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test");
    if (!passed)
        ADD_FAILURE() << output.constData();
    return passed;
}

} // namespace spinetest
