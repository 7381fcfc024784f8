// std
#include <cstring>
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
// Local
#include "cell_test_support.h"
#include "model/image_pixel_info.h"
#include "model/instance_pixel_data.h"

using namespace celltest;

namespace {

// 40 x 20, eight bands of 5 columns and two halves of 10 rows, every band of its own grey:
// flips, turns and the direction of rows all show in the probes.
constexpr int kW = 40;
constexpr int kH = 20;
int bands(int x, int y)
{
    return (x / 5) * 15 + (y / 10) * 125 + 5;
}
std::unique_ptr<CInstance> asymmetricImage()
{
    return makeInstance(kW, kH, 1, [](int x, int y, int) { return bands(x, y); });
}

// A 208 x 148 cell: border 1 and margin 3 leave a 200 x 140 image area at (4, 4). Fitted, the
// image is drawn 5 times its size from (4, 24): rows 24..123.
const QSize kCell(208, 148);

int grey(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qRed(p), qBlue(p));
    return qRed(p);
}

struct Probe {
    QPoint screen;
    int expected; // grey level
};

} // namespace

TEST(CellPaint, FitZoomPanAndWindowAtProbePoints)
{
    struct Case {
        const char *name;
        double zoom;
        QPoint pan;
        float low, high;
        std::vector<Probe> probes;
    };
    const int black = 0;
    const std::vector<Case> cases = {
        // column = (x + 0.5 - 4) / 5, row = (y + 0.5 - 24) / 5.
        {"fitted, centred with bands above and below", 1.0, {}, 0, 255,
         {{{6, 26}, bands(0, 0)}, {{200, 120}, bands(39, 19)}, {{54, 49}, bands(10, 5)}, {{154, 99}, bands(30, 15)},
          {{100, 10}, black}, {{100, 130}, black}}},
        // The middle half of the image at 10 screen pixels per pixel: columns 10..29, rows 3..16.
        {"zoom 2 about the centre", 2.0, {}, 0, 255,
         {{{6, 6}, bands(10, 3)}, {{203, 143}, bands(29, 16)}, {{104, 74}, bands(20, 10)}, {{94, 64}, bands(19, 9)}}},
        // Ten pixels left and four down: column 10 at the left edge, row 0 at screen row 44.
        {"pan left and down", 1.0, {-10, 4}, 0, 255,
         {{{6, 46}, bands(10, 0)}, {{150, 140}, bands(39, 19)}, {{160, 100}, black}, {{50, 40}, black}}},
        // A window one grey wide per level, shifted by 5.
        {"window 5..260", 1.0, {}, 5, 260,
         {{{6, 26}, 0}, {{54, 49}, bands(10, 5) - 5}, {{200, 120}, bands(39, 19) - 5}}},
        {"narrow window clips both ends", 1.0, {}, 100, 200,
         {{{54, 49}, 0}, {{154, 99}, 255}, {{200, 120}, 255}, {{6, 26}, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = asymmetricImage();
        CellSetup setup(kCell);
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        setup.cell->SetZoom(c.zoom);
        setup.cell->SetPan(c.pan.x(), c.pan.y());
        _IMAGE_PIXEL_INFO_ window = *setup.cell->GetImageGeometry();
        window.WindowLow = c.low;
        window.WindowHigh = c.high;
        setup.cell->SetWindowLevel(window);
        const QImage painted = setup.paint();
        for (const Probe &p : c.probes) {
            SCOPED_TRACE(QStringLiteral("probe %1,%2").arg(p.screen.x()).arg(p.screen.y()).toStdString());
            EXPECT_EQ(grey(painted, p.screen.x(), p.screen.y()), p.expected);
        }
    }
}

TEST(CellPaint, EightOrientationStates)
{
    // Displayed pixel (dx, dy) shows source pixel map(dx, dy).
    struct Case {
        const char *name;
        std::vector<unsigned> ops;
        std::function<QPoint(int, int)> map;
    };
    const std::vector<Case> cases = {
        {"as loaded", {}, [](int x, int y) { return QPoint(x, y); }},
        {"mirrored left-right", {kOpMirrorLeftRight}, [](int x, int y) { return QPoint(kW - 1 - x, y); }},
        {"mirrored top-bottom", {kOpMirrorTopBottom}, [](int x, int y) { return QPoint(x, kH - 1 - y); }},
        {"turned half way", {kOpMirrorLeftRight, kOpMirrorTopBottom},
         [](int x, int y) { return QPoint(kW - 1 - x, kH - 1 - y); }},
        {"turned right", {kOpTurnRight}, [](int x, int y) { return QPoint(y, kH - 1 - x); }},
        {"turned left", {kOpTurnLeft}, [](int x, int y) { return QPoint(kW - 1 - y, x); }},
        {"turned right and mirrored", {kOpTurnRight, kOpMirrorLeftRight}, [](int x, int y) { return QPoint(y, x); }},
        {"turned left and mirrored", {kOpTurnLeft, kOpMirrorLeftRight},
         [](int x, int y) { return QPoint(kW - 1 - y, kH - 1 - x); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = asymmetricImage();
        CellSetup setup(kCell);
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        for (unsigned op : c.ops)
            ASSERT_EQ(image->RotateOrFlip(op), 1);
        const _IMAGE_PIXEL_INFO_ *g = setup.cell->GetImageGeometry();
        const bool transposed = c.ops.size() && (c.ops[0] == kOpTurnRight || c.ops[0] == kOpTurnLeft);
        ASSERT_EQ(QSize(g->Width, g->Height), transposed ? QSize(kH, kW) : QSize(kW, kH));
        // Fitted: 40 x 20 at 5 from (4, 24); 20 x 40 at 3.5 from (69, 4).
        const double scale = transposed ? 3.5 : 5.0;
        const QPointF origin = transposed ? QPointF(69, 4) : QPointF(4, 24);
        // Band centres, so that the probe stays inside its band whatever the rounding.
        const std::vector<QPoint> displayed = transposed
            ? std::vector<QPoint>{{4, 2}, {15, 2}, {4, 37}, {15, 37}, {4, 22}, {15, 12}}
            : std::vector<QPoint>{{2, 4}, {37, 4}, {2, 15}, {37, 15}, {22, 4}, {12, 15}};
        const QImage painted = setup.paint();
        for (const QPoint &d : displayed) {
            const QPoint screen = (origin + QPointF(d.x() + 0.5, d.y() + 0.5) * scale).toPoint();
            const QPoint source = c.map(d.x(), d.y());
            SCOPED_TRACE(QStringLiteral("displayed %1,%2").arg(d.x()).arg(d.y()).toStdString());
            EXPECT_EQ(grey(painted, screen.x(), screen.y()), bands(source.x(), source.y()));
        }
    }
}

TEST(CellPaint, InterpolatedImageLandsWhereThePlainOneDoes)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto image = asymmetricImage();
        CellSetup setup(kCell);
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        setup.cell->SetZoom(2.0);
        const QImage plain = setup.paint();
        setup.cell->GetDisplayStatus().interpolationFlag = 1;
        setup.cell->GetDisplayStatus().interpolationMode = mode;
        const QImage smooth = setup.paint();
        // In the middle of a band both agree; only the band edges are smoothed. Columns
        // 10..29 and rows 3..16 fill the area at 10 screen pixels per pixel.
        struct Middle {
            QPoint screen;
            QPoint pixel;
        };
        for (const Middle &m : {Middle{{29, 29}, {12, 5}}, Middle{{179, 119}, {27, 14}}, Middle{{129, 99}, {22, 12}},
                                Middle{{79, 29}, {17, 5}}}) {
            SCOPED_TRACE(QStringLiteral("probe %1,%2").arg(m.screen.x()).arg(m.screen.y()).toStdString());
            EXPECT_EQ(grey(plain, m.screen.x(), m.screen.y()), bands(m.pixel.x(), m.pixel.y()));
            // The cubic kernel truncates twice, so a flat band may lose up to 2 levels.
            EXPECT_NEAR(grey(smooth, m.screen.x(), m.screen.y()), bands(m.pixel.x(), m.pixel.y()), mode == 2 ? 2 : 0);
        }
        // Across a band edge the smooth image rises where the plain one steps: between
        // columns 19 and 20 (screen x 104) and nowhere else.
        EXPECT_EQ(grey(plain, 103, 29), bands(19, 5));
        EXPECT_EQ(grey(plain, 104, 29), bands(20, 5));
        const int edge = grey(smooth, 104, 29);
        EXPECT_GT(edge, bands(19, 5));
        EXPECT_LT(edge, bands(20, 5));
    }
    // Mode 0 with the flag set draws the plain image instead of a black one.
    auto image = asymmetricImage();
    CellSetup setup(kCell);
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    setup.cell->GetDisplayStatus().interpolationFlag = 1;
    setup.cell->GetDisplayStatus().interpolationMode = 0;
    EXPECT_EQ(grey(setup.paint(), 54, 49), bands(10, 5));
}

TEST(CellPaint, ColourImageOfOddWidth)
{
    // 5 x 2 RGB: rows of 15 bytes in a buffer of 16-byte rows.
    auto image = makeInstance(5, 2, 3, [](int x, int y, int s) { return s == 0 ? 40 * x : s == 1 ? 200 * y : 7; });
    CellSetup setup(QSize(58, 48)); // area 50 x 40: 10 screen pixels per pixel from (4, 14)
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    EXPECT_EQ(setup.cell->GetDisplayImage().bytesPerLine(), 16);
    const QImage painted = setup.paint();
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 2; ++y) {
            SCOPED_TRACE(x * 10 + y);
            EXPECT_EQ(painted.pixel(4 + x * 10 + 5, 14 + y * 10 + 5) & 0xFFFFFF, qRgb(40 * x, 200 * y, 7) & 0xFFFFFF);
        }
    }
}

TEST(CellPaint, CloseButtonShowsOnlyWhereItFits)
{
    auto image = asymmetricImage();
    CellSetup roomy(kCell);
    ASSERT_EQ(roomy.cell->AttachInstance(image.get()), 1);
    EXPECT_FALSE(roomy.cell->IsCloseButtonHidden());
    EXPECT_EQ(roomy.cell->CloseButtonRect(), platform::Rect(190, 2, 206, 16));
    // The glyph is drawn inside the button, nowhere near the image's own pixels.
    const QImage painted = roomy.paint();
    int lit = 0;
    for (int y = 2; y < 16; ++y)
        for (int x = 190; x < 206; ++x)
            lit += qRed(painted.pixel(x, y)) > 100 && qBlue(painted.pixel(x, y)) > 100 ? 1 : 0;
    EXPECT_GT(lit, 5);

    CellSetup tiny(QSize(16, 16));
    ASSERT_EQ(tiny.cell->AttachInstance(image.get()), 1);
    EXPECT_TRUE(tiny.cell->IsCloseButtonHidden());
}

TEST(CellPaint, FreeRotationKeepsTheImageRect)
{
    // A 64 x 64 image, white inside a black frame of 8 pixels, in a 512 x 512 image area.
    // With interpolation on (the shipped setting for CT and MR) the turned image must show
    // just as with it off: the smoothing path knows no angle.
    for (int interpolation : {0, 1}) {
        SCOPED_TRACE(interpolation);
        auto image
            = makeInstance(64, 64, 1, [](int x, int y, int) { return x >= 8 && x < 56 && y >= 8 && y < 56 ? 255 : 0; });
        CellSetup setup(QSize(520, 520));
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        setup.cell->GetDisplayStatus().interpolationFlag = interpolation;
        setup.cell->GetDisplayStatus().interpolationMode = 1;
        const platform::Rect rect = setup.cell->GetDisplayStatus().imageRect;
        const double scale = setup.cell->GetDisplayStatus().displayScale;
        ASSERT_EQ(image->SetRotationAngle(45.0f), 1);
        ASSERT_FLOAT_EQ(setup.cell->GetImageGeometry()->RotationAngle, 45.0f);
        const QImage painted = setup.paint();
        EXPECT_EQ(setup.cell->GetDisplayStatus().imageRect, rect);
        EXPECT_DOUBLE_EQ(setup.cell->GetDisplayStatus().displayScale, scale);
        // Turned by 45 degrees the white square stands on a corner: the centre is white, the
        // middle of the area's top edge, just inside the square's tip, too, and the area's
        // corners (outside the turned image) are black.
        EXPECT_EQ(qGray(painted.pixel(260, 260)), 255);
        EXPECT_EQ(qGray(painted.pixel(260, 80)), 255);
        EXPECT_EQ(qGray(painted.pixel(10, 10)), 0);
        EXPECT_EQ(qGray(painted.pixel(509, 509)), 0);
        // The square's own corner, white upright, falls outside the turned square.
        EXPECT_EQ(qGray(painted.pixel(80, 80)), 0);
        // Unturned, the same spot near the top edge lies in the black frame and the corner
        // is white again.
        ASSERT_EQ(image->SetRotationAngle(0.0f), 1);
        const QImage upright = setup.paint();
        EXPECT_EQ(qGray(upright.pixel(260, 40)), 0);
        EXPECT_EQ(qGray(upright.pixel(80, 80)), 255);
        delete setup.cell;
    }
}

TEST(CellPaint, ColourPaletteOfAGreyImage)
{
    auto colour = makeInstance(8, 8, 3, [](int, int, int s) { return s * 100; });
    auto image = makeInstance(8, 8, 1, [](int x, int, int) { return x < 4 ? 100 : 200; });
    CellSetup setup(QSize(88, 88)); // 10 screen pixels per pixel from (4, 4)
    ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
    unsigned char table[256 * 3];
    for (int i = 0; i < 256; ++i) {
        table[i * 3] = uint8_t(i);
        table[i * 3 + 1] = 0;
        table[i * 3 + 2] = uint8_t(255 - i);
    }
    setup.cell->ApplyColorPalette(table);
    const QImage painted = setup.paint();
    EXPECT_EQ(painted.pixel(20, 40) & 0xFFFFFF, qRgb(100, 0, 155) & 0xFFFFFF);
    EXPECT_EQ(painted.pixel(60, 40) & 0xFFFFFF, qRgb(200, 0, 55) & 0xFFFFFF);
    EXPECT_TRUE(image->HasColorMap());

    // A colour image takes no palette.
    ASSERT_EQ(setup.cell->AttachInstance(colour.get()), 1);
    setup.cell->ApplyColorPalette(table);
    EXPECT_FALSE(colour->HasColorMap());
}

namespace {

// A 12-bit image of 1500 x 2500, every sample different from its neighbours: a row windowed
// from the wrong samples, or not at all, shows.
std::unique_ptr<CInstance> tallImage()
{
    return makeInstance16(1500, 2500, 12, [](int x, int y) { return (x * 7 + y * 13) % 4096; });
}

// The display buffer of an instance windowed whole, as RenderFrame gives it.
QImage windowedWhole(CInstance &instance, float low, float high)
{
    _INSTANCE_PIXEL_DATA_ *pixels = instance.GetPixelData();
    const _IMAGE_PIXEL_INFO_ dest = pixels->Info.MakeDisplayInfo8();
    QImage buffer(dest.Width, dest.Height, QImage::Format_Indexed8);
    if (!pixels->RenderFrame(0, buffer.bits(), dest, low, high))
        return QImage();
    return buffer;
}

bool sameBytes(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.bytesPerLine() != b.bytesPerLine())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width())) != 0)
            return false;
    return true;
}

} // namespace

// A large image is windowed as it is shown, row by row: whatever the view shows of it, the
// screen holds the very pixels of the image windowed whole, and the buffer, once read whole, is
// the image windowed whole.
TEST(CellPaint, ALargeImageWindowedAsShownShowsThePixelsOfOneWindowedWhole)
{
    auto shown = tallImage();
    auto reference = tallImage();
    CellSetup lazy(QSize(700, 500));
    CellSetup whole(QSize(700, 500));
    ASSERT_EQ(lazy.cell->AttachInstance(shown.get()), 1);
    ASSERT_EQ(whole.cell->AttachInstance(reference.get()), 1);
    const _IMAGE_PIXEL_INFO_ first = *whole.cell->GetImageGeometry();
    // The reference windowed whole at once, and checked against a render of its own.
    ASSERT_TRUE(sameBytes(whole.cell->GetDisplayImage(), windowedWhole(*reference, first.WindowLow, first.WindowHigh)));

    struct Step {
        const char *name;
        std::function<void(CUIInstanceBase &)> apply;
    };
    const auto window = [](float low, float high) {
        return [low, high](CUIInstanceBase &cell) {
            _IMAGE_PIXEL_INFO_ g = *cell.GetImageGeometry();
            g.WindowLow = low;
            g.WindowHigh = high;
            cell.SetWindowLevel(g);
        };
    };
    const Step steps[] = {
        {"fitted", [](CUIInstanceBase &) {}},
        {"zoomed in", [](CUIInstanceBase &cell) { cell.SetZoom(3.0); }},
        {"panned", [](CUIInstanceBase &cell) { cell.SetPan(300, -500); }},
        {"zoomed out", [](CUIInstanceBase &cell) { cell.SetZoom(0.4); }},
        {"smoothed", [](CUIInstanceBase &cell) { cell.GetDisplayStatus().interpolationFlag = 1; }},
        {"another window", window(500, 3000)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(*lazy.cell);
        step.apply(*whole.cell);
        EXPECT_TRUE(lazy.paint() == whole.paint()) << "the screen shows other pixels";
    }
    EXPECT_TRUE(sameBytes(lazy.cell->GetDisplayImage(), whole.cell->GetDisplayImage()));
}

// The rows left to window are windowed from the samples the others were: where another view of
// the same pixels turned them in place meanwhile, the buffer is one image, never two halves.
TEST(CellPaint, ALargeImageTurnedUnderItsRowsShowsOneImage)
{
    auto shown = tallImage();
    CellSetup lazy(QSize(700, 500));
    ASSERT_EQ(lazy.cell->AttachInstance(shown.get()), 1);
    const _IMAGE_PIXEL_INFO_ window = *lazy.cell->GetImageGeometry();
    lazy.cell->SetZoom(4.0);
    lazy.paint(); // some rows windowed, most not
    ASSERT_EQ(shown->GetPixelData()->ApplyOrientation(kOpMirrorTopBottom), 1);
    const QImage buffer = lazy.cell->GetDisplayImage();
    EXPECT_TRUE(sameBytes(buffer, windowedWhole(*shown, window.WindowLow, window.WindowHigh)));
}
