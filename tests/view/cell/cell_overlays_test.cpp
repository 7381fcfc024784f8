// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QPainter>
#include <QTest>
// std
#include <array>
// Local
#include "app/image_layouts.h"
#include "app/style_info.h"
#include "cell_test_support.h"
#include "corner_text_samples.h"
#include "model/instance_attribute_info.h"
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/overlay_geometry.h"
#include "view/cell/overlay_item_list.h"

using namespace celltest;
using platform::Primitive;
using platform::Rect;
using platform::RecordingGraphics;

namespace {

// The lines drawn in a colour: the outline passes of shadow text draw in black.
struct Drawn {
    QString text;
    QPointF at;
};
std::vector<Drawn> textsIn(const RecordingGraphics &g, const QColor &colour)
{
    std::vector<Drawn> out;
    for (const Primitive &p : g.ofKind(Primitive::Kind::Text))
        if (p.brush && p.brush->color == colour)
            out.push_back({p.text, p.rect.topLeft()});
    return out;
}

std::vector<QLineF> gdiLinesIn(const RecordingGraphics &g, const QColor &colour)
{
    std::vector<QLineF> out;
    for (const Primitive &p : g.ofKind(Primitive::Kind::GdiLines))
        if (p.pen && p.pen->color == colour && p.points.size() == 2)
            out.emplace_back(p.points[0], p.points[1]);
    return out;
}

IMAGE_TEXT text(std::uint32_t tag, const char *value)
{
    IMAGE_TEXT t;
    t.Tag = tag;
    t.Value = QString::fromUtf8(value);
    return t;
}

// A shown cell of 308 x 308 (image area 300 x 300 at (4, 4)) with a 300 x 300 grey image,
// spacing 0.5 mm and the default style.
struct OverlaySetup : CellSetup {
    _STYLE_INFO_ style;
    std::unique_ptr<CInstance> image = makeInstance(300, 300, 1, [](int x, int, int) { return x % 256; });

    explicit OverlaySetup(double spacing = 0.5) : CellSetup(QSize(308, 308))
    {
        style.Reset();
        cell->SetStyleRecord(&style);
        _INSTANCE_ATTRIBUTE_INFO_ &r = *image->GetAttributeInfo();
        r.pixelSpacing[0] = r.pixelSpacing[1] = spacing;
        EXPECT_EQ(cell->AttachInstance(image.get()), 1);
        cell->SetOverlayFont(platform::Font::of(QStringLiteral("DejaVu Sans"), 10));
    }
    ~OverlaySetup() { delete cell; }
    _INSTANCE_ATTRIBUTE_INFO_ &record() { return *image->GetAttributeInfo(); }
    QColor textColour() const { return GetStyleTextColor(&style, kCellKindViewer); }
};

} // namespace

TEST(CellOverlays, ScaleBarGeometry)
{
    // 0.5 mm at 100 % gives 20 pixels a centimetre: provisional ends 60 and 180 of a 300 pixel
    // area count 6 cm, centred from 90 to 210.
    struct Case {
        const char *name;
        Rect area;
        double spacing, zoom;
        int shift;
        double step;
        int centimetres, y0, y1, majors, halves;
    };
    const Case cases[] = {
        {"half millimetre at 100 %", Rect(0, 0, 300, 300), 0.5, 100, 0, 20, 6, 90, 210, 7, 6},
        {"shadow pass one lower", Rect(0, 0, 300, 300), 0.5, 100, 1, 20, 6, 91, 212, 7, 6},
        {"ten centimetres and more: no half ticks", Rect(0, 0, 300, 1000), 0.5, 100, 0, 20, 20, 300, 700, 21, 0},
        {"a step below one pixel is one pixel", Rect(0, 0, 300, 300), 500, 100, 0, 1, 120, 90, 210, 121, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        overlay::ScaleBarInput in;
        in.reference = c.area;
        in.spacing = c.spacing;
        in.zoomPercent = c.zoom;
        in.shift = c.shift;
        const overlay::ScaleBar bar = overlay::scaleBar(in);
        ASSERT_TRUE(bar.drawn);
        EXPECT_DOUBLE_EQ(bar.step, c.step);
        EXPECT_EQ(bar.centimetres, c.centimetres);
        EXPECT_EQ(bar.y0, c.y0);
        EXPECT_EQ(bar.y1, c.y1);
        EXPECT_EQ(int(bar.majorTicks.size()), c.majors);
        EXPECT_EQ(int(bar.halfTicks.size()), c.halves);
        EXPECT_EQ(bar.x, 300 - 5 + c.shift); // right edge less the margin, shadow further out
    }
    overlay::ScaleBarInput none;
    none.reference = Rect(0, 0, 300, 300);
    EXPECT_FALSE(overlay::scaleBar(none).drawn); // no spacing

    // A 16-pixel CT slice of 0.488 mm pixels filling a 633 pixel high cell: one centimetre is
    // 10 / 0.488 x 3956 % = 810 pixels, longer than the cell. Up to 4/5 of the area (240 of 300
    // pixels) one centimetre is still drawn, centred, with room for its label below.
    struct Big {
        const char *name;
        Rect area;
        double spacing, zoom;
        bool drawn;
        int y0, y1;
    };
    const Big big[] = {
        {"one centimetre longer than the cell", Rect(0, 0, 300, 633), 0.488, 3956, false, 0, 0},
        {"one centimetre just longer than 4/5", Rect(0, 0, 300, 300), 0.5, 1205, false, 0, 0},
        {"one centimetre at 4/5", Rect(0, 0, 300, 300), 0.5, 1200, true, 30, 270},
    };
    for (const Big &c : big) {
        SCOPED_TRACE(c.name);
        overlay::ScaleBarInput in;
        in.reference = c.area;
        in.spacing = c.spacing;
        in.zoomPercent = c.zoom;
        const overlay::ScaleBar bar = overlay::scaleBar(in);
        EXPECT_EQ(bar.drawn, c.drawn);
        if (c.drawn) {
            EXPECT_EQ(bar.centimetres, 1);
            EXPECT_EQ(bar.y0, c.y0);
            EXPECT_EQ(bar.y1, c.y1);
        } else {
            EXPECT_TRUE(bar.majorTicks.empty());
        }
    }
}

TEST(CellOverlays, ScaleBarOfTheCellAndTheFixedZoomScale)
{
    OverlaySetup s;
    RecordingGraphics g;
    s.cell->DrawScaleBarLayer(g);
    // Two passes: the black shadow and the style's grey bar with its label.
    const std::vector<QLineF> bar = gdiLinesIn(g, GetStyleScaleBarColor(&s.style, kCellKindViewer));
    ASSERT_EQ(bar.size(), 7u + 6u + 1u);
    EXPECT_DOUBLE_EQ(bar[1].y1() - bar[0].y1(), 20.0);
    EXPECT_FALSE(gdiLinesIn(g, Qt::black).empty());
    ASSERT_EQ(textsIn(g, GetStyleScaleBarColor(&s.style, kCellKindViewer)).size(), 1u);
    EXPECT_EQ(textsIn(g, GetStyleScaleBarColor(&s.style, kCellKindViewer))[0].text, QStringLiteral("6 cm"));
    EXPECT_FALSE(s.cell->GetDisplayStatus().scaleBarBox.isEmpty());

    // A fixed scale of 40 pixels a centimetre zooms to it, fitting returns to it, and the
    // pixel-equivalent command leaves it alone.
    EXPECT_EQ(s.image->SetZoomScale(0), -10);
    s.image->SetZoomScale(40);
    EXPECT_EQ(s.record().fixedZoomScale, 40);
    const auto step = [&] {
        RecordingGraphics r;
        s.cell->DrawScaleBar(r, 1, 0, Qt::green);
        const std::vector<QLineF> lines = gdiLinesIn(r, Qt::green);
        return lines.size() > 1 ? lines[1].y1() - lines[0].y1() : 0.0;
    };
    EXPECT_NEAR(step(), 40.0, 1.0);
    s.cell->SetZoom(1.0);
    s.cell->ApplyImageOperation(15);
    EXPECT_DOUBLE_EQ(s.cell->GetDisplayStatus().zoomFactor, 1.0);
    s.cell->ApplyImageOperation(14);
    EXPECT_NEAR(step(), 40.0, 1.0);
    s.image->ResetImage();
    EXPECT_EQ(s.record().fixedZoomScale, 0);

    // Without spacing there is no bar and no box.
    OverlaySetup bare(0);
    RecordingGraphics none;
    bare.cell->DrawScaleBarLayer(none);
    EXPECT_TRUE(none.primitives().empty());
    EXPECT_TRUE(bare.cell->GetDisplayStatus().scaleBarBox.isEmpty());
}

TEST(CellOverlays, ScaleBarMatchesTheImageInEveryOrientation)
{
    // A 400 x 300 image in an 800 x 500 image area: fitted at 500 / 300 = 5/3 screen pixels an
    // image pixel upright, at 500 / 400 = 5/4 after a quarter turn (then 300 wide, 400 high).
    // A centimetre on the bar must span 10 mm of the image's vertical axis: 10 / spacing image
    // pixels times that fit. The row spacing runs vertically upright, the column spacing after
    // a quarter turn.
    struct Case {
        const char *name;
        std::vector<int> operations; // image operations: 19 turn left, 20 turn right, 21/22 mirrors
        double rowSpacing, columnSpacing;
        bool turned;
        double pixelsPerCentimetre;
    };
    const Case cases[] = {
        {"upright", {}, 0.5, 0.5, false, 20 * 5.0 / 3},
        {"turned right", {20}, 0.5, 0.5, true, 20 * 5.0 / 4},
        {"turned left", {19}, 0.5, 0.5, true, 20 * 5.0 / 4},
        {"turned twice", {20, 20}, 0.5, 0.5, false, 20 * 5.0 / 3},
        {"turned three times", {20, 20, 20}, 0.5, 0.5, true, 20 * 5.0 / 4},
        {"mirrored left-right", {21}, 0.5, 0.5, false, 20 * 5.0 / 3},
        {"mirrored top-bottom", {22}, 0.5, 0.5, false, 20 * 5.0 / 3},
        {"turned right and mirrored", {20, 21}, 0.5, 0.5, true, 20 * 5.0 / 4},
        {"non-square upright: rows 1 mm", {}, 1.0, 0.5, false, 10 * 5.0 / 3},
        {"non-square turned: columns 0.5 mm run vertically", {20}, 1.0, 0.5, true, 20 * 5.0 / 4},
        {"non-square turned and mirrored top-bottom", {19, 22}, 1.0, 0.5, true, 20 * 5.0 / 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CellSetup setup(QSize(808, 508));
        _STYLE_INFO_ style;
        style.Reset();
        setup.cell->SetStyleRecord(&style);
        std::unique_ptr<CInstance> image = makeInstance(400, 300, 1, [](int x, int, int) { return x % 256; });
        image->GetAttributeInfo()->pixelSpacing[0] = c.rowSpacing;
        image->GetAttributeInfo()->pixelSpacing[1] = c.columnSpacing;
        ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
        setup.cell->SetOverlayFont(platform::Font::of(QStringLiteral("DejaVu Sans"), 10));
        for (int op : c.operations)
            setup.cell->ApplyImageOperation(op);
        setup.cell->RecalcLayout();

        RecordingGraphics g;
        setup.cell->DrawScaleBar(g, 1, 0, Qt::green);
        const std::vector<QLineF> lines = gdiLinesIn(g, Qt::green);
        const std::vector<Drawn> label = textsIn(g, Qt::green);
        ASSERT_EQ(label.size(), 1u);
        const int centimetres = label[0].text.section(QLatin1Char(' '), 0, 0).toInt();
        ASSERT_GT(centimetres, 0);
        // Major ticks come first, one a centimetre; the spine is the last line.
        ASSERT_GT(lines.size(), size_t(centimetres) + 1);
        const QLineF spine = lines.back();
        EXPECT_NEAR(lines[size_t(centimetres)].y1() - lines[0].y1(), centimetres * c.pixelsPerCentimetre, 1.0);
        EXPECT_NEAR(spine.length(), centimetres * c.pixelsPerCentimetre, 1.5);
        // The same length read off the image itself: the shown image's height on the screen
        // over its height in millimetres.
        const Rect imageRect = setup.cell->GetDisplayStatus().imageRect;
        const double screenPerImagePixel = 500.0 / imageRect.height();
        const double verticalSpacing = c.turned ? c.columnSpacing : c.rowSpacing;
        EXPECT_NEAR(10 / verticalSpacing * screenPerImagePixel, c.pixelsPerCentimetre, 0.02);
        delete setup.cell;
    }
}

TEST(CellOverlays, CornerTextsWithLiveValues)
{
    OverlaySetup s;
    s.cell->GetDisplayStatus().closeButtonFlag = 0;
    _IMAGE_PIXEL_INFO_ window = *s.cell->GetImageGeometry();
    window.WindowLow = -160;
    window.WindowHigh = 240;
    s.cell->SetWindowLevel(window);
    s.record().displayTexts(0) = {text(0x00100010, "DOE JOHN"), text(0x00081030, "286326785")};
    s.record().displayTexts(3) = {text(0x11110006, "W 286326791 L 286326792"), text(0x11110001, "286326785"),
                                  text(0x11110005, "RS 286326789")};
    s.image->AddFilter(10);
    s.image->AddFilter(99); // no name: neither name nor separator
    s.image->AddFilter(20);
    s.record().displayTexts(1) = {text(0x11110019, "IF 286326809"), text(0x11110004, "Height = 286326788 mm")};
    s.cell->RebuildOverlayItems();

    RecordingGraphics g;
    s.cell->DrawValueTexts(g);
    std::vector<Drawn> lines = textsIn(g, s.textColour());
    QStringList shown;
    for (const Drawn &d : lines)
        shown << d.text;
    // The DICOM value that reads like a placeholder stays; the mirrored state is not set, so
    // "Reversed" and the specified height are empty lines.
    EXPECT_TRUE(shown.contains(QStringLiteral("286326785")));
    EXPECT_TRUE(shown.contains(QStringLiteral("W 400 L 40")));
    EXPECT_TRUE(shown.contains(QStringLiteral("40")));
    EXPECT_TRUE(shown.contains(QStringLiteral("IF Sharpened, Softened")));
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("Reversed")));
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("Height")));

    // Left top grows down from the top, right bottom ends on the bottom line.
    const Rect &area = s.cell->GetDisplayStatus().imageArea;
    const auto at = [&](const QString &t) {
        for (const Drawn &d : lines)
            if (d.text == t)
                return d.at;
        return QPointF(-1, -1);
    };
    EXPECT_EQ(at(QStringLiteral("DOE JOHN")), QPointF(area.left + 1, area.top + 1));
    EXPECT_GT(at(QStringLiteral("286326785")).y(), at(QStringLiteral("DOE JOHN")).y());
    // The clickable window value got its rectangle at its place and the style's colours.
    _IMAGE_TEXT_MENU_ *item = s.cell->FindOverlayItem(0x11110006, 3, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->rect.isEmpty());
    EXPECT_EQ(item->rect.right, area.right - 1 + 1);
    EXPECT_NE(item->textColor, -1);

    // An object without pixels (an RT Plan shown by its notice) tells no window; its other
    // lines stay.
    s.record().objectKind = 0;
    {
        RecordingGraphics none;
        s.cell->DrawValueTexts(none);
        QStringList all;
        for (const Drawn &d : textsIn(none, s.textColour()))
            all << d.text;
        EXPECT_FALSE(all.join(QLatin1Char('|')).contains(QStringLiteral("W 400"))) << all.join(u'|').toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("DOE JOHN")));
    }
    s.record().objectKind = 1;

    // "Reversed" exactly in the mirrored states.
    const struct {
        std::vector<unsigned> ops;
        unsigned state;
        bool reversed;
    } states[] = {{{kOpMirrorLeftRight}, 2, true},  {{kOpMirrorTopBottom}, 3, true},
                  {{kOpMirrorLeftRight, kOpMirrorTopBottom}, 4, false}, {{kOpTurnRight}, 5, false},
                  {{kOpTurnRight, kOpMirrorTopBottom}, 6, true}, {{kOpTurnRight, kOpMirrorLeftRight}, 7, true},
                  {{kOpTurnLeft}, 8, false}, {{}, 1, false}};
    for (const auto &row : states) {
        SCOPED_TRACE(row.state);
        s.image->ResetImage();
        for (unsigned op : row.ops)
            s.image->RotateOrFlip(op);
        ASSERT_EQ(s.image->GetPixelData()->Info.OrientationState, row.state);
        RecordingGraphics r;
        s.cell->DrawValueTexts(r);
        QStringList all;
        for (const Drawn &d : textsIn(r, s.textColour()))
            all << d.text;
        EXPECT_EQ(all.contains(QStringLiteral("RS Reversed")), row.reversed);
    }
}

TEST(CellOverlays, CornerPlacesAndMarks)
{
    const Rect r(4, 4, 304, 304);
    // Three bottom lines of 12 pixels end on the bottom edge, in list order.
    EXPECT_EQ(overlay::cornerTextPlace(1, r, 2, 3, 12, 0, 0, 0).at, QPoint(5, 303));
    EXPECT_EQ(overlay::cornerTextPlace(1, r, 0, 3, 12, 0, 0, 0).at, QPoint(5, 279));
    // The first right-top line ends left of the close button, the others at the edge.
    EXPECT_EQ(overlay::cornerTextPlace(2, r, 0, 2, 12, 0, 0, 16).at, QPoint(287, 5));
    EXPECT_EQ(overlay::cornerTextPlace(2, r, 1, 2, 12, 0, 0, 16).at, QPoint(303, 17));
    // Mammography: the centre places align to the side of the image's laterality.
    EXPECT_EQ(overlay::cornerTextPlace(4, r, 0, 1, 12, 0, 2, 0).align, unsigned(platform::TaLeft | platform::TaTop));
    EXPECT_EQ(overlay::cornerTextPlace(5, r, 0, 1, 12, 0, 1, 0).align, unsigned(platform::TaRight | platform::TaBottom));

    OverlaySetup s;
    s.record().keyImageFlag = 1;
    s.record().copiedImageFlag = 1;
    s.record().displayTexts(2) = {text(0x00080080, "HOSPITAL")};
    RecordingGraphics g;
    s.cell->DrawValueTexts(g);
    const QColor selected = GetStyleSelectedColor(&s.style, kCellKindViewer);
    const std::vector<Drawn> marks = textsIn(g, selected);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].text, QStringLiteral("Key Image"));
    EXPECT_EQ(marks[1].text, QStringLiteral("Copied Image"));
    EXPECT_GT(marks[1].at.y(), marks[0].at.y());
    // The corner's first line follows below both marks.
    for (const Drawn &d : textsIn(g, s.textColour())) {
        if (d.text == QStringLiteral("HOSPITAL")) {
            EXPECT_GT(d.at.y(), marks[1].at.y());
        }
    }
}

// The corner texts are drawn from pictures kept between paints: every paint of a cell that
// painted the same before, and every paint after a change of a text, of the window or of the
// image under the texts, shows the very pixels of a cell painting the same for the first time.
TEST(CellOverlays, CornerTextsFromTheirPicturesPaintAsAFreshCell)
{
    struct Step {
        const char *name;
        float low, high;
        QPoint pan;
    };
    const Step steps[] = {
        {"DOE JOHN", -160, 240, {}}, {"DOE JOHN", -160, 240, {}}, {"DOE JOHN", -160, 240, {}},
        {"ROE JANE", -160, 240, {}}, // only a text changes
        {"ROE JANE", 20, 200, {}},   // the window: its value texts and the pixels under them
        {"ROE JANE", 20, 200, {9, 5}}, // the same texts over other pixels
        {"ROE JANE", 20, 200, {}},
    };
    for (const int smoothing : {0, 1}) {
        // Smoothed: bilinear over a zoomed image, whose smoothed part is kept between paints too.
        const auto show = [smoothing](OverlaySetup &s, const Step &step) {
            s.cell->GetDisplayStatus().interpolationFlag = smoothing;
            s.cell->GetDisplayStatus().interpolationMode = smoothing;
            if (smoothing)
                s.cell->SetZoom(1.7);
            s.record().displayTexts(0) = {text(0x00100010, step.name), text(0x00081030, "HEAD")};
            s.record().displayTexts(1) = {text(0x00200013, "Img: 12")};
            s.record().displayTexts(2) = {text(0x00080080, "HOSPITAL")};
            s.record().displayTexts(3) = {text(0x11110006, "W 286326791 L 286326792"), text(0x11110003, "Z 286326787")};
            _IMAGE_PIXEL_INFO_ window = *s.cell->GetImageGeometry();
            window.WindowLow = step.low;
            window.WindowHigh = step.high;
            s.cell->SetWindowLevel(window);
            s.cell->SetPan(step.pan.x(), step.pan.y());
            s.cell->RebuildOverlayItems();
        };
        OverlaySetup kept;
        QImage last;
        for (const Step &step : steps) {
            SCOPED_TRACE(QStringLiteral("smoothing %6, %1 %2..%3 pan %4,%5")
                             .arg(QLatin1String(step.name))
                             .arg(step.low)
                             .arg(step.high)
                             .arg(step.pan.x())
                             .arg(step.pan.y())
                             .arg(smoothing)
                             .toStdString());
            OverlaySetup fresh;
            show(fresh, step);
            const QImage expected = fresh.paint();
            show(kept, step);
            for (int paint = 0; paint < 2; ++paint)
                ASSERT_EQ(kept.paint(), expected) << "paint " << paint;
            if (!last.isNull() && std::string(step.name) == "ROE JANE" && step.low == -160) {
                EXPECT_NE(expected, last); // the changed name shows
            }
            last = expected;
        }
    }
}

// A wheel notch shows the next image's cell, whose corner lines are the last one's but for the
// image number: that line alone is measured and drawn anew (the others are blended from their
// pictures and their places kept), and a notch back draws nothing anew.
TEST(CellOverlays, AWheelNotchMeasuresAndDrawsOnlyTheChangedLine)
{
    // The texts each paint measures, on the Qt measurer.
    struct Counting : platform::TextMeasurer {
        mutable QStringList measured;
        qreal advance(const platform::Font &font, const QString &text) const override
        {
            measured << text;
            return platform::QtTextMeasurer::instance().advance(font, text);
        }
        platform::FontMetrics metrics(const platform::Font &font) const override
        {
            return platform::QtTextMeasurer::instance().metrics(font);
        }
    } counting;
    const auto cellOf = [](OverlaySetup &s, const char *number) {
        s.record().displayTexts(0)
            = {text(0x00100010, "DOE JOHN"), text(0x00100020, "12345"), text(0x00081030, "HEAD")};
        s.record().displayTexts(2) = {text(0x00200011, "Srs 2"), text(0x00200013, number)};
        s.record().displayTexts(3)
            = {text(0x11110001, "L 286326785"), text(0x11110002, "W 286326786"), text(0x11110003, "Z 286326787")};
        s.cell->RebuildOverlayItems();
    };
    // Each image under its lines: the pixels differ from one image to the next.
    const auto paint = [&](OverlaySetup &s, int grey) {
        QImage frame(s.cell->size(), QImage::Format_RGB32);
        frame.fill(QColor(grey, grey, grey));
        QPainter painter(&frame);
        platform::QPainterGraphics g(painter, &counting);
        counting.measured.clear();
        const quint64 before = platform::QPainterGraphics::keptDrawingsRun();
        s.cell->PaintLayers(g);
        return platform::QPainterGraphics::keptDrawingsRun() - before;
    };
    // Without a pixel spacing: no scale bar, whose picture each cell keeps of its own.
    OverlaySetup first(0), second(0);
    cellOf(first, "Img 7");
    cellOf(second, "Img 8");
    paint(first, 40);
    paint(first, 40);
    // What drawing one line anew takes: the image number changed in place.
    cellOf(first, "Img 9");
    const quint64 oneLine = paint(first, 40);
    EXPECT_GT(oneLine, 0u);
    cellOf(first, "Img 7");
    paint(first, 40);
    const QStringList unchanged
        = {QStringLiteral("DOE JOHN"), QStringLiteral("12345"), QStringLiteral("HEAD"),  QStringLiteral("Srs 2"),
           QStringLiteral("Img 7"),    QStringLiteral("L 127"), QStringLiteral("W 255"), QStringLiteral("Z 100.00%")};
    // The notch, onto other pixels.
    EXPECT_EQ(paint(second, 90), oneLine);
    EXPECT_TRUE(counting.measured.contains(QStringLiteral("Img 8")));
    for (const QString &line : unchanged)
        EXPECT_FALSE(counting.measured.contains(line)) << line.toStdString() << " measured again";
    // And back.
    EXPECT_EQ(paint(first, 40), 0u);
    for (const QString &line : unchanged)
        EXPECT_FALSE(counting.measured.contains(line)) << line.toStdString() << " measured again";
}

TEST(CellOverlays, OrientationLabelsAndTheScaleBarBox)
{
    OverlaySetup s;
    _INSTANCE_ATTRIBUTE_INFO_ &r = s.record();
    const double axial[6] = {1, 0, 0, 0, 1, 0};
    std::copy(axial, axial + 6, r.imageOrientation);
    RecordingGraphics g;
    s.cell->DrawScaleBarLayer(g);
    const Rect box = s.cell->GetDisplayStatus().scaleBarBox;
    s.cell->DrawOrientationLabels(g, 1);
    const std::vector<Drawn> labels = textsIn(g, s.textColour());
    ASSERT_EQ(labels.size(), 4u);
    QStringList names;
    for (const Drawn &d : labels)
        names << d.text;
    EXPECT_EQ(names, QStringList({"[A]", "[P]", "[R]", "[L]"}));
    // Top label centred on the area; the right one moved left of the scale bar's box.
    const qreal w = g.gdiTextExtent(QStringLiteral("[A]"), s.cell->OverlayFont()).width();
    EXPECT_NEAR(labels[0].at.x(), 6 + 296 / 2 - w / 2, 1);
    const qreal wl = g.gdiTextExtent(QStringLiteral("[L]"), s.cell->OverlayFont()).width();
    EXPECT_EQ(labels[3].at.x(), box.left - box.width() - wl);
}

TEST(CellOverlays, HistogramColumnsAndWindowStrip)
{
    // A 200 x 125 box: plot rows 0..105 (5 and 15 pixels kept free), a strip of 105 / 8 = 13
    // rows, 92 rows of plot; 4096 bins make 20 a column.
    const QRect box(0, 0, 200, 125);
    std::vector<std::uint32_t> many(4096, 0);
    many[20] = 100; // only the second column rises
    many[19] = 1;   // into the first column, which stays on the base line
    overlay::HistogramPlot plot = overlay::histogramPlot(box, many, 12, 0, 4095);
    ASSERT_TRUE(plot.drawn);
    ASSERT_EQ(plot.outline.size(), 200);
    EXPECT_EQ(plot.outline[0].y(), 92);
    EXPECT_EQ(plot.outline[1].y(), 0);
    EXPECT_EQ(plot.outline[2].y(), 92);
    // The whole strip is window for 0..E.
    EXPECT_EQ(plot.window, QRect(0, 92, 200, 13));
    EXPECT_TRUE(plot.belowLow.isEmpty());

    // 64 bins in 200 columns: 3 columns each, the last 8 repeat the last bin.
    std::vector<std::uint32_t> few(64);
    for (std::size_t i = 0; i < few.size(); ++i)
        few[i] = std::uint32_t(i + 1);
    plot = overlay::histogramPlot(box, few, 8, 64, 128);
    ASSERT_TRUE(plot.drawn);
    EXPECT_EQ(plot.outline[3].y(), plot.outline[5].y());
    EXPECT_NE(plot.outline[5].y(), plot.outline[6].y());
    EXPECT_EQ(plot.outline[192].y(), plot.outline[198].y());
    EXPECT_EQ(plot.window.left(), 50);

    // Nothing to scale: nothing drawn.
    EXPECT_FALSE(overlay::histogramPlot(box, std::vector<std::uint32_t>(256, 0), 8, 0, 255).drawn);
    EXPECT_FALSE(overlay::histogramPlot(QRect(0, 0, 200, 10), few, 8, 0, 255).drawn);
}

TEST(CellOverlays, MagnifierHoverButtonsAndDropMark)
{
    overlay::Lens lens;
    EXPECT_FALSE(overlay::magnifierLens(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), {200, 150}, 0, &lens));
    ASSERT_TRUE(overlay::magnifierLens(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), {200, 150}, 4, &lens));
    EXPECT_EQ(lens.side, 150);
    EXPECT_EQ(lens.lens, Rect(125, 75, 275, 225));
    EXPECT_EQ(lens.source.width(), 37);
    // Dragged outside, the centre comes back to the border band.
    overlay::magnifierLens(Rect(10, 10, 410, 310), Rect(10, 10, 410, 310), Rect(0, 0, 400, 300), {-50, 500}, 4, &lens);
    EXPECT_EQ(lens.centre, QPoint(9, 310));

    OverlaySetup s;
    RecordingGraphics g;
    s.cell->GetDisplayStatus().magnifierFactor = 0;
    EXPECT_EQ(s.cell->DrawMagnifier(g), 0);

    // Narrow cells shrink the buttons and halve the gap; they start at the centre.
    const std::array<QRectF, 3> wide = overlay::hoverButtonRects(Rect(0, 0, 400, 300));
    EXPECT_EQ(wide[0], QRectF(182, 259, 36, 36));
    EXPECT_DOUBLE_EQ(wide[1].left(), 182 + 36 + 10);
    const std::array<QRectF, 3> narrow = overlay::hoverButtonRects(Rect(0, 0, 200, 300));
    EXPECT_NEAR(narrow[0].width(), 36 * 100.0 / 123, 1e-4);

    // At the middle of a print cell the mark sits at the left edge and points left.
    const overlay::DropMark before = overlay::dropInsertMark(Rect(0, 0, 400, 300), 100, true);
    EXPECT_EQ(before.lines[0], QLineF(10, 100, 40, 100));
    const overlay::DropMark after = overlay::dropInsertMark(Rect(0, 0, 100, 300), 100, false);
    EXPECT_EQ(after.lines[0].p1(), QPointF(90, 100));
    EXPECT_NEAR(after.penWidth, 4.5 * 80 / 256, 1e-5);
}

TEST(CellOverlays, CalibrationNoteOnlyInTheActiveCellOfAMeasuringTool)
{
    const struct {
        const char *name;
        double spacing;
        double calibration;
        int active, mode;
        const char *expected;
    } rows[] = {
        {"no spacing", 0, 0, 1, 14, "No Pixel Spacing"},
        {"spacing outside the usable range", 20, 0, 1, 14, "Not Valid Pixel Spacing but Calibrated"},
        {"usable spacing", 0.5, 0, 1, 14, ""},
        {"inactive cell", 0, 0, 0, 14, ""},
        {"no measuring tool", 0, 0, 1, 13, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySetup s(row.spacing);
        s.cell->GetDisplayStatus().active = row.active;
        s.cell->GetDisplayStatus().interactionMode = row.mode;
        RecordingGraphics g;
        s.cell->DrawCalibrationNote(g);
        const QStringList texts = g.texts();
        EXPECT_EQ(texts.isEmpty() ? QString() : texts.front(), QString::fromLatin1(row.expected));
    }
}

TEST(CellOverlays, StyleSelectorsByKind)
{
    _STYLE_INFO_ style;
    style.Reset();
    EXPECT_EQ(GetStyleSelectedColor(&style, kCellKindViewer), platform::colorFromRef(0x4B1EDC));
    EXPECT_EQ(GetStyleScaleBarColor(&style, kCellKindPrint), platform::colorFromRef(style.PrintScaleBar));
    EXPECT_EQ(GetStyleTextColor(&style, 0xFF000100), QColor(Qt::white));
    EXPECT_EQ(GetStyleMarkerColor(nullptr, kCellKindViewer), QColor(Qt::white));
    // The style's 6 points scaled down stop at the readable floor, 8 points; scaled up they grow.
    EXPECT_FLOAT_EQ(CreateTextFontForKind(&style, kCellKindViewer, 0.05f).size, 8.0f);
    EXPECT_FLOAT_EQ(CreateTextFontForKind(&style, kCellKindViewer, 1.0f).size, 8.0f);
    style.ViewerStyle.StyleWord = 3;
    const platform::Font font = CreateTextFontForKind(&style, kCellKindViewer, 2.0f);
    EXPECT_TRUE(font.bold && font.italic);
    EXPECT_FLOAT_EQ(font.size, 12.0f);
    const std::vector<int> positions = {1, 12, 103, 42};
    EXPECT_EQ(GetToothPositionName(positions, 0), QStringLiteral("RU Incisor"));
    EXPECT_EQ(GetToothPositionName(positions, 1), QStringLiteral("RL Molar"));
    EXPECT_EQ(GetToothPositionName(positions, 2), QStringLiteral("LL Camera"));
    EXPECT_EQ(GetToothPositionName(positions, 3), QStringLiteral("None"));
    EXPECT_EQ(GetToothPositionName(positions, 4), QString());
}

TEST(CellOverlays, TinyCellsDrawNothingBroken)
{
    // Cells smaller than their border and margin: every layer with its state set stays empty
    // or draws inside what there is, and nothing divides by an empty area.
    for (const QSize size : {QSize(1, 1), QSize(7, 7), QSize(9, 40)}) {
        SCOPED_TRACE(size.width());
        _STYLE_INFO_ style;
        style.Reset();
        CellSetup s(size);
        s.cell->SetStyleRecord(&style);
        auto image = makeInstance(64, 64, 1, [](int x, int, int) { return x; });
        image->GetAttributeInfo()->pixelSpacing[0] = image->GetAttributeInfo()->pixelSpacing[1] = 0.5;
        image->GetAttributeInfo()->displayTexts(0) = {text(0x11110009, "286326793"), text(0x00100010, "A")};
        image->GetPixelData()->Histogram.assign(256, 1);
        ASSERT_EQ(s.cell->AttachInstance(image.get()), 1);
        CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
        st.selected = st.active = 1;
        st.lensVisible = 1;
        st.interactionMode = 10;
        st.firstCrossPoint = st.secondCrossPoint = QPoint(3, 3);
        RecordingGraphics g;
        s.cell->DrawMagnifier(g);
        s.cell->DrawScaleBarLayer(g);
        s.cell->DrawValueTexts(g);
        s.cell->DrawOrientationLabels(g, 1);
        s.cell->DrawRotationIndicator(g);
        s.cell->DrawObjectNotice(g);
        s.cell->DrawMatchedCursorMarks(g);
        s.paint();
        delete s.cell;
    }
}

// A small cell (a quarter of a 1024 x 700 window's, or less) scales its style's text down with
// its size; below a floor the corner lines run together. Read off the painted pixels: the lines
// of the top left corner stand apart, each as tall as readable letters.
TEST(CellOverlays, CornerTextsOfASmallCellStayReadable)
{
    for (const QSize size : {QSize(180, 140), QSize(500, 320)}) {
        SCOPED_TRACE(size.width());
        _STYLE_INFO_ style;
        style.Reset();
        CellSetup s(size);
        s.cell->SetStyleRecord(&style);
        auto image = makeInstance(64, 64, 1, [](int, int, int) { return 0; });
        image->GetAttributeInfo()->displayTexts(0)
            = {text(0x00100010, "HDOE^JOHN"), text(0x00100020, "H7765403"), text(0x00080020, "H2001-01-01")};
        ASSERT_EQ(s.cell->AttachInstance(image.get()), 1);
        s.cell->GetDisplayStatus().closeButtonFlag = 0;
        s.cell->RebuildOverlayItems();
        const QImage shot = s.paint();
        // The rows of the left half's upper part that hold letters (smoothed, lighter than the
        // black image by half the ink's lightness), in runs.
        const int ink = qGray(GetStyleTextColor(&style, kCellKindViewer).rgb());
        ASSERT_GT(ink, 128);
        std::vector<std::pair<int, int>> lines; // first row, rows
        for (int y = 0; y < shot.height() / 2; ++y) {
            bool letters = false;
            for (int x = 0; x < shot.width() / 2 && !letters; ++x)
                letters = qGray(shot.pixel(x, y)) > ink / 2;
            if (!letters)
                continue;
            if (!lines.empty() && lines.back().first + lines.back().second == y)
                ++lines.back().second;
            else
                lines.emplace_back(y, 1);
        }
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            // Capitals of 8 points stand 7 to 8 pixels; lines at least 12 apart.
            EXPECT_GE(lines[i].second, 7);
            if (i > 0) {
                EXPECT_GE(lines[i].first - lines[i - 1].first, 12);
            }
        }
        delete s.cell;
    }
}

namespace {

using cornersamples::Corners;
using cornersamples::ctCorners;
using cornersamples::mrCorners;

// Every text a layer paint drew in a colour (the outline passes are black), with its box.
std::vector<std::pair<QString, QRectF>> writtenTexts(const RecordingGraphics &g)
{
    std::vector<std::pair<QString, QRectF>> out;
    for (const Primitive &p : g.ofKind(Primitive::Kind::Text))
        if (p.brush && p.brush->color != QColor(Qt::black) && !p.text.trimmed().isEmpty())
            out.emplace_back(p.text, p.layout.bounds);
    return out;
}

QString boxText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// What a cell writes on itself never meets: its corner lines, orientation markers, scale bar
// and its text, in cells of the sizes a 2 x 2 on a 1600 x 1000 and on a 1024 x 700 screen gives
// the medium's MR study, of a 3 x 3 and a 4 x 4 of CT_small and of a 512 x 512 CT, at fit and
// zoomed in. Where the lines do not all fit, the patient's stay and the acquisition's go first:
// read off the texts the cell's layers draw, with the program's text measures.
TEST(CellOverlays, WhatACellWritesNeverMeetsAndStaysInTheCell)
{
    const double sagittal[6] = {0, 1, 0, 0, 0, -1}, axial[6] = {1, 0, 0, 0, 1, 0};
    const struct Row {
        const char *name;
        QSize cell;
        bool mr;
        int imageSize;
        double spacing;
        double zoom; // percent, 0 at fit
        QStringList mustShow;
        bool zoomAsShown = false; // zoom is the cell's "Z" (of the fit), not of the image's pixels
    } rows[] = {
        {"MR 2x2 of 1600 x 1000", {800, 278}, true, 256, 0.9375, 0, {"Doe Peter", "W 400", "L 40", "Carotids"}},
        {"MR 2x2 of 1024 x 700", {512, 128}, true, 256, 0.9375, 0, {"Doe Peter", "W 400"}},
        {"CT_small 3x3", {533, 185}, false, 128, 0.661468, 0, {"CompressedSamples^CT1", "W 400", "Img 1"}},
        {"512 CT 3x3", {533, 185}, false, 512, 0.5, 0, {"CompressedSamples^CT1", "W 400"}},
        {"CT_small 4x4", {400, 139}, false, 128, 0.661468, 0, {"CompressedSamples^CT1", "W 400"}},
        {"512 CT 2x2 at Z 400 %", {800, 278}, false, 512, 0.5, 400, {"CompressedSamples^CT1", "W 400"}},
        {"CT_small 2x2 at Z 800 %", {800, 278}, false, 128, 2.0, 800, {"CompressedSamples^CT1", "W 400"}},
        // The scale bar shortens before it goes: a bar of one centimetre finds room between the
        // corners' lines at each of these zooms, its text close under it or beside it.
        {"CT_small 4x4 at Z 160 %", {400, 139}, false, 128, 0.661468, 160, {"CompressedSamples^CT1", "W 400"}},
        {"MR of 16 px 4x4 at Z 140 %", {400, 159}, true, 16, 0.390625, 140, {"Doe Peter", "W 400"}},
        {"MR of 16 px 4x4 at Z 160 %", {400, 159}, true, 16, 0.390625, 160, {"Doe Peter", "W 400"}},
        {"MR of 16 px 4x4 at Z 180 %", {400, 159}, true, 16, 0.390625, 180, {"Doe Peter", "W 400"}},
        {"MR of 16 px taller 4x4 at Z 160 %", {400, 165}, true, 16, 0.390625, 160, {"Doe Peter", "W 400"}},
        // At the cell's "Z 160 %" in the 2 x 2 and 3 x 3 of 1024 x 700, the middle of the edge is
        // the right marker's and the window's lines take the room below: a centimetre stands higher.
        {"CT_small 2x2 of 1024 x 700 at Z 160 % shown", {508, 129}, false, 128, 0.661468, 160, {"W 400"}, true},
        {"CT_small 3x3 of 1024 x 700 at Z 160 % shown", {338, 86}, false, 128, 0.661468, 160, {"W 400"}, true},
        {"MR 2x2 of 1024 x 700 at Z 160 % shown", {508, 129}, true, 256, 0.9375, 160, {"Doe Peter", "W 400"}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        _STYLE_INFO_ style;
        style.Reset();
        CellSetup s(row.cell);
        s.cell->SetStyleRecord(&style);
        auto image = makeInstance(row.imageSize, row.imageSize, 1, [](int x, int y, int) { return (x + y) % 200; });
        _INSTANCE_ATTRIBUTE_INFO_ &r = *image->GetAttributeInfo();
        r.pixelSpacing[0] = r.pixelSpacing[1] = row.spacing;
        std::copy(row.mr ? sagittal : axial, (row.mr ? sagittal : axial) + 6, r.imageOrientation);
        const Corners corners = row.mr ? mrCorners() : ctCorners();
        for (int c = 0; c < 4; ++c)
            r.displayTexts(c) = corners[size_t(c)];
        ASSERT_EQ(s.cell->AttachInstance(image.get()), 1);
        _IMAGE_PIXEL_INFO_ window = *s.cell->GetImageGeometry();
        window.WindowLow = -160;
        window.WindowHigh = 240;
        s.cell->SetWindowLevel(window);
        if (row.zoom > 0 && row.zoomAsShown) {
            s.cell->SetZoom(row.zoom / 100);
        } else if (row.zoom > 0) {
            const CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
            s.cell->SetZoom(st.zoomFactor * row.zoom / st.zoomPercent);
            ASSERT_NEAR(st.zoomPercent, row.zoom, 1);
        }
        s.cell->RebuildOverlayItems();
        s.paint();
        RecordingGraphics g(&platform::QtTextMeasurer::instance());
        s.cell->PaintLayers(g);
        const std::vector<std::pair<QString, QRectF>> texts = writtenTexts(g);
        // The scale bar's strokes, in its colour or its shadow's.
        std::vector<QRectF> bar;
        const QColor barColour = GetStyleScaleBarColor(&style, kCellKindViewer);
        for (const Primitive &p : g.ofKind(Primitive::Kind::GdiLines))
            if (p.pen && (p.pen->color == barColour || p.pen->color == QColor(Qt::black)))
                bar.push_back(p.points.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5));
        // The bar gives way to the window's lines in the smallest of these cells.
        if (QString::fromLatin1(row.name) != QLatin1String("MR 2x2 of 1024 x 700")) {
            EXPECT_FALSE(bar.empty()) << "no scale bar";
        }
        const QRectF area = QRectF(s.cell->GetDisplayStatus().imageArea.toQRect());
        QStringList faults, shown;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto &[line, box] = texts[i];
            shown << line;
            if (!area.contains(box))
                faults << QStringLiteral("\"%1\" %2 out of the cell %3").arg(line, boxText(box), boxText(area));
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (box.intersects(texts[j].second))
                    faults << QStringLiteral("\"%1\" over \"%2\"").arg(line, texts[j].first);
            for (const QRectF &stroke : bar)
                if (box.intersects(stroke)) {
                    faults << QStringLiteral("\"%1\" over the scale bar").arg(line);
                    break;
                }
        }
        faults.removeDuplicates();
        EXPECT_EQ(faults.join(u'\n').toStdString(), "");
        for (const QString &must : row.mustShow)
            EXPECT_TRUE(shown.contains(must)) << must.toStdString() << " not in: " << shown.join(u'|').toStdString();
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            s.paint().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                               .filePath(QString::fromLatin1(row.name).replace(u' ', u'_') + QStringLiteral(".png")));
        delete s.cell;
    }
}


