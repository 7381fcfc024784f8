// A short measurement drawn on purpose stays: the guard that drops a figure made by a stray click
// counts the pixels of the screen at the release, not those of the image, so that zoomed in a
// distance, an angle, a Cobb angle or an extended distance a pixel or two of the image long is
// kept, while a click without a drag still makes nothing, and zoomed out a figure that spans a
// few screen pixels is the stray click it looks like.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// std
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "test_data.h"
#include "view/cell/cell_user.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace {

using celluser::annotationsOf;
using celluser::paint;

// The middle of the image pixel on the screen: its corner lies on the edge of the pixel before.
QPoint screen(PlaceholderWindow &window, QPoint image)
{
    return (celluser::screen(window, image) + celluser::screen(window, image + QPoint(1, 1))) / 2;
}

// Cell codes of the tools.
constexpr int kDistance = 14, kAngle = 17, kCobbAngle = 18, kExtendedDistance = 24;

enum class Hand {
    Drag,  // pressed at the first point, dragged to the last
    Clicks // a click at each point, the pointer brought there first
};

struct Row {
    const char *name;
    int tool;
    Hand hand;
    double zoom; // of the fitted image: CT_small's 128 pixels fill about 520 screen pixels at 1
    std::vector<QPoint> points; // image pixels, all within what the zoom shows of the middle
    bool kept;
};

// At zoom 1 an image pixel is about 4 screen pixels, at 4 about 16, at 20 about 81, at 0.25
// about 1 and at 0.1 about 0.4; the guard keeps what spans more than 6 screen pixels.
const Row kRows[] = {
    {"distance clicked without a drag at zoom 1", kDistance, Hand::Drag, 1, {{60, 62}, {60, 62}}, false},
    {"distance clicked without a drag at zoom 20", kDistance, Hand::Drag, 20, {{63, 63}, {63, 63}}, false},
    {"distance of 1 pixel at zoom 1 (4 on the screen)", kDistance, Hand::Drag, 1, {{60, 62}, {61, 62}}, false},
    {"distance of 2 pixels at zoom 1", kDistance, Hand::Drag, 1, {{60, 62}, {62, 62}}, true},
    {"distance of 5 pixels at zoom 1 (3.31 mm)", kDistance, Hand::Drag, 1, {{60, 62}, {65, 62}}, true},
    {"distance of 1 pixel at zoom 4", kDistance, Hand::Drag, 4, {{62, 62}, {62, 63}}, true},
    {"distance of 1 pixel at zoom 20", kDistance, Hand::Drag, 20, {{63, 63}, {64, 63}}, true},
    {"distance of 5 pixels at zoom 0.25", kDistance, Hand::Drag, 0.25, {{60, 62}, {65, 62}}, false},
    {"distance of 8 pixels at zoom 0.25", kDistance, Hand::Drag, 0.25, {{60, 62}, {68, 62}}, true},
    {"distance of 12 pixels at zoom 0.1 (5 on the screen)", kDistance, Hand::Drag, 0.1, {{50, 62}, {62, 62}}, false},
    {"distance of 20 pixels at zoom 0.1", kDistance, Hand::Drag, 0.1, {{50, 62}, {70, 62}}, true},
    {"angle clicked at one point at zoom 20", kAngle, Hand::Clicks, 20, {{63, 63}, {63, 63}, {63, 63}}, false},
    {"angle with arms of 1 pixel at zoom 1", kAngle, Hand::Clicks, 1, {{60, 62}, {61, 62}, {60, 63}}, false},
    {"angle with arms of 2 pixels at zoom 1", kAngle, Hand::Clicks, 1, {{60, 62}, {62, 62}, {60, 64}}, true},
    {"angle with arms of 1 pixel at zoom 20", kAngle, Hand::Clicks, 20, {{63, 63}, {64, 63}, {63, 64}}, true},
    {"angle with arms of 5 pixels at zoom 0.25", kAngle, Hand::Clicks, 0.25, {{60, 62}, {65, 62}, {60, 67}}, false},
    {"Cobb angle with lines of 1 pixel at zoom 1",
     kCobbAngle,
     Hand::Clicks,
     1,
     {{60, 60}, {61, 60}, {60, 66}, {61, 67}},
     false},
    {"Cobb angle with lines of 1 pixel at zoom 20",
     kCobbAngle,
     Hand::Clicks,
     20,
     {{62, 62}, {63, 62}, {62, 64}, {63, 65}},
     true},
    {"extended distance of 1 pixel at zoom 1", kExtendedDistance, Hand::Clicks, 1, {{60, 62}, {61, 62}}, false},
    {"extended distance of 1 pixel at zoom 20", kExtendedDistance, Hand::Clicks, 20, {{63, 63}, {64, 63}}, true},
};

TEST(ShortMeasurement, TheStrayClickGuardCountsScreenPixelsAtTheRelease)
{
    ZAVRIX_REQUIRE_PYDICOM();
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        PlaceholderWindow window;
        ASSERT_TRUE(celluser::openShown(window, testdata::pydicomFile("CT_small.dcm"), QSize(532, 532)));
        CUIInstanceBase *cell = window.cell();
        cell->SetZoom(row.zoom);
        paint(window);
        // Every point is shown where it is asked for, so that the row measures what it says.
        for (const QPoint p : row.points)
            ASSERT_TRUE(window.cell()->GetDisplayStatus().imageArea.contains(screen(window, p)));
        cell->SelectTool(row.tool, QString());
        QWidget *surface = cell->Surface();
        if (row.hand == Hand::Drag) {
            const QPoint from = screen(window, row.points.front()), to = screen(window, row.points.back());
            QTest::mouseMove(surface, from);
            QTest::mousePress(surface, Qt::LeftButton, {}, from);
            QTest::mouseMove(surface, (from + to) / 2);
            QTest::mouseMove(surface, to);
            QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        } else {
            for (const QPoint p : row.points) {
                const QPoint at = screen(window, p);
                QTest::mouseMove(surface, at);
                QTest::mousePress(surface, Qt::LeftButton, {}, at);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
            }
        }
        paint(window);
        CAnnoContainer *annotations = annotationsOf(window);
        EXPECT_EQ(annotations->GetAnnotationCount(), row.kept ? 1 : 0);
        // Kept, it measures what was drawn: its ends are the points placed (where an image
        // pixel takes a screen pixel or more, so that the pointer can name each).
        if (row.kept && row.zoom >= 1 && annotations->GetAnnotationCount() == 1) {
            const std::vector<QPoint> ends = annotations->GetAnnotation(0)->GetPoints();
            ASSERT_GE(ends.size(), size_t(2));
            EXPECT_EQ(ends[0], row.points[0]);
            EXPECT_EQ(ends[1], row.points[1]);
        }
    }
}

} // namespace
