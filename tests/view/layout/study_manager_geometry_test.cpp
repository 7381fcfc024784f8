// GoogleTest
#include <gtest/gtest.h>
// Local
#include "view/layout/study_layout_geometry.h"
#include "view/layout/study_manager_geometry.h"

using platform::Rect;

namespace {

// Lists the widths in cell order, row after row, so a grid of two rows repeats its column widths:
// {501, 500, 501, 500}.
std::vector<int> widths(const studymanager::Layout &layout)
{
    std::vector<int> out;
    for (const Rect &cell : layout.cells)
        out.push_back(cell.width());
    return out;
}

} // namespace

// Widths and heights are area / count with the remainder given to the first columns and rows,
// so 1001 pixels in two columns are 501 + 500. With several monitors, strips of (area + panes)
// / monitors: 3840 + 300 over two is 2070; monitor 0 holds the pane (centre x 150) and keeps
// 1770, and with the pane its columns give up 4 / 2 = 2 pixels that the other monitor gains.
TEST(StudyManagerGeometry, CellsOfAPageOverOneOrSeveralMonitors)
{
    struct Row {
        const char *name;
        studymanager::LayoutInput in;
        std::vector<int> widths;
        std::vector<int> tops;
        QSize cellSize;
    };
    // The defaults stand for the plain case. A toolbar height of -1 reserves nothing, while 30
    // moves the cells down to 31 and leaves 331 - 31 = 300 pixels of height.
    const auto input
        = [](int width, int height, int rows, int columns, int monitors = 1, Rect pane = Rect(), int toolbar = -1) {
              studymanager::LayoutInput in;
              in.client = Rect(0, 0, width, height);
              in.rows = rows;
              in.columns = columns;
              in.monitors = monitors;
              in.panes[0] = pane;
              in.toolbarHeight = toolbar;
              return in;
          };
    // With six columns on two monitors each strip holds three: 1770 / 3 = 590 less 2 is 588, and
    // 2070 / 3 = 690 plus 2 is 692, which add up to 3840 again. Three columns can't be shared
    // equally by two monitors, so the pane is ignored and each gets 3840 / 3 = 1280.
    const Row rows[] = {
        {"one monitor 1001 x 600 at 2 x 2",
         input(1001, 600, 2, 2),
         {501, 500, 501, 500},
         {0, 0, 300, 300},
         QSize(500, 300)},
        {"a 30-pixel toolbar and its separation", input(400, 331, 1, 1, 1, Rect(), 30), {400}, {31}, QSize(400, 300)},
        {"two monitors, a pane on the first",
         input(3840, 1000, 1, 2, 2, Rect(0, 0, 300, 1000)),
         {1768, 2072},
         {0, 0},
         QSize(1920, 1000)},
        {"two monitors, a pane left of the window",
         input(3840, 1000, 1, 2, 2, Rect(-300, 0, 0, 1000)),
         {1768, 2072},
         {0, 0},
         QSize(1920, 1000)},
        {"two monitors without a pane share equally",
         input(3840, 1000, 1, 2, 2),
         {1920, 1920},
         {0, 0},
         QSize(1920, 1000)},
        {"two monitors, six columns: three on each",
         input(3840, 1000, 1, 6, 2, Rect(0, 0, 300, 1000)),
         {588, 588, 588, 692, 692, 692},
         {0, 0, 0, 0, 0, 0},
         QSize(640, 1000)},
        {"two monitors, three columns: plain widths",
         input(3840, 1000, 1, 3, 2, Rect(0, 0, 300, 1000)),
         {1280, 1280, 1280},
         {0, 0, 0},
         QSize(1280, 1000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const studymanager::Layout layout = studymanager::CalcLayout(row.in);
        ASSERT_TRUE(layout.ok);
        EXPECT_EQ(widths(layout), row.widths);
        std::vector<int> tops;
        for (const Rect &cell : layout.cells)
            tops.push_back(cell.top);
        EXPECT_EQ(tops, row.tops);
        // cellSize is the client divided evenly, without remainder or panes: 1001 / 2 gives 500,
        // and 3840 / 2 gives 1920 even where the cells are 1768 and 2072 wide. It can't be used to
        // work out cell positions.
        EXPECT_EQ(layout.cellSize, row.cellSize);
        // Cells of a row share their edges.
        for (size_t i = 1; i < layout.cells.size(); ++i) {
            // Consecutive cells are neighbours only while their tops match. At a row break the
            // next cell starts again at the left, so the edges are not compared.
            if (layout.cells[i].top == layout.cells[i - 1].top) {
                EXPECT_EQ(layout.cells[i].left, layout.cells[i - 1].right);
            }
        }
    }
    // The last cell starts at 501 because the first column took the odd pixel, and it ends exactly
    // at the client's corner.
    EXPECT_EQ(studymanager::CalcLayout(input(1001, 600, 2, 2)).cells.back(), Rect(501, 300, 1001, 600));
    // Without rows or columns there is nothing to divide the area by, so ok is false and has to be
    // checked before the cells are used.
    EXPECT_FALSE(studymanager::CalcLayout(input(1001, 600, 0, 2)).ok);
    EXPECT_FALSE(studymanager::CalcLayout(input(1001, 600, 2, 0)).ok);
}

TEST(StudyManagerGeometry, PagesOfStudies)
{
    struct Row {
        const char *name;
        int count, cells, step, position;
        int last, first;
        // One entry for each study: its cell on the page, or -1 when it is off the page.
        std::vector<int> cellOf;
    };
    const Row rows[] = {
        {"five studies at 2 x 2, second page", 5, 4, 4, 1, 1, 4, {-1, -1, -1, -1, 0}},
        {"five studies paged by rows", 5, 4, 2, 1, 1, 2, {-1, -1, 0, 1, 2}},
        {"three studies fit one page", 3, 4, 4, 0, 0, 0, {0, 1, 2}},
        {"a position past the end is clamped", 5, 4, 4, 7, 1, 4, {-1, -1, -1, -1, 0}},
        {"a negative position is clamped", 2, 1, 1, -3, 1, 0, {0, -1}},
        {"no study", 0, 4, 4, 0, 0, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const studymanager::PagePlacement page
            = studymanager::PlaceStudies(row.count, row.cells, row.step, row.position);
        // The last position is the number of studies that don't fit, divided by the step and
        // rounded up: (5 - 4) / 4 and (5 - 4) / 2 both give 1. The first study shown is the
        // clamped position times the step, so position 7 becomes 1 and starts at study 4.
        EXPECT_EQ(page.lastPosition, row.last);
        EXPECT_EQ(page.first, row.first);
        EXPECT_EQ(page.cellOf, row.cellOf);
    }
    // Study 4 is the first one past a page of four cells, so one step is needed to show it.
    EXPECT_EQ(studymanager::PositionShowing(4, 4, 4), 1);
    EXPECT_EQ(studymanager::PositionShowing(1, 1, 1), 1);
    // Study 2 is already on the first page. The result only has to be no greater than 0, and
    // PlaceStudies raises a negative position to 0.
    EXPECT_LE(studymanager::PositionShowing(2, 4, 4), 0);
}

TEST(StudyManagerGeometry, PictureCoversTheScreenAndTheLogoFitsItsWidth)
{
    // 1000 x 500 over an 800 x 500 picture: covering factor max(1.25, 1.0) = 1.25.
    const auto screen0 = studymanager::PlaceLogo(QSize(1000, 500), QSize(800, 500), QSize(480, 120), 0);
    // 800 x 500 times 1.25 is 1000 x 625. The 125 surplus pixels are split above and below, which
    // puts the top at -62.5.
    EXPECT_EQ(screen0.background, QRectF(0, -62.5, 1000, 625));
    // The logo fits, so it keeps its size and is centred: (1000 - 480) / 2 = 260 and (500 - 120) /
    // 2 = 190.
    EXPECT_EQ(screen0.logo, QRectF(260, 190, 480, 120));
    // Screen 2 adds 0.5 to the factor.
    const auto screen2 = studymanager::PlaceLogo(QSize(1000, 500), QSize(800, 500), QSize(480, 120), 2);
    EXPECT_DOUBLE_EQ(screen2.background.width(), 800 * 1.75);
    // The picture grows about its centre, so at 1400 pixels wide it reaches 200 past each side of
    // the screen.
    EXPECT_DOUBLE_EQ(screen2.background.center().x(), 500);
    // A logo wider than the screen shrinks to its width, proportions kept.
    const auto narrow = studymanager::PlaceLogo(QSize(240, 300), QSize(800, 500), QSize(480, 120), 0);
    // 240 / 480 halves the logo to 240 x 60, and (300 - 60) / 2 puts its top at 120.
    EXPECT_EQ(narrow.logo, QRectF(0, 120, 240, 60));
}

TEST(StudyManagerGeometry, SeriesStripsOfTheGrid)
{
    // Two monitors of a 2 x 3 grid: 12 rectangles, 6 per monitor.
    EXPECT_EQ(studylayout::StripCellIndexes(1, 12, 2, {2, 3}, false), (std::vector<int> {3, 4, 5, 9, 10, 11}));
    // Cells are numbered monitor by monitor, 0 to 5 on the first and 6 to 11 on the second.
    // Without vertical scrolling a strip is one row across both monitors, so strip 0 is made of
    // the two top rows.
    EXPECT_EQ(studylayout::StripCellIndexes(0, 12, 2, {2, 3}, false), (std::vector<int> {0, 1, 2, 6, 7, 8}));
    // Vertical scrolling: strip 4 is the second column on the second monitor.
    EXPECT_EQ(studylayout::StripCellIndexes(4, 12, 2, {2, 3}, true), (std::vector<int> {7, 10}));
    // A grid without rows gives an empty list.
    EXPECT_TRUE(studylayout::StripCellIndexes(0, 12, 2, {0, 3}, false).empty());
}
