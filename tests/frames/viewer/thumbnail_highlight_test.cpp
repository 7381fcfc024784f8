// The thumbnail pane marks the image the screen shows: after a study opens (also when it comes
// back after a restart) the highlighted thumbnail is the shown image's.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <vector>
// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
// Local
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "grey_series.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// The instances the screen's study window shows on its page, and those its thumbnails mark.
QList<const CInstance *> shownInstances(CUIStudyBase *study)
{
    QList<const CInstance *> out;
    for (const CUIInstanceBase *cell : study->findChildren<CUIInstanceBase *>())
        if (cell->isVisible() && cell->GetDisplayStatus().windowFlag && cell->GetInstance())
            out << cell->GetInstance();
    return out;
}

QList<const CInstance *> markedThumbnails(QWidget *pane)
{
    QList<const CInstance *> out;
    for (const CUIInstanceBase *cell : pane->findChildren<CUIInstanceBase *>())
        if (cell->GetDisplayStatus().selected && cell->GetInstance())
            out << cell->GetInstance();
    return out;
}

int numberOf(const CInstance *instance)
{
    return instance ? instance->GetAttributeInfo()->instanceNumber : -1;
}

} // namespace

TEST(ThumbnailHighlight, TheMarkedThumbnailIsTheShownImage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    _VIEWER_FRAME_PARAM_ settings;
    CSubFrameViewer *frame = viewer.frame(0);
    ASSERT_TRUE(frame->CreateThumbnailPane(&viewer.viewerManager, &settings));
    viewer.viewerManager.ConnectScreens();
    const QString dir = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR2/"));
    ASSERT_TRUE(viewer.main->OpenPathList({dir + "6273", dir + "6605", dir + "6935"}, 0));
    QCoreApplication::processEvents();
    CUIStudyBase *study = viewer.manager(0)->GetActiveStudy();
    ASSERT_TRUE(study);
    const QList<const CInstance *> shown = shownInstances(study);
    const QList<const CInstance *> marked = markedThumbnails(frame->GetThumbnailPane());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(marked, shown) << "marked " << marked.size();
    EXPECT_EQ(shown.front()->GetAttributeInfo()->instanceNumber, 1);

    // Stepping on with the keys keeps them together.
    for (int step = 0; step < 2; ++step)
        viewer.main->HandleKeyDown(Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::processEvents();
    const QList<const CInstance *> later = shownInstances(study);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later.front()->GetAttributeInfo()->instanceNumber, 3);
    EXPECT_EQ(markedThumbnails(frame->GetThumbnailPane()), later);

    // In the cross-reference view a step of the series under the pointer does the same.
    study->SetViewMode(30);
    QCoreApplication::processEvents();
    const QList<const CInstance *> crossShown = shownInstances(study);
    ASSERT_EQ(crossShown.size(), 1);
    CUIInstanceBase *cell = nullptr;
    for (CUIInstanceBase *each : study->findChildren<CUIInstanceBase *>())
        if (each->isVisible() && each->GetDisplayStatus().windowFlag && each->GetInstance() == crossShown.front())
            cell = each;
    ASSERT_TRUE(cell);
    QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, cell->rect().center());
    ASSERT_TRUE(cell->GetDisplayStatus().selected);
    study->WheelPage(-1, cell->mapToGlobal(cell->rect().center()));
    QCoreApplication::processEvents();
    const QList<const CInstance *> stepped = shownInstances(study);
    ASSERT_EQ(stepped.size(), 1);
    EXPECT_NE(stepped, crossShown);
    EXPECT_EQ(markedThumbnails(frame->GetThumbnailPane()), stepped);
}

// The strip lists the images in the order the cells show them (instance number), not in the
// order their files were read, and so marks the thumbnail of the image a wheel step shows.
TEST(ThumbnailHighlight, TheStripFollowsTheCellsOrderNotTheFiles)
{
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<int> numbers;
    for (int i = 0; i < 12; ++i)
        numbers.push_back(i + 1);
    ASSERT_TRUE(testdata::writeGreySeries(folder.path(), numbers));

    ViewerFixture viewer;
    CUIStudyBase *study = viewer.openWithThumbnails({folder.path()});
    ASSERT_TRUE(study);
    CSubFrameViewer *frame = viewer.frame(0);
    auto *strip = frame->GetThumbnailPane()->findChild<CUIStudyViewerThumb *>();
    ASSERT_TRUE(strip);

    std::vector<int> cellOrder;
    for (CUISeriesBase *series : study->GetSeriesCells())
        for (int i = 0; i < series->GetCellCount(); ++i)
            cellOrder.push_back(numberOf(series->GetCellAt(i)->GetInstance()));
    std::vector<int> stripOrder;
    for (const CUIInstanceBase *cell : strip->GetShownCells())
        stripOrder.push_back(numberOf(cell->GetInstance()));
    EXPECT_EQ(cellOrder, numbers);
    EXPECT_EQ(stripOrder, numbers);
    // The strip's places run the same way: each thumbnail lies after the one before it.
    const std::vector<CUIInstanceBase *> &shown = strip->GetShownCells();
    for (size_t i = 1; i < shown.size() && shown[i]->isVisible(); ++i) {
        const QPoint a = shown[i - 1]->geometry().topLeft(), b = shown[i]->geometry().topLeft();
        EXPECT_TRUE(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x())) << "thumbnail " << i;
    }

    // A wheel step on the image shows the next image; the strip marks that image's thumbnail.
    const QList<const CInstance *> first = shownInstances(study);
    ASSERT_FALSE(first.isEmpty());
    CUIInstanceBase *cell = nullptr;
    for (CUIInstanceBase *each : study->findChildren<CUIInstanceBase *>())
        if (each->isVisible() && each->GetDisplayStatus().windowFlag && each->GetInstance() == first.front())
            cell = each;
    ASSERT_TRUE(cell);
    // The cell leaves the wheel to its study window; a sent event does not climb there by
    // itself as a real one does, so it goes to the study window at the cell's place.
    for (int step = 0; step < 2; ++step) {
        const QPointF global = cell->mapToGlobal(QPointF(cell->rect().center()));
        QWheelEvent wheel(study->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(study, &wheel);
        QCoreApplication::processEvents();
    }
    const QList<const CInstance *> later = shownInstances(study);
    ASSERT_FALSE(later.isEmpty());
    EXPECT_NE(later, first);
    const QList<const CInstance *> marked = markedThumbnails(frame->GetThumbnailPane());
    ASSERT_EQ(marked.size(), 1);
    EXPECT_TRUE(later.contains(marked.front()));
    const int at = int(std::find_if(shown.begin(), shown.end(), [&](const CUIInstanceBase *c) {
                           return c->GetInstance() == marked.front();
                       }) - shown.begin());
    EXPECT_EQ(at + 1, numberOf(marked.front())) << "the marked thumbnail is the " << at + 1 << "th";
}
