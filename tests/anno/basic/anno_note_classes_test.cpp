// The text, mark, arrow and shutters drawn on a recording surface with fixed text metrics:
// their boxes, fitted fonts, overflow marks, stretched letters, heads, masks and records.
// Local
#include "anno/basic/anno_arrow.h"
#include "anno/basic/anno_mark.h"
#include "anno/basic/anno_shutter_box.h"
#include "anno/basic/anno_shutter_poly.h"
#include "anno/basic/anno_text.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

namespace {

using Kind = platform::Primitive::Kind;

// "A" is 10 x 20 pixels at 12 points (120 tenths, 16 pixels).
const platform::FixedTextMeasurer &letterA()
{
    static const platform::FixedTextMeasurer measurer(0.625, 1.0, 0.25);
    return measurer;
}

// Letters advance by 1.5 x the average width they are given.
class WideMeasurer : public platform::FixedTextMeasurer {
public:
    qreal advance(const platform::Font &font, const QString &text) const override
    {
        return font.averageCharWidth > 0 ? text.size() * 1.5 * font.averageCharWidth
                                         : platform::FixedTextMeasurer::advance(font, text);
    }
};

// Image and display alike: 200 x 200, so that image y = 200 - display y.
const platform::Rect kArea(0, 0, 200, 200);

QPoint image(int x, int y)
{
    return QPoint(x, 200 - y);
}

std::unique_ptr<CAnnoText> textIn(QPoint a, QPoint b, const QString &text, int tenths = 120)
{
    auto t = std::make_unique<CAnnoText>();
    t->SetFont(QStringLiteral("Segoe UI"), tenths, 0xFFFFFF);
    t->CopyPoints(basicgeo::BoxFromCorners(image(a.x(), a.y()), image(b.x(), b.y())));
    t->SetText(text);
    return t;
}

std::vector<platform::Primitive> filled(const platform::RecordingGraphics &g, Kind kind)
{
    std::vector<platform::Primitive> out;
    for (const platform::Primitive &p : g.ofKind(kind)) {
        if (p.brush)
            out.push_back(p);
    }
    return out;
}

} // namespace

TEST(AnnoText, BoxMustExceedAnALetterInImagePixels)
{
    // Zoom 4: an "A" is 2.5 x 5 image pixels, kept as 2 x 5.
    const platform::Rect display(0, 0, 400, 400), shown(0, 0, 100, 100);
    struct Case {
        int w, h;
        bool kept;
    };
    for (const Case c : {Case {3, 6, true}, Case {2, 6, false}, Case {3, 5, false}}) {
        CAnnoText t;
        t.SetFont(QStringLiteral("Segoe UI"), 120, 0xFFFFFF);
        platform::RecordingGraphics g(&letterA());
        t.Draw(g, display, shown); // the measurer of the surface that shows it
        t.CopyPoints(basicgeo::BoxFromCorners({10, 10}, {10 + c.w, 10 + c.h}));
        AnnoCommandArgs args;
        args.display = display;
        args.image = shown;
        EXPECT_EQ(t.RunCommand(AnnoCommand::PrepareTextBox, args), c.kept ? 1 : 0) << c.w << " x " << c.h;
        EXPECT_EQ(t.GetTolerance(), 2);
        EXPECT_EQ(t.GetMinTextHeight(), 5);
    }
}

TEST(AnnoText, FontShrinksOnlyToTheBoxHeight)
{
    platform::RecordingGraphics g(&letterA());
    auto t = textIn({0, 0}, {100, 10}, QStringLiteral("A"));
    EXPECT_EQ(t->FitFontSize(120, g, {0, 0}, {100, 10}), 60);
    EXPECT_EQ(t->FitFontSize(120, g, {0, 0}, {100, 25}), 120);
    EXPECT_EQ(t->FitFontSize(120, g, {0, 0}, {3, 25}), 120); // the width never shrinks it
}

// A note shows its whole text: its box shows as wide as its lines need within the view, so that
// they break at words and a word only where it is wider than the view, and where the lines need
// more height than its box has on the screen, taller (the record keeps its corners). The triangle
// warns only where the text cannot show whole even so: more lines than the view holds.
TEST(AnnoText, TheBoxGrowsToShowTheWholeTextAndTheTriangleWarnsWhereItCannot)
{
    struct Case {
        QString text;
        QPoint b;
        bool overflow;
        size_t lines; // as drawn
    };
    const Case cases[] = {
        {QString(25, u'A'), {110, 90}, false, 2}, // a word wider than the view breaks at its width
        {QStringLiteral("AAAAAA AAAAAA AAAAAA"), {110, 90}, false, 2}, // to the view's edge, then at a blank
        {QStringLiteral("AB\nCD\nEF"), {110, 90}, false, 3},
        {QStringLiteral("A"), {15, 90}, false, 1}, // a box narrower than a letter shows it
        {QString(20, u'A'), {110, 90}, false, 1},  // moved left into the view, the word whole
        {QString(250, u'A'), {110, 90}, true, 10}, // more than the 200-pixel view holds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto t = textIn({10, 50}, c.b, c.text);
        const QString record = t->ToString();
        platform::RecordingGraphics g(&letterA());
        ASSERT_TRUE(t->Draw(g, kArea, kArea));
        EXPECT_EQ(t->IsOverflowing(), c.overflow);
        EXPECT_EQ(filled(g, Kind::Polygon).size(), c.overflow ? 1u : 0u);
        // One outline pass of four and the text itself, whole lines from the top left.
        ASSERT_EQ(g.ofKind(Kind::Text).size(), 5u);
        EXPECT_EQ(g.ofKind(Kind::Text).back().layout.lines.size(), c.lines);
        EXPECT_TRUE(QRectF(kArea.toQRect()).contains(g.ofKind(Kind::Text).back().layout.bounds));
        EXPECT_EQ(t->ToString(), record) << "a paint wrote the record";
    }
    // Shown only unselected; the legs follow the handle size.
    for (const auto &[anchor, leg] : {std::pair {12, 8}, std::pair {24, 12}}) {
        auto t = textIn({10, 50}, {110, 90}, QString(250, u'A'));
        _ANNO_PROPERTY_DATA_ property;
        property.AnchorSize = anchor;
        property.FontSize = 12;
        t->ApplyProperty(property);
        platform::RecordingGraphics g(&letterA());
        t->Draw(g, kArea, kArea);
        const auto triangles = filled(g, Kind::Polygon);
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(triangles[0].points, QPolygonF({QPointF(10, 50), QPointF(10 - leg, 50), QPointF(10, 50 - leg)}));
        EXPECT_EQ(triangles[0].brush->color, QColor(Qt::white));
        t->SetSelected(true);
        g.clear();
        t->Draw(g, kArea, kArea);
        EXPECT_TRUE(filled(g, Kind::Polygon).empty());
    }
}

// A note made with a click at fit zoom (a box of twelve letters by one and a half lines, in the
// image) and typed "old fracture" shows both words, at fit and zoomed in, with the program's text
// measures; a note at the view's bottom edge shows whole above it.
TEST(AnnoText, ANoteTypedAtFitShowsItsWholeText)
{
    // A 512 x 512 image fitted into a 300 x 300 display, zoomed in 4 times about its middle.
    const platform::Rect display(0, 0, 300, 300), fit(0, 0, 512, 512), zoomed(192, 192, 320, 320);
    for (const platform::Rect &image : {fit, zoomed}) {
        CAnnoText t;
        t.SetFont(QStringLiteral("Segoe UI"), 120, 0xFFFFFF);
        platform::RecordingGraphics first(&platform::QtTextMeasurer::instance());
        t.Draw(first, display, fit); // the measurer of the surface that shows it
        t.CopyPoints(basicgeo::BoxFromCorners(QPoint(240, 280), QPoint(240, 280))); // a click
        AnnoCommandArgs args;
        args.display = display;
        args.image = fit;
        ASSERT_EQ(t.RunCommand(AnnoCommand::PrepareTextBox, args), 1);
        t.SetText(QStringLiteral("old fracture"));
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        ASSERT_TRUE(t.Draw(g, display, image));
        const std::vector<platform::Primitive> texts = g.ofKind(Kind::Text);
        QStringList shown;
        for (const platform::TextLine &line : texts.back().layout.lines)
            shown << line.text.trimmed();
        EXPECT_EQ(shown.join(u' '), QStringLiteral("old fracture")) << (image == fit ? "at fit" : "zoomed in");
        EXPECT_FALSE(t.IsOverflowing());
    }
    // At the display's bottom edge: the box shows above it, the whole text inside the display.
    auto t = textIn({10, 180}, {40, 199}, QStringLiteral("old fracture"));
    platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
    ASSERT_TRUE(t->Draw(g, kArea, kArea));
    const std::vector<platform::Primitive> texts = g.ofKind(Kind::Text);
    const platform::Primitive &text = texts.back();
    // The box shows as wide as its line: the words stay whole (a box of three letters broke
    // "fracture" between its letters).
    QStringList shown;
    for (const platform::TextLine &line : text.layout.lines)
        shown << line.text.trimmed();
    EXPECT_EQ(shown.join(u'|'), QStringLiteral("old fracture"));
    EXPECT_TRUE(QRectF(kArea.toQRect()).contains(text.layout.bounds)) << text.layout.bounds.bottom();
}

TEST(AnnoText, RecordHoldsTheTextAndFourCorners)
{
    CAnnoText t;
    t.SetCreator(QStringLiteral("admin"));
    t.SetFont(QStringLiteral("Segoe UI"), 60, 0xFFFFFF);
    t.SetLine(0xFFFFFF, 2);
    t.SetText(QStringLiteral("Hello"));
    t.CopyPoints(basicgeo::BoxFromCorners({10, 50}, {60, 20}));
    const QString record = t.ToString();
    EXPECT_EQ(record.section(u'|', 0, 0), QStringLiteral("5"));
    EXPECT_EQ(record.section(u'|', 2),
              QStringLiteral("admin|4|60|Segoe UI|16777215|2|16777215|Hello|10|50|60|50|10|20|60|20|"));
    CAnnoText back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // A box record of another point count is refused, the annotation unchanged.
    CAnnoText other;
    EXPECT_FALSE(other.FromString(QStringLiteral("5|0.0|admin|3|60|Segoe UI|0|1|0|Hi|1|2|3|4|5|6|")));
    EXPECT_EQ(other.GetPointCount(), 0);
}

TEST(AnnoText, LongTextsWithSeparatorsLoadDrawCutAndSaveBackIdentical)
{
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("line %1 | part ; end\n").arg(text.size());
    text.truncate(10000);
    auto t = textIn({10, 50}, {110, 90}, text);
    CAnnoContainer container;
    container.LoadAnnotations(t->ToString() + u';');
    ASSERT_EQ(container.GetAnnotationCount(), 1);
    auto *loaded = dynamic_cast<CAnnoText *>(container.GetAnnotation(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetText(), text);
    platform::RecordingGraphics g(&letterA());
    loaded->Draw(g, kArea, kArea);
    EXPECT_TRUE(loaded->IsOverflowing());
    // As far as the 200-pixel view holds, 20 pixels a line.
    EXPECT_LE(g.ofKind(Kind::Text).back().layout.lines.size(), 10u);
    EXPECT_EQ(container.SaveAnnotations(), t->ToString() + u';');
    // One word of 10,000 letters in the installed font: laid out only as far as it can show.
    auto word = textIn({10, 50}, {110, 90}, QString(10000, u'W'));
    platform::RecordingGraphics real(&platform::QtTextMeasurer::instance());
    word->Draw(real, kArea, kArea);
    EXPECT_TRUE(word->IsOverflowing());
    EXPECT_LE(real.ofKind(Kind::Text).back().layout.lines.size(), 20u);
}

TEST(AnnoMark, LettersAreNarrowedUntilTheTextFitsTheBoxWidth)
{
    const WideMeasurer wide;
    platform::RecordingGraphics g(&wide);
    CAnnoMark mark;
    EXPECT_EQ(mark.FitCharWidth(g, QStringLiteral("AB"), 100, 40), 33);
    EXPECT_EQ(mark.FitCharWidth(g, QStringLiteral("L"), 100, 40), 67);
    EXPECT_EQ(mark.FitCharWidth(g, QString::fromUtf8("日本"), 100, 40), 25);
    EXPECT_EQ(mark.FitCharWidth(g, QStringLiteral("LR"), 3, 40), 1);
    // Bold, aliased letters as high as the box, outlined in black.
    CAnnoMark l(QStringLiteral("L"));
    l.CopyPoints(basicgeo::BoxFromCorners(image(10, 60), image(110, 20)));
    ASSERT_TRUE(l.Draw(g, kArea, kArea));
    const auto texts = g.ofKind(Kind::Text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_TRUE(texts.back().font.bold);
    EXPECT_FALSE(texts.back().font.antialias);
    EXPECT_EQ(texts.back().font.averageCharWidth, 67);
    EXPECT_EQ(texts.front().brush->color, QColor(Qt::black));
}

TEST(AnnoMark, InstalledFaceIsNarrowedToTheBox)
{
    platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
    CAnnoMark mark;
    for (const QString &text : {QStringLiteral("AB"), QStringLiteral("L"), QStringLiteral("RL")}) {
        const int cw = mark.FitCharWidth(g, text, 100, 40);
        EXPECT_GT(cw, 10) << text.toStdString();
        platform::Font font = platform::Font::of(QStringLiteral("Segoe UI"), 30, true);
        font.averageCharWidth = float(cw);
        // Wider letters are narrowed, so what is drawn fits.
        font.averageCharWidth = float(cw) * 2;
        const qreal wide = platform::QtTextMeasurer::instance().advance(font, text);
        font.averageCharWidth = float(cw);
        EXPECT_LT(platform::QtTextMeasurer::instance().advance(font, text), wide) << text.toStdString();
    }
}

TEST(AnnoMark, PressInsideMovesAndTheFlagFollowsThePoints)
{
    CAnnoMark mark(QStringLiteral("R"));
    mark.SetUseBackground(true);
    mark.CopyPoints(basicgeo::BoxFromCorners(image(10, 60), image(110, 20)));
    EXPECT_EQ(mark.HitTest({60, 40}, kArea, kArea), 1);
    const QString record = mark.ToString();
    EXPECT_TRUE(record.endsWith(QStringLiteral("|10|140|110|140|10|180|110|180|1|"))) << record.toStdString();
    CAnnoMark back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_TRUE(back.GetUseBackground());
    EXPECT_EQ(back.ToString(), record);
}

TEST(AnnoMark, EmptyMarkIsNeverMadeAndALoadedOneDrawsNothing)
{
    CAnnoMark tool;
    EXPECT_FALSE(tool.AddPoint({10, 10}, kArea, kArea));
    const QString record = QStringLiteral("7|0.000000|admin|4|60|Segoe UI|16777215|1|16777215||10|140|110|140|10|180|"
                                          "110|180|0|");
    CAnnoMark loaded;
    ASSERT_TRUE(loaded.FromString(record));
    platform::RecordingGraphics g;
    EXPECT_TRUE(loaded.Draw(g, kArea, kArea));
    EXPECT_TRUE(g.primitives().empty());
    EXPECT_EQ(loaded.ToString(), record);
}

TEST(AnnoArrow, CompletesWhenOneCoordinateMovesBeyondTheTolerance)
{
    struct Case {
        QPoint end;
        bool complete;
    };
    for (const Case c : {Case {{7, 0}, true}, Case {{6, 6}, false}, Case {{0, -7}, true}}) {
        CAnnoArrow arrow;
        arrow.CopyPoints({{0, 0}, c.end});
        EXPECT_EQ(arrow.IsComplete(), c.complete) << c.end.x() << "," << c.end.y();
    }
    // The shaft and two strokes; a record of another count is not taken.
    CAnnoArrow arrow;
    arrow.CopyPoints({image(0, 100), image(100, 100)});
    platform::RecordingGraphics g;
    arrow.Draw(g, kArea, kArea);
    EXPECT_EQ(g.ofKind(Kind::Line).size(), 3u);
    CAnnoArrow back;
    ASSERT_TRUE(back.FromString(arrow.ToString()));
    EXPECT_EQ(back.GetPoints(), arrow.GetPoints());
    EXPECT_FALSE(back.FromString(QStringLiteral("6|0.0|a|1|60|Segoe UI|0|1|0|5|5|")));
}

TEST(AnnoShutter, SidesMustExceedSixtyImagePixels)
{
    for (const auto &[side, complete] : {std::pair {61, true}, std::pair {60, false}}) {
        CAnnoShutterRect rect;
        rect.CopyPoints(basicgeo::ShutterRectPoints({0, 0}, {side, side}));
        EXPECT_EQ(rect.IsComplete(), complete);
        CAnnoShutterEllipse ellipse;
        ellipse.CopyPoints(basicgeo::BoxFromCorners({0, 0}, {side, 100}));
        EXPECT_EQ(ellipse.IsComplete(), complete);
    }
    CAnnoShutterRect added;
    ASSERT_TRUE(added.AddPoint({10, 180}, kArea, kArea));
    ASSERT_TRUE(added.AddPoint({111, 119}, kArea, kArea));
    EXPECT_EQ(added.GetPoints(), basicgeo::ShutterRectPoints({10, 20}, {111, 81}));
    EXPECT_FALSE(added.AddPoint({1, 1}, kArea, kArea));
    EXPECT_EQ(added.GetPointCount(), 0);
}

TEST(AnnoShutter, LoadedShutterDrawsOnePixelAndBlendsAtItsTransparency)
{
    CAnnoShutterRect shutter;
    ASSERT_TRUE(shutter.FromString(
        QStringLiteral("100|0.000000|admin|8|65535|10|20|111|20|10|81|111|81|60|20|10|50|111|50|60|81|")));
    platform::RecordingGraphics g;
    shutter.Draw(g, kArea, kArea);
    const auto outlines = g.ofKind(Kind::GdiRectangle);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].pen->width, 1);
    const auto masks = filled(g, Kind::Path);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].brush->color, QColor(Qt::black));
    EXPECT_TRUE(masks[0].outline.contains(QPointF(5, 5)));
    EXPECT_FALSE(masks[0].outline.contains(QPointF(50, 150)));
    // Moved, the mask blends at 40 % (alpha 153), or at what the property record gives.
    for (const auto &[transparency, alpha] : {std::pair {40, 153}, std::pair {90, 25}, std::pair {0, 254}}) {
        shutter.SetLineTransparency(transparency);
        shutter.ResetTrackPoint();
        g.clear();
        shutter.DrawTrackingMove(g, 5, 0, kArea, kArea);
        const auto blends = g.ofKind(Kind::Rectangle);
        ASSERT_EQ(blends.size(), 1u);
        EXPECT_EQ(blends[0].brush->color.alpha(), alpha) << transparency;
    }
    EXPECT_FALSE(CAnnoShutterEllipse().FromString(shutter.ToString()));
}

TEST(AnnoShutter, PolygonOfAClickAndADoubleClickIsDroppedAndTheOldOneStays)
{
    CAnnoContainer container;
    container.LoadShutters(QStringLiteral("102|0.000000|admin|3|16777215|10|10|150|10|80|150|;"));
    ASSERT_EQ(container.GetShutterCount(), 1);
    const QString before = container.SaveShutters();
    container.SetTool(92);
    CellAnnotationHost::Mouse mouse;
    mouse.imageArea = kArea;
    mouse.imageRect = kArea;
    mouse.point = QPoint(20, 20);
    container.OnLButtonDown(mouse);
    container.OnLButtonUp(mouse);
    mouse.point = QPoint(150, 150);
    container.OnLButtonDown(mouse);
    container.OnLButtonUp(mouse);
    container.OnLButtonDblClk(mouse);
    EXPECT_EQ(container.SaveShutters(), before);
    // Three vertices with a step over 60 replace it.
    for (const QPoint p : {QPoint(20, 20), QPoint(150, 20), QPoint(100, 150)}) {
        mouse.point = p;
        container.OnLButtonDown(mouse);
        container.OnLButtonUp(mouse);
    }
    container.OnLButtonDblClk(mouse);
    ASSERT_EQ(container.GetShutterCount(), 1);
    EXPECT_EQ(container.GetShutter(0)->GetPoints(), (std::vector<QPoint> {{20, 180}, {150, 180}, {100, 50}}));
    // A record of fewer than three points is kept as written, not shown.
    CAnnoContainer damaged;
    damaged.LoadShutters(QStringLiteral("102|0.000000|admin|2|0|10|10|150|10|;"));
    EXPECT_EQ(damaged.GetShutterCount(), 0);
    EXPECT_EQ(damaged.SaveShutters(), QStringLiteral("102|0.000000|admin|2|0|10|10|150|10|;"));
}

TEST(AnnoShutter, FreeHandStrokeIsOutlinedAcrossItsGapButIsHitOnlyAlongIt)
{
    CAnnoShutterFreeDraw stroke;
    stroke.CopyPoints({image(20, 20), image(150, 20), image(150, 150), image(20, 150)});
    EXPECT_TRUE(stroke.IsComplete());
    platform::RecordingGraphics g;
    stroke.Draw(g, kArea, kArea);
    const auto outlines = g.ofKind(Kind::GdiLines);
    ASSERT_EQ(outlines.size(), 1u);
    // Closed as the mask is: the outline runs back to the start.
    ASSERT_EQ(outlines[0].points.size(), 5);
    EXPECT_EQ(outlines[0].points.back(), outlines[0].points.front());
    EXPECT_EQ(stroke.HitTest({150, 80}, kArea, kArea), 1);
    EXPECT_EQ(stroke.HitTest({20, 80}, kArea, kArea), 0); // the gap
    // Selected, a grey frame one pixel outside the stroke.
    stroke.SetSelected(true);
    g.clear();
    stroke.DrawAnchors(g, kArea, kArea);
    const auto frames = g.ofKind(Kind::GdiRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen->color, QColor(147, 147, 147));
    CAnnoShutterFreeDraw back;
    ASSERT_TRUE(back.FromString(stroke.ToString()));
    EXPECT_EQ(back.GetPoints(), stroke.GetPoints());
}
