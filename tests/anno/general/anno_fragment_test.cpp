// The bone fragments on a recording surface over a 1200 x 700 display at zoom 1 (image point
// (x, y) shows at (x, 700 - y)) unless a zoom is given; the surface answers read-backs from a
// backdrop where the picture matters. The lasso's tracer runs on grey views made here.

// std
#include <algorithm>
#include <cmath>
#include <functional>
// Qt
#include <QImage>
#include <QPainter>
// Local
#include "anno/general/anno_fragment_free.h"
#include "anno/general/anno_fragment_line.h"
#include "anno/general/anno_fragment_shapes.h"
#include "anno/general/fragment_tracer.h"
#include "pixel_difference.h"
#include "general_test_support.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/cell_cursors.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generaltest;

namespace {

const QChar kDegree(0x00B0);

struct Big : Desk {
    explicit Big(double zoom = 1)
        : Desk(zoom, 1200, 700)
    { }
    void place(int tool, std::initializer_list<QPoint> imagePoints)
    {
        c.SetTool(tool);
        for (const QPoint p : imagePoints)
            click(screen(p));
    }
    // A pass on a surface whose read-backs answer from the backdrop.
    std::unique_ptr<platform::RecordingGraphics> paint(const QImage &backdrop)
    {
        auto g = std::make_unique<platform::RecordingGraphics>();
        g->setBackdrop(backdrop);
        c.Draw(*g, D, I);
        return g;
    }
};

QImage ramp(QSize size = QSize(1200, 700))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

bool near(QPointF a, QPointF b, double tolerance = 0.01)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

std::vector<platform::Primitive> fillsOf(const platform::RecordingGraphics &g, platform::Primitive::Kind kind,
                                         const QColor &color)
{
    std::vector<platform::Primitive> out;
    for (const platform::Primitive &p : g.ofKind(kind))
        if (p.brush && p.brush->color == color)
            out.push_back(p);
    return out;
}

// An ellipse fragment over the image rectangle (100, 100) - (300, 200), selected and painted.
CAnnoFragmentEllipse *placeEllipse(Big &d)
{
    d.place(86, {{100, 100}, {300, 200}});
    auto *e = d.lastAs<CAnnoFragmentEllipse>();
    if (e) {
        e->SetSelected(true);
        d.paint(ramp());
    }
    return e;
}

} // namespace

// --- the family ---

TEST(FragmentBase, AngleLabels)
{
    const struct {
        float angle;
        const char *label;
    } rows[] = {{-30, "30.0"}, {200, "160.0"}, {360, " 0.0"}, {0, " 0.0"}, {22.5f, "22.5"}, {-270, "90.0"}};
    for (const auto &r : rows)
        EXPECT_EQ(CAnnoFragment::FormatAngleLabel(r.angle), QLatin1String(r.label) + kDegree) << r.angle;
}

// A fragment far larger than the cell at a high zoom (a record may hold one that reaches far
// off the image): the cut reads only the part of its box the cell shows, a repaint of the same
// picture keeps the very same cut, and a changed picture (a window change) is cut anew.
TEST(FragmentBase, CutsOnlyWhatTheCellShowsAtAnyZoomAndKeepsThePicture)
{
    const QRect cell(0, 0, 1200, 700);
    for (const int zoom : {1, 4, 16, 20}) {
        SCOPED_TRACE(zoom);
        Big d(zoom);
        d.c.LoadAnnotations(QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|15.0|"
                                           "10|10|5000|10|10|5000|5000|5000|40.0|10.0|5030.0|10.0|40.0|5000.0|"
                                           "5030.0|5000.0|-1|-1|10.0|10.0|5000.0|10.0|10.0|5000.0|5000.0|5000.0|;"));
        auto *e = d.lastAs<CAnnoFragmentEllipse>();
        ASSERT_TRUE(e);
        const auto g = d.paint(ramp());
        ASSERT_EQ(g->readBacks().size(), 1u);
        EXPECT_TRUE(cell.contains(g->readBacks().front()));
        EXPECT_EQ(e->GetCutPicture().size(), g->readBacks().front().size());
        ASSERT_FALSE(e->GetCutPicture().isNull());
        const qint64 first = e->GetCutPicture().cacheKey();
        d.paint(ramp());
        EXPECT_EQ(e->GetCutPicture().cacheKey(), first);
        QImage darker = ramp();
        darker.invertPixels();
        d.paint(darker);
        EXPECT_NE(e->GetCutPicture().cacheKey(), first);
    }
}

// The cell repaints a fragment from what it kept of it while nothing under it changed: each
// repaint shows, pixel for pixel, what a fresh container paints, also after a turn, a move, a
// window change (other pixels under it), a zoom, or a selection.
TEST(FragmentBase, RepaintsShowWhatAFreshPaintShows)
{
    const QString record = QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|15.0|"
                                          "200|200|500|200|200|400|500|400|240|200|540|200|240|400|540|400|-1|-1|"
                                          "200|200|500|200|200|400|500|400|;");
    struct Case {
        const char *name;
        std::function<void(Big &)> change;
        bool darker;
    };
    const Case cases[] = {
        {"nothing", [](Big &) {}, false},
        {"a turn", [](Big &d) { d.lastAs<CAnnoFragment>()->SetAngle(40); }, false},
        {"a move", [](Big &d) { d.lastAs<CAnnoFragment>()->OffsetBaseOutline(7); }, false},
        {"a window change", [](Big &) {}, true},
        {"a zoom", [](Big &d) { d.I = platform::Rect(100, 100, 700, 450); }, false},
        {"a selection", [](Big &d) { d.lastAs<CAnnoFragment>()->SetSelected(true); }, false},
    };
    const auto painted = [](Big &d, const QImage &backdrop) {
        QImage frame = backdrop.copy();
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        d.c.Draw(graphics, d.D, d.I);
        return frame;
    };
    QImage darker = ramp();
    darker.invertPixels();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Big d(2);
        d.c.LoadAnnotations(record);
        ASSERT_TRUE(d.lastAs<CAnnoFragment>());
        for (int paint = 0; paint < 5; ++paint)
            painted(d, ramp());
        c.change(d);
        const QImage &backdrop = c.darker ? darker : ramp();
        const QImage first = painted(d, backdrop);
        const QImage later = painted(d, backdrop);
        // A fresh container takes the changed fragment's record, with the centre it found.
        Big fresh(2);
        fresh.I = d.I;
        fresh.c.LoadAnnotations(d.lastAs<CAnnoFragment>()->ToString() + QLatin1Char(';'));
        ASSERT_TRUE(fresh.lastAs<CAnnoFragment>());
        fresh.lastAs<CAnnoFragment>()->SetSelected(d.lastAs<CAnnoFragment>()->IsSelected());
        const QImage expected = painted(fresh, backdrop);
        // The same pixels; a label kept as a layer of its own may round a shade apart.
        EXPECT_LE(testdata::largestDifference(first, expected), 2);
        EXPECT_LE(testdata::largestDifference(later, expected), 2);
        EXPECT_LE(testdata::largestDifference(painted(d, backdrop), expected), 2);
    }
}

TEST(FragmentBase, CutShadeCopyAndRotationHandle)
{
    Big d;
    auto *e = placeEllipse(d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetPoints(), (std::vector<QPoint> {{100, 100}, {300, 100}, {100, 200}, {300, 200}}));
    const auto g = d.paint(ramp());
    // The picture is what the surface showed under the source's box (screen 100 ... 300 by
    // 500 ... 600), read before the shade.
    ASSERT_FALSE(g->readBacks().empty());
    EXPECT_EQ(g->readBacks().front(), QRect(100, 500, 200, 100));
    EXPECT_EQ(e->GetCutPicture().pixel(100, 50), ramp().pixel(200, 550));
    EXPECT_EQ(fillsOf(*g, platform::Primitive::Kind::Ellipse, QColor(0, 0, 0, 128)).size(), 1u);
    ASSERT_EQ(g->ofKind(platform::Primitive::Kind::Image).size(), 1u);
    EXPECT_EQ(g->ofKind(platform::Primitive::Kind::Image)[0].rect, QRectF(100, 500, 200, 100));
    // The handle 30 px above the bounds, 1.5 anchor sizes across; the angle label beside it.
    const float s = 1.5f * e->GetAnchorSize();
    const platform::Rect &handle = e->GetRotateHandle();
    EXPECT_NEAR(handle.left + s / 2, 200, 1);
    EXPECT_NEAR(handle.top + s / 2, 470, 1);
    EXPECT_NEAR(handle.width(), s, 1);
    EXPECT_TRUE(g->texts().contains(QStringLiteral(" 0.0") + kDegree));
    EXPECT_EQ(e->GetCentre(), QPointF(200, 150));
}

// A copy moved to the view's top edge: its knob and angle stand below it, inside the view, where
// above they were cut off; pressed and moved where it stands, the knob turns nothing, and a
// drag from it to the right of the centre is a quarter turn.
TEST(FragmentBase, AKnobThatWouldLeaveTheViewStandsBelowTheCopyAndTurnsItThere)
{
    Big d;
    auto *e = placeEllipse(d);
    ASSERT_TRUE(e);
    const QPoint rim = d.screen({100, 150}) + QPoint(1, 0);
    d.drag({rim, rim + QPoint(0, -490)});
    e->SetSelected(true);
    auto g = d.paint(ramp());
    const QPoint centre = d.screen(e->GetCentre().toPoint());
    const QPoint knob = e->GetRotateHandle().center();
    const QRect view = d.D.toQRect();
    EXPECT_GT(e->GetRotateHandle().top, view.top());
    EXPECT_GT(knob.y(), centre.y() + 40) << "below the copy";
    EXPECT_NEAR(knob.x(), centre.x(), 1);
    for (const platform::Primitive &p : g->primitives()) {
        if (p.kind == platform::Primitive::Kind::Text) {
            EXPECT_TRUE(QRectF(view).contains(p.transform.mapRect(p.layout.bounds))) << p.text.toStdString();
        }
    }

    d.drag({knob, knob + QPoint(0, 1), knob});
    e->SetSelected(true);
    g = d.paint(ramp());
    EXPECT_TRUE(g->texts().contains(QStringLiteral(" 0.0") + kDegree)) << g->texts().join(" / ").toStdString();
    d.drag({e->GetRotateHandle().center(), centre + QPoint(60, 0), centre + QPoint(100, 0)});
    e->SetSelected(true);
    g = d.paint(ramp());
    EXPECT_TRUE(g->texts().contains(QStringLiteral("90.0") + kDegree)) << g->texts().join(" / ").toStdString();
}

TEST(FragmentBase, TurningAndMovingTheCentre)
{
    Big d;
    auto *e = placeEllipse(d);
    ASSERT_TRUE(e);
    // The handle dragged from above the centre to its right: a quarter turn clockwise; the cell
    // shows the circular arrow meanwhile.
    const QPoint handle = e->GetRotateHandle().center();
    EXPECT_EQ(d.c.SelectionCursor(), 0);
    d.c.SetTool(0);
    d.c.OnMouseMove(d.at(handle));
    d.c.OnLButtonDown(d.at(handle));
    EXPECT_TRUE(e->IsRotating());
    EXPECT_EQ(d.c.SelectionCursor(), cellcursors::kCircularArrow);
    d.c.OnLButtonUp(d.at(handle));
    e->SetSelected(true);
    d.paint(ramp());
    d.drag({handle, QPoint(300, 550), QPoint(400, 550)});
    e->SetSelected(true);
    auto g = d.paint(ramp());
    EXPECT_TRUE(g->texts().contains(QStringLiteral("90.0") + kDegree)) << g->texts().join(" / ").toStdString();
    ASSERT_EQ(e->GetShownOutline().size(), 4u);
    // (100, 100), 100 left of and 50 below the centre (200, 150) on screen, turned clockwise:
    // 50 left of and 100 above it.
    EXPECT_TRUE(near(e->GetShownOutline()[0], QPointF(150, 250), 0.05));

    // A centre drag leaves the shown outline where it was; the copy turns about the new centre.
    const std::vector<QPointF> shown = e->GetShownOutline();
    d.drag({d.screen({200, 150}), d.screen({230, 170})});
    e->SetSelected(true);
    d.paint(ramp());
    EXPECT_EQ(e->GetCentre(), QPointF(230, 170));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(near(e->GetShownOutline()[i], shown[i], 0.05)) << i;
    EXPECT_NEAR(e->GetAngle(), -270, 0.01);
}

TEST(FragmentBase, ResetMoveAndPaste)
{
    Big d;
    auto *e = placeEllipse(d);
    ASSERT_TRUE(e);
    // The copy's body dragged 100 px right; the source stays, the shade with it.
    d.drag({d.screen({100, 150}) + QPoint(1, 0), d.screen({200, 150}) + QPoint(1, 0)});
    EXPECT_TRUE(near(e->GetBaseOutline()[0], QPointF(200, 100)));
    EXPECT_TRUE(near(e->GetSourceOutline()[0], QPointF(100, 100)));
    e->SetAngle(30);
    d.paint(ramp());

    // Move Position: the source under the copy, the angle kept.
    e->MovePosition();
    auto g = d.paint(ramp());
    const auto shade = fillsOf(*g, platform::Primitive::Kind::Ellipse, QColor(0, 0, 0, 128));
    ASSERT_EQ(shade.size(), 1u);
    EXPECT_EQ(shade[0].rect, QRectF(200, 500, 200, 100));
    EXPECT_EQ(e->GetPoints()[0], QPoint(200, 100));
    EXPECT_EQ(e->GetAngle(), 30);

    // Reset Position: back over the source, unturned, a new centre at the middle of its box.
    d.drag({d.screen({200, 150}) + QPoint(1, 0), d.screen({260, 150}) + QPoint(1, 0)});
    e->ResetPosition();
    d.paint(ramp());
    EXPECT_EQ(e->GetAngle(), 0);
    EXPECT_TRUE(near(e->GetBaseOutline()[3], e->GetSourceOutline()[3]));
    EXPECT_TRUE(near(e->GetCentre(), QPointF(300, 150), 0.5));

    // A paste over an equal fragment offsets points, outlines and centre by (25, -25).
    auto copy = CAnnoTypeRegistry::CloneOf(*e);
    ASSERT_TRUE(copy);
    d.c.OffsetUntilUnique(*copy, 25);
    auto *pasted = dynamic_cast<CAnnoFragmentEllipse *>(copy.get());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->GetPoints()[0], e->GetPoints()[0] + QPoint(25, -25));
    EXPECT_TRUE(near(pasted->GetSourceOutline()[0], e->GetSourceOutline()[0] + QPointF(25, -25)));
    EXPECT_TRUE(near(pasted->GetBaseOutline()[3], e->GetBaseOutline()[3] + QPointF(25, -25)));
    EXPECT_TRUE(near(pasted->GetCentre(), e->GetCentre() + QPointF(25, -25)));
}

// --- line fragment ---

TEST(LineFragment, HingeSideAndDepth)
{
    Big d;
    d.place(85, {{100, 100}, {100, 180}});
    auto *line = d.lastAs<CAnnoFragmentLine>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetPoints(), (std::vector<QPoint> {{100, 100}, {100, 160}, {100, 180}}));
    EXPECT_TRUE(d.paint(ramp())->texts().contains(QStringLiteral("22.5") + kDegree));

    // A level cut drawn rightwards: side 1 lifts the rectangle below it on screen, side 0 the
    // one above, 250 image pixels deep: 250 screen px at zoom 1, 500 at zoom 2.
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Big z(zoom);
        z.place(85, {{100, 300}, {300, 300}});
        auto *cut = z.lastAs<CAnnoFragmentLine>();
        ASSERT_TRUE(cut);
        const QPointF a = z.screen({100, 300}), hinge = z.screen({250, 300});
        const double depth = 250 * zoom;
        // The far corners are truncated to whole pixels: within one of the exact ones.
        const auto expectCorners = [&](const QPolygonF &expected) {
            const QPolygonF q = cut->BuildCutPolygon(z.D, z.I);
            ASSERT_EQ(q.size(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_LE(QLineF(q[i], expected[i]).length(), 1.5) << i;
        };
        expectCorners({a, a + QPointF(0, depth), hinge + QPointF(0, depth), hinge});
        cut->MoveToLeft();
        expectCorners({a, a - QPointF(0, depth), hinge - QPointF(0, depth), hinge});
    }
}

TEST(LineFragment, HingeDragTogglesMirrorAndRecord)
{
    Big d;
    d.place(85, {{100, 100}, {100, 180}});
    auto *line = d.lastAs<CAnnoFragmentLine>();
    ASSERT_TRUE(line);
    line->SetSelected(true);
    d.paint(ramp());
    // Towards point 0 the hinge stops at a quarter of the line; above it, it follows.
    d.drag({d.screen({100, 160}), d.screen({100, 105})});
    EXPECT_EQ(line->GetHingeRatio(), 0.25f);
    EXPECT_EQ(line->GetPoints()[1], QPoint(100, 160));
    d.drag({d.screen({100, 160}), d.screen({100, 130})});
    EXPECT_NEAR(line->GetHingeRatio(), 0.375, 1e-6);
    EXPECT_EQ(line->GetPoints()[1], QPoint(100, 130));

    // "Move Fragment to Right" on a piece moved right puts it back; again lifts it.
    const auto moveRight = [&] {
        if (d.c.IsLineFragmentMoving() && d.c.IsLineFragmentMovingRight())
            d.c.StopLineFragmentMove();
        else
            d.c.MoveLineFragmentRight();
    };
    d.c.DeselectAll();
    line->SetSelected(true);
    moveRight();
    EXPECT_FALSE(line->IsCutActive());
    auto g = d.paint(ramp());
    EXPECT_TRUE(g->readBacks().empty());
    EXPECT_TRUE(fillsOf(*g, platform::Primitive::Kind::Polygon, QColor(0, 0, 0, 128)).empty());
    moveRight();
    EXPECT_TRUE(line->IsMovedRight());
    g = d.paint(ramp());
    EXPECT_EQ(g->readBacks().size(), 1u);
    EXPECT_EQ(fillsOf(*g, platform::Primitive::Kind::Polygon, QColor(0, 0, 0, 128)).size(), 1u);

    // A left-right mirror turns the other way and lifts the other side.
    d.c.FlipAll(0, 1200, 700);
    EXPECT_EQ(line->GetAngle(), 22.5f);
    EXPECT_EQ(line->GetSide(), 0);

    // Moved left survives a reload, and so does the hinge.
    const auto read = reread(*line);
    ASSERT_TRUE(read);
    auto *back = dynamic_cast<CAnnoFragmentLine *>(read.get());
    EXPECT_TRUE(back->IsMovedLeft());
    EXPECT_NEAR(back->GetHingeRatio(), 0.375, 1e-6);
    EXPECT_EQ(back->ToString(), line->ToString());
    EXPECT_NEAR(dynamic_cast<CAnnoFragmentLine &>(*CAnnoTypeRegistry::CloneOf(*line)).GetHingeRatio(), 0.375, 1e-6);
}

TEST(LineFragment, OlderRecordsAndOddRatios)
{
    const QString head = QStringLiteral("250|%1|45123.500000|admin|3|60|Segoe UI|16777215|2|16777215|");
    const QString points = QStringLiteral("100|100|100|160|100|180|");
    const QString source = QStringLiteral("100.0|100.0|100.0|160.0|100.0|180.0|");
    const struct {
        QString record;
        float angle, ratio;
        int side;
    } rows[] = {
        {head.arg(2) + "-10.0|" + points + source + "0.5", -10, 0.5f, 1},
        {head.arg(1) + points + source + "0.6", -22.5f, 0.6f, 1},
        {head.arg(0) + points, -22.5f, 0.75f, 1},
        {head.arg(3) + "nan|" + points + source + "0|0|1|", 0, 0.25f, 0},
        {head.arg(3) + "5|" + points + source + "-1|1|1|", 5, 0.25f, 1},
        {head.arg(3) + "5|" + points + source + "5|1|0|", 5, 1, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.record.toStdString());
        CAnnoFragmentLine line;
        ASSERT_TRUE(line.FromString(r.record));
        EXPECT_EQ(line.GetAngle(), r.angle);
        EXPECT_EQ(line.GetHingeRatio(), r.ratio);
        EXPECT_EQ(line.GetSide(), r.side);
        EXPECT_EQ(line.GetSourceOutline().size(), 3u);
    }
    CAnnoFragmentLine line;
    EXPECT_FALSE(line.FromString(head.arg(3) + "5|" + points + "100.0|"));
}

// --- ellipse and polygon ---

TEST(EllipsePolygonFragment, CornersFollowThePointerOnATurnedCopy)
{
    Big d;
    d.place(86, {{10, 10}, {110, 60}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(d.last()->GetPoints(), (std::vector<QPoint> {{10, 10}, {110, 10}, {10, 60}, {110, 60}}));

    Big t;
    auto *e = placeEllipse(t);
    ASSERT_TRUE(e);
    e->SetAngle(90);
    t.paint(ramp());
    const QPointF centre = e->GetCentre();
    const auto displayed = [&](int i) {
        return annogeometry::MapImageToScreenF(annogeometry::RotatePointAboutF(centre, e->GetBaseOutline()[size_t(i)],
                                                                               -e->GetAngle()),
                                               t.D, t.I);
    };
    const QPoint from = displayed(3).toPoint(), to = from + QPoint(20, 10);
    t.drag({from, to});
    EXPECT_LE(QLineF(displayed(3), QPointF(to)).length(), 1.5);
    const auto &b = e->GetBaseOutline();
    EXPECT_TRUE(near(b[1], QPointF(b[3].x(), b[0].y())));
    EXPECT_TRUE(near(b[2], QPointF(b[0].x(), b[3].y())));
    // The cut changed with the copy.
    EXPECT_TRUE(near(e->GetSourceOutline()[3] - e->GetSourceOutline()[0], b[3] - b[0]));
}

TEST(EllipsePolygonFragment, PolygonEndsByADoubleClick)
{
    // Two clicks, then a double-click whose first click places the third vertex.
    Big d;
    d.place(87, {{100, 100}, {300, 100}, {200, 300}});
    d.doubleClick(d.screen({200, 300}));
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(d.last()->GetPointCount(), 3);
    // A double-click right after the first click leaves two points: nothing.
    Big two;
    two.place(87, {{100, 100}, {300, 100}});
    two.doubleClick(two.screen({300, 100}));
    EXPECT_EQ(two.c.GetAnnotationCount(), 0);
    // A click repeated on the same place adds its vertex once.
    Big again;
    again.place(87, {{100, 100}, {100, 100}, {300, 100}, {200, 300}});
    again.doubleClick(again.screen({200, 300}));
    ASSERT_EQ(again.c.GetAnnotationCount(), 1);
    EXPECT_EQ(again.last()->GetPointCount(), 3);
}

// --- free draw and lasso ---

TEST(FreeDrawLasso, StrokesAndBrushModes)
{
    // A stroke away and back beside its start completes: its middle is far.
    Big d;
    d.c.SetTool(88);
    const QPoint start = d.screen({100, 100});
    d.c.OnLButtonDown(d.at(start));
    for (const QPoint p : {QPoint(200, 100), QPoint(200, 200), QPoint(100, 200), QPoint(102, 101)})
        d.c.OnMouseMove(d.at(d.screen(p)));
    d.c.OnLButtonUp(d.at(d.screen({102, 101})));
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(d.last()->GetPointCount(), 5);

    // At zoom 2 a move of one screen pixel stays on its image pixel: no point.
    Big z(2);
    z.c.SetTool(88);
    z.c.OnLButtonDown(z.at(QPoint(200, 200)));
    z.c.OnMouseMove(z.at(QPoint(201, 200)));
    ASSERT_TRUE(z.c.GetCurrent());
    EXPECT_EQ(z.c.GetCurrent()->GetPointCount(), 1);

    // A lasso with a brush mode: the disc follows the pointer, nothing can be dragged, and
    // deselecting ends the mode.
    Big l;
    l.c.LoadAnnotations(QStringLiteral("254|0|45123.500000|admin|4|60|Segoe UI|16777215|2|16777215|0.0|"
                                       "100|100|300|100|300|300|100|300|"
                                       "100.0|100.0|300.0|100.0|300.0|300.0|100.0|300.0|-1.0|-1.0|"
                                       "100.0|100.0|300.0|100.0|300.0|300.0|100.0|300.0|;"));
    auto *lasso = l.lastAs<CAnnoFragmentLasso>();
    ASSERT_TRUE(lasso);
    l.c.SelectAll();
    l.c.BeginLassoFixPoints();
    EXPECT_TRUE(lasso->IsFixPoints());
    l.hover(QPoint(400, 300));
    auto g = l.paint(ramp());
    auto disc = fillsOf(*g, platform::Primitive::Kind::Ellipse, QColor(255, 255, 0, 70));
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(disc[0].rect, QRectF(385, 285, 30, 30));
    l.c.BeginLassoSoftenPoints();
    EXPECT_FALSE(lasso->IsFixPoints());
    g = l.paint(ramp());
    EXPECT_EQ(fillsOf(*g, platform::Primitive::Kind::Ellipse, QColor(0, 255, 0, 70)).size(), 1u);
    const std::vector<QPointF> base = lasso->GetBaseOutline();
    l.drag({l.screen({200, 200}), l.screen({300, 250})});
    EXPECT_EQ(lasso->GetBaseOutline(), base);
    l.c.DeselectAll();
    EXPECT_FALSE(lasso->IsSoftenPoints());
    EXPECT_TRUE(fillsOf(*l.paint(ramp()), platform::Primitive::Kind::Ellipse, QColor(0, 255, 0, 70)).empty());
}

TEST(FreeDrawLasso, RedLineWhileTracing)
{
    Big d;
    CAnnoFragmentLasso lasso;
    lasso.SetViewData(&d.c.GetViewData());
    lasso.SetState(CAnno::StateCollecting);
    for (int i = 0; i < 25; ++i)
        lasso.AddTracedPoint(100 + 4 * i, 100 + i);
    platform::RecordingGraphics g;
    lasso.Draw(g, d.D, d.I);
    std::vector<QLineF> red;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Line))
        if (p.pen && p.pen->color == QColor(255, 0, 0))
            red.emplace_back(p.points[0], p.points[1]);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0], QLineF(d.screen({120, 105}), d.screen({196, 124})));
}

// --- the tracer ---

TEST(LassoTracer, StepEdgeUniformAndCorners)
{
    using namespace fragmenttracer;
    // Columns 0 - 99 at 50, 100 - 199 at 200.
    std::vector<uint8_t> step(200 * 200);
    for (size_t i = 0; i < step.size(); ++i)
        step[i] = (i % 200) < 100 ? 50 : 200;
    const GreyView view(step.data(), 200, 200, 200);
    // Target image (120, 100): column 120, row 100.
    const Thresholds t = ComputeThresholds(view, 120, 100);
    EXPECT_EQ(t.m1, 151); // 100 rows x (30 x 50 + 70 x 200) / 10201
    EXPECT_EQ(t.m2, 200);
    EXPECT_EQ(t.strong, 1152); // 48 x (200 - 151) / 2
    // The trace starts on the edge beside the target, not where the window's strongest edge
    // happens to lie first (its top row), and follows the edge to beside the next target.
    CAnnoFragmentLasso lasso;
    lasso.TraceEdge({120, 100}, view, 200, 200);
    ASSERT_EQ(lasso.GetPointCount(), 1);
    EXPECT_EQ(lasso.GetPoints().front(), QPoint(100, 100));
    lasso.TraceEdge({130, 40}, view, 200, 200);
    ASSERT_GE(lasso.GetPointCount(), 50);
    for (const QPoint p : lasso.GetPoints())
        EXPECT_TRUE(p.x() == 99 || p.x() == 100) << p.x() << "," << p.y();
    EXPECT_LE(std::abs(lasso.GetPoints().back().y() - 40), 2);
    EXPECT_EQ(view.outsideReads(), 0);

    // A uniform picture: no edge, and the outline follows the drag from where it began.
    std::vector<uint8_t> flat(200 * 200, 90);
    CAnnoFragmentLasso none;
    none.TraceEdge({120, 100}, GreyView(flat.data(), 200, 200, 200), 200, 200);
    none.TraceEdge({150, 60}, GreyView(flat.data(), 200, 200, 200), 200, 200);
    ASSERT_EQ(none.GetPointCount(), 2);
    EXPECT_EQ(none.GetPoints()[0], QPoint(120, 100));
    EXPECT_EQ(none.GetPoints()[1], QPoint(150, 60));

    // At the corners nothing is read outside the picture; a picture of another size is not read.
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199)}) {
        const GreyView v(step.data(), 200, 200, 200);
        CAnnoFragmentLasso l;
        l.TraceEdge(corner, v, 200, 200);
        l.TraceEdge(corner, v, 200, 200);
        EXPECT_EQ(v.outsideReads(), 0) << corner.x() << "," << corner.y();
    }
    CAnnoFragmentLasso shortBuffer;
    shortBuffer.TraceEdge({120, 100}, GreyView(step.data(), 200, 100, 200), 200, 200);
    EXPECT_EQ(shortBuffer.GetPointCount(), 0);
}

// A bright disc on a dark ground: with the pointer going round a quarter of its edge, one
// paint every few degrees, the outline stays on the edge between the first and the last place.
TEST(LassoTracer, FollowsTheEdgeOfABrightDisc)
{
    using namespace fragmenttracer;
    constexpr int kSize = 240, kCentre = 120, kRadius = 60;
    std::vector<uint8_t> disc(size_t(kSize) * kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            disc[size_t(r * kSize + c)] = std::hypot(c - kCentre, r - kCentre) <= kRadius ? 200 : 30;
    const GreyView view(disc.data(), kSize, kSize, kSize);
    // Image y runs up from the bottom edge of the last row: row r is image y = kSize - r.
    const auto onEdge = [&](double degrees) {
        const double t = degrees * M_PI / 180;
        return QPoint(int(std::lround(kCentre + kRadius * std::cos(t))),
                      kSize - int(std::lround(kCentre - kRadius * std::sin(t))));
    };
    const auto angleOf = [&](QPoint p) {
        return std::atan2(double(kCentre - (kSize - p.y())), double(p.x() - kCentre)) * 180 / M_PI;
    };
    CAnnoFragmentLasso lasso;
    for (int degrees = 0; degrees <= 90; degrees += 3)
        lasso.TraceEdge(onEdge(degrees), view, kSize, kSize);
    ASSERT_GE(lasso.GetPointCount(), 10);
    for (const QPoint p : lasso.GetPoints())
        EXPECT_NEAR(std::hypot(p.x() - kCentre, (kSize - p.y()) - kCentre), kRadius, 2) << p.x() << "," << p.y();
    // The first point is the edge pixel nearest the first place, the last beside the last place.
    const QPoint first = lasso.GetPoints().front() - onEdge(0);
    EXPECT_TRUE(std::abs(first.x()) <= 2 && std::abs(first.y()) <= 2) << first.x() << "," << first.y();
    EXPECT_GT(angleOf(lasso.GetPoints().back()), 85);
    EXPECT_EQ(view.outsideReads(), 0);
}

// The work of a lasso at each pointer position, and at each step of its release, counted in
// the cells its searches along the edges take up: never more than one position's budget,
// shared by the traces. A bright disc inside a grey ring, the press between their edges (two
// traces, one from each), the drag once round 20 px outside in 12 moves of which the program
// reads two, or every one, as a burst folded by X11 or not: the far jumps are what each
// trace would spend most on without the budget.
TEST(LassoTracer, EachPositionAndEachReleaseStepStaysWithinOneBudget)
{
    using namespace fragmenttracer;
    constexpr int kW = 800, kH = 600, kCx = 400, kCr = 300, kDisc = 150, kRing = 170;
    std::vector<uint8_t> grey(size_t(kW) * kH);
    for (int r = 0; r < kH; ++r) {
        for (int c = 0; c < kW; ++c) {
            const double d = std::hypot(c - kCx, r - kCr);
            grey[size_t(r * kW + c)] = uint8_t(d <= kDisc ? 200 : d <= kRing ? 120 : 40);
        }
    }
    const GreyView view(grey.data(), kW, kH, kW);
    const QImage picture(grey.data(), kW, kH, kW, QImage::Format_Grayscale8);
    const auto at = [](double degrees, double reach) {
        const double t = degrees * M_PI / 180;
        return QPoint(int(std::lround(kCx + reach * std::cos(t))), kH - int(std::lround(kCr - reach * std::sin(t))));
    };
    const int budget = CAnnoFragmentLasso::kSearchBudget;
    for (const std::vector<int> &arrived : {std::vector<int> {5, 12}, std::vector<int> {7, 12}, std::vector<int> {}}) {
        SCOPED_TRACE(testing::Message() << (arrived.empty() ? 12 : arrived.size()) << " moves read");
        CAnnoFragmentLasso lasso;
        lasso.TraceEdge(at(0, (kDisc + kRing) / 2), view, kW, kH);
        ASSERT_TRUE(lasso.IsEdgeFound());
        qint64 most = lasso.WorkOfLastCall();
        for (int move = 1; move <= 12; ++move) {
            if (!arrived.empty() && !std::count(arrived.begin(), arrived.end(), move))
                continue;
            lasso.TraceEdge(at(30.0 * move, kRing + 20), view, kW, kH);
            EXPECT_LE(lasso.WorkOfLastCall(), budget) << "move " << move;
            most = std::max(most, lasso.WorkOfLastCall());
        }
        // The release, in steps between events as the cell takes it.
        const platform::Rect display(0, 0, kW, kH), image(0, 0, kW, kH);
        int steps = 0;
        bool more = lasso.BeginRelease({}, &picture, kW, kH, display, image);
        for (; more && steps < 1000; ++steps) {
            more = lasso.ReleaseStep();
            EXPECT_LE(lasso.WorkOfLastCall(), budget) << "release step " << steps + 1;
            most = std::max(most, lasso.WorkOfLastCall());
        }
        EXPECT_FALSE(more);
        // The budget is what bounds the work: some position or step spends most of it.
        EXPECT_GT(most, budget / 2);
        // And the outline goes round the ring's or the disc's edge all the same.
        ASSERT_GE(lasso.GetPointCount(), 3);
        for (const QPoint p : lasso.GetPoints()) {
            const double d = std::hypot(p.x() - kCx, (kH - p.y()) - kCr);
            EXPECT_TRUE(std::fabs(d - kDisc) <= 3 || std::fabs(d - kRing) <= 3) << p.x() << "," << p.y();
        }
    }
}

// A faint disc on a noisy ground, the pointer going once round it a little outside: the
// outline keeps to the rim where the trace can follow it and to the drag where it cannot,
// never to the crests of the noise, and encloses the disc. Its grey step is about as strong as
// the noise's strongest crests on a flat ground, or a little stronger.
TEST(LassoTracer, AFaintEdgeOnNoiseIsFollowedOrTheDragIs)
{
    using namespace fragmenttracer;
    constexpr int kSize = 400, kCentre = 200, kRadius = 100;
    for (const int step : {20, 30, 60}) {
        for (const int outside : {8, 20}) {
            SCOPED_TRACE(testing::Message() << "a step of " << step << ", " << outside << " px outside");
            QImage picture(kSize, kSize, QImage::Format_Grayscale8);
            quint32 seed = 12345;
            for (int r = 0; r < kSize; ++r) {
                for (int c = 0; c < kSize; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    const int v = (std::hypot(c - kCentre, r - kCentre) <= kRadius ? 70 + step : 70)
                        + int(seed >> 24) % 41 - 20;
                    picture.scanLine(r)[c] = uint8_t(v);
                }
            }
            const GreyView view(picture);
            const double reach = kRadius + outside;
            const auto pointerAt = [&](double degrees) {
                const double t = degrees * M_PI / 180;
                return QPoint(int(std::lround(kCentre + reach * std::cos(t))),
                              kSize - int(std::lround(kCentre - reach * std::sin(t))));
            };
            CAnnoFragmentLasso lasso;
            for (int degrees = 0; degrees <= 360; degrees += 5)
                lasso.TraceEdge(pointerAt(degrees), view, kSize, kSize);
            lasso.CloseAlongEdge(&picture, kSize, kSize);
            const std::vector<QPointF> &outline = lasso.GetSourceOutline();
            ASSERT_GE(outline.size(), 3u);
            double twice = 0;
            for (size_t i = 0; i < outline.size(); ++i) {
                const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
                twice += a.x() * b.y() - b.x() * a.y();
                // On the rim or on the drag's circle.
                const double off = std::hypot(a.x() - kCentre, (kSize - a.y()) - kCentre);
                EXPECT_TRUE(std::fabs(off - kRadius) <= 3 || std::fabs(off - reach) <= 3) << a.x() << "," << a.y();
            }
            EXPECT_GE(std::fabs(twice) / 2, 0.95 * M_PI * kRadius * kRadius) << outline.size() << " points";
            EXPECT_LE(std::fabs(twice) / 2, 1.02 * M_PI * reach * reach);
        }
    }
}

// An outline that crosses itself at the release (a figure of eight: the way back to the start
// ran across the trace) keeps the larger of its two loops, closed at the crossing.
TEST(LassoTracer, AnOutlineCrossingItselfKeepsItsLargerLoop)
{
    // Along (100, 100) - (300, 180) - (300, 20) - (100, 140) and back to the start: the first
    // and third sides cross at (140, 116); the loop beyond it is the larger.
    const QPointF corners[] = {{100, 100}, {300, 180}, {300, 20}, {100, 140}};
    CAnnoFragmentLasso lasso;
    for (int side = 0; side < 4; ++side) {
        const QPointF a = corners[side], b = corners[(side + 1) % 4];
        for (int k = 0; k < 20; ++k) {
            const QPointF p = a + (b - a) * (k / 20.0);
            lasso.AddTracedPoint(int(std::lround(p.x())), int(std::lround(p.y())));
        }
    }
    lasso.CloseAlongEdge(nullptr, 0, 0);
    const std::vector<QPointF> &outline = lasso.GetSourceOutline();
    ASSERT_GE(outline.size(), 3u);
    ASSERT_EQ(lasso.GetBaseOutline().size(), outline.size());
    ASSERT_EQ(size_t(lasso.GetPointCount()), outline.size());
    const QPolygonF ring(outline.begin(), outline.end());
    for (qsizetype i = 0; i < ring.size(); ++i) {
        EXPECT_GE(ring[i].x(), 139) << ring[i].x() << "," << ring[i].y();
        for (qsizetype j = i + 2; j < ring.size(); ++j) {
            if (i == 0 && j == ring.size() - 1)
                continue;
            QPointF at;
            const QLineF a(ring[i], ring[(i + 1) % ring.size()]), b(ring[j], ring[(j + 1) % ring.size()]);
            EXPECT_FALSE(a.intersects(b, &at) == QLineF::BoundedIntersection && at != a.p1() && at != a.p2())
                << i << " crosses " << j;
        }
    }
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i)
        twice += ring[i].x() * ring[(i + 1) % ring.size()].y() - ring[(i + 1) % ring.size()].x() * ring[i].y();
    EXPECT_NEAR(std::fabs(twice) / 2, 160 * 160 / 2, 300);
    EXPECT_TRUE(lasso.IsComplete());
}

TEST(LassoTracer, GreyViewsOfTheCellBuffers)
{
    using namespace fragmenttracer;
    // An indexed picture reads through its colour table (here inverted), colour as luminance.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    QList<QRgb> inverted;
    for (int i = 0; i < 256; ++i)
        inverted << qRgb(255 - i, 255 - i, 255 - i);
    indexed.setColorTable(inverted);
    indexed.fill(10);
    EXPECT_EQ(GreyView(indexed).at(3, 1), 245);
    QImage rgb(4, 2, QImage::Format_RGB888);
    rgb.fill(QColor(200, 100, 50));
    EXPECT_EQ(GreyView(rgb).at(0, 0), qGray(200, 100, 50));
    const GreyView view(rgb);
    EXPECT_EQ(view.at(4, 0), 0);
    EXPECT_EQ(view.outsideReads(), 1);
    EXPECT_TRUE(GreyView(QImage()).isNull());
}

TEST(FragmentRecords, OddRecordsLoadAsFarAsSound)
{
    const QString style = QStringLiteral("45123.500000|admin|%1|60|Segoe UI|16777215|2|16777215|");
    const QStringList records = {
        // Collinear outline: drawn, no picture.
        "252|1|" + style.arg(3) + "0.0|100|100|200|100|300|100|100.0|100.0|200.0|100.0|300.0|100.0|-1.0|-1.0|"
            + "100.0|100.0|200.0|100.0|300.0|100.0|",
        // An empty ellipse, a mode 0 ellipse without centre and source.
        "251|1|" + style.arg(4) + "nan|5|5|5|5|5|5|5|5|5.0|5.0|5.0|5.0|5.0|5.0|5.0|5.0|-1.0|-1.0|"
            + "5.0|5.0|5.0|5.0|5.0|5.0|5.0|5.0|",
        "251|0|" + style.arg(4) + "0.0|100|100|200|100|100|200|200|200|100|100|200|100|100|200|200|200|",
        // A count beyond its fields.
        "253|0|" + style.arg(50) + "0.0|1|2|",
    };
    Big d;
    d.c.LoadAnnotations(records.join(u';') + u';');
    EXPECT_EQ(d.c.GetAnnotationCount(), 3); // the fourth is kept aside as written
    for (const platform::Rect &D : {d.D, platform::Rect()}) {
        platform::RecordingGraphics g;
        g.setBackdrop(ramp());
        d.c.Draw(g, D, d.I);
        for (int i = 0; i < d.c.GetAnnotationCount(); ++i)
            const_cast<CAnno *>(d.c.GetAnnotation(i))->HitTest({150, 600}, D, d.I);
    }
    auto *collinear = dynamic_cast<const CAnnoFragment *>(d.c.GetAnnotation(0));
    ASSERT_TRUE(collinear);
    EXPECT_TRUE(collinear->GetCutPicture().isNull());
    EXPECT_EQ(dynamic_cast<const CAnnoFragment *>(d.c.GetAnnotation(1))->GetAngle(), 0);
    // The mode 0 ellipse takes its source from its points and saves whole again.
    auto *old = dynamic_cast<const CAnnoFragment *>(d.c.GetAnnotation(2));
    ASSERT_EQ(old->GetSourceOutline().size(), 4u);
    EXPECT_TRUE(reread(*old));
    // The unreadable record is kept as written.
    EXPECT_TRUE(d.c.SaveAnnotations().contains(records[3]));
}

// Showing a fragment is no change to it: records their classes wrote before any paint (the
// centre not yet found), read and painted at two zooms, save back byte for byte, while the
// paints found the centre the copy turns about.
TEST(FragmentRecords, PaintingLeavesTheRecordsAsWritten)
{
    const QString style = QStringLiteral("45123.500000|admin|%1|60|Segoe UI|16777215|2|16777215|");
    const QString square = QStringLiteral("400.000000|100.000000|600.000000|100.000000|600.000000|300.000000|"
                                          "400.000000|300.000000|");
    const QStringList records = {
        "252|1|" + style.arg(3) + "0.000000|100|100|300|120|160|300|100.000000|100.000000|300.000000|120.000000|"
            + "160.000000|300.000000|-1.000000|-1.000000|100.000000|100.000000|300.000000|120.000000|160.000000|"
            + "300.000000|",
        "251|1|" + style.arg(4) + "0.000000|400|100|600|100|400|300|600|300|400.000000|100.000000|600.000000|"
            + "100.000000|400.000000|300.000000|600.000000|300.000000|-1.000000|-1.000000|400.000000|100.000000|"
            + "600.000000|100.000000|400.000000|300.000000|600.000000|300.000000|",
        "253|0|" + style.arg(4) + "0.000000|400|100|600|100|600|300|400|300|" + square + "-1.000000|-1.000000|"
            + square,
        "254|0|" + style.arg(4) + "0.000000|400|100|600|100|600|300|400|300|" + square + "-1.000000|-1.000000|"
            + square,
    };
    for (const QString &record : records) {
        SCOPED_TRACE(record.left(3).toStdString());
        // As its class writes it.
        Big written;
        written.c.LoadAnnotations(record + u';');
        ASSERT_EQ(written.c.GetAnnotationCount(), 1);
        const QString list = written.c.GetAnnotation(0)->ToString() + u';';
        ASSERT_TRUE(list.contains(QStringLiteral("|-1.000000|-1.000000|"))) << qPrintable(list);
        for (const double zoom : {1.0, 2.5}) {
            Big d(zoom);
            d.c.LoadAnnotations(list);
            ASSERT_EQ(d.c.GetAnnotationCount(), 1);
            QImage frame = ramp();
            {
                QPainter painter(&frame);
                platform::QPainterGraphics g(painter);
                d.c.Draw(g, d.D, d.I);
            }
            d.lastAs<CAnnoFragment>()->SetSelected(true);
            d.paint(ramp());
            EXPECT_EQ(d.c.SaveAnnotations().toStdString(), list.toStdString()) << zoom;
            EXPECT_NE(d.lastAs<CAnnoFragment>()->GetCentre(), QPointF(-1, -1)) << "the paint found the centre";
        }
    }
}

// What the user does to the copy after the paint found its centre: a move, turn or reshape
// puts the centre into the record, so that the record read again shows the copy where it was;
// a press that moved nothing, a repaint, or Move or Reset Position of a copy never moved leave
// the record as it was.
TEST(FragmentRecords, TheCentreGoesIntoTheRecordWhenTheUserMovesTheCopy)
{
    struct Case {
        const char *name;
        std::function<void(Big &, CAnnoFragment &)> act;
        bool recorded;
    };
    // The ellipse's body is taken by its rim.
    const auto rim = [](Big &d) { return d.screen({100, 150}) + QPoint(1, 0); };
    const Case cases[] = {
        {"a press on the rim", [rim](Big &d, CAnnoFragment &) { d.drag({rim(d), rim(d)}); }, false},
        {"a repaint", [](Big &d, CAnnoFragment &) { d.paint(ramp()); }, false},
        {"Move Position", [](Big &, CAnnoFragment &e) { e.MovePosition(); }, false},
        {"Reset Position", [](Big &, CAnnoFragment &e) { e.ResetPosition(); }, false},
        {"the rim dragged", [rim](Big &d, CAnnoFragment &) { d.drag({rim(d), rim(d) + QPoint(40, 20)}); }, true},
        {"the handle turned",
         [](Big &d, CAnnoFragment &e) {
             const QPoint handle = e.GetRotateHandle().center();
             d.drag({handle, handle + QPoint(60, 20), handle + QPoint(140, 60)});
         },
         true},
        {"the centre dragged", [](Big &d, CAnnoFragment &) { d.drag({d.screen({200, 150}), d.screen({230, 170})}); },
         true},
        {"a corner dragged", [](Big &d, CAnnoFragment &) { d.drag({d.screen({300, 200}), d.screen({340, 230})}); },
         true},
        {"a turn by command", [](Big &, CAnnoFragment &e) { e.SetAngle(30); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Big d;
        CAnnoFragment *e = placeEllipse(d);
        ASSERT_TRUE(e);
        const QString placed = e->ToString();
        ASSERT_TRUE(placed.contains(QStringLiteral("|-1.000000|-1.000000|"))) << qPrintable(placed);
        c.act(d, *e);
        e->SetSelected(true);
        d.paint(ramp());
        const QString record = e->ToString();
        EXPECT_EQ(record.contains(QStringLiteral("|-1.000000|-1.000000|")), !c.recorded) << qPrintable(record);
        EXPECT_EQ(record == placed, !c.recorded) << qPrintable(record);
        // Read again, the copy turns about the same centre and shows where it did.
        Big fresh;
        fresh.c.LoadAnnotations(record + u';');
        auto *read = fresh.lastAs<CAnnoFragment>();
        ASSERT_TRUE(read);
        read->SetSelected(true);
        fresh.paint(ramp());
        EXPECT_TRUE(near(read->GetCentre(), e->GetCentre(), 1e-4));
        ASSERT_EQ(read->GetShownOutline().size(), e->GetShownOutline().size());
        for (size_t i = 0; i < e->GetShownOutline().size(); ++i)
            EXPECT_TRUE(near(read->GetShownOutline()[i], e->GetShownOutline()[i], 1e-3)) << i;
    }
}
