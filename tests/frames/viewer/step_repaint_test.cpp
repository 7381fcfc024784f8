// What a wheel step leaves in the window equals the whole window painted afresh: a step repaints
// only what it changes (the image, its texts, the two thumbnails whose mark moves), so any part
// it forgets would keep the picture of the step before.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <vector>
// Qt
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
// Local
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "grey_series.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// The cell of the study window that shows an image on the screen.
CUIInstanceBase *shownCell(CUIStudyBase *study)
{
    for (CUIInstanceBase *each : study->findChildren<CUIInstanceBase *>())
        if (each->isVisible() && each->GetDisplayStatus().windowFlag && each->GetInstance() && each->Surface())
            return each;
    return nullptr;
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

// Where the screen differs from the whole window painted afresh: an empty text when nowhere.
QString staleIn(QWidget *window, const QImage &shown)
{
    const QImage fresh = paintedAfresh(window);
    int count = 0;
    QRect box;
    for (int y = 0; y < std::min(shown.height(), fresh.height()); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
        for (int x = 0; x < std::min(shown.width(), fresh.width()); ++x)
            if (p[x] != q[x]) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 stale pixels in %2,%3 %4x%5")
        .arg(count)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// Whatever the events just sent lead to, painting included.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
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
    std::vector<int> numbers;
    for (int i = 1; i <= kImages; ++i)
        numbers.push_back(i);
    ASSERT_TRUE(testdata::writeGreySeries(folder.path(), numbers, "Step^Repaint"));

    ViewerFixture viewer;
    // One image on the screen, so that a notch steps the image and moves the strip's mark.
    _DEFAULT_MODALITY_LAYOUT_ oneByOne;
    oneByOne.Modality = QStringLiteral("OT");
    oneByOne.Row = oneByOne.Col = 1;
    viewer.config.Config.DefaultModalityLayouts.push_back(oneByOne);
    CUIStudyBase *study = viewer.openWithThumbnails({folder.path()});
    ASSERT_TRUE(study);
    CUIInstanceBase *cell = shownCell(study);
    ASSERT_TRUE(cell);
    CSubFrameViewer *frame = viewer.frame(0);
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
        settle();
        const QImage shown = onScreen(window);
        ASSERT_NE(shown, before) << "step " << step << " changed nothing on the screen";
        EXPECT_EQ(staleIn(window, shown), QString()) << "step " << step;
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
    ASSERT_TRUE(testdata::writeGreySeries(left.path(), {1, 2}, "Left^Study"));
    ASSERT_TRUE(testdata::writeGreySeries(right.path(), {1, 2}, "Right^Study"));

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
        CUIInstanceBase *cell = shownCell(study);
        ASSERT_TRUE(cell);
        const QImage before = onScreen(window);
        QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, cell->Surface()->rect().center());
        settle();
        ASSERT_TRUE(study->GetDisplayStatus().m_bActive) << "turn " << turn;
        const QImage shown = onScreen(window);
        EXPECT_NE(shown, before) << "turn " << turn << ": the active mark did not move";
        EXPECT_EQ(staleIn(window, shown), QString()) << "turn " << turn;
    }
}
