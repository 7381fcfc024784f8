// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"

using namespace platform;

namespace {

// 20-pixel font on the fixed measurer: 10 pixels per character, ascent 16, lines 20 apart.
const Font kFont{QStringLiteral("Segoe UI"), 20};

// Reduces a layout to the strings of its lines, in order, so a case can check wrapping and
// trimming with one list comparison; positions are checked apart, through the bounds.
QStringList lineTexts(const TextLayout &layout)
{
    QStringList out;
    for (const TextLine &line : layout.lines)
        out << line.text;
    return out;
}

// Sets only the two alignments. Wrapping, trimming and the line limit keep their defaults, so the
// cases built with it differ from a plain format in anchoring alone.
StringFormat format(StringAlignment h, StringAlignment v)
{
    StringFormat f;
    f.alignment = h;
    f.lineAlignment = v;
    return f;
}

} // namespace

TEST(TextLayout, PlacesWrapsAndTrimsText)
{
    using A = StringAlignment;
    // The ellipsis counts towards the width: 45 pixels hold four characters of 10, so "abcdefghij"
    // keeps three and the mark takes the fourth place.
    StringFormat noWrapEllipsis;
    noWrapEllipsis.noWrap = true;
    noWrapEllipsis.trimming = StringTrimming::EllipsisCharacter;
    // In a box 50 high the third line would span 40 to 60, so this format drops it, while the
    // default one shows it.
    StringFormat limited;
    limited.lineLimit = true;
    // Copied from the line limit format, so both rules act together. "aa bb cc" in 25 by 40 has
    // room for two lines; "bb" with the mark would be 30 wide, so the last kept line becomes "b"
    // and the mark.
    StringFormat limitedEllipsis = limited;
    limitedEllipsis.trimming = StringTrimming::EllipsisCharacter;
    StringFormat trailing;
    trailing.measureTrailingSpaces = true;
    StringFormat cut;
    cut.noWrap = true;
    cut.trimming = StringTrimming::Character;

    // A layout rectangle of zero size stands for an anchor point and sets no wrapping width. The
    // bounds are those of the laid out text, not of the rectangle given.
    struct Case {
        const char *name;
        QString text;
        QRectF layout;
        StringFormat format;
        QStringList lines;
        QRectF bounds;
    };
    // Centred at (100, 50), a 30 by 20 text starts at 100 - 15 = 85 and 50 - 10 = 40. At 75 pixels
    // "aaa bbb" takes 70 and fits, while a further " ccc" would make 110. In the line break case
    // "\r\n" is one break and the "\r" after it another, which leaves an empty line that still
    // adds 20 to the height.
    const Case cases[] = {
        {"near at a point starts there", "abc", {100, 50, 0, 0}, {}, {"abc"}, {100, 50, 30, 20}},
        {"centre at a point centres on it", "abc", {100, 50, 0, 0}, format(A::Center, A::Center), {"abc"},
         {85, 40, 30, 20}},
        {"far at a point ends there", "abc", {100, 50, 0, 0}, format(A::Far, A::Far), {"abc"}, {70, 30, 30, 20}},
        {"centred in a rectangle", "abc", {0, 0, 100, 40}, format(A::Center, A::Center), {"abc"}, {35, 10, 30, 20}},
        {"far in a rectangle", "abc", {0, 0, 100, 40}, format(A::Far, A::Far), {"abc"}, {70, 20, 30, 20}},
        {"wraps at blanks", "aaa bbb ccc", {0, 0, 75, 100}, {}, {"aaa bbb", "ccc"}, {0, 0, 70, 40}},
        {"breaks a word wider than the line", "abcdefghij", {0, 0, 45, 100}, {}, {"abcd", "efgh", "ij"},
         {0, 0, 40, 60}},
        {"line breaks start lines, empty ones too", "ab\ncd\r\n\ref", {0, 0, 0, 0}, {}, {"ab", "cd", "", "ef"},
         {0, 0, 20, 80}},
        {"no wrap trims with an ellipsis", "abcdefghij", {0, 0, 45, 100}, noWrapEllipsis, {"abc\u2026"},
         {0, 0, 40, 20}},
        {"character trimming cuts without a mark", "abcdefghij", {0, 0, 45, 100}, cut, {"abcd"}, {0, 0, 40, 20}},
        {"a partly visible last line shows by default", "a b c", {0, 0, 10, 50}, {}, {"a", "b", "c"},
         {0, 0, 10, 60}},
        {"line limit drops a partly visible last line", "a b c", {0, 0, 10, 50}, limited, {"a", "b"},
         {0, 0, 10, 40}},
        {"line limit keeps the first line in a short box", "abc", {0, 0, 50, 5}, limited, {"abc"}, {0, 0, 30, 20}},
        {"dropped lines end the last kept one with an ellipsis", "aa bb cc", {0, 0, 25, 40}, limitedEllipsis,
         {"aa", "b\u2026"}, {0, 0, 20, 40}},
        {"trailing blanks do not count", "ab  ", {0, 0, 0, 0}, format(A::Far, A::Near), {"ab  "}, {-20, 0, 20, 20}},
        {"trailing blanks count when asked", "ab  ", {0, 0, 0, 0}, trailing, {"ab  "}, {0, 0, 40, 20}},
        {"empty text has no lines", "", {5, 6, 50, 50}, format(A::Center, A::Center), {}, {5, 6, 0, 0}},
    };
    const FixedTextMeasurer measurer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout = layoutText(measurer, c.text, kFont, c.layout, c.format);
        // Trailing blanks stay in the line's text even where the bounds leave them out, so "ab  "
        // is expected whole beside a width of 20.
        EXPECT_EQ(lineTexts(layout), c.lines);
        EXPECT_EQ(layout.bounds, c.bounds);
    }
}

// With the top at 10 and an ascent of 16 the first baseline is 26; the second lies one line height
// of 20 further down.
TEST(TextLayout, PutsBaselinesAnAscentBelowEachLineTop)
{
    const TextLayout layout = layoutText(FixedTextMeasurer(), QStringLiteral("a\nb"), kFont, {10, 10, 0, 0}, {});
    // Stops the test here on a wrong count, as the checks below index both lines.
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(layout.lines[0].baseline, 26);
    EXPECT_DOUBLE_EQ(layout.lines[1].baseline, 46);
}

TEST(RasterText, FollowsTheDrawTextFlags)
{
    struct Case {
        const char *name;
        QString text;
        QRect rect;
        unsigned flags;
        QStringList drawn; // empty when only measured
        QRect result;
    };
    // The end ellipsis here is three full stops: "abc..." is six characters and fills the 60
    // pixels. "&File a&&b" draws eight characters, 80 pixels, since the single ampersand goes and
    // the double one leaves one. Wrapped at 50, "aaa bbb" measures 30 by 40, taller than the 10
    // given.
    const Case cases[] = {
        {"measuring one line gives its extent", "abc", {5, 5, 100, 100}, DtSingleLine | DtCalcRect, {},
         {5, 5, 30, 20}},
        {"measuring wrapped text keeps the width and grows downwards", "aaa bbb", {5, 5, 50, 10},
         DtWordBreak | DtCalcRect, {}, {5, 5, 30, 40}},
        {"measuring without word break keeps lines whole", "aaa bbb", {5, 5, 50, 10}, DtCalcRect, {}, {5, 5, 70, 20}},
        {"ampersands mark mnemonics", "&File a&&b", {0, 0, 200, 20}, DtSingleLine, {"File a&b"}, {0, 0, 80, 20}},
        {"a single line joins its lines with spaces", "a\r\nb\rc\nd", {0, 0, 200, 20}, DtSingleLine, {"a b c d"},
         {0, 0, 70, 20}},
        {"no prefix draws ampersands", "&File", {0, 0, 200, 20}, DtSingleLine | DtNoPrefix, {"&File"},
         {0, 0, 50, 20}},
        {"vertical centring needs a single line", "abc", {0, 0, 100, 40}, 0xA015, {"abc"}, {35, 0, 30, 20}},
        {"single line centred with an end ellipsis", "abcdefghij", {0, 0, 60, 40},
         DtSingleLine | DtVCenter | DtEndEllipsis | DtNoPrefix, {"abc..."}, {0, 10, 60, 20}},
        {"bottom and right on a single line", "ab", {0, 0, 100, 40}, DtSingleLine | DtBottom | DtRight, {"ab"},
         {80, 20, 20, 20}},
        {"edit control drops the partly visible last line", "aa bb cc", {0, 0, 30, 50},
         DtWordBreak | DtEditControl, {"aa\nbb"}, {0, 0, 20, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the texts compared below come from this call alone.
        RecordingGraphics g;
        const QRect result = g.gdiDrawText(c.text, kFont, Qt::white, c.rect, c.flags);
        // For the measuring cases the expected list is empty, which checks that they record no
        // text at all.
        EXPECT_EQ(g.texts(), c.drawn);
        EXPECT_EQ(result, c.result);
    }
}

TEST(RasterText, AnchorsTextOutAtThePoint)
{
    struct Case {
        const char *name;
        unsigned align;
        QRectF box;
    };
    // "abcd" is 40 by 20. Centre bottom puts its box at 100 - 20 on both axes; right baseline puts
    // it at 100 - 40 = 60 and, one ascent above the point, at 100 - 16 = 84.
    const Case cases[] = {
        {"left top", TaLeft | TaTop, {100, 100, 40, 20}},
        {"centre bottom", TaCenter | TaBottom, {80, 80, 40, 20}},
        {"right baseline", TaRight | TaBaseline, {60, 84, 40, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGraphics g;
        g.gdiTextOut({100, 100}, QStringLiteral("abcd"), kFont, Qt::yellow, c.align);
        const auto texts = g.ofKind(Primitive::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].layout.bounds, c.box);
        EXPECT_EQ(texts[0].brush->color, QColor(Qt::yellow));
    }
    RecordingGraphics g;
    EXPECT_EQ(g.gdiTextExtent(QStringLiteral("abcd"), kFont), QSize(40, 20));
}

// The shaped texts kept between paints must show what drawing each text afresh shows, pixel for
// pixel, whatever the size, the smoothing and the fraction of the baseline; a changed value or
// font is measured and drawn anew.
TEST(ShapedText, KeptTextsDrawAsFreshOnesAndChangesShowAtOnce)
{
    const QtTextMeasurer &measurer = QtTextMeasurer::instance();
    const QStringList texts {QStringLiteral("W:400 L:40"), QStringLiteral("Im: 12/500"), QStringLiteral("Zoom: 123.45%")};
    int compared = 0;
    for (const float size : {11.0f, 16.0f}) {
        for (const bool smooth : {true, false}) {
            Font font = Font::of(QStringLiteral("Tahoma"), size);
            font.antialias = smooth;
            for (const QString &text : texts) {
                SCOPED_TRACE(text.toStdString());
                QImage fresh(160, 40, QImage::Format_RGB32), kept(160, 40, QImage::Format_RGB32);
                for (QImage *image : {&fresh, &kept}) {
                    // 3780 dots per metre is about 96 per inch. Setting it on both images keeps
                    // the font's pixel size the same on each and independent of the screen's
                    // resolution.
                    image->setDotsPerMeterX(3780);
                    image->setDotsPerMeterY(3780);
                    image->fill(Qt::darkGray);
                }
                // gdiTextOut takes a whole-pixel point, so the kept side reaches the same 20.5 by
                // translating the painter by 0.5 and drawing at 20.
                const QPointF baseline(3, 20.5);
                {
                    // The block ends this painter before its image is compared.
                    QPainter p(&fresh);
                    p.setFont(QtTextMeasurer::toQFont(font, fresh.logicalDpiY()));
                    p.setPen(Qt::white);
                    p.drawText(baseline, text);
                }
                for (int paint = 0; paint < 2; ++paint) { // the second paint draws the kept text
                    // Without clearing, the second paint would blend its smoothed edges over the
                    // first and come out heavier than the fresh text.
                    kept.fill(Qt::darkGray);
                    QPainter p(&kept);
                    p.translate(0, 0.5);
                    QPainterGraphics g(p, &measurer);
                    g.gdiTextOut(QPoint(3, 20), text, font, Qt::white, TaBaseline);
                }
                // Only the second paint is left in the image by now, so this compares the repeated
                // drawing.
                EXPECT_EQ(kept, fresh);
                ++compared;
            }
            // Another value and another size each get their own width.
            const qreal width = measurer.advance(font, texts[0]);
            EXPECT_EQ(measurer.advance(font, texts[0]), width);
            EXPECT_GT(measurer.advance(font, texts[0] + QStringLiteral("0")), width);
            Font larger = font;
            larger.size = size + 4;
            EXPECT_GT(measurer.advance(larger, texts[0]), width);
        }
    }
    // Two sizes, two smoothing settings and three texts make 12, which proves that no combination
    // was passed over.
    EXPECT_EQ(compared, 12);
}
