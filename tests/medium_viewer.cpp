// Self
#include "medium_viewer.h"

// Qt
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "application/viewer_windows.h"
#include "frames/viewer/main_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/recording_graphics.h"
#include "scripted_desktop.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace testdata {

// Hosts the viewer's windows on one scripted monitor and finds what they show by file path. The
// constructor scripts the desktop, then makes and starts the windows and installs the input
// filter; open() shows the main window, loads the files, sets the layout and waits for the cells.
// The lookups keep no pointers: each call walks the study tree again, so a result can change from
// null once a file has loaded.
MediumViewer::MediumViewer(_USER_PARAM_ *config, DesktopRect monitor)
{
    // The windows read the desktop as they are made.
    scriptDesktop({monitor});
    m_windows = std::make_unique<ViewerWindows>(config);
    m_started = m_windows->Start();
    m_windows->InstallInputFilter();
}

MediumViewer::~MediumViewer()
{
    // The windows must go before the override is cleared. Left to the member's own destructor,
    // they would outlive the scripted desktop.
    m_windows.reset();
    SetDesktopGeometryOverride(std::nullopt);
}

CMainFrameViewer *MediumViewer::window() const
{
    return m_windows->MainWindow();
}

CSubFrameViewer *MediumViewer::frame() const
{
    return window()->GetSubFrame(0);
}

CUIStudyViewerManager *MediumViewer::manager() const
{
    // Null also when the manager at index 0 is of another type.
    return dynamic_cast<CUIStudyViewerManager *>(m_windows->ViewerManager().GetStudyViewerManager(0));
}

void MediumViewer::setReviewSaver(std::function<void()> saver)
{
    m_windows->SetReviewSaver(std::move(saver));
}

bool MediumViewer::show()
{
    // A failed start, kept by the constructor, surfaces here and so in open() too; load() does not
    // look at it.
    if (!m_started)
        return false;
    window()->show();
    return QTest::qWaitForWindowExposed(window(), kPatienceMs);
}

bool MediumViewer::load(const QStringList &files)
{
    for (const QString &file : files)
        m_windows->OpenMedium(file);
    // Waiting runs the event loop. True means only that loading ended in time, not that each file
    // gave an image.
    return QTest::qWaitFor([&] { return !m_windows->IsLoading(); }, kPatienceMs);
}

bool MediumViewer::open(const QStringList &files)
{
    if (!show() || !load(files))
        return false;
    CUIStudyViewerManager *layout = manager();
    if (!layout || !layout->SetStudyLayout(1, int(files.size())))
        return false;
    return QTest::qWaitFor(
        [&] {
            // Checked again on each poll until every file has a cell; an empty list passes at
            // once.
            for (const QString &file : files) {
                if (!cellOf(file))
                    return false;
            }
            return true;
        },
        kPatienceMs);
}

CInstance *MediumViewer::instanceOf(const QString &file) const
{
    const CStudyManager *studies = m_windows->ViewerManager().GetStudyManager(0);
    // Without a study manager the loop never runs and the result is null. Paths must match
    // exactly, and the first match wins.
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

CUIInstanceBase *MediumViewer::cellOf(const QString &file) const
{
    CInstance *instance = instanceOf(file);
    return instance ? dynamic_cast<CUIInstanceBase *>(instance->GetImageView()) : nullptr;
}

CAnnoContainer *MediumViewer::annotationsOf(const QString &file) const
{
    CInstance *instance = instanceOf(file);
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

QPoint MediumViewer::screen(const QString &file, QPoint image) const
{
    // The file must already have a cell, as after open() returned true, since the result of cellOf
    // is used unchecked.
    const CUIInstanceDisplayStatus &s = cellOf(file)->GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

QString MediumViewer::describe(const QStringList &files) const
{
    QString text;
    for (const QString &file : files) {
        CUIInstanceBase *cell = cellOf(file);
        CAnnoContainer *annotations = annotationsOf(file);
        if (!cell || !annotations) {
            text += QStringLiteral("missing\n");
            continue;
        }
        // A new recorder for each file keeps one image's texts out of the next. Draw has to run
        // before texts() is read: drawn texts "a" and "b" end up as the line "a|b" after the
        // records.
        platform::RecordingGraphics g;
        annotations->Draw(g, cell->GetDisplayStatus().imageArea, cell->GetDisplayStatus().imageRect);
        text += annotations->SaveAnnotations() + u'\n' + g.texts().join(u'|') + u'\n';
    }
    return text;
}

} // namespace testdata
