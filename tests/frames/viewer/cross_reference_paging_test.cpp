// The cross-reference view shows one cell per series: the paging keys, the wheel and the
// thumbnails reach every series of the study at every grid, as the page menu does.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <map>
#include <set>
// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>
// Local
#include "app/process_objects.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// The cells the study window shows on its page.
std::vector<CUIInstanceBase *> shownCells(CUIStudyBase *study)
{
    std::vector<CUIInstanceBase *> out;
    for (CUIInstanceBase *cell : study->GetLayoutCells())
        if (cell && cell->IsLive() && cell->isVisible() && cell->GetDisplayStatus().windowFlag && cell->GetInstance())
            out.push_back(cell);
    return out;
}

// The Series Instance UIDs of the series on the page.
std::set<QString> shownSeries(CUIStudyBase *study)
{
    std::set<QString> out;
    for (const CUIInstanceBase *cell : shownCells(study))
        out.insert(cell->GetInstance()->GetAttributeInfo()->seriesInstanceUid);
    return out;
}

enum class Way { PageDown, Right, Wheel, Thumbnail };

const char *const kStudy = "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1";

} // namespace

// With the three-series MR study of the sample medium in the cross-reference view at
// 1 x 1, the cell stayed on series 1: the keys and the wheel step the image of a series and
// stop at its end, and a click on another series' thumbnail only marked it. Past a series' end
// they go on to the next page of series, and a thumbnail brings its series onto the page at
// its image. Fixture: the medium's study of series 1, 2 and 700 (1, 3 and 7 images).
TEST(CrossReferencePaging, EverySeriesIsReachedByKeysWheelAndThumbnailsAtEveryGrid)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const struct {
        int rows, columns;
    } grids[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    const QString medium = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/"));
    for (const Way way : {Way::PageDown, Way::Right, Way::Wheel, Way::Thumbnail}) {
        for (const auto &grid : grids) {
            SCOPED_TRACE(
                QStringLiteral("way %1, grid %2 x %3").arg(int(way)).arg(grid.rows).arg(grid.columns).toStdString());
            const ProcessObjectsScope objects;
            platform::ScriptedMessageBoxService boxes;
            ViewerFixture viewer;
            // The folders hold images of three studies; the one of three series is shown.
            ASSERT_TRUE(viewer.openWithThumbnails(
                {medium + QStringLiteral("MR1"), medium + QStringLiteral("MR2"), medium + QStringLiteral("MR700")}));
            CUIStudyBase *study = nullptr;
            for (CUIStudyBase *each : viewer.manager(0)->GetStudies())
                if (each->GetStudy()->GetAttributeInfo()->studyInstanceUid == QLatin1String(kStudy))
                    study = each;
            ASSERT_TRUE(study);
            study->ActivateStudy();
            QCoreApplication::processEvents();
            ASSERT_EQ(study->GetSeriesCells().size(), 3u);
            study->SetViewMode(30);
            ASSERT_TRUE(study->SetSeriesLayout(grid.rows, grid.columns));
            study->Relayout();
            QCoreApplication::processEvents();
            ASSERT_FALSE(shownCells(study).empty());
            std::set<QString> seen = shownSeries(study);

            if (way == Way::Thumbnail) {
                // Each series' last thumbnail: the series shows, at that image.
                QWidget *pane = viewer.frame(0)->GetThumbnailPane();
                ASSERT_TRUE(pane);
                std::map<QString, CUIInstanceBase *> lastOfSeries;
                for (CUIInstanceBase *thumb : pane->findChildren<CUIInstanceBase *>())
                    if (thumb->GetInstance() && thumb->isVisible() && thumb->GetDisplayStatus().windowFlag)
                        lastOfSeries[thumb->GetInstance()->GetAttributeInfo()->seriesInstanceUid] = thumb;
                ASSERT_EQ(lastOfSeries.size(), 3u);
                for (const auto &[series, thumb] : lastOfSeries) {
                    QTest::mouseClick(thumb->Surface(), Qt::LeftButton, {}, thumb->rect().center());
                    QCoreApplication::processEvents();
                    bool shown = false;
                    for (const CUIInstanceBase *cell : shownCells(study))
                        shown = shown
                            || cell->GetInstance()->GetAttributeInfo()->sopInstanceUid
                                == thumb->GetInstance()->GetAttributeInfo()->sopInstanceUid;
                    EXPECT_TRUE(shown) << "series " << series.toStdString();
                    const std::set<QString> now = shownSeries(study);
                    seen.insert(now.begin(), now.end());
                }
            } else {
                // Forward through every image, then back again: every series shows on the way.
                int images = 0;
                for (const CUISeriesBase *series : study->GetSeriesCells())
                    images += series->GetCellCount();
                const int steps = 2 * (images + 3);
                for (int step = 0; step < steps; ++step) {
                    const bool forward = step < steps / 2;
                    if (way == Way::Wheel) {
                        // The wheel over the page's first cell, as the study window hears it (a
                        // wheel turn made in a test reaches no widget but the one it is sent to).
                        const std::vector<CUIInstanceBase *> cells = shownCells(study);
                        ASSERT_FALSE(cells.empty());
                        const QPointF global = cells.front()->mapToGlobal(QPointF(cells.front()->rect().center()));
                        QWheelEvent wheel(study->mapFromGlobal(global), global, QPoint(),
                                          QPoint(0, forward ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                                          Qt::NoScrollPhase, false);
                        QApplication::sendEvent(study, &wheel);
                    } else {
                        const int key = way == Way::Right ? (forward ? Qt::Key_Right : Qt::Key_Left)
                                                          : (forward ? Qt::Key_PageDown : Qt::Key_PageUp);
                        EXPECT_TRUE(viewer.main->HandleKeyDown(key, Qt::NoModifier));
                    }
                    QCoreApplication::processEvents();
                    const std::set<QString> now = shownSeries(study);
                    seen.insert(now.begin(), now.end());
                }
            }
            EXPECT_EQ(seen.size(), 3u);
        }
    }
}
