/*
 * Computes positions, sizes and strokes for what is laid over an image cell, from rectangles and
 * plain values, and hands them back as small structs or Qt shapes. The scale bar is a chain:
 * scaleBar must run first, because its result feeds scaleBarStrokes and the two label functions,
 * which also need the same input again. magnifierLens maps a screen square back into the image
 * through cellgeometry. forwardOps and reverseOps yield op codes to be applied one by one, the
 * first with applyOpF, the second with applyOpR. The remaining functions stand alone, and no state
 * is kept between calls.
 */
#include "view/cell/overlay_geometry.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "platform/graphics.h"
#include "view/cell/cell_geometry.h"

namespace overlay {

ScaleBar scaleBar(const ScaleBarInput &in)
{
    ScaleBar bar;
    const platform::Rect &r = in.reference;
    // Written as a negated comparison so that a NaN zoom is turned away too.
    if (in.spacing <= 0 || r.isEmpty() || !(in.zoomPercent > 0))
        return bar;
    const float e = in.deviceFactor;
    const int inset = in.onImage ? 0 : int(10 * e);
    const int margin = in.onImage && r.width() < 100 ? 2 : 5;
    // The shift goes away from the image, to the left on the left side and to the right on the
    // right side; offsetting a shadow pass inward would put it under the ticks.
    const int x = in.leftSide ? r.left + margin - in.shift + inset : r.right - margin + in.shift - inset;
    const float height = float(r.height());
    // This span, from one fifth to three fifths of the height, serves only to count centimetres.
    // The final ends are worked out from that count.
    const int provisionalTop = int(float(r.top) + height / 5 + float(in.shift));
    const int provisionalBottom = int(float(r.top) + 3 * height / 5 + float(in.shift));

    // Pixels per centimetre: 10 mm at 0.5 mm per pixel are 20 image pixels, which at 50 percent
    // zoom take 10 screen pixels. The floor of 1 also bounds the counting loop below.
    double s = 10.0 / in.spacing * in.zoomPercent / 100.0;
    if (s < 1)
        s = 1;
    // Zoomed in far enough, a single centimetre outgrows the area: the bar would run past both
    // edges with its label out of sight, a line that reads as a wrong scale. It needs a tenth of
    // the area to spare below it for the label.
    if (s > 0.8 * height)
        return bar;
    // A centimetre that starts inside the span counts whole. With a height of 500, top 0 and a
    // step of 60, the starts 100, 160, 220 and 280 lie before 300, so n is 4 and the bar is 240
    // pixels long.
    int n = 0;
    for (double y = provisionalTop; y < provisionalBottom; y += s)
        ++n;
    if (in.maxCentimetres > 0)
        n = std::min(n, in.maxCentimetres);
    // Centres the counted length: (500 - 240) / 2 puts the upper end at 130 in the example above.
    // The offset then moves both ends, since y1 builds on y0.
    const int y0 = int(r.top + (height - n * s) / 2 + in.shift) + in.offset;
    const int y1 = int(y0 + n * s + in.shift);

    const int majorInner = in.onImage ? (in.leftSide ? x + 8 : x - 8) : int(in.leftSide ? x + 10 * e : x - 10 * e);
    const int halfInner = in.onImage ? (in.leftSide ? x + 4 : x - 4) : int(in.leftSide ? x + 2 * e : x - 2 * e);
    const int majorOuter = in.leftSide ? x - 1 : x + 1;
    bar.box = platform::Rect(x - 8, y0, x + 1, y0);
    // Runs to n inclusive, as n centimetres need n + 1 major ticks. The box grows to half a step
    // below the last tick, so it is taller than the spine.
    for (int i = 0; i <= n; ++i) {
        const double yi = y0 + i * s;
        bar.majorTicks.emplace_back(majorInner, int(yi), majorOuter, int(yi));
        bar.box.bottom = std::max(bar.box.bottom, int(yi + s / 2));
        const double half = yi + s / 2;
        // With no shift, the half tick after the last major one falls beyond y1 and is dropped.
        // From 10 centimetres on there are no half ticks at all.
        if (half < y1 && n < 10)
            bar.halfTicks.emplace_back(halfInner, int(half), x, int(half));
    }
    // y1 carries the shift once more than y0 does, so it is taken off here to end the spine on the
    // last major tick.
    bar.spine = QLine(x, y0, x, y1 - in.shift);
    bar.drawn = true;
    bar.x = x;
    bar.y0 = y0;
    bar.y1 = y1;
    bar.step = s;
    bar.centimetres = n;
    return bar;
}

QRect scaleBarStrokes(const ScaleBar &bar)
{
    if (!bar.drawn)
        return QRect();
    // Left-side ticks run from right to left, so each rectangle is normalized before it is united.
    // Half ticks are not needed for the width, as they reach less far inward than the major ones.
    QRect strokes = QRect(bar.spine.p1(), bar.spine.p2()).normalized();
    for (const QLine &tick : bar.majorTicks)
        strokes |= QRect(tick.p1(), tick.p2()).normalized();
    return strokes;
}

QPoint scaleBarLabel(const ScaleBarInput &in, const ScaleBar &bar, int w, int gap)
{
    const platform::Rect &r = in.reference;
    const float e = in.deviceFactor;
    int x = 0;
    if (in.onImage)
        x = in.leftSide ? r.left + 2 : r.right - w - 12;
    else
        x = in.leftSide ? int(r.left + 10 * e) : int(r.right - w - 10 * e);
    // Only the height comes from the bar; for a bar not drawn y1 is 0, so check bar.drawn before
    // using the result.
    return {x, bar.y1 + gap};
}

QPoint scaleBarLabelBeside(const ScaleBarInput &in, const ScaleBar &bar, QSize label, int lowered)
{
    // Clear of the major ticks, which reach 8 pixels (10e off the image) inward.
    const int reach = in.onImage ? 8 : int(10 * in.deviceFactor);
    const int x = in.leftSide ? bar.x + reach + 4 : bar.x - reach - 4 - label.width();
    // With y1 at 370 and a label 16 high, lowered 0 gives a top of 354; lowered 40 is cut to 16
    // and gives 370.
    return {x, bar.y1 - label.height() + std::clamp(lowered, 0, label.height())};
}

bool magnifierLens(const platform::Rect &area, const platform::Rect &imageScreenRect, const platform::Rect &imageRect,
                   QPoint centre, double factor, Lens *out)
{
    if (factor == 0 || area.isEmpty() || imageScreenRect.isEmpty() || imageRect.isEmpty() || !out)
        return false;
    const int a = std::min(area.width(), area.height());
    // An area of 400 x 300 gives a lens of 150 with a half of 75. At factor 2 it enlarges a square
    // of 75 screen pixels; very large factors still keep one pixel.
    const int side = a / 2, half = a / 4;
    const int sourceSide = std::max(1, int(side / factor));
    const int sourceHalf = sourceSide / 2;
    const int x = std::clamp(centre.x(), area.left - 1, area.right);
    const int y = std::clamp(centre.y(), area.top - 1, area.bottom);
    out->centre = QPoint(x, y);
    out->side = side;
    // The far edges are the near ones plus side, not centre plus half: a shorter side of 302 gives
    // side 151 but half 75, and twice the half would lose a pixel.
    out->lens = platform::Rect(x - half, y - half, x - half + side, y - half + side);
    // The screen square the lens enlarges, in the image frame without rounding: rounded to
    // whole pixels at its corners, it moved by up to a pixel of the image, many screen pixels
    // on a zoomed image.
    const QPointF topLeft = cellgeometry::screenToImageF(QPointF(x - sourceHalf, y - sourceHalf), imageScreenRect,
                                                         imageRect);
    const QPointF bottomRight = cellgeometry::screenToImageF(
        QPointF(x - sourceHalf + sourceSide, y - sourceHalf + sourceSide), imageScreenRect, imageRect);
    const double left = topLeft.x(), right = bottomRight.x();
    const double low = bottomRight.y(), high = topLeft.y(); // rows count upward
    platform::Rect source(int(std::floor(left)), int(std::floor(low)), int(std::ceil(right)), int(std::ceil(high)));
    if (source.right <= source.left)
        source.right = source.left + 1;
    if (source.bottom <= source.top)
        source.bottom = source.top + 1;
    // Lens pixels per image pixel, and the lens grown by the parts of the edge pixels.
    const double kx = right > left ? side / (right - left) : 0;
    const double ky = high > low ? side / (high - low) : 0;
    // Catches a square that maps to no extent, and NaN as well. By now centre, side and lens are
    // already written to out while source and sourceOn are not, so the caller must not use out
    // after false.
    if (!(kx > 0) || !(ky > 0))
        return false;
    const auto grow = [](double part, double scale) { return int(std::lround(part * scale)); };
    out->source = source;
    // Say the square spans columns 10.3 to 20.6 and the lens is 103 wide: the source is 10 to 21
    // at 10 lens pixels per column, so the rectangle grows by 3 on the left and 4 on the right.
    // Rows count upward, hence the lens top grows by the part above high, at source.bottom.
    out->sourceOn = platform::Rect(out->lens.left - grow(left - source.left, kx),
                                   out->lens.top - grow(source.bottom - high, ky),
                                   out->lens.right + grow(source.right - right, kx),
                                   out->lens.bottom + grow(low - source.top, ky));
    return true;
}

std::array<QRectF, 3> hoverButtonRects(const platform::Rect &area)
{
    const float x = float(area.left), y = float(area.top), w = float(area.width()), h = float(area.height());
    float g = 5, b = 36;
    // Three buttons of 36 and three gaps of 5 make 123, compared with half the width because the
    // row starts at the middle. A width of 164 gives k = 2/3, so buttons of 24 with a gap of 2.5.
    if (3 * b + 3 * g > w / 2) {
        const float k = (w / 2) / 123.0f;
        b = 36 * k;
        g = g / 2;
    }
    if (b > h)
        b = h / 2;
    // The first button is the one centred; the other two follow to its right, the second after a
    // double gap that sets the first apart.
    const float x1 = x + w / 2 - b / 2;
    const float y1 = y + h - (b + g);
    return {QRectF(x1, y1, b, b), QRectF(x1 + b + 2 * g, y1, b, b), QRectF(x1 + 2 * b + 3 * g, y1, b, b)};
}

DropMark dropInsertMark(const platform::Rect &content, int cursorY, bool before)
{
    platform::Rect r = content;
    if (r.width() > 12)
        r.deflate(10, 6);
    DropMark mark;
    const float width = float(r.width());
    float s = 30;
    // Narrow cells get a proportionally smaller mark: width 128 gives a pen of 2.25 and a shaft of
    // 15. The lower limits of 1 and 10 keep it visible.
    if (width < 256) {
        mark.penWidth = std::max(1.0f, 4.5f * width / 256);
        s = std::max(10.0f, 30 * width / 256);
    }
    const float y = float(cursorY);
    const float edge = float(before ? r.left : r.right);
    const float dir = before ? 1.0f : -1.0f; // the arrow points outward, its shaft runs inward
    // The arrow's tip lies on the edge. At the full size of 30 the barbs go back 10 pixels, and
    // the bar stands 5 pixels outside the edge and is 20 tall.
    mark.lines = {QLineF(edge, y, edge + dir * s, y), QLineF(edge, y, edge + dir * s / 3, y - s / 3),
                  QLineF(edge, y, edge + dir * s / 3, y + s / 3),
                  QLineF(edge - dir * s / 6, y - s / 3, edge - dir * s / 6, y + s / 3)};
    return mark;
}

ObjectNotice objectNotice(const platform::Rect &area, bool thumbnail, double zoom)
{
    const float x = float(area.left), y = float(area.top), w = float(area.width()), h = float(area.height());
    const float g = 5;
    ObjectNotice n;
    float s = 0, x0 = 0, y0 = 0;
    if (thumbnail) {
        s = w / 2;
        if (s > h)
            s = h / 2;
        x0 = std::max(x + w / 2 - s / 2, x);
        y0 = y + h / 2 - s / 2;
    } else {
        // The symbol plus a long name twice as wide need 3 * 72 + 3 * 5 = 231 pixels. A narrower
        // area shrinks the symbol, to about 31 for a width of 200.
        s = 72;
        if (3 * s + 3 * g > w)
            s = 72 * (w / 2) / 231;
        if (s > h)
            s = h / 2;
        // Zoom comes after the fit tests, so an enlarged block can be wider than the area; the max
        // below then keeps its left end in view. Thumbnails leave their symbol unzoomed.
        s = float(s * zoom);
        x0 = std::max(x + (w - 3 * s) / 2, x);
        // Centres a block one and a half symbols high, which leaves room for the hint under the
        // symbol.
        y0 = y + h / 2 - 1.5f * s / 2;
    }
    n.symbol = QRectF(x0, y0, s, s);
    n.shortName = QRectF(x0 + s / 10, y0 + s / 2 - 2, 0.7 * s, s / 3);
    n.fontSize = (s / 3) * 0.8f;
    n.longName = QRectF(x0 + s + g, y0, 2 * s, s);
    n.hint = QRectF(x, y0 + s + g * (1 + zoom), w, 0.8 * n.fontSize * 1.2);
    return n;
}

QRect calibrationNoteRect(const platform::Rect &area, QSize text)
{
    const int cx = text.width() + 2;
    // Centred over the image area itself (the area starts a border and a margin in).
    const int left = area.left + area.width() / 2 - cx / 2;
    // A text wider than the area gives a left edge outside it, as nothing is clipped here.
    return QRect(left, area.top, cx, text.height() + 6);
}

HistogramPlot histogramPlot(const QRect &box, const std::vector<std::uint32_t> &counts, int bitsStored, float low,
                            float high)
{
    HistogramPlot plot;
    // Plot rect: five pixels off the bottom, then fifteen for the window strip.
    int left = box.left(), top = box.top(), right = box.left() + box.width(), bottom = box.top() + box.height() - 5;
    if (right <= left || bottom <= top || counts.empty())
        return plot;
    bottom -= 15;
    const int height = bottom - top;
    const int columns = right - left;
    if (height <= 0 || columns <= 0)
        return plot;
    // The window strip takes an eighth of the height, within 3 to 15 pixels, and the curve gets
    // the rest, a.
    const int m = std::clamp(height / 8, 3, 15);
    const int a = height - m;
    const std::size_t n = counts.size();
    const std::uint32_t most = *std::max_element(counts.begin(), counts.end());
    // An empty histogram has no shape to scale.
    if (most == 0)
        return plot;
    const float k = float(a) / float(most);

    std::vector<std::uint32_t> values(std::size_t(columns), 0);
    if (n >= std::size_t(columns)) {
        // Each column sums r neighbouring bins: 1024 bins on 256 columns give r = 4. As k is based
        // on a single bin, a sum can exceed a; the later division by top_ brings it back into
        // range.
        const std::size_t r = n / std::size_t(columns);
        for (int c = 0; c < columns; ++c) {
            float sum = 0;
            for (std::size_t b = std::size_t(c) * r; b < std::size_t(c + 1) * r; ++b)
                sum += float(counts[b]);
            values[std::size_t(c)] = std::uint32_t(sum * k);
        }
        // The tallest tenth of the columns becomes steps of 10 above the 90th percentile,
        // when more than a tenth of the columns are dwarfed by the tallest.
        std::vector<std::uint32_t> v = values;
        std::sort(v.begin(), v.end());
        const int t = columns / 10;
        const std::uint32_t tallest = v[std::size_t(columns - 1)];
        // Counts non-empty columns below 2 / columns of the tallest. With 256 columns and a
        // tallest of 1024, a value of 7 gives 1 in whole numbers and counts, while 8 gives 2 and
        // does not. The product is taken in 64 bits so it cannot overflow.
        int dwarfed = 0;
        for (int c = 0; c < columns; ++c)
            if (v[std::size_t(c)] != 0 && tallest != 0
                && std::uint64_t(v[std::size_t(c)]) * std::uint64_t(columns) / tallest <= 1)
                ++dwarfed;
        if (t >= 1 && dwarfed > t) {
            // t is at least 1 here, so the index stays inside v. With 100 columns the ten tallest
            // become base, base + 10 and so on up to base + 90; equal heights stop at the same
            // first match and stay equal. v is a separate sorted copy, so changing values does not
            // disturb the search.
            const std::uint32_t base = v[std::size_t(columns - t)];
            for (std::uint32_t &value : values) {
                for (int j = 0; j < t; ++j) {
                    if (value == v[std::size_t(columns - t + j)]) {
                        value = base + 10 * std::uint32_t(j);
                        break;
                    }
                }
            }
        }
    } else {
        // Fewer bins than columns: each bin is repeated over q columns, and the columns left over
        // at the right show the last bin.
        const int q = columns / int(n);
        for (int c = 0; c < columns; ++c) {
            const std::size_t bin = c < int(n) * q ? std::size_t(c / q) : n - 1;
            values[std::size_t(c)] = std::uint32_t(float(counts[bin]) * k);
        }
    }
    float top_ = float(*std::max_element(values.begin(), values.end()));
    if (top_ == 0)
        top_ = 1;
    for (int c = 0; c < columns; ++c) {
        // A zero stands on the strip's upper edge and the tallest column reaches top, because a +
        // m is the whole height. The two end points are forced to the base so that the outline
        // closes along it.
        int y = int(float(bottom) - float(a) * float(values[std::size_t(c)]) / top_ - float(m));
        if (c == 0 || c == columns - 1)
            y = bottom - m;
        plot.outline << QPoint(left + c, y);
    }
    // The strip spans the values 0 to 2^bitsStored - 1. With 12 bits and 273 columns, a low of
    // 1500 lands at 1500 * 273 / 4095 = 100. Zero bits would make e 0, hence the guards.
    const double e = std::ldexp(1.0, bitsStored) - 1.0;
    const double xl = e > 0 ? low * double(columns) / e : 0;
    const double xh = e > 0 ? high * double(columns) / e : 0;
    const int stripTop = bottom - m;
    const auto rect = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
    plot.belowLow = rect(left, stripTop, int(left + xl), bottom);
    plot.aboveHigh = rect(int(left + xh), stripTop, left + columns, bottom);
    // Only the window part is clipped to the plot; a negative low leaves belowLow with a negative
    // width, which Qt treats as empty.
    const int wl = std::max(int(left + xl), left);
    const int wr = std::min(int(left + xh), left + columns);
    plot.window = rect(wl, stripTop, wr, bottom);
    plot.strip = rect(left, stripTop, std::max(left + columns, wr), bottom);
    plot.drawn = true;
    return plot;
}

TextPlace cornerTextPlace(int code, const platform::Rect &r, int i, int n, int h, int k, int side, int closeWidth)
{
    const int m = 1;
    const QPoint c = r.center();
    // Top lines count down from the edge, while bottom lines stack upward so that the last one
    // sits on it: with three lines of 14 and a bottom of 500, they end at 471, 485 and 499.
    const int topY = r.top + m + k + i * h;
    const int bottomY = r.bottom - m - (n - 1 - i) * h;
    const int close = i == 0 ? closeWidth : 0;
    using namespace platform;
    switch (code) {
    case 0:
        return {{r.left + m, r.top + m + i * h}, TaLeft | TaTop};
    case 1:
        return {{r.left + m, bottomY}, TaLeft | TaBottom};
    case 2:
        return {{r.right - m - close, topY}, TaRight | TaTop};
    case 3:
        return {{r.right - m, bottomY}, TaRight | TaBottom};
    case 4:
    case 5: {
        const bool topRow = code == 4;
        const int y = topRow ? topY : bottomY;
        const unsigned vertical = topRow ? TaTop : TaBottom;
        const int correction = topRow ? close : 0;
        // Side 1 ends the text just left of the middle and side 2 starts it just right of it, so
        // two such texts never share the centre column. Any other side centres it.
        if (side == 1)
            return {{c.x() - m - correction, y}, TaRight | vertical};
        if (side == 2)
            return {{c.x() + m - correction, y}, TaLeft | vertical};
        return {{c.x() - int(m * 0.5) - correction, y}, TaCenter | vertical};
    }
    default:
        return {{r.left + m, r.top + m + i * h}, TaLeft | TaTop};
    }
}

std::array<QLineF, 4> markStrokes(const QRectF &m, float g)
{
    const qreal l = m.x(), t = m.y(), w = m.width(), h = m.height();
    return {QLineF(l, t + h / 2, l - g, t + h / 2), QLineF(l + w, t + h / 2, l + w + g, t + h / 2),
            QLineF(l + w / 2, t, l + w / 2, t - g), QLineF(l + w / 2, t + h, l + w / 2, t + h + g)};
}

QPointF applyOpF(QPointF p, int op, int width, int height)
{
    const qreal w = width, h = height;
    switch (op) {
    case 0:
        return {w - p.x(), p.y()};
    case 1:
        return {p.x(), h - p.y()};
    case 2:
        return {p.y(), h - p.x()};
    case 3:
        return {w - p.y(), p.x()};
    default:
        return p;
    }
}

// Undoes a form F turn with the same final size. In a displayed image of 100 x 200, the stored
// point (30, 10) turns right to (10, 170); op 3 here gives (200 - 170, 10), which is (30, 10)
// again.
QPointF applyOpR(QPointF p, int op, int width, int height)
{
    const qreal w = width, h = height;
    switch (op) {
    case 0:
        return {w - p.x(), p.y()};
    case 1:
        return {p.x(), h - p.y()};
    case 2:
        return {p.y(), w - p.x()};
    case 3:
        return {h - p.y(), p.x()};
    default:
        return p;
    }
}

std::vector<int> forwardOps(unsigned state)
{
    switch (state) {
    case 2:
        return {0};
    case 3:
        return {1};
    case 4:
        return {0, 1};
    case 5:
        return {2};
    case 6:
        // Order matters: a right turn followed by a flip swaps x and y, whereas the flip first
        // would give the result of state 7.
        return {2, 1};
    case 7:
        return {2, 0};
    case 8:
        return {3};
    default:
        return {};
    }
}

// Each list is the forward one backwards with the turns exchanged, since mirror and flip undo
// themselves. A change to one function needs the matching change in the other.
std::vector<int> reverseOps(unsigned state)
{
    switch (state) {
    case 2:
        return {0};
    case 3:
        return {1};
    case 4:
        return {1, 0};
    case 5:
        return {3};
    case 6:
        return {1, 3};
    case 7:
        return {0, 3};
    case 8:
        return {2};
    default:
        return {};
    }
}

} // namespace overlay
