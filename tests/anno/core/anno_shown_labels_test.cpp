// A cell crowded with measurements: several hundred short distances over a cell that writes its
// corner lines, an orientation marker and a scale bar. Each value label stands wholly in the
// view with nothing over it, or is left out and counted on the cell, and costs the search the
// same number of places at most however many labels came before it, counted by the questions it
// asks of the cell.
// std
#include <algorithm>
#include <cstdint>
#include <vector>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLineF>
#include <QRectF>
// Local
#include "anno/core/anno_cell_placement.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_shown_labels.h"

namespace {

// Overlap with positive area, as the cell counts it (edges that touch do not meet).
bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

struct Crowd {
    int columns;
    int rows;
    QSizeF label;
};

class CrowdedCell : public ::testing::TestWithParam<Crowd> { };

TEST_P(CrowdedCell, EveryValueStandsInTheViewAtABoundedCost)
{
    const Crowd crowd = GetParam();
    const QRectF view(0, 0, 1000, 700);
    // Corner lines at the top left and right, a marker at the right edge, the scale bar and its
    // text at the bottom.
    const std::vector<QRectF> written = {QRectF(4, 4, 180, 90),   QRectF(816, 4, 180, 60), QRectF(976, 340, 20, 20),
                                         QRectF(400, 676, 200, 6), QRectF(610, 670, 50, 16)};
    AnnoCellPlacement cell(written);
    const int count = crowd.columns * crowd.rows;
    const double stepX = view.width() / crowd.columns, stepY = view.height() / crowd.rows;
    std::vector<std::uint64_t> questions;
    std::vector<QRectF> shown;
    // One object per annotation, as a cell's annotations each hold theirs.
    std::vector<AnnoShownLabels> labels(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const QPointF a((k % crowd.columns + 0.3) * stepX, (k / crowd.columns + 0.5) * stepY);
        const QPointF b = a + QPointF(0.4 * stepX, 0);
        annogeometry::LabelScene figure;
        figure.handles = {a, b};
        figure.strokes = {QLineF(a, b)};
        AnnoShownLabels &label = labels[size_t(k)];
        label.BeginPaint(figure, view, &cell);
        // Its stored place over the middle of its line, where the zoom has made it meet the line.
        const QPointF middle = (a + b) / 2;
        const QRectF box(middle - QPointF(crowd.label.width() / 2, crowd.label.height() / 2), crowd.label);
        const std::uint64_t before = cell.Questions();
        const QRectF at = box.translated(label.Place(box, middle));
        questions.push_back(cell.Questions() - before);
        if (!label.Shows(at))
            continue;
        shown.push_back(at);
        EXPECT_TRUE(view.contains(at)) << "label " << k << " at " << at.x() << ", " << at.y();
    }
    // The cell is crowded: some labels found no room and are left out, counted; none of those
    // shown lies over another or over what the cell writes.
    EXPECT_GT(cell.Hidden(), 0u);
    EXPECT_EQ(shown.size() + cell.Hidden(), size_t(count));
    int covered = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (overlaps(shown[i], shown[j]))
                ++covered;
        for (const QRectF &box : written)
            if (overlaps(shown[i], box))
                ++covered;
    }
    EXPECT_EQ(covered, 0);
    // The labels placed once the cell is full ask of it a hundred places each at most; the
    // search without a bound tries 657 about each.
    const auto later = std::max_element(questions.begin() + count / 2, questions.end());
    EXPECT_LE(*later, 100u) << "label " << (later - questions.begin());
}

// More labels than the view has room for, and as many as it just holds.
INSTANTIATE_TEST_SUITE_P(Crowds, CrowdedCell,
                         ::testing::Values(Crowd {20, 15, QSizeF(52, 18)}, Crowd {30, 20, QSizeF(60, 20)}));

} // namespace
