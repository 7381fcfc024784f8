// The label boxes that distances and angles keep in their records: showing an image at another
// zoom or in another cell size leaves the records as they were read, while the user's moves of
// a point or a label still lay the box out anew, as the label then shows.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QTest>
// std
#include <functional>
#include <map>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_dist.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "model/instance.h"
#include "test_data.h"
#include "view/cell/cell_user.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;

namespace {

// Cell codes of the tools.
constexpr int kDistance = 14, kAngle = 17;

using celluser::annotationsOf;
using celluser::drag;
using celluser::paint;
using celluser::screen;

// CT_small shown at zoom 1 in a 532 x 532 window.
bool openAtZoomOne(PlaceholderWindow &window)
{
    if (!celluser::openShown(window, testdata::pydicomFile("CT_small.dcm"), QSize(532, 532)))
        return false;
    window.cell()->SetZoom(1.0);
    paint(window);
    return true;
}

// A distance from image (40, 50) to (80, 50) and an angle at (45, 85) with rays to (85, 85) and
// (45, 60), all within what zoom 2 shows, placed with their tools and painted; the records as saved then.
QString placeBoth(PlaceholderWindow &window)
{
    CUIInstanceBase *cell = window.cell();
    cell->SelectTool(kDistance, QString());
    // Upright, so that its label stands right of it, reaching past the figure, below the angle.
    QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(window, {40, 35}));
    QTest::mouseMove(cell->Surface(), screen(window, {40, 45}));
    QTest::mouseMove(cell->Surface(), screen(window, {40, 55}));
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(window, {40, 55}));
    cell->SelectTool(kAngle, QString());
    for (const QPoint at : {QPoint(45, 85), QPoint(85, 85), QPoint(45, 60)}) {
        QTest::mouseMove(cell->Surface(), screen(window, at));
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(window, at));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(window, at));
    }
    cell->SelectTool(0, QString());
    paint(window);
    return annotationsOf(window)->SaveAnnotations();
}

// The two figures placed at zoom 1, then shown at zoom 2; the records as placed.
QString placeThenZoomToTwo(PlaceholderWindow &window)
{
    if (!openAtZoomOne(window))
        return {};
    const QString placed = placeBoth(window);
    window.cell()->SetZoom(2.0);
    paint(window);
    return placed;
}

// The points with the label box corners of the label as last painted: corner c, then
// c + (w, 0), c + (0, -h), c + (w, -h) with w and h the painted label's size in image pixels at
// the cell's zoom, truncated.
std::vector<QPoint> withPaintedBox(PlaceholderWindow &window, std::vector<QPoint> p, int first, platform::Rect label)
{
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    const double rx = double(s.imageArea.width()) / s.imageRect.width();
    const double ry = double(s.imageArea.height()) / s.imageRect.height();
    if (int(p.size()) < first + 4)
        return p;
    const QPoint c = p[size_t(first)];
    const int right = geo::truncToInt(c.x() + label.width() / rx);
    const int top = geo::truncToInt(c.y() - label.height() / ry);
    p[size_t(first + 1)] = QPoint(right, c.y());
    p[size_t(first + 2)] = QPoint(c.x(), top);
    p[size_t(first + 3)] = QPoint(right, top);
    return p;
}

void expectBoxOfPaintedLabel(PlaceholderWindow &window, const CAnno &figure, int first, platform::Rect label)
{
    EXPECT_EQ(figure.GetPoints(), withPaintedBox(window, figure.GetPoints(), first, label));
}

platform::Rect labelOf(const CAnno &a)
{
    if (const auto *d = dynamic_cast<const CAnnoDist *>(&a))
        return d->GetLabelRect();
    return dynamic_cast<const CAnnoAngle &>(a).GetLabelRect();
}

} // namespace

// Records placed at zoom 1, read into a fresh container and shown at zoom 2, at zoom 0.5 and
// in a cell of another shape save back as they were read.
TEST(LabelBoxRecords, ShowingAtAnotherZoomLeavesTheRecords)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QString saved;
    std::map<double, QImage> shownAt;
    {
        PlaceholderWindow placing;
        ASSERT_TRUE(openAtZoomOne(placing));
        saved = placeBoth(placing);
        ASSERT_EQ(annotationsOf(placing)->GetAnnotationCount(), 2);
        // The label boxes are those painted at zoom 1.
        const auto *dist = dynamic_cast<CAnnoDist *>(annotationsOf(placing)->GetAnnotation(0));
        const auto *angle = dynamic_cast<CAnnoAngle *>(annotationsOf(placing)->GetAnnotation(1));
        ASSERT_TRUE(dist && angle);
        expectBoxOfPaintedLabel(placing, *dist, 2, dist->GetLabelRect());
        expectBoxOfPaintedLabel(placing, *angle, 3, angle->GetLabelRect());
        // How the figures as placed show at the other zooms.
        annotationsOf(placing)->DeselectAll();
        for (const double zoom : {2.0, 0.5}) {
            placing.cell()->SetZoom(zoom);
            shownAt[zoom] = placing.cell()->grab().toImage();
        }
        ASSERT_EQ(annotationsOf(placing)->SaveAnnotations(), saved);
    }

    PlaceholderWindow window;
    ASSERT_TRUE(openAtZoomOne(window));
    annotationsOf(window)->LoadAnnotations(saved);
    ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 2);
    const struct {
        const char *name;
        std::function<void()> show;
        double zoom; // 0 where the cell's shape changed
    } views[] = {
        {"zoom 1", [&] {}, 1},
        {"zoom 2", [&] { window.cell()->SetZoom(2.0); }, 2},
        {"zoom 0.5", [&] { window.cell()->SetZoom(0.5); }, 0.5},
        {"a tall narrow cell", [&] { window.resize(300, 700); }, 0},
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        view.show();
        annotationsOf(window)->DeselectAll();
        const QImage shown = window.cell()->grab().toImage();
        // The records read show as the figures placed did, labels and all.
        if (shownAt.count(view.zoom)) {
            EXPECT_EQ(shown, shownAt[view.zoom]);
        }
        // Selected, with handles shown, as after a click on it.
        for (int i = 0; i < 2; ++i)
            annotationsOf(window)->GetAnnotation(i)->SetSelected(true);
        paint(window);
        EXPECT_EQ(annotationsOf(window)->SaveAnnotations().toStdString(), saved.toStdString());
    }
}

// The user's moves at zoom 2 of what was placed at zoom 1: a moved point or label lays the box
// out for the label as it now shows, as a record always took it; a press that moves nothing
// leaves the record. Read again at zoom 0.5, the moved record then stays as it was saved.
TEST(LabelBoxRecords, MovingAPointOrTheLabelLaysTheBoxOut)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case {
        const char *name;
        int figure; // 0 the distance, 1 the angle
        // The press and the drop, screen, for the window at zoom 2.
        std::function<std::pair<QPoint, QPoint>(PlaceholderWindow &, const CAnno &)> where;
        bool changes;
    };
    const auto onLabel = [](const CAnno &a) { return labelOf(a).toQRect().center(); };
    const Case cases[] = {
        {"a distance end", 0,
         [](PlaceholderWindow &w, const CAnno &a) {
             const QPoint end = a.GetPoints()[1];
             return std::pair(screen(w, end), screen(w, end + QPoint(8, -6)));
         },
         true},
        {"the distance label", 0,
         [onLabel](PlaceholderWindow &, const CAnno &a) { return std::pair(onLabel(a), onLabel(a) + QPoint(30, 40)); },
         true},
        {"an angle ray end", 1,
         [](PlaceholderWindow &w, const CAnno &a) {
             const QPoint end = a.GetPoints()[1];
             return std::pair(screen(w, end), screen(w, end + QPoint(0, 7)));
         },
         true},
        {"the angle label", 1,
         [onLabel](PlaceholderWindow &, const CAnno &a) {
             return std::pair(onLabel(a), onLabel(a) + QPoint(-20, 30));
         },
         true},
        {"a press on the distance label", 0,
         [onLabel](PlaceholderWindow &, const CAnno &a) { return std::pair(onLabel(a), onLabel(a)); }, false},
        {"a press on an angle end", 1,
         [](PlaceholderWindow &w, const CAnno &a) {
             const QPoint end = a.GetPoints()[2];
             return std::pair(screen(w, end), screen(w, end));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString edited;
        {
            PlaceholderWindow window;
            const QString placed = placeThenZoomToTwo(window);
            ASSERT_FALSE(placed.isEmpty());
            ASSERT_EQ(annotationsOf(window)->SaveAnnotations(), placed);
            CAnno *figure = annotationsOf(window)->GetAnnotation(c.figure);
            const std::vector<QPoint> before = figure->GetPoints();
            const auto [from, to] = c.where(window, *figure);
            drag(window.cell()->Surface(), from, to);
            paint(window);
            edited = annotationsOf(window)->SaveAnnotations();
            ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 2);
            figure = annotationsOf(window)->GetAnnotation(c.figure);
            if (!c.changes) {
                EXPECT_EQ(edited.toStdString(), placed.toStdString());
                continue;
            }
            EXPECT_NE(figure->GetPoints(), before);
            // The box is the one the label shows at zoom 2, not the one placed at zoom 1.
            expectBoxOfPaintedLabel(window, *figure, c.figure == 0 ? 2 : 3, labelOf(*figure));
            // The other figure is as placed.
            EXPECT_EQ(annotationsOf(window)->GetAnnotation(1 - c.figure)->ToString() + u';',
                      placed.split(u';')[1 - c.figure] + u';');
        }
        PlaceholderWindow again;
        ASSERT_TRUE(openAtZoomOne(again));
        annotationsOf(again)->LoadAnnotations(edited);
        again.cell()->SetZoom(0.5);
        paint(again);
        EXPECT_EQ(annotationsOf(again)->SaveAnnotations().toStdString(), edited.toStdString());
    }
}

// At zoom 2 the distance placed at zoom 1 keeps its wider box in the record; a band drawn round
// the distance as it shows still takes it, and leaves the angle outside.
TEST(LabelBoxRecords, ABandRoundTheFigureAsShownTakesIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PlaceholderWindow window;
    const QString placed = placeThenZoomToTwo(window);
    ASSERT_FALSE(placed.isEmpty());
    annotationsOf(window)->DeselectAll();
    paint(window);
    const auto *dist = dynamic_cast<CAnnoDist *>(annotationsOf(window)->GetAnnotation(0));
    ASSERT_TRUE(dist);
    const std::vector<QPoint> &p = dist->GetPoints();
    const QRect shown = dist->GetLabelRect().toQRect().united(QRect(screen(window, p[0]), screen(window, p[1])));
    // A margin of more than an image pixel round it: the band's right and bottom edges take
    // nothing.
    const QRect band = shown.adjusted(-12, -12, 12, 12);
    // The record's corners lie beyond the band.
    ASSERT_GT(screen(window, p[3]).x(), band.right());
    drag(window.cell()->Surface(), band.topLeft(), band.bottomRight());
    EXPECT_TRUE(dist->IsSelected());
    EXPECT_FALSE(annotationsOf(window)->GetAnnotation(1)->IsSelected());
    EXPECT_EQ(annotationsOf(window)->SaveAnnotations(), placed);
}

// A quarter turn of the image at zoom 2 turns the figures placed at zoom 1 as it turned them
// when their records held the boxes as they show at zoom 2: the label goes where the box as it
// shows takes it.
TEST(LabelBoxRecords, AQuarterTurnTakesTheBoxAsShown)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PlaceholderWindow window;
    const QString placed = placeThenZoomToTwo(window);
    ASSERT_FALSE(placed.isEmpty());
    // The same figures again, their boxes as painted at zoom 2.
    CAnnoContainer *c = annotationsOf(window);
    c->LoadAnnotations(placed);
    ASSERT_EQ(c->GetAnnotationCount(), 4);
    paint(window);
    for (int i = 2; i < 4; ++i) {
        CAnno *copy = c->GetAnnotation(i);
        copy->CopyPoints(withPaintedBox(window, copy->GetPoints(), i == 2 ? 2 : 3, labelOf(*copy)));
        ASSERT_NE(copy->GetPoints(), c->GetAnnotation(i - 2)->GetPoints());
    }
    ASSERT_EQ(window.cell()->ApplyImageOperation(20), 1);
    paint(window);
    EXPECT_EQ(c->GetAnnotation(0)->GetPoints(), c->GetAnnotation(2)->GetPoints()) << "the distance";
    EXPECT_EQ(c->GetAnnotation(1)->GetPoints(), c->GetAnnotation(3)->GetPoints()) << "the angle";
}
