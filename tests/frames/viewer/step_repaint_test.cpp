// What a wheel step leaves in the window equals the whole window painted afresh: a step repaints
// only what it changes (the image, its texts, the two thumbnails whose mark moves), so any part
// it forgets would keep the picture of the step before.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <string>
#include <vector>
// Qt
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
// Local
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "grey_image.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// One series of `count` images in a folder, each a grey ramp of its own slope, so that every
// step changes the cell.
bool writeSeries(const QString &folder, int count, const char *patient = "Step^Repaint")
{
    char uid[100];
    const std::string study = dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT);
    const std::string series = dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT);
    for (int i = 0; i < count; ++i) {
        DcmFileFormat file;
        DcmDataset *ds = file.getDataset();
        ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
        ds->putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
        ds->putAndInsertString(DCM_Modality, "OT");
        ds->putAndInsertString(DCM_PatientName, patient);
        ds->putAndInsertString(DCM_SeriesNumber, "1");
        ds->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
        std::vector<uint8_t> pixels(64 * 64);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = uint8_t((p % 64) * (i + 1) + p / 64);
        testdata::putGreyPixels(*ds, 64, 64, pixels);
        const QString path = folder + QStringLiteral("/s%1").arg(i, 2, 10, QLatin1Char('0'));
        if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
            return false;
    }
    return true;
}

// The window as its backing store holds it: what the screen shows.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window painted whole, nothing taken from before.
QImage paintedAfresh(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window left as a fresh paint would draw it: the number of pixels that differ, and where.
int differingPixels(const QImage &a, const QImage &b, QRect *where)
{
    int count = 0;
    QRect box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (p[x] != q[x]) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
    }
    *where = box;
    return count;
}

} // namespace

TEST(StepRepaint, EveryWheelStepLeavesTheWindowAsAFreshPaint)
{
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // More images than the strip shows at once: the steps page it too.
    constexpr int kImages = 14;
    ASSERT_TRUE(writeSeries(folder.path(), kImages));

    ViewerFixture viewer;
    // One image on the screen, so that a notch steps the image and moves the strip's mark.
    _DEFAULT_MODALITY_LAYOUT_ oneByOne;
    oneByOne.Modality = QStringLiteral("OT");
    oneByOne.Row = oneByOne.Col = 1;
    viewer.config.Config.DefaultModalityLayouts.push_back(oneByOne);
    _VIEWER_FRAME_PARAM_ settings;
    CSubFrameViewer *frame = viewer.frame(0);
    ASSERT_TRUE(frame->CreateThumbnailPane(&viewer.viewerManager, &settings));
    viewer.viewerManager.ConnectScreens();
    ASSERT_TRUE(viewer.main->OpenPathList({folder.path()}, 0));
    QCoreApplication::processEvents();
    CUIStudyBase *study = viewer.manager(0)->GetActiveStudy();
    ASSERT_TRUE(study);
    CUIInstanceBase *cell = nullptr;
    for (CUIInstanceBase *each : study->findChildren<CUIInstanceBase *>())
        if (each->isVisible() && each->GetDisplayStatus().windowFlag && each->GetInstance())
            cell = each;
    ASSERT_TRUE(cell);
    QWidget *window = viewer.main.get();
    auto *strip = frame->GetThumbnailPane()->findChild<CUIStudyViewerThumb *>();
    ASSERT_TRUE(strip);
    int pagesSeen = 0;
    int firstShown = strip->GetDisplayStatus().m_imageLayout.m_nFirstIndex;

    // Down through the series and back up: each notch changes the screen and leaves nothing
    // of the picture before it.
    QImage before = onScreen(window);
    for (int step = 0; step < 2 * (kImages - 1); ++step) {
        const bool down = step < kImages - 1;
        const QPointF global = cell->mapToGlobal(QPointF(cell->rect().center()));
        QWheelEvent wheel(study->mapFromGlobal(global), global, QPoint(), QPoint(0, down ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(study, &wheel);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage shown = onScreen(window);
        ASSERT_NE(shown, before) << "step " << step << " changed nothing on the screen";
        QRect where;
        EXPECT_EQ(differingPixels(shown, paintedAfresh(window), &where), 0)
            << "step " << step << ": stale pixels in " << where.x() << "," << where.y() << " " << where.width()
            << "x" << where.height();
        before = shown;
        const int first = strip->GetDisplayStatus().m_imageLayout.m_nFirstIndex;
        pagesSeen += first != firstShown ? 1 : 0;
        firstShown = first;
    }
    EXPECT_GE(pagesSeen, 2) << "the strip never paged";
}

// Studies side by side: activating one by a click on its image repaints what marks the active
// study (its own and the one before it), and nothing is left of the previous marks.
TEST(StepRepaint, ActivatingAnotherStudyLeavesTheWindowAsAFreshPaint)
{
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir left, right;
    ASSERT_TRUE(left.isValid() && right.isValid());
    ASSERT_TRUE(writeSeries(left.path(), 2, "Left^Study"));
    ASSERT_TRUE(writeSeries(right.path(), 2, "Right^Study"));

    ViewerFixture viewer;
    ASSERT_TRUE(viewer.main->OpenPathList({left.path(), right.path()}, 0));
    QCoreApplication::processEvents();
    CUIStudyViewerManager *manager = viewer.manager(0);
    ASSERT_EQ(manager->GetStudyCount(), 2);
    ASSERT_TRUE(manager->SetStudyLayout(1, 2));
    QCoreApplication::processEvents();
    QWidget *window = viewer.main.get();
    for (int turn = 0; turn < 4; ++turn) {
        CUIStudyBase *study = manager->GetStudyAt(turn % 2 == 0 ? 1 : 0);
        ASSERT_TRUE(study && study->isVisible());
        CUIInstanceBase *cell = nullptr;
        for (CUIInstanceBase *each : study->findChildren<CUIInstanceBase *>())
            if (each->isVisible() && each->GetDisplayStatus().windowFlag && each->Surface())
                cell = each;
        ASSERT_TRUE(cell);
        const QImage before = onScreen(window);
        QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, cell->Surface()->rect().center());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(study->GetDisplayStatus().m_bActive) << "turn " << turn;
        const QImage shown = onScreen(window);
        EXPECT_NE(shown, before) << "turn " << turn << ": the active mark did not move";
        QRect where;
        EXPECT_EQ(differingPixels(shown, paintedAfresh(window), &where), 0)
            << "turn " << turn << ": stale pixels in " << where.x() << "," << where.y() << " " << where.width()
            << "x" << where.height();
    }
}
