// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
// Local
#include "cell_test_support.h"
#include "fake_annotations.h"
#include "model/cell_host.h"
#include "platform/recording_graphics.h"
#include "view/cell/cell_cursors.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_interaction.h"

using namespace celltest;
using platform::Rect;

namespace {

// The series window: records the view changes the cell reports.
class RecordingSeries : public SeriesCellWindow, public CellSeriesOwner
{
public:
    std::vector<unsigned> changes;
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return false; }
    int AddImageCell(CInstance *) override { return 1; }
    void RemoveImageCell(ImageCellWindow *) override {}
    void ActivateCell(ImageCellWindow *) override {}
    std::vector<ImageCellWindow *> &GetImageCells() override { return m_cells; }
    AnnoPropertyDefaults GetAnnotationStyle() const override { return {}; }
    void SetSelected(int) override {}
    void OnCellEvent(unsigned, CUIInstanceBase *) override {}
    int OnViewChange(unsigned code, CUIInstanceBase *) override
    {
        changes.push_back(code);
        return 1;
    }

private:
    std::vector<ImageCellWindow *> m_cells;
};

// A shown 208 x 148 cell (image area 200 x 140 at (4, 4)) with a 40 x 20 image of 12 bits,
// fitted 5 times its size from (4, 24), window 0..4095.
struct MouseSetup : CellSetup {
    std::unique_ptr<CInstance> image = makeInstance16(40, 20, 12, [](int x, int y) { return x * 100 + y; });
    RecordingSeries series;

    MouseSetup() : CellSetup(QSize(208, 148))
    {
        cell->SetSeriesCell(&series);
        EXPECT_EQ(cell->AttachInstance(image.get()), 1);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    // The cell goes before the image it shows.
    ~MouseSetup() { delete cell; }
    // A drag through the points with the button held, as the mouse sends it.
    void drag(Qt::MouseButton button, const std::vector<QPoint> &path, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(cell->Surface(), button, keys, path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(path[i]), cell->mapToGlobal(QPointF(path[i])), Qt::NoButton,
                             button, keys);
            QApplication::sendEvent(cell, &move);
        }
        QTest::mouseRelease(cell->Surface(), button, keys, path.back());
    }
    float low() const { return cell->GetImageGeometry()->WindowLow; }
    float high() const { return cell->GetImageGeometry()->WindowHigh; }
};

} // namespace

TEST(CellMouse, WindowLevelDrags)
{
    // 12 bits: S = 1, so a pixel moves the centre and the width by 2 (1 with Shift), a bound by 4.
    struct Case {
        const char *name;
        int mode;
        Qt::KeyboardModifiers keys;
        std::vector<QPoint> path;
        float low, high;
    };
    const Case cases[] = {
        {"right widens, down lowers the centre", 1, {}, {{100, 70}, {110, 70}, {110, 75}}, -20, 4095},
        {"with Shift by one level per pixel", 1, Qt::ShiftModifier, {{100, 70}, {110, 70}, {110, 75}}, -10, 4095},
        {"upper bound moves with x only", 2, {}, {{100, 70}, {110, 80}}, 0, 4135},
        {"lower bound moves with y only", 3, {}, {{100, 70}, {110, 75}}, 20, 4095},
        {"Control holds the lower bound", 1, Qt::ControlModifier, {{100, 70}, {110, 75}}, 0, 4135},
        {"Alt holds the upper bound", 1, Qt::AltModifier, {{100, 70}, {110, 75}}, 20, 4095},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = c.mode;
        setup.drag(Qt::LeftButton, c.path, c.keys);
        EXPECT_FLOAT_EQ(setup.low(), c.low);
        EXPECT_FLOAT_EQ(setup.high(), c.high);
        EXPECT_EQ(setup.series.changes, std::vector<unsigned>{unsigned(c.mode)});
        EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, c.mode);
    }
    EXPECT_EQ(cellinteraction::valueBits(-1024, 3071), 12u);
    EXPECT_EQ(cellinteraction::valueBits(0, 100), 8u);
}

TEST(CellMouse, WindowLimits)
{
    using cellinteraction::Window;
    struct Case {
        const char *name;
        unsigned bits;
        Window start;
        QPoint delta;
        int mode;
        Window expected;
        double offset = 0;
    };
    const Case cases[] = {
        {"high stops at 2K - 1", 12, {0, 8000}, {100, 0}, 2, {0, 8191}},
        {"high stops at 0", 12, {-100, 100}, {-100, 0}, 2, {-100, 0}},
        {"low stops at -K", 12, {-4000, 100}, {0, -100}, 3, {-4096, 100}},
        {"low crossing high ends just below it", 12, {3400, 3500}, {0, 100}, 3, {3499, 3500}},
        // B = 8: S = 1/16 and m = 3, so 16 pixels move the centre and the width by 3.
        {"8 bits", 8, {100, 200}, {16, 16}, 1, {95.5f, 198.5f}},
        // B = 16: 32 per pixel.
        {"16 bits", 16, {1000, 2000}, {1, 0}, 1, {984, 2016}},
        // Values after a rescale start at their minimum: a lung window can go below 0.
        {"rescaled values keep negative windows", 12, {-1000, -600}, {-50, 0}, 2, {-1000, -800}, -1024},
        {"and stop at their minimum", 12, {-1000, -600}, {-300, 0}, 2, {-1025, -1024}, -1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Window w = cellinteraction::dragWindow(c.start, c.bits, c.delta, c.mode, {}, c.offset);
        EXPECT_FLOAT_EQ(w.low, c.expected.low);
        EXPECT_FLOAT_EQ(w.high, c.expected.high);
    }
}

TEST(CellMouse, ZoomPanAndRotationDrags)
{
    {
        SCOPED_TRACE("zoom: down 10 pixels zooms out by 0.2, up 10 with Shift in by 0.05");
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = 8;
        setup.drag(Qt::LeftButton, {{100, 70}, {100, 80}});
        EXPECT_NEAR(setup.cell->GetDisplayStatus().zoomFactor, 0.8, 1e-12);
        setup.drag(Qt::LeftButton, {{100, 80}, {100, 70}}, Qt::ShiftModifier);
        EXPECT_NEAR(setup.cell->GetDisplayStatus().zoomFactor, 0.85, 1e-12);
        EXPECT_EQ(setup.series.changes, (std::vector<unsigned>{8, 8}));
    }
    {
        SCOPED_TRACE("pan: 5 screen pixels per image pixel");
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = 9;
        setup.drag(Qt::LeftButton, {{100, 70}, {110, 70}, {120, 75}});
        EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(4, 1));
        // The image moved 20 pixels right: image column 0 starts at screen x 24, column 1 (the
        // first one bright enough to see) at 29.
        const QImage painted = setup.paint();
        EXPECT_EQ(qGray(painted.pixel(28, 60)), 0);
        EXPECT_GT(qGray(painted.pixel(29, 60)), 0);
        EXPECT_EQ(setup.series.changes, std::vector<unsigned>{9});
    }
    {
        SCOPED_TRACE("rotation: down on the right half turns clockwise by 0.2 degrees per pixel");
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = 12;
        setup.drag(Qt::LeftButton, {{180, 40}, {180, 50}, {180, 60}});
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->RotationAngle, 4.0f);
        setup.drag(Qt::LeftButton, {{30, 40}, {30, 50}});
        EXPECT_FLOAT_EQ(setup.cell->GetImageGeometry()->RotationAngle, 2.0f);
        EXPECT_EQ(setup.series.changes, (std::vector<unsigned>{12, 12}));
    }
}

namespace {

// Where the brightness of a scan line first steps up by half of 200 between two pixels of the
// image (the background is 0, the image at least 40): the screen position of an image edge.
int stepAlong(const QImage &painted, bool horizontal, int at, int from, int to)
{
    for (int i = from + 1; i < to; ++i) {
        const int before = qGray(horizontal ? painted.pixel(i - 1, at) : painted.pixel(at, i - 1));
        const int here = qGray(horizontal ? painted.pixel(i, at) : painted.pixel(at, i));
        if (before > 0 && here - before >= 100)
            return i;
    }
    return -1;
}

} // namespace

// A pan drag moved the image in whole image pixels, each move rounded on its own,
// so on a zoomed small image (64 screen pixels per image pixel) a 200 pixel drag moved it 319
// and the image left the pointer. Fixture: a 64 x 48 image stepping up at column 32 and row 24
// in a 400 x 300 image area (6.25 screen pixels per image pixel at fit), dragged by (90, 50)
// in moves of 1 to 7 pixels at zooms from 0.1 to 40 (clamped to 20): 0.6 to 150 screen pixels
// per image pixel. The painted edges and the mapping the annotations use both move with it.
TEST(CellMouse, APanDragMovesTheImageWithThePointerAtEveryZoom)
{
    const double zooms[] = {0.1, 0.25, 0.5, 1.0, 1.8, 3.0, 6.4, 10.0, 20.0, 40.0};
    const QPoint drag(90, 50);
    std::vector<QPoint> path {{150, 120}};
    for (int k = 0; path.back() - path.front() != drag; ++k) {
        const QPoint left = drag - (path.back() - path.front());
        const int step = 1 + k % 7;
        path.push_back(path.back() + QPoint(std::min(step, left.x()), std::min((step + 3) % 5, left.y())));
    }
    for (double zoom : zooms) {
        SCOPED_TRACE(zoom);
        // Declared first: the cell goes before the image it shows.
        auto image
            = makeInstance(64, 48, 1, [](int x, int y, int) { return 40 + (x >= 32 ? 100 : 0) + (y >= 24 ? 100 : 0); });
        CellSetup setup(QSize(408, 308));
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        setup.frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup.frame));
        setup.cell->SetZoom(zoom);
        setup.cell->GetDisplayStatus().interactionMode = 9;
        const auto edges = [&] {
            const QImage painted = setup.paint();
            const CUIInstanceDisplayStatus &s = setup.cell->GetDisplayStatus();
            // Scan lines through the image's part above the row edge and left of the column edge.
            const QPointF corner = cellgeometry::imageToScreen(QPointF(32, 24), s.imageScreenRect, s.imageRect);
            const int row = std::clamp(int(corner.y()) - 2, 4, 303);
            const int column = std::clamp(int(corner.x()) - 2, 4, 403);
            return std::pair {QPoint(stepAlong(painted, true, row, 4, 404), stepAlong(painted, false, column, 4, 304)),
                              corner};
        };
        const auto [painted0, mapped0] = edges();
        ASSERT_GE(painted0.x(), 0);
        ASSERT_GE(painted0.y(), 0);
        QTest::mousePress(setup.cell->Surface(), Qt::LeftButton, {}, path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(path[i]), setup.cell->mapToGlobal(QPointF(path[i])),
                             Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(setup.cell, &move);
        }
        QTest::mouseRelease(setup.cell->Surface(), Qt::LeftButton, {}, path.back());
        const auto [painted1, mapped1] = edges();
        EXPECT_NEAR(painted1.x() - painted0.x(), drag.x(), 1);
        EXPECT_NEAR(painted1.y() - painted0.y(), drag.y(), 1);
        EXPECT_NEAR(mapped1.x() - mapped0.x(), drag.x(), 1);
        EXPECT_NEAR(mapped1.y() - mapped0.y(), drag.y(), 1);
        // The annotations see the image where it is painted.
        EXPECT_NEAR(mapped1.x(), painted1.x(), 1);
        EXPECT_NEAR(mapped1.y(), painted1.y(), 1);
    }
}

TEST(CellMouse, RotationWrapsPastAWholeTurn)
{
    const platform::Rect client(0, 0, 208, 148);
    struct Case {
        float start;
        QPoint delta;
        float expected;
    };
    // Right half, top-right quadrant: moving down adds 0.2 degree per pixel.
    for (const Case &c : {Case{359.0f, {0, 10}, 1.0f}, Case{-359.0f, {0, -10}, -1.0f}, Case{100.0f, {0, 10}, 102.0f}}) {
        SCOPED_TRACE(c.start);
        EXPECT_NEAR(cellinteraction::dragRotation(c.start, c.delta, QPoint(180, 40), client, false), c.expected, 1e-4);
    }
}

TEST(CellMouse, TemporaryPanAndRightButtonWindow)
{
    {
        SCOPED_TRACE("Alt + left drag pans in the selection mode and gives the mode back");
        MouseSetup setup;
        setup.drag(Qt::LeftButton, {{100, 70}, {110, 70}}, Qt::AltModifier);
        EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(2, 0));
        EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 0);
        EXPECT_EQ(setup.series.changes, std::vector<unsigned>{9});
    }
    {
        SCOPED_TRACE("the key is a setting: Control instead of Alt");
        EXPECT_TRUE(CUIInstanceBase::SetTemporaryPanModifier(QStringLiteral("ctrl")));
        MouseSetup setup;
        setup.drag(Qt::LeftButton, {{100, 70}, {110, 70}}, Qt::AltModifier);
        EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(0, 0));
        setup.drag(Qt::LeftButton, {{100, 70}, {110, 70}}, Qt::ControlModifier);
        EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(2, 0));
        EXPECT_FALSE(CUIInstanceBase::SetTemporaryPanModifier(QStringLiteral("Hyper")));
        EXPECT_EQ(CUIInstanceBase::TemporaryPanModifier(), Qt::KeyboardModifiers(Qt::AltModifier)) << "unknown keys keep Alt";
    }
    {
        SCOPED_TRACE("no temporary pan in window/level mode");
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = 1;
        setup.drag(Qt::LeftButton, {{100, 70}, {110, 75}}, Qt::AltModifier);
        EXPECT_EQ(setup.cell->GetDisplayStatus().pan, QPoint(0, 0));
        EXPECT_FLOAT_EQ(setup.low(), 20);
    }
    {
        SCOPED_TRACE("a right drag of 3 pixels is a click; 4 pixels start window/level");
        MouseSetup setup;
        setup.drag(Qt::RightButton, {{100, 70}, {103, 73}});
        EXPECT_FLOAT_EQ(setup.low(), 0);
        EXPECT_EQ(setup.frame.calls, std::vector<QString>{"menu ff000001"});
        setup.frame.calls.clear();
        setup.drag(Qt::RightButton, {{100, 70}, {104, 70}, {104, 72}});
        // (4, 0) widens by 8, (0, 2) lowers the centre by 4.
        EXPECT_FLOAT_EQ(setup.low(), -8);
        EXPECT_FLOAT_EQ(setup.high(), 4095);
        EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 0);
        EXPECT_EQ(setup.series.changes, (std::vector<unsigned>{105, 1}));
        EXPECT_TRUE(setup.frame.calls.empty());
    }
    {
        SCOPED_TRACE("a right click in zoom mode returns to the saved mode");
        MouseSetup setup;
        setup.cell->GetDisplayStatus().interactionMode = 8;
        setup.drag(Qt::RightButton, {{100, 70}});
        EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 0);
        EXPECT_EQ(setup.series.changes, std::vector<unsigned>{8});
    }
}

TEST(CellMouse, CloseButtonClosesOnReleaseInside)
{
    MouseSetup setup;
    // Button (190, 2)-(206, 16); it reacts inside (194, 6)-(202, 12).
    setup.drag(Qt::LeftButton, {{198, 9}, {230, 9}});
    EXPECT_EQ(setup.cell->GetInstance(), setup.image.get());
    setup.drag(Qt::LeftButton, {{198, 9}, {199, 10}});
    EXPECT_EQ(setup.frame.calls, (std::vector<QString>{"closing", "closed"}));
    EXPECT_EQ(setup.cell->GetInstance(), nullptr);
}

TEST(CellMouse, AnnotationToolsGetTheMouse)
{
    FakeAnnotationsScope annotations;
    MouseSetup setup;
    FakeAnnotations *fake = fakeOf(setup.image.get());
    ASSERT_TRUE(fake);
    ASSERT_EQ(setup.cell->SelectTool(14, QString()), 1);
    setup.drag(Qt::LeftButton, {{50, 50}, {60, 55}});
    EXPECT_EQ(fake->calls, (std::vector<QString>{"left down 50,50", "move 60,55", "left up 60,55"}));

    // A temporary pan never reaches the container, and the tool comes back afterwards.
    fake->calls.clear();
    setup.drag(Qt::LeftButton, {{50, 50}, {60, 50}}, Qt::AltModifier);
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(setup.cell->GetDisplayStatus().interactionMode, 14);

    // Double clicks go to the container only for the tools that finish on them.
    ASSERT_EQ(setup.cell->SelectTool(22, QString()), 1);
    QTest::mouseDClick(setup.cell->Surface(), Qt::LeftButton, {}, QPoint(70, 70));
    EXPECT_EQ(fake->calls.back(), "double 70,70");
}

TEST(CellGestures, ZoomPanAndTurn)
{
    MouseSetup setup;
    CUIInstanceBase *cell = setup.cell;
    // Fingers moving apart by half their start distance, then far beyond the limit.
    cell->OnGestureZoom(QPoint(100, 70), 100, true);
    cell->OnGestureZoom(QPoint(100, 70), 50, false);
    EXPECT_NEAR(cell->GetDisplayStatus().zoomFactor, 1.5, 1e-12);
    // Each step doubles the distance: one more zoom step each time.
    double distance = 150;
    for (int i = 0; i < 40; ++i, distance *= 2)
        cell->OnGestureZoom(QPoint(100, 70), distance, false);
    EXPECT_DOUBLE_EQ(cell->GetDisplayStatus().zoomFactor, 20.0);
    cell->ResetZoomPan();
    cell->OnGestureZoom(QPoint(100, 70), 100, true);
    cell->OnGestureZoom(QPoint(100, 70), -99.9, false);
    EXPECT_DOUBLE_EQ(cell->GetDisplayStatus().zoomFactor, 0.1);

    // In the selection mode a pan gesture pans; in zoom mode it is a zoom drag.
    cell->ResetZoomPan();
    cell->OnGesturePan(QPoint(100, 70), QPoint(110, 70), true, true);
    EXPECT_EQ(cell->GetDisplayStatus().pan, QPoint(2, 0));
    cell->GetDisplayStatus().interactionMode = 8;
    cell->OnGesturePan(QPoint(100, 70), QPoint(100, 70), true, false);
    cell->OnGesturePan(QPoint(100, 70), QPoint(100, 80), false, true);
    EXPECT_NEAR(cell->GetDisplayStatus().zoomFactor, 0.8, 1e-12);
    EXPECT_EQ(cell->GetDisplayStatus().pan, QPoint(2, 0));

    // A clockwise turn of the fingers turns the image right: 40 x 20 becomes 20 x 40.
    cell->OnGestureRotate(-90, false);
    EXPECT_EQ(cell->GetImageGeometry()->Width, 40);
    cell->OnGestureRotate(-90, true);
    EXPECT_EQ(cell->GetImageGeometry()->Width, 20);
    EXPECT_EQ(cell->GetImageGeometry()->Height, 40);
}

TEST(CellMouse, FinishingAnnotationsOnADoubleClick)
{
    FakeAnnotationsScope annotations;
    struct Case {
        const char *name;
        int mode, tool, type, points, group;
        bool result;
        std::vector<QString> calls;
        bool segmentOpen = false;
    };
    const Case cases[] = {
        {"curve of three points", 22, 12, 9, 3, 1, true, {"double 5,5"}},
        {"curve of two points: kept open", 22, 12, 9, 2, 1, true, {}},
        {"curve of one point: discarded", 22, 12, 9, 1, 1, false, {"discard"}},
        {"conjunctive line: the open piece's point goes", 31, 21, 354, 5, 1, true, {"remove point", "double 5,5"}, true},
        {"conjunctive line ending in an angle mark: nothing open, nothing goes", 31, 21, 354, 9, 1, true,
         {"double 5,5"}},
        {"spine groups: the loose points go", 54, 44, 607, 7, 3, true, {"remove point", "double 5,5"}},
        {"level lines one point over", 56, 45, 600, 7, 3, true, {"remove point", "double 5,5"}},
        {"level lines two points over", 56, 45, 600, 8, 3, false, {"discard"}},
        {"level lines of four points keep placing", 55, 45, 600, 4, 3, true, {}},
        {"labelled lines: the started line goes", 56, 46, 609, 17, 4, true, {"remove point", "double 5,5"}},
        {"labelled lines, none complete", 56, 46, 609, 1, 4, false, {"discard"}},
        {"another tool", 14, 6, 1, 2, 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MouseSetup setup;
        FakeAnnotations *fake = fakeOf(setup.image.get());
        setup.cell->GetDisplayStatus().interactionMode = c.mode;
        fake->tool = c.tool;
        fake->currentType = c.type;
        fake->currentPoints = c.points;
        fake->groupSize = c.group;
        fake->segmentOpen = c.segmentOpen;
        EXPECT_EQ(setup.cell->FinishAnnotationOnDoubleClick(0, QPoint(5, 5)), c.result);
        EXPECT_EQ(fake->calls, c.calls);
    }
}

TEST(CellMouse, HoverButtonsOfASelectedCell)
{
    MouseSetup setup;
    setup.frame.hoverButtons = true;
    setup.cell->SetSelectionFlags(1, 1);
    CUIInstanceBase::SetHoverButtonRect(1, Rect(90, 120, 100, 130));
    CUIInstanceBase::SetHoverButtonRect(2, Rect(100, 120, 110, 130));
    CUIInstanceBase::SetHoverButtonRect(3, Rect(110, 120, 120, 130));
    setup.drag(Qt::LeftButton, {{105, 125}});
    setup.drag(Qt::LeftButton, {{120, 130}}); // right and bottom edges belong to the button
    setup.drag(Qt::LeftButton, {{95, 125}});
    EXPECT_EQ(setup.frame.calls, (std::vector<QString>{"navigate 0", "navigate 1", "content drag"}));
    // Over a button the cursor is the hand, whatever the mode.
    CursorScope scope;
    setup.cell->GetDisplayStatus().interactionMode = 8;
    scope.cursor.at = setup.cell->mapToGlobal(QPoint(105, 125));
    setup.cell->OnSetCursor();
    EXPECT_EQ(setup.cell->CurrentCursorId(), cellcursors::kHand);
    scope.cursor.at = setup.cell->mapToGlobal(QPoint(50, 50));
    setup.cell->OnSetCursor();
    EXPECT_EQ(setup.cell->CurrentCursorId(), 327);
    // A move chooses for the point of its own event, wherever the service last had the pointer.
    const auto move = [&](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), setup.cell->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(setup.cell, &event);
    };
    move(QPoint(105, 125));
    EXPECT_EQ(setup.cell->CurrentCursorId(), cellcursors::kHand);
    scope.cursor.at = setup.cell->mapToGlobal(QPoint(105, 125));
    move(QPoint(50, 50));
    EXPECT_EQ(setup.cell->CurrentCursorId(), 327);
    for (int b = 1; b <= 3; ++b)
        CUIInstanceBase::SetHoverButtonRect(b, Rect());
}

TEST(CellMouse, RegionShapeWhileDrawing)
{
    MouseSetup setup;
    setup.cell->GetDisplayStatus().interactionMode = 4;
    setup.cell->GetDisplayStatus().leftDrag = 1;
    setup.cell->GetDisplayStatus().polygonPoints = {{20, 30}};
    setup.cell->GetDisplayStatus().lastMousePoint = {60, 50};
    platform::RecordingGraphics g;
    setup.cell->DrawRegionShape(g);
    const auto fills = g.ofKind(platform::Primitive::Kind::Rectangle);
    ASSERT_EQ(fills.size(), 2u); // filled, then outlined
    EXPECT_EQ(fills[0].rect, QRectF(20, 30, 40, 20));
    EXPECT_EQ(fills[0].brush->color, QColor(1, 106, 204, 51));
    EXPECT_EQ(fills[1].pen->color, QColor(Qt::white));

    // A freehand stroke: the points and a rubber band to the mouse.
    g.clear();
    setup.cell->GetDisplayStatus().interactionMode = 7;
    setup.cell->GetDisplayStatus().polygonPoints = {{20, 30}, {40, 35}};
    setup.cell->DrawRegionShape(g);
    const auto lines = g.ofKind(platform::Primitive::Kind::Lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, QPolygonF({QPointF(20, 30), QPointF(40, 35), QPointF(60, 50)}));

    // A temporary pan hides it.
    g.clear();
    setup.cell->GetDisplayStatus().temporaryMode = 1;
    setup.cell->DrawRegionShape(g);
    EXPECT_TRUE(g.primitives().empty());
}
