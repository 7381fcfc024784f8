/*
 * Checks the state a study window keeps while its series are sorted, its grid is toggled, its
 * cells are selected, its images are coloured by source study and a drag runs. The first four
 * tests feed generated image records through a Screens fixture and read the result back from the
 * study's display status and cells. The drag test builds one study, series window and cell by
 * hand, because it needs a subclass that records a drag instead of running it. It also installs a
 * cursor whose position the test sets, and this must be uninstalled before the test returns.
 */
#include <gtest/gtest.h>

// Qt
#include <QCoreApplication>
#include <QTest>

#include "anno/core/anno_graphic_utils.h"
#include "app/option_records.h"
#include "layout_test_support.h"
#include "model/instance.h"
#include "model/series.h"
#include "platform/cursor_service.h"

using namespace layouttest;

namespace {

// Each n gives its own series UID, so records made with the same n land in the same series.
QString seriesUid(int n)
{
    return QStringLiteral("1.2.826.0.1.3680043.10.999.23.%1").arg(n);
}

// A generated image of a series, numbered within it.
_INSTANCE_ATTRIBUTE_INFO_ image(int series, int seriesNumber, int instance)
{
    // The image UID is the series UID plus the instance number, so a pair of series and instance
    // must not be repeated within a test.
    _INSTANCE_ATTRIBUTE_INFO_ record
        = generatedRecord(seriesUid(series), seriesUid(series) + QStringLiteral(".%1").arg(instance), instance);
    // The number is set apart from the UID, so a test can make arrival order and numeric order
    // differ.
    record.seriesNumber = seriesNumber;
    return record;
}

// Lists the numbers in the present order of the series windows, which is what sorting changes.
std::vector<int> seriesNumbers(const CUIStudyBase *study)
{
    std::vector<int> out;
    for (const CUISeriesBase *window : study->GetSeriesCells())
        out.push_back(window->GetSeries()->GetAttributeInfo()->seriesNumber);
    return out;
}

} // namespace

TEST(StudyWindowState, SeriesSortAndTheirImagesFollowOneOrderCode)
{
    Screens screens;
    // Series numbered 5, 2 and 9 arrive in that order; series 2 holds images 2 and 1.
    for (const auto &[series, number, instance] : {std::tuple {1, 5, 1}, {2, 2, 2}, {2, 2, 1}, {3, 9, 1}})
        ASSERT_EQ(screens.add(image(series, number, instance)), 1);
    CUIStudyBase *study = screens.study();
    EXPECT_EQ(seriesNumbers(study), (std::vector<int> {5, 2, 9}));

    // Code 0 sorts upwards, code 1 downwards, and the images inside each series follow the same
    // direction.
    study->SortSeries(0);
    EXPECT_EQ(seriesNumbers(study), (std::vector<int> {2, 5, 9}));
    EXPECT_EQ(study->GetDisplayStatus().m_nSeriesSortOrder, 0);
    // The pointer is kept across the next sort: the series window itself moves from first to last
    // place, and only the order of its images changes.
    const CUISeriesBase *two = study->GetSeriesCellAt(0);
    EXPECT_EQ(two->GetCellAt(0)->GetInstance()->GetAttributeInfo()->instanceNumber, 1);
    study->SortSeries(1);
    EXPECT_EQ(seriesNumbers(study), (std::vector<int> {9, 5, 2}));
    EXPECT_EQ(two->GetCellAt(0)->GetInstance()->GetAttributeInfo()->instanceNumber, 2);
    // -1 changes nothing.
    study->SortSeries(-1);
    EXPECT_EQ(seriesNumbers(study), (std::vector<int> {9, 5, 2}));
    EXPECT_EQ(study->GetDisplayStatus().m_nSeriesSortOrder, 1);

    // The model's order wins back when it asks for it.
    EXPECT_TRUE(study->ReorderSeriesCells());
    EXPECT_EQ(seriesNumbers(study), (std::vector<int> {5, 2, 9}));
}

TEST(StudyWindowState, SingleCellToggleAndDefaultGridsOfOtherModes)
{
    Screens screens;
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(screens.add(image(1, 1, i)), 1);
    CUIStudyBase *study = screens.study();
    _DEFAULT_VIEW_OPTIONS_ options;
    options.MouseEventLeftButtonDoubleClick = 0;
    ASSERT_TRUE(study->SetViewOptions(&options));
    EXPECT_FALSE(study->SetViewOptions(nullptr));
    const auto grid
        = [&](const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &l) { return std::pair<int, int>(l.m_nRows, l.m_nColumns); };
    // This is a reference into the live status, so each later check reads the current grid without
    // fetching it again.
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &images = study->GetDisplayStatus().m_imageLayout;

    ASSERT_TRUE(study->SetSeriesLayout(3, 3));
    // The first toggle goes from 3 x 3 to 1 x 1 and the second brings 3 x 3 back, so the former
    // grid has to be remembered in between.
    study->OnToggleSingleCell();
    EXPECT_EQ(grid(images), std::pair(1, 1));
    study->OnToggleSingleCell();
    EXPECT_EQ(grid(images), std::pair(3, 3));

    // The series mode's default grid is unset (-1 unless the layout file names one): it shows
    // one cell rather than nothing, and a double click there does nothing with this option.
    study->SetViewModeAll(10);
    EXPECT_EQ(study->GetDisplayStatus().m_nViewMode, 10);
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &series = study->GetDisplayStatus().m_seriesLayout;
    EXPECT_EQ(grid(series), std::pair(1, 1));
    EXPECT_TRUE(study->RecalcLayout());
    // In this mode the call changes the series grid only; the image grid still holds 3 x 3, which
    // the last check relies on.
    study->SetSeriesLayout(2, 2);
    study->OnToggleSingleCell();
    EXPECT_EQ(grid(series), std::pair(2, 2));
    // Back in the image mode its grid and page are as they were.
    study->SetViewModeAll(0);
    EXPECT_EQ(grid(images), std::pair(3, 3));
}

TEST(StudyWindowState, ActiveSeriesApplyScopeAndSelectAll)
{
    Screens screens;
    // Series windows are counted from 0 and hold 2, 3 and 1 images, so window 1 is the one with
    // three cells.
    for (const auto &[series, instance] : {std::pair {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 1}})
        ASSERT_EQ(screens.add(image(series, series, instance)), 1);
    // The window must be exposed before the hit tests below, which map cell positions to global
    // coordinates.
    screens.viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screens.viewer.get()));
    CUIStudyBase *study = screens.study();
    study->SetSeriesLayout(2, 3);

    // The scope ends up as 0 or 1: a value of 5 is accepted but stored as 1.
    EXPECT_TRUE(study->SetApplyScope(5));
    EXPECT_EQ(study->GetDisplayStatus().m_nApplyScope, 1);
    EXPECT_TRUE(study->SetApplyScope(0));
    EXPECT_EQ(study->GetDisplayStatus().m_nApplyScope, 0);

    // Series 1 alone: its first image is selected and only its cells are laid out.
    study->SetActiveSeries(1, true);
    EXPECT_EQ(study->GetDisplayStatus().m_nFocusedSeries, 1);
    EXPECT_EQ(study->GetLayoutCells().size(), 3u);
    EXPECT_EQ(study->GetFocusedCell(), study->GetCellAt(1, 0));
    study->SelectAllCells();
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(study->GetCellAt(1, j)->GetDisplayStatus().selected) << j;
    EXPECT_FALSE(study->GetCellAt(0, 0)->GetDisplayStatus().selected);
    // Selecting all moves the focus to the last cell selected, here the third of window 1.
    EXPECT_EQ(study->GetFocusedCell(), study->GetCellAt(1, 2));

    // An index past the series windows means all series.
    study->SetActiveSeries(7, true);
    // Index 7 exceeds the three windows, so -1 is stored and 2 + 3 + 1 = 6 cells are laid out.
    EXPECT_EQ(study->GetDisplayStatus().m_nFocusedSeries, -1);
    EXPECT_EQ(study->GetLayoutCells().size(), 6u);
    EXPECT_EQ(study->GetFocusedCell(), study->GetCellAt(0, 0));
    study->DeselectAllCells();
    EXPECT_EQ(study->GetFirstSelectedCell(), nullptr);
    EXPECT_EQ(study->GetDisplayStatus().m_nSelectedCount, 0);
    study->SelectFirstCell();
    EXPECT_EQ(study->GetFocusedCell(), study->GetCellAt(0, 0));

    // The first placed cell of each series answers the hit test, in global coordinates.
    CUIInstanceBase *first = study->GetCellAt(1, 0);
    const QPoint inside = first->mapToGlobal(first->rect().center());
    EXPECT_TRUE(study->HitTestPlacedCells(inside.x(), inside.y()));
    CUIInstanceBase *second = study->GetCellAt(1, 1);
    // This cell is placed and visible too, but it is the second of its series, so the hit test
    // must not report it.
    const QPoint other = second->mapToGlobal(second->rect().center());
    EXPECT_FALSE(study->HitTestPlacedCells(other.x(), other.y()));
}

TEST(StudyWindowState, ImagesOfOtherStudiesGetAColourPerSourceStudy)
{
    Screens screens;
    // The first and third images share a key, so two source studies are present among three
    // images.
    const QString keys[] = {QStringLiteral("1.2.3.4"), QStringLiteral("1.2.3.5"), QStringLiteral("1.2.3.4")};
    for (int i = 0; i < 3; ++i) {
        _INSTANCE_ATTRIBUTE_INFO_ record = image(1, 1, i + 1);
        record.originCode = 6;
        record.alternateStudyKey = keys[i];
        ASSERT_EQ(screens.add(record), 1);
    }
    CUIStudyBase *study = screens.study();
    study->ColorCodeSourceStudies();
    const CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    EXPECT_EQ(s.m_bMixedStudies, 1);
    EXPECT_EQ(s.m_bEnableFileCommands, 0);
    EXPECT_EQ(s.m_bEnableCommands14130, 1);
    // Colours go by source study and not by image: the keys map to indices 0, 1 and 0 in the order
    // they are first met.
    const uint32_t expected[] = {CAnnoGraphicUtils::GetColorByIndex(0), CAnnoGraphicUtils::GetColorByIndex(1),
                                 CAnnoGraphicUtils::GetColorByIndex(0)};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(study->GetCellAt(0, j)->GetDisplayStatus().studyColor, expected[j]) << j;
        EXPECT_EQ(study->GetCellAt(0, j)->GetDisplayStatus().secondColor, 0x0C0C0Cu);
    }
}

namespace {

// A study window that has a drag source; the drag itself returns at once.
class DraggingStudy : public CUIStudyBase {
public:
    using CUIStudyBase::CUIStudyBase;
    QObject *dragged = nullptr;

protected:
    bool HasDragSource() const override { return true; }
    // Keeps the source and returns, so StartDrag comes back with its drag flags still set and the
    // test can inspect them before EndDrag.
    void ExecuteDrag(QObject *source) override { dragged = source; }
};

// Reports whatever position the test stores in it, so a drag can start from a chosen point without
// a real pointer.
class FixedCursor : public CursorService {
public:
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return {}; }
    QRect monitorAt(QPoint) const override { return {}; }
};

} // namespace

TEST(StudyWindowState, DragsSetTheirWordsAndEndDragClearsThem)
{
    TestScreen screen;
    auto *study = new DraggingStudy(&screen);
    study->GetDisplayStatus().m_bOnPage = 1;
    study->GetDisplayStatus().m_imageLayout.m_nRows = 1;
    // With one cell in a 1 x 2 grid, the right half of the window belongs to the study but to no
    // cell, which gives the second drag its starting point.
    study->GetDisplayStatus().m_imageLayout.m_nColumns = 2; // the second rectangle stays empty
    study->Create(&screen);
    study->setGeometry(screen.rect());
    auto *series = new CUISeriesBase(study);
    series->Create(study);
    study->AddSeriesCell(series);
    auto *cell = new CUIInstanceBase(study);
    cell->Create(study, series);
    series->AddCell(cell);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    FixedCursor cursor;
    CursorService::install(&cursor);

    // Only the active study drags.
    cursor.at = cell->mapToGlobal(QPoint(50, 50));
    // The cursor is already over the cell here, so being inactive is the only thing that stops
    // this drag; the same call succeeds once the study is active.
    EXPECT_FALSE(study->StartDrag(MkLButton));
    study->SetActive(true);
    EXPECT_TRUE(study->StartDrag(MkLButton));
    EXPECT_EQ(study->dragged, cell);
    EXPECT_EQ(screen.dragStarts, 1);
    EXPECT_EQ(study->GetDisplayStatus().m_bDragInstances, 1);
    study->EndDrag();
    EXPECT_EQ(study->GetDisplayStatus().m_bDragInstances, 0);
    // -1 stands for no dragged instance.
    EXPECT_EQ(study->GetDisplayStatus().m_nDragInstance, -1);

    // Over the study itself a drag needs Shift.
    // (The offscreen screen is 800 pixels wide.)
    cursor.at = study->mapToGlobal(QPoint(700, 300));
    // Two columns over 800 pixels are about 400 each, so x = 700 falls in the empty second
    // rectangle and the drag concerns the study instead of a cell.
    EXPECT_FALSE(study->StartDrag(MkLButton));
    EXPECT_TRUE(study->StartDrag(MkLButton | MkShift));
    EXPECT_EQ(study->GetDisplayStatus().m_bDragStudy, 1);
    study->EndDrag();
    EXPECT_EQ(study->GetDisplayStatus().m_bDragStudy, 0);
    // The installed cursor is a local variable, so it has to be taken out before it goes out of
    // scope, or the service would keep a dangling pointer for later tests.
    CursorService::install(nullptr);
}
