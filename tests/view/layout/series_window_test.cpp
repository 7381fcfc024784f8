/*
 * Tests how a series window keeps its image cells in step with the model through removal, index
 * lookup, sorted insertion, failing cell factories and display switches. Records go in through the
 * screens' add, which answers 1 for an image taken in, and the resulting windows are reached
 * through the study. Display order is read back as instance numbers. Cells may be destroyed late,
 * so deferred deletions are flushed before checking that none remain.
 */
#include <gtest/gtest.h>

// std
#include <stdexcept>
// Qt
#include <QCoreApplication>

#include "layout_test_support.h"
#include "model/instance.h"
#include "model/series.h"
#include "view/cell/fake_annotations.h"

using namespace layouttest;

namespace {

// The records share this series UID, so each test works with a single series window, while sop
// gives the images distinct UIDs.
const QString kSeries = QStringLiteral("1.2.826.0.1.3680043.10.999.23.1");

QString sop(int n)
{
    return QStringLiteral("1.2.826.0.1.3680043.10.999.23.1.%1").arg(n);
}

// Instance numbers of a series window's cells, in display order.
std::vector<int> numbers(const CUISeriesBase *series)
{
    std::vector<int> out;
    for (CUIInstanceBase *cell : cellsOf(series))
        out.push_back(cell->GetInstance()->GetAttributeInfo()->instanceNumber);
    return out;
}

CUISeriesBase *firstSeries(const Screens &screens)
{
    return screens.study()->GetSeriesCellAt(0);
}

// Lets the cells removed with deleteLater go.
void flushDeletes()
{
    // Without a running event loop deferred deletions stay queued; the null receiver delivers them
    // for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(SeriesWindow, RemovalSelectsTheFollowingOrTheNewLastCell)
{
    Screens screens;
    for (int n = 1; n <= 4; ++n)
        ASSERT_EQ(screens.add(generatedRecord(kSeries, sop(n), n)), 1);
    // This pointer is used only while the series has cells; after the last removal the checks go
    // through the manager and the viewer.
    CUISeriesBase *series = firstSeries(screens);
    ASSERT_EQ(numbers(series), (std::vector<int> {1, 2, 3, 4}));

    const auto removeNumber = [&](int n) {
        for (CInstance *instance : screens.manager->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceList()) {
            if (instance->GetAttributeInfo()->instanceNumber == n) {
                // Removal changes the model's list, so the break must follow at once, before the
                // loop advances.
                instance->RemoveFromSeries();
                break;
            }
        }
        flushDeletes();
    };
    const auto focusedNumber = [&] {
        CUIInstanceBase *cell = screens.study()->GetFocusedCell();
        return cell ? cell->GetInstance()->GetAttributeInfo()->instanceNumber : -1;
    };

    removeNumber(2); // a middle cell: the one that followed it
    EXPECT_EQ(numbers(series), (std::vector<int> {1, 3, 4}));
    EXPECT_EQ(focusedNumber(), 3);
    removeNumber(4); // the last cell: the new last one
    EXPECT_EQ(numbers(series), (std::vector<int> {1, 3}));
    EXPECT_EQ(focusedNumber(), 3);
    // Cell 3 already has the focus and also follows cell 1, so either way it must end up focused.
    removeNumber(1);
    EXPECT_EQ(numbers(series), (std::vector<int> {3}));
    EXPECT_EQ(focusedNumber(), 3);
    // The only cell: the model closes the series and the study with it.
    screens.manager->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)->RemoveFromSeries();
    flushDeletes();
    EXPECT_EQ(screens.manager->GetStudyCount(), 0);
    EXPECT_TRUE(screens.viewer->findChildren<CUIInstanceBase *>().isEmpty());
}

TEST(SeriesWindow, CellsOutsideTheListReadAsEntryZeroOrNothing)
{
    Screens screens;
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(screens.add(generatedRecord(kSeries, sop(n), n)), 1);
    CUISeriesBase *series = firstSeries(screens);
    EXPECT_EQ(series->GetCellAt(-5), series->GetCellAt(0));
    EXPECT_NE(series->GetCellAt(0), nullptr);
    EXPECT_EQ(series->GetCellAt(3), nullptr);
    EXPECT_EQ(screens.study()->GetSeriesCellAt(-5), series);
    // Only one series exists, so index 1 is already past the end.
    EXPECT_EQ(screens.study()->GetSeriesCellAt(1), nullptr);
    EXPECT_EQ(screens.study()->GetCellAt(1, 0), nullptr);
    // Requests for a cell that is not in the list change nothing.
    CUIInstanceBase stranger;
    series->RemoveImageCell(&stranger);
    series->ActivateCell(&stranger);
    EXPECT_EQ(series->GetCellCount(), 3);
}

TEST(SeriesWindow, SortedInsertionKeepsEqualNumbersInArrivalOrder)
{
    Screens screens;
    screens.viewer->prepare = [](CUIStudyBase &study) { study.GetDisplayStatus().m_nSeriesSortOrder = 0; };
    // 1 and 3 present, then 2 lands between them and a second 3 after the first.
    const int arrivals[] = {3, 1, 2, 3};
    // The UID suffix records arrival: 3, 1, 2, 3 become sop(10) to sop(13), so the two images
    // numbered 3 can be told apart.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(screens.add(generatedRecord(kSeries, sop(10 + i), arrivals[i])), 1);
    CUISeriesBase *series = firstSeries(screens);
    EXPECT_EQ(numbers(series), (std::vector<int> {1, 2, 3, 3}));
    EXPECT_EQ(series->GetCellAt(2)->GetInstance()->GetAttributeInfo()->sopInstanceUid, sop(10));
    EXPECT_EQ(series->GetCellAt(3)->GetInstance()->GetAttributeInfo()->sopInstanceUid, sop(13));

    // Descending sorts in place; an unknown order sorts nothing, is kept, and later images
    // are appended.
    series->SetImageSortOrder(1);
    EXPECT_EQ(numbers(series), (std::vector<int> {3, 3, 2, 1}));
    // Descending order also keeps equal numbers in arrival order; a plain reversal would put
    // sop(13) here.
    EXPECT_EQ(series->GetCellAt(0)->GetInstance()->GetAttributeInfo()->sopInstanceUid, sop(10));
    series->SetImageSortOrder(7);
    EXPECT_EQ(series->GetDisplayStatus().m_nImageSortOrder, 7);
    // Number 2 lands after 1, at the very end, since order 7 gives no position to insert at.
    ASSERT_EQ(screens.add(generatedRecord(kSeries, sop(20), 2)), 1);
    EXPECT_EQ(numbers(series), (std::vector<int> {3, 3, 2, 1, 2}));
}

TEST(SeriesWindow, AThrowingCellFactoryLeavesNothingBehind)
{
    Screens screens;
    screens.viewer->prepare = [](CUIStudyBase &study) {
        // The explicit return type is needed, because a body that only throws would be deduced as
        // returning void.
        study.SetImageCellFactory([]() -> std::unique_ptr<CUIInstanceBase> { throw std::runtime_error("no cell"); });
    };
    EXPECT_THROW(screens.add(generatedRecord(kSeries, sop(1), 1)), std::runtime_error);
    flushDeletes();
    EXPECT_EQ(screens.manager->GetStudyCount(), 0);
    EXPECT_TRUE(screens.viewer->studies.empty());
    EXPECT_TRUE(screens.viewer->findChildren<CUIInstanceBase *>().isEmpty());
    EXPECT_TRUE(screens.viewer->findChildren<CUISeriesBase *>().isEmpty());
}

TEST(SeriesWindow, ARefusingCellFactoryAnswersZeroAndTheStudyIsUndone)
{
    Screens screens;
    screens.viewer->prepare
        = [](CUIStudyBase &study) { study.SetImageCellFactory([] { return std::unique_ptr<CUIInstanceBase>(); }); };
    // An empty pointer from the factory is reported through the return value 0, not through an
    // exception as in the previous test.
    EXPECT_EQ(screens.add(generatedRecord(kSeries, sop(1), 1)), 0);
    flushDeletes();
    EXPECT_EQ(screens.manager->GetStudyCount(), 0);
    EXPECT_TRUE(screens.viewer->findChildren<CUIInstanceBase *>().isEmpty());
}

TEST(SeriesWindow, HiddenAnnotationsAreLockedAndTheSwitchesReachEveryCell)
{
    // Declared before the screens so that it outlives them, since locals are destroyed in reverse
    // order.
    celltest::FakeAnnotationsScope annotations;
    Screens screens;
    for (int n = 1; n <= 2; ++n)
        ASSERT_EQ(screens.add(generatedRecord(kSeries, sop(n), n)), 1);
    CUIStudyBase *study = screens.study();
    CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    s.m_bShowImageInfo = 0;
    s.m_bShowAnnotations = 0;
    s.m_bShowScaleBar = 0;
    s.m_bShowGuide = 1;
    study->ApplyDisplaySwitches();
    for (CUIInstanceBase *cell : cellsOf(study->GetSeriesCellAt(0))) {
        const CUIInstanceDisplayStatus &c = cell->GetDisplayStatus();
        EXPECT_EQ(c.showTexts, 0);
        EXPECT_EQ(c.showAnnotations, 0);
        EXPECT_EQ(c.showScaleBar, 0);
        EXPECT_TRUE(c.scaleBarBox.isEmpty());
        EXPECT_EQ(c.notifyOnRelease, 1);
        EXPECT_TRUE(celltest::fakeOf(cell->GetInstance())->locked);
    }
    // Only the annotation switch changes here, which ties the lock to it and not to the texts or
    // the scale bar, both still hidden.
    s.m_bShowAnnotations = 1;
    study->ApplyDisplaySwitches();
    for (CUIInstanceBase *cell : cellsOf(study->GetSeriesCellAt(0)))
        EXPECT_FALSE(celltest::fakeOf(cell->GetInstance())->locked);
}
