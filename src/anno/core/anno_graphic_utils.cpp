// Self
#include "anno/core/anno_graphic_utils.h"
// std
#include <algorithm>
#include <array>
// Qt
#include <QColor>
#include <QLatin1String>
#include <QPolygonF>
// Local
#include "anno/core/anno_geometry.h"
#include "platform/graphics.h"

namespace {

// Each value holds red in its low byte and blue in its high one: 0x0073E5 is red E5, green 73,
// blue 0. The position in the array is the public index of GetColorByIndex, and its size is where
// the named colours start, so adding or removing an entry shifts every named index.
constexpr std::array<platform::ColorRef, 31> kPalette = {
    0xC8CC7A, 0x0073E5, 0x9CCA82, 0x0040C1, 0xDCDCDC, 0x02A474, 0x526B9E, 0x787878, 0x73DFC4, 0x39628C, 0x464646,
    0x1C8784, 0x99B2C7, 0x763B0A, 0x6FD5D9, 0x3228B8, 0xD19543, 0x68F4FF, 0x7151D8, 0xEAD999, 0x99F7FF, 0xECDFFE,
    0xA37600, 0x0EC2FF, 0x7F3F56, 0x6B680D, 0x1961EB, 0xBE86A1, 0x9DA900, 0x5DAFFB, 0xE5CFD9,
};

// The named colours by their CSS names, whose values are the same; Transparent keeps white
// under its zero alpha.
constexpr std::array<const char *, 141> kNamedColors = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black", "blanchedalmond",
    "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse", "chocolate", "coral", "cornflowerblue",
    "cornsilk", "crimson", "cyan", "darkblue", "darkcyan", "darkgoldenrod", "darkgray", "darkgreen", "darkkhaki",
    "darkmagenta", "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen",
    "darkslateblue", "darkslategray", "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray",
    "dodgerblue", "firebrick", "floralwhite", "forestgreen", "fuchsia", "gainsboro", "ghostwhite", "gold",
    "goldenrod", "gray", "green", "greenyellow", "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki",
    "lavender", "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
    "lightgoldenrodyellow", "lightgray", "lightgreen", "lightpink", "lightsalmon", "lightseagreen", "lightskyblue",
    "lightslategray", "lightsteelblue", "lightyellow", "lime", "limegreen", "linen", "magenta", "maroon",
    "mediumaquamarine", "mediumblue", "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue",
    "mediumspringgreen", "mediumturquoise", "mediumvioletred", "midnightblue", "mintcream", "mistyrose", "moccasin",
    "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange", "orangered", "orchid", "palegoldenrod",
    "palegreen", "paleturquoise", "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue",
    "purple", "red", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell",
    "sienna", "silver", "skyblue", "slateblue", "slategray", "snow", "springgreen", "steelblue", "tan", "teal",
    "thistle", "tomato", nullptr, "turquoise", "violet", "wheat", "white", "whitesmoke", "yellow", "yellowgreen",
};

} // namespace

platform::Rect CAnnoGraphicUtils::RectFromCentreF(float cx, float cy, float r)
{
    using annogeometry::truncToInt;
    // Truncation goes toward zero edge by edge, so the width is not always 2r: cx 10.5 with r 1
    // gives 9 to 11, but cx 0.5 with r 1 gives 0 to 1, since -0.5 becomes 0.
    platform::Rect rect(truncToInt(cx - r), truncToInt(cy - r), truncToInt(cx + r), truncToInt(cy + r));
    // A negative radius would leave left past right; normalising puts the edges back in order.
    rect.normalize();
    return rect;
}

platform::Rect CAnnoGraphicUtils::RectFromCentre(int cx, int cy, int r)
{
    platform::Rect rect(cx - r, cy - r, cx + r, cy + r);
    rect.normalize();
    return rect;
}

platform::Rect CAnnoGraphicUtils::RectFromXYWHF(float x, float y, float w, float h)
{
    return annogeometry::toRect(QRectF(x, y, w, h));
}

QRect CAnnoGraphicUtils::RectFToRect(float x, float y, float w, float h)
{
    using annogeometry::truncToInt;
    // Position and size are truncated separately: x 1.6 and w 2.6 give 1 and 2, so the result ends
    // at 3 although the true right edge is 4.2.
    return QRect(truncToInt(x), truncToInt(y), truncToInt(w), truncToInt(h));
}

QRect CAnnoGraphicUtils::DeflateRect(const QRect &r, int pen)
{
    // With an odd pen the lost half pixel falls on the right and bottom: pen 3 moves x by 1 and
    // takes 3 off the width, so the right side comes in by 2.
    return QRect(r.x() + pen / 2, r.y() + pen / 2, r.width() - pen, r.height() - pen);
}

QRectF CAnnoGraphicUtils::DeflateRectF(const QRectF &r, float pen)
{
    // Halves are exact enough here to keep the centre in place: pen 2.5 moves x by 1.25 and takes
    // 2.5 off the width.
    return QRectF(r.x() + pen / 2, r.y() + pen / 2, r.width() - pen, r.height() - pen);
}

QRect CAnnoGraphicUtils::InflateRect(const QRect &r, int pen)
{
    // Splits an odd pen as DeflateRect does, so deflating the result by the same pen gives the
    // first rectangle back.
    return QRect(r.x() - pen / 2, r.y() - pen / 2, r.width() + pen, r.height() + pen);
}

QRectF CAnnoGraphicUtils::InflateRectF(const QRectF &r, float pen)
{
    return QRectF(r.x() - pen / 2, r.y() - pen / 2, r.width() + pen, r.height() + pen);
}

QPoint CAnnoGraphicUtils::ToPoint(float x, float y)
{
    return QPoint(annogeometry::truncToInt(x), annogeometry::truncToInt(y));
}

QPointF CAnnoGraphicUtils::GetRectCentreF(const QRectF &r)
{
    return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

platform::ColorRef CAnnoGraphicUtils::GetColorByIndex(int index)
{
    if (index >= 0 && index < int(kPalette.size()))
        return kPalette[size_t(index)];
    // Rebases the index onto the named list: 31 becomes 0, "aliceblue", and 171 becomes 140,
    // "yellowgreen".
    const int named = index - int(kPalette.size());
    if (named < 0 || named >= int(kNamedColors.size()))
        return 0;
    const char *name = kNamedColors[size_t(named)];
    // The null entry, index 164, holds the place of Transparent so that the names after it keep
    // their numbers. It must be caught before a QColor is built from the name.
    if (!name)
        return platform::refFromRgb(255, 255, 255);
    return platform::refFromColor(QColor(QLatin1String(name)));
}

int CAnnoGraphicUtils::AlphaOfTransparencyF(int percent)
{
    // The rounding differs from that of the double form: for 0 percent the single-precision
    // product rounds up to 255, while the double one stays just under it and truncates to 254. The
    // two are therefore not interchangeable where full opacity matters.
    return int(float(100 - std::clamp(percent, 0, 100)) * 2.55f);
}

int CAnnoGraphicUtils::AlphaOfTransparency(int percent)
{
    return int(double(100 - std::clamp(percent, 0, 100)) * 2.55);
}

void CAnnoGraphicUtils::DrawRoundedTextBox(platform::Graphics &graphics, const QRectF &rect, const QColor &color) const
{
    // Works on a copy because the outline below still needs the colour with the caller's own
    // alpha.
    QColor fill = color;
    fill.setAlpha(196);
    const QRectF box = InflateRectF(rect, 10);
    constexpr qreal d = 20; // the corners are arcs of 20 x 20 squares
    platform::Path path;
    // The arcs run clockwise from the left end of the top-left corner, each sweeping 90 degrees.
    // The order matters: the straight sides are the joins between the end of one arc and the start
    // of the next.
    path.addArc(QRectF(box.x(), box.y(), d, d), 180, 90);
    path.addArc(QRectF(box.x() + box.width() - d, box.y(), d, d), 270, 90);
    path.addArc(QRectF(box.x() + box.width() - d, box.y() + box.height() - d, d, d), 0, 90);
    path.addArc(QRectF(box.x(), box.y() + box.height() - d, d, d), 90, 90);
    // Adds the last side, from the end of the bottom-left arc up to the start of the first one.
    path.closeFigure();
    // The fill goes first so that the outline lies whole on top of it; the stroke is centred on
    // the path and reaches 1 pixel past the box.
    graphics.fillPath(platform::Brush::solid(fill), path);
    graphics.drawPath(platform::Pen::of(color, 2), path);
}

void CAnnoGraphicUtils::DrawSquareHandle(platform::Graphics &graphics, QRectF &rect, const QColor &color,
                                         bool filled) const
{
    if (filled) {
        graphics.fillRectangle(platform::Brush::solid(color), rect);
        return;
    }
    // The shrunken rectangle goes back to the caller, so drawing twice with the same variable
    // shrinks it twice: a width of 10 becomes 7.5, then 5. Pass a fresh rectangle for each
    // outline.
    rect = DeflateRectF(rect, kHandlePen);
    graphics.drawRectangle(platform::Pen::of(color, kHandlePen), rect);
}

void CAnnoGraphicUtils::DrawCircleHandle(platform::Graphics &graphics, QRectF &rect, const QColor &color,
                                         bool filled) const
{
    if (filled) {
        graphics.fillEllipse(platform::Brush::solid(color), rect);
        return;
    }
    // Changes the caller's rectangle as the square outline does; the ellipse then touches the
    // middle of each side of the smaller rectangle.
    rect = DeflateRectF(rect, kHandlePen);
    graphics.drawEllipse(platform::Pen::of(color, kHandlePen), rect);
}

void CAnnoGraphicUtils::DrawRoundedSquareHandle(platform::Graphics &graphics, const QRectF &rect, const QColor &color,
                                                bool filled) const
{
    const float p = kHandlePen;
    // Both forms end up the same size: the outline's corners sit half a pen further in, and its
    // stroke reaches that half pen back out. In a 15 pixel square the filled corners span 10, the
    // outlined ones 7.5 plus 1.25 of stroke on each side.
    const float inset = filled ? p : 1.5f * p;
    const QRectF inner(rect.x() + inset, rect.y() + inset, rect.width() - 2 * inset, rect.height() - 2 * inset);
    const QPolygonF corners {inner.topLeft(), QPointF(inner.x() + inner.width(), inner.y()),
                             QPointF(inner.x() + inner.width(), inner.y() + inner.height()),
                             QPointF(inner.x(), inner.y() + inner.height())};
    // The curve passes through the four corners and bulges between them by Tension, which both
    // forms share so that their shapes match.
    if (filled)
        graphics.fillClosedCurve(platform::Brush::solid(color), corners, Tension, platform::FillMode::Winding);
    else
        graphics.drawClosedCurve(platform::Pen::of(color, p), corners, Tension);
}
