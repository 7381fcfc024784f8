// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
// Local
#include "app/style_info.h"
#include "app/user_item_lists.h"
#include "cell_test_support.h"
#include "fake_annotations.h"
#include "view/cell/cell_cursors.h"
#include "platform/cursor_service.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/region_shape.h"

using namespace celltest;
using platform::Rect;

namespace {

void send(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, {});
    QApplication::sendEvent(w, &e);
}

// Through the cell's window, as the mouse reaches it.
void send(CUIInstanceBase *cell, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p)
{
    send(cell->Surface(), type, button, held, p);
}

} // namespace

TEST(CellCursors, ToolToCursorTable)
{
    using namespace cellcursors;
    struct Case {
        const char *name;
        Query query;
        int expected;
    };
    const auto mode = [](int m, bool left = false) {
        Query q;
        q.mode = m;
        q.leftDown = left;
        return q;
    };
    const auto selection = [](int tool, int own = 0) {
        Query q;
        q.annotations = true;
        q.containerTool = tool;
        q.selectionCursor = own;
        return q;
    };
    const Case cases[] = {
        {"selection without annotations", mode(0), kArrow},
        {"selection moving", selection(1), 336},
        {"selection picking", selection(2), 332},
        {"selection over a shutter", selection(2, kCircularArrow), 462},
        {"selection editing text", selection(3), 339},
        {"selection, other tool", selection(7), kArrow},
        {"window/level", mode(1), 326},
        {"upper bound", mode(2), kArrow},
        {"lower bound", mode(3), kArrow},
        {"region rectangle", mode(4), 463},
        {"region freehand", mode(7), 463},
        {"zoom", mode(8), 327},
        {"pan", mode(9), 328},
        {"pan, button down", mode(9, true), 375},
        {"magnifier", mode(10), 340},
        {"no drag", mode(11), kArrow},
        {"arrow", mode(13), 330},
        {"distance", mode(14), 331},
        {"rectangle", mode(15), 337},
        {"ellipse", mode(16), 333},
        {"angle", mode(17), 329},
        {"cobb angle", mode(18), 348},
        {"text", mode(19), 338},
        {"mark", mode(20), 376},
        {"free line", mode(21), 459},
        {"curve line", mode(22), 460},
        {"circle", mode(23), 463},
        {"extended distance", mode(24), 331},
        {"a measurement", mode(60), 463},
        {"shutter", mode(99), 341},
        {"last shutter", mode(102), 341},
        {"calibration", mode(103), 463},
        {"beyond the tools", mode(105), kArrow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cursorFor(c.query), c.expected);
    }

    struct Turn {
        float angle;
        int expected;
    };
    // Exactly on a sector boundary the cursor stays what it was (here 999).
    for (const Turn &t : {Turn{0, 454}, Turn{350, 454}, Turn{45, 455}, Turn{90, 456}, Turn{135, 452}, Turn{180, 451},
                          Turn{225, 450}, Turn{270, 457}, Turn{315, 453}, Turn{22.5f, 999}, Turn{337.5f, 999},
                          Turn{112.5f, 999}}) {
        SCOPED_TRACE(t.angle);
        EXPECT_EQ(rotationCursor(t.angle, 999), t.expected);
    }
    EXPECT_EQ(hotSpot(326), QPoint(14, 15));
    EXPECT_EQ(hotSpot(455), QPoint(16, 16));
    const QCursor picture = makeCursor(463);
    EXPECT_EQ(picture.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(picture.hotSpot(), QPoint(15, 16));
}

TEST(CellCursors, TheCellFollowsItsModeAndButton)
{
    CursorScope scope;
    auto image = makeInstance(8, 8, 1, [](int, int, int) { return 1; });
    CellSetup setup(QSize(100, 100));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    // The picture the cell shows is the one of its cursor id, also when the id comes back (a
    // cursor set again is not sent again, a different picture always is).
    auto shows = [&](int id) {
        const QCursor wanted = cellcursors::makeCursor(id);
        const QWidget *surface = setup.cell->Surface();
        return setup.cell->cursor() == wanted && (!surface || surface->cursor() == wanted);
    };
    ASSERT_EQ(setup.cell->SelectTool(9, QString()), 1);
    EXPECT_EQ(setup.cell->CurrentCursorId(), 328);
    EXPECT_TRUE(shows(328));
    send(setup.cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(50, 50));
    EXPECT_EQ(setup.cell->CurrentCursorId(), 375);
    EXPECT_TRUE(shows(375));
    send(setup.cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(52, 51));
    EXPECT_TRUE(shows(375));
    send(setup.cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(50, 50));
    EXPECT_EQ(setup.cell->CurrentCursorId(), 328);
    EXPECT_TRUE(shows(328));
    ASSERT_EQ(setup.cell->SelectTool(1, QString()), 1);
    EXPECT_EQ(setup.cell->CurrentCursorId(), 326);

    // The magnifier's lens hides the cursor while the button is down.
    ASSERT_EQ(setup.cell->SelectTool(10, QString()), 1);
    send(setup.cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(50, 50));
    EXPECT_EQ(setup.cell->GetDisplayStatus().lensVisible, 1);
    EXPECT_EQ(setup.cell->GetDisplayStatus().lensCentre, QPoint(50, 50));
    send(setup.cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(60, 55));
    EXPECT_EQ(setup.cell->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(setup.cell->GetDisplayStatus().lensCentre, QPoint(60, 55));
    send(setup.cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(60, 55));
    EXPECT_EQ(setup.cell->GetDisplayStatus().lensVisible, 0);
    EXPECT_EQ(setup.cell->CurrentCursorId(), 340);
    EXPECT_NE(setup.cell->cursor().shape(), Qt::BlankCursor);
}

namespace {

// The bounding box of the white pixels of a picture within a rectangle; empty when none.
QRect whiteBox(const QImage &picture, const QRect &within)
{
    QRect box;
    const QRect r = within.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (picture.pixel(x, y) == qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// The lens enlarges what lies under the pointer, wherever a pan of part of an image pixel put
// the pixels' edges: the one white pixel of a 128-pixel image, shown about 12 screen pixels wide
// at zoom 4, stands in the lens as far from the lens's centre as it stands from the pointer in
// the cell, times the enlargement.
TEST(CellMagnifier, LensShowsWhatLiesUnderThePointerAfterPartPixelPans)
{
    CursorScope scope;
    const struct {
        const char *name;
        QPoint drag; // screen pixels, in pan mode
    } pans[] = {
        {"no pan", {0, 0}},
        {"a third of a pixel right", {4, 0}},
        {"left and down, parts of a pixel", {-7, 5}},
        {"up", {0, -9}},
        {"several pixels and a part", {27, -22}},
    };
    for (const auto &pan : pans) {
        SCOPED_TRACE(pan.name);
        auto image = makeInstance(128, 128, 1, [](int x, int y, int) { return x == 64 && y == 61 ? 255 : 0; });
        CellSetup setup(QSize(400, 400));
        CUIInstanceBase *cell = setup.cell;
        ASSERT_EQ(cell->AttachInstance(image.get()), 1);
        ASSERT_EQ(cell->SetZoom(4.0), 1);
        ASSERT_EQ(cell->SelectTool(9, QString()), 1);
        const QPoint from(200, 200);
        send(cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        send(cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + pan.drag);
        send(cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from + pan.drag);

        const QRect shown = whiteBox(setup.paint(), cell->rect());
        ASSERT_FALSE(shown.isEmpty());
        ASSERT_GE(shown.width(), 10); // about 12 screen pixels an image pixel
        const QPoint pointer = shown.center() + QPoint(7, -6);

        ASSERT_EQ(cell->SelectTool(10, QString()), 1);
        send(cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pointer);
        const QRect area = cell->GetDisplayStatus().imageArea.toQRect();
        const int side = std::min(area.width(), area.height()) / 2;
        const QRect lensRect(pointer - QPoint(side / 2, side / 2), QSize(side, side));
        const double enlargement = double(side) / int(side / cell->GetDisplayStatus().magnifierFactor);
        const QRect inLens = whiteBox(setup.paint(), lensRect.adjusted(1, 1, -1, -1));
        send(cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pointer);

        ASSERT_FALSE(inLens.isEmpty());
        // The lens is centred on the pointer: the middle of the pointer's pixel stands at the
        // lens's centre (edges of pixels counted as whole coordinates).
        const QPointF offset = QRectF(shown).center() - (QPointF(pointer) + QPointF(0.5, 0.5));
        const QPointF expected = QPointF(pointer) + offset * enlargement;
        const QPointF found = QRectF(inLens).center();
        EXPECT_NEAR(found.x(), expected.x(), 3.0);
        EXPECT_NEAR(found.y(), expected.y(), 3.0);
        EXPECT_NEAR(inLens.width(), shown.width() * enlargement, 5.0);
        EXPECT_NEAR(inLens.height(), shown.height() * enlargement, 5.0);
    }
}

TEST(RegionShape, HitTests)
{
    RegionShape rect;
    rect.SetRectangle(10, 10, 2, 4);
    EXPECT_EQ(rect.GetBounds(), Rect(2, 4, 10, 10));
    RegionShape ellipse;
    ellipse.SetEllipse(0, 0, 10, 6); // a = 5, b = 3, centre (5, 3)
    RegionShape thin;
    thin.SetEllipse(0, 0, 1, 10); // a = 0: holds nothing
    const QPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    RegionShape polygon;
    polygon.SetPolygon(triangle, 3);
    // A diamond whose left vertex lies on the ray of y = 5.
    const QPoint diamond[] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    RegionShape kite;
    kite.SetPolygon(diamond, 4);

    struct Case {
        const char *name;
        const RegionShape &shape;
        QPoint point;
        bool inside;
    };
    const Case cases[] = {
        {"rectangle: top-left corner inside", rect, {2, 4}, true},
        {"rectangle: right edge outside", rect, {10, 5}, false},
        {"rectangle: bottom edge outside", rect, {5, 10}, false},
        {"ellipse: centre", ellipse, {5, 3}, true},
        {"ellipse: end of the long axis", ellipse, {10, 3}, true},
        {"ellipse: corner of its box", ellipse, {9, 5}, false},
        {"ellipse without width", thin, {0, 5}, false},
        {"triangle: inside", polygon, {2, 2}, true},
        {"triangle: beyond the hypotenuse", polygon, {7, 7}, false},
        {"triangle: outside its bounds", polygon, {-1, 2}, false},
        // The ray passes through the boundary at the right vertex: counted once.
        {"diamond: centre, ray through the right vertex", kite, {5, 5}, true},
        {"diamond: off the vertex row", kite, {5, 4}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shape.Contains(c.point.x(), c.point.y()), c.inside);
    }
    RegionShape none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.SetPolygon(triangle, 0));
    EXPECT_FALSE(none.Contains(0, 0));
}

TEST(RegionWindow, PointsOfAStroke)
{
    auto image = makeInstance(8, 8, 1, [](int, int, int) { return 1; });
    CellSetup setup(QSize(100, 100));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    EXPECT_TRUE(setup.cell->AddPolygonPoint({0, 0}));
    EXPECT_TRUE(setup.cell->AddPolygonPoint({10, 1})); // along x only: taken
    EXPECT_FALSE(setup.cell->AddPolygonPoint({12, 3})); // within 3 pixels both ways
    EXPECT_TRUE(setup.cell->AddPolygonPoint({11, 20})); // along y only: taken
    auto &points = setup.cell->GetDisplayStatus().polygonPoints;
    points.assign(1000, QPoint());
    EXPECT_TRUE(setup.cell->AddPolygonPoint({100, 100})); // point 1001
    EXPECT_FALSE(setup.cell->AddPolygonPoint({200, 200})); // point 1002
    EXPECT_EQ(points.size(), 1001u);
}

TEST(RegionWindow, WindowFromTheRegionsPixels)
{
    // 40 x 20 of value x + 10 y + 1 (y < 20): 8 bits, fitted 5 times from (4, 24).
    const auto value = [](int x, int y, int) { return x + 10 * y + 1; };
    struct Case {
        const char *name;
        int mode;
        std::vector<unsigned> ops;
        std::vector<QPoint> path;
        bool applied;
        float low, high;
    };
    const std::vector<Case> cases = {
        // Pixels 0..3 of rows 0..3, row 0 and column 0 included.
        {"rectangle at the corner", 4, {}, {{5, 25}, {14, 34}, {24, 44}}, true, 1, 34},
        // Pixels (10, 5) to (16, 11): a circle of radius 3 about (13, 8).
        {"ellipse", 5, {}, {{54, 49}, {84, 79}}, true, 64, 116},
        // Pixels (20, 10), (28, 10), (20, 18): a first stroke along x is a region too. The
        // ray test leaves the left edge and the corners out: (21, 10) to (21, 16).
        {"freehand triangle", 7, {}, {{104, 74}, {144, 74}, {104, 114}, {104, 74}}, true, 122, 182},
        {"too small", 4, {}, {{5, 25}, {7, 27}}, false, 0, 255},
        // Turned right, displayed pixel (dx, dy) is stored pixel (dy, 19 - dx): the corner
        // 4 x 4 of the display holds columns 0..3 of rows 16..19 of the loaded image.
        {"rectangle on the turned image", 4, {kOpTurnRight}, {{70, 5}, {83, 18}}, true, 161, 194},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = makeInstance(40, 20, 1, value);
        CellSetup setup(QSize(208, 148));
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        for (unsigned op : c.ops)
            ASSERT_EQ(image->RotateOrFlip(op), 1);
        ASSERT_EQ(setup.cell->SelectTool(c.mode, QString()), 1);
        send(setup.cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i)
            send(setup.cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, c.path[i]);
        send(setup.cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c.path.back());
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->WindowLow, c.low);
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->WindowHigh, c.high);
        EXPECT_TRUE(setup.cell->GetDisplayStatus().polygonPoints.empty());
    }

    // A colour image has no single value range: refused.
    auto colour = makeInstance(40, 20, 3, value);
    CellSetup setup(QSize(208, 148));
    ASSERT_EQ(setup.cell->AttachInstance(colour.get()), 1);
    setup.cell->GetDisplayStatus().interactionMode = 4;
    setup.cell->GetDisplayStatus().polygonPoints = {{5, 25}, {24, 44}};
    EXPECT_FALSE(setup.cell->ApplyRegionWindow());
}

TEST(ToolStyles, SelectToolPreparesTheContainer)
{
    FakeAnnotationsScope annotations;
    _STYLE_INFO_ style;
    style.DistanceStyle.FontName = "Distance Font";
    style.DistanceStyle.FontSize = 9;
    style.DistanceStyle.FontColor = 0x0000FF;
    style.DistanceStyle.Thickness = 3;
    style.DistanceStyle.LineColor = 0x00FF00;
    style.GridLineTransparency = 30;
    style.GridSpacingInMM = 10;
    style.GridOrientation = 1;
    style.GridDashStyle = 3;
    style.UseMarkBackground = 1;
    style.ViewerStyle.FontName = "Viewer Font";
    _USER_CLOCK_FACE_DATA_ faces;
    faces.AddFace("Face", 0xFFFFFF, 2, {{12, 3, 1, "Top"}, {3, 3, 5, "Right"}});
    faces.SelectedIndex = 0;

    auto image = makeInstance(8, 8, 1, [](int, int, int) { return 1; });
    CellSetup setup(QSize(100, 100));
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    setup.cell->SetStyleRecord(&style);
    setup.cell->SetUserItems(&faces);
    FakeAnnotations *fake = fakeOf(image.get());
    ASSERT_TRUE(fake);
    const _ANNO_PROPERTY_DATA_ &p = fake->properties;

    ASSERT_EQ(setup.cell->SelectTool(14, QString()), 1);
    EXPECT_EQ(p.FontName, "Distance Font");
    EXPECT_EQ(p.FontSize, 9);
    EXPECT_EQ(p.FontColor, 0x0000FFu);
    EXPECT_EQ(p.Thickness, 3);
    EXPECT_EQ(p.LineColor, 0x00FF00u);
    EXPECT_EQ(p.ExtraColor, 0u);
    EXPECT_EQ(p.Transparency, 90);
    EXPECT_EQ(fake->tool, 6);
    EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 14);

    // A shutter after it: white, 1 pixel, 40 %; the fonts stay those of the distance.
    ASSERT_EQ(setup.cell->SelectTool(99, QString()), 1);
    EXPECT_EQ(p.LineColor, 0xFFFFFFu);
    EXPECT_EQ(p.Thickness, 1);
    EXPECT_EQ(p.Transparency, 40);
    EXPECT_EQ(p.FontName, "Distance Font");
    EXPECT_EQ(fake->tool, 90);

    ASSERT_EQ(setup.cell->SelectTool(20, "L"), 1);
    EXPECT_EQ(p.DefaultText, "L");
    EXPECT_EQ(fake->useMarkBackground, 1);

    ASSERT_EQ(setup.cell->SelectTool(32, QString()), 1);
    EXPECT_EQ(p.Transparency, 30);
    EXPECT_FLOAT_EQ(p.SpacingInMM, 10.0f);
    EXPECT_FLOAT_EQ(p.Orientation, 1.0f);
    EXPECT_EQ(p.DashStyle, 3); // the grid style's own; other tools draw solid
    EXPECT_EQ(fake->tool, 22);
    ASSERT_EQ(setup.cell->SelectTool(14, QString()), 1);
    EXPECT_EQ(p.DashStyle, 0);

    ASSERT_EQ(setup.cell->SelectTool(93, QString()), 1);
    ASSERT_EQ(fake->sectors.size(), 2u);
    EXPECT_EQ(fake->sectors[1].Description, "Right");

    ASSERT_EQ(setup.cell->SelectTool(103, QString()), 1);
    EXPECT_EQ(p.FontName, "Viewer Font");
    EXPECT_EQ(p.FontSize, 10);
    EXPECT_EQ(p.FontColor, 0u);

    // The magnifier leaves the container's tool; region modes reset it and drop the points.
    ASSERT_EQ(setup.cell->SelectTool(10, QString()), 1);
    EXPECT_EQ(fake->tool, 94);
    setup.cell->GetDisplayStatus().polygonPoints = {{1, 1}};
    ASSERT_EQ(setup.cell->SelectTool(6, QString()), 1);
    EXPECT_EQ(fake->tool, 0);
    EXPECT_TRUE(setup.cell->GetDisplayStatus().polygonPoints.empty());

    // Codes outside 0..104, or a cell without an image, change nothing.
    EXPECT_EQ(setup.cell->SelectTool(105, QString()), 0);
    EXPECT_EQ(setup.cell->SelectTool(-1, QString()), 0);
    EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 6);
    CellSetup empty(QSize(50, 50));
    EXPECT_EQ(empty.cell->SelectTool(14, QString()), 0);
    EXPECT_EQ(empty.cell->GetDisplayStatus().interactionMode, 0);

    // An image operation keeps the chosen tool.
    ASSERT_EQ(setup.cell->SelectTool(14, QString()), 1);
    EXPECT_EQ(setup.cell->ApplyImageOperation(30), 1);
    EXPECT_EQ(fake->tool, 6);
}

namespace {

// A cell whose first corner shows the zoom, a plain text and the window/level pair.
class CornerCell : public CUIInstanceBase
{
public:
    using CUIInstanceBase::CUIInstanceBase;
    std::vector<int> CornerTextTags(int corner) const override
    {
        return corner == 0 ? std::vector<int>{kTagZoom, 0x00100010, kTagWindowLevel} : std::vector<int>{};
    }
};

} // namespace

TEST(OverlayItems, PressesOnCornerValues)
{
    platform::Rect placed;
    PlaceOverlayItemRect(&placed, 2, 100, 50, QSize(40, 12));
    EXPECT_EQ(placed, Rect(59, 50, 101, 62));

    CursorScope scope;
    auto image = makeInstance(8, 8, 1, [](int, int, int) { return 1; }); // outlives the cell
    RecordingFrame frame;
    frame.resize(208, 148);
    auto *cell = new CornerCell(&frame);
    cell->GetDisplayStatus().windowFlag = 1;
    cell->Create(&frame, nullptr);
    cell->setGeometry(0, 0, 208, 148);
    cell->RecalcLayout();
    ASSERT_EQ(cell->AttachInstance(image.get()), 1);
    ASSERT_EQ(cell->GetOverlayItems()->GetSize(), 2);
    _IMAGE_TEXT_MENU_ *zoom = cell->FindOverlayItem(kTagZoom, 0, 0);
    _IMAGE_TEXT_MENU_ *level = cell->FindOverlayItem(kTagWindowLevel, 0, 2);
    ASSERT_TRUE(zoom && level);
    EXPECT_FALSE(cell->FindOverlayItem(0x00100010, 0, 1));
    PlaceOverlayItemRect(&zoom->rect, 0, 10, 10, QSize(30, 10));
    PlaceOverlayItemRect(&level->rect, 0, 10, 30, QSize(30, 10));

    // Not selected: the values are text like any other.
    send(cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(20, 15));
    send(cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(20, 15));
    EXPECT_TRUE(frame.calls.empty());

    // Selected: a left press asks the frame, the cursor jumps to the middle of the monitor,
    // and the release brings it back onto the value with the mode back at 0.
    cell->SetSelectionFlags(1, 1);
    send(cell, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(20, 15));
    EXPECT_EQ(frame.calls, std::vector<QString>{"item 1 513"});
    EXPECT_EQ(scope.cursor.at, QPoint(960, 540));
    cell->GetDisplayStatus().interactionMode = 8; // the frame's answer to a zoom value
    send(cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(30, 15));
    send(cell, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(30, 25));
    EXPECT_NEAR(cell->GetDisplayStatus().zoomFactor, 0.8, 1e-12);
    send(cell, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(30, 25));
    EXPECT_EQ(cell->GetDisplayStatus().interactionMode, 0);
    EXPECT_EQ(scope.cursor.at, cell->mapToGlobal(QPoint(30, 15)));
    EXPECT_TRUE(scope.cursor.visible);

    // A right press on the window/level value asks for the preset menu and ends at once.
    frame.calls.clear();
    send(cell, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(20, 35));
    EXPECT_EQ(frame.calls, std::vector<QString>{"item 2 516"});
    EXPECT_FALSE(cell->GetOverlayItems()->GetCurrent());
    EXPECT_EQ(cell->GetDisplayStatus().interactionMode, 0);
}
