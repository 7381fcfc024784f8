// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/style_info.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/ui_instance_display_status.h"

using platform::Rect;
using namespace cellgeometry;

namespace {

// Tests the arithmetic that places an image inside a cell, and the font lookup for cell texts,
// without creating a window. Fitting turns an image size and an area into a region in image
// pixels, which is stretched over the whole area. The mapping test takes one such fitted region
// and converts points in both directions. The layout test passes the rectangles of one function on
// to the close button functions. Most tests walk a table of named rows and share no state, so they
// can run in any order.
Rect area(int w, int h)
{
    return Rect(0, 0, w, h);
}

} // namespace

// The smaller of the two side ratios sets the scale, and the region is the area divided by that
// scale, centred on the image. For 100 x 50 in 400 x 400 the scale is min(4, 8) = 4, so the region
// is 100 x 100 and its rows run from 25 - 50 to 25 + 50.
TEST(CellGeometry, ImageRectFitsZoomsAndPans)
{
    struct Case {
        const char *name;
        FitInput in;
        // Edges in image pixels. They may lie outside the image, which leaves a margin on screen.
        Rect rect;
        double scale;
        // The zoom after limiting to 0.1..20, not the one asked for.
        double zoom;
        // 1 when the zoom was taken as given, -1 when it was raised to the minimum, -2 when it was
        // lowered to the maximum.
        int code;
    };
    // At zoom 20 the scale is 80 and the region 5 pixels wide, 47.5..52.5, which comes out as
    // 48..53. Rows that name no zoom or pan rely on the defaults of FitInput.
    const Case cases[] = {
        {"square image in square area", {512, 512, area(400, 400)}, Rect(0, 0, 512, 512), 400.0 / 512, 1, 1},
        {"wide image: rows widened, centred", {100, 50, area(400, 400)}, Rect(0, -25, 100, 75), 4, 1, 1},
        {"tall area, wide image", {100, 100, area(300, 600)}, Rect(0, -50, 100, 150), 3, 1, 1},
        {"tall area, tall image", {100, 200, area(300, 400)}, Rect(-25, 0, 125, 200), 2, 1, 1},
        {"wide area, tall image", {100, 200, area(400, 200)}, Rect(-150, 0, 250, 200), 1, 1, 1},
        {"zoom 2 shrinks about the centre", {100, 50, area(400, 400), 2.0}, Rect(25, 0, 75, 50), 8, 2, 1},
        {"zoom 0.05 raised", {100, 50, area(400, 400), 0.05}, Rect(-450, -475, 550, 525), 0.4, 0.1, -1},
        {"zoom 25 lowered", {100, 100, area(400, 400), 25}, Rect(48, 48, 53, 53), 80, 20, -2},
        {"zoom 20 kept", {100, 100, area(400, 400), 20}, Rect(48, 48, 53, 53), 80, 20, 1},
        // Right on screen is left in the image; down on screen is a larger row. The region
        // moves by exactly pan / zoom (it rounded once, and a negative offset lost a pixel).
        {"pan right and down", {100, 50, area(400, 400), 1.0, QPoint(10, 4)}, Rect(-10, -21, 90, 79), 4, 1, 1},
        {"pan at zoom 2 halves", {100, 50, area(400, 400), 2.0, QPoint(-10, -8)}, Rect(30, -4, 80, 46), 8, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FitResult r = calcImageRect(c.in);
        EXPECT_EQ(r.imageRect, c.rect) << r.imageRect.left << "," << r.imageRect.top << "," << r.imageRect.right
                                       << "," << r.imageRect.bottom;
        EXPECT_NEAR(r.displayScale, c.scale, 1e-9);
        EXPECT_DOUBLE_EQ(r.zoom, c.zoom);
        EXPECT_EQ(r.code, c.code);
    }
}

// The fit scale is 2, so the region is 200 wide for an image of 100. Starting it at 0 puts the
// image at the left edge of the area, and ending it at 100 puts the image at the right edge.
TEST(CellGeometry, MammographyPutsTheChestWallOnItsSide)
{
    // A portrait image in a square area: fitted, it spans image x -50..150; the shift puts
    // the image's edge on the area's edge.
    struct Case {
        const char *name;
        // 2 for left, 1 for right, 0 for unknown, as lateralitySide returns them.
        int side;
        unsigned state;
        int viewMode;
        Rect rect;
    };
    const Case cases[] = {
        {"left breast, as loaded: image at the left edge", 2, 1, kViewModeMammography, Rect(0, 0, 200, 200)},
        {"left breast, mirrored: image at the right edge", 2, 2, kViewModeMammography, Rect(-100, 0, 100, 200)},
        {"right breast, as loaded: right edge", 1, 1, kViewModeMammography, Rect(-100, 0, 100, 200)},
        {"right breast, turned 180: right edge", 1, 3, kViewModeMammography, Rect(-100, 0, 100, 200)},
        {"right breast, mirrored: left edge", 1, 4, kViewModeMammography, Rect(0, 0, 200, 200)},
        {"transposed: no alignment", 2, 6, kViewModeMammography, Rect(-50, 0, 150, 200)},
        {"no laterality: no alignment", 0, 1, kViewModeMammography, Rect(-50, 0, 150, 200)},
        {"other view mode: no alignment", 2, 1, 0, Rect(-50, 0, 150, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FitInput in{100, 200, area(400, 400)};
        in.side = c.side;
        in.orientationState = c.state;
        in.viewMode = c.viewMode;
        EXPECT_EQ(calcImageRect(in).imageRect, c.rect);
    }
    EXPECT_EQ(lateralitySide("L"), 2);
    EXPECT_EQ(lateralitySide("R"), 1);
    // The match is exact: a trailing space already means no side, so padded values must be trimmed
    // before the call.
    EXPECT_EQ(lateralitySide("L "), 0);
    EXPECT_EQ(lateralitySide(""), 0);
}

// The percentage is 100 times the smaller side ratio times the zoom. A 50 x 100 image in 400 x 200
// gives min(8, 2) = 2, hence 200.
TEST(CellGeometry, ZoomPercentAndTextScale)
{
    struct Case {
        const char *name;
        Rect area;
        int w, h;
        double zoom;
        double percent;
    };
    const Case cases[] = {
        {"fitted by width", area(400, 200), 100, 50, 1, 400},
        {"turned: the sides come swapped and stay so", area(400, 200), 50, 100, 1, 200},
        {"zoom multiplies", area(400, 400), 100, 50, 2.5, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(*calcZoomPercent(c.area, c.w, c.h, c.zoom), c.percent, 1e-9);
    }
    // An empty area gives no value, so callers must test the result before dereferencing it.
    EXPECT_FALSE(calcZoomPercent(Rect(), 100, 50, 1));

    struct Scale {
        Rect area;
        float scale;
    };
    // The smaller side divided by 512 is damped by 0.7 in the large areas and raised by 1.3 in the
    // small ones. A smaller side of exactly 512 gives 1.
    const Scale scales[] = {
        {area(1400, 1300), 1300.0f / 512 * 0.7f}, {area(300, 300), 300.0f / 512 * 1.3f},
        {area(1200, 1200), 1200.0f / 512 * 0.7f}, {area(400, 400), 400.0f / 512 * 1.3f},
        {area(512, 800), 1.0f},                   {Rect(), 1.0f}, // an empty area keeps texts readable
    };
    for (const Scale &s : scales) {
        SCOPED_TRACE(s.area.width());
        EXPECT_NEAR(calcTextScale(s.area), s.scale, 1e-5);
    }
    EXPECT_NEAR(calcTextScale(area(1400, 1300)), 1.78, 0.01);
}

TEST(CellGeometry, LayoutRectsAndCloseButton)
{
    // The arguments after the area are the border, the padding and the strip height. The image
    // area is inset by 1 + 3 = 4 on each side.
    const CellRects plain = layoutRects(area(200, 100), 1, 3, 0);
    EXPECT_EQ(plain.cell, Rect(1, 1, 199, 99));
    EXPECT_EQ(plain.content, plain.cell);
    EXPECT_TRUE(plain.strip.isNull());
    EXPECT_EQ(plain.imageArea, Rect(4, 4, 196, 96));

    // The strip takes the full width at the bottom, and the border is then applied above it: the
    // content ends at 100 - 20 - 1 = 79 and the image area at 76.
    const CellRects strip = layoutRects(area(200, 100), 1, 3, 20);
    EXPECT_EQ(strip.strip, Rect(0, 80, 200, 100));
    EXPECT_EQ(strip.content, Rect(1, 1, 199, 79));
    EXPECT_EQ(strip.imageArea, Rect(4, 4, 196, 76));

    struct Case {
        const char *name;
        int size;
        bool fits;
    };
    // At size 21 the button starts at x = 20 - 17 = 3, one pixel left of the image area's edge at
    // 4, and still counts as fitting.
    const Case cases[] = {{"roomy cell", 200, true}, {"just fits", 21, true}, {"too small", 16, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CellRects r = layoutRects(area(c.size, c.size), 1, 3, 0);
        const Rect button = closeButtonRect(r.content, QSize(16, 14));
        EXPECT_EQ(button.topLeft(), QPoint(r.content.right - 17, r.content.top + 1));
        EXPECT_EQ(closeButtonFits(button, r.imageArea), c.fits);
    }
}

TEST(CellGeometry, ImageAndScreenMapBothWays)
{
    // The wide image fitted above: image rows -25..75 fill screen rows 400..0.
    const Rect a = area(400, 400);
    // Image rows grow upwards while screen rows grow downwards, so screen y = (75 - row) * 4, and
    // row 50 lands on 100.
    const Rect image(0, -25, 100, 75);
    struct Case {
        QPointF image;
        QPointF screen;
    };
    const Case cases[] = {
        {{0, 0}, {0, 300}}, {{100, 50}, {400, 100}}, {{50, 25}, {200, 200}}, {{0, 75}, {0, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image.y());
        EXPECT_EQ(imageToScreen(c.image, a, image), c.screen);
        EXPECT_EQ(screenToImageF(c.screen, a, image), c.image);
    }
    // The screen pixel just above the image's bottom edge lies in image row 0.
    EXPECT_EQ(screenToImage(QPointF(1, 299), a, image), QPoint(0, 0));
    // Row 75 - 301 / 4 = -0.25 must round down to -1. Truncating towards zero would report a point
    // below the image as row 0.
    EXPECT_EQ(screenToImage(QPointF(1, 301), a, image), QPoint(0, -1));

    // Rows counted from the bottom become rows counted from the top.
    EXPECT_EQ(topDownRect(image, 50), QRectF(0, -25, 100, 100));
    // The new top is the image height minus the old upper edge: 50 - 20 = 30, with the height of
    // 15 unchanged.
    EXPECT_EQ(topDownRect(Rect(10, 5, 30, 20), 50), QRectF(10, 30, 20, 15));
}

// Sizes come back in tenths, so 9 becomes 90. The kind is a set of bits, and the viewer bit is
// decisive when the print bit is set too.
TEST(CellTextStyle, FontOfTheKind)
{
    _STYLE_INFO_ style;
    style.ViewerStyle.FontName = "Viewer";
    style.ViewerStyle.FontSize = 9;
    style.PrintStyle.FontName = "Print";
    style.PrintStyle.FontSize = 12;
    struct Case {
        const char *name;
        uint32_t kind;
        int size;
        const char *face;
    };
    const Case cases[] = {
        {"viewer", kCellKindViewer, 90, "Viewer"},
        {"thumbnail", kCellKindThumbnail, 90, "Viewer"},
        {"viewer style", kCellKindViewerStyle, 90, "Viewer"},
        {"print", kCellKindPrint, 120, "Print"},
        {"print and viewer: viewer wins", kCellKindPrint | kCellKindViewer, 90, "Viewer"},
        {"enlarged view", kCellKindEnlarged, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetTextFontSizeForKind(&style, c.kind), c.size);
        EXPECT_EQ(GetTextFontNameForKind(&style, c.kind), QString::fromLatin1(c.face));
    }
    // Without a style record the size falls back to 1, the same as for a kind that has no font of
    // its own.
    EXPECT_EQ(GetTextFontSizeForKind(nullptr, kCellKindViewer), 1);
}
