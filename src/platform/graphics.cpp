/*
 * Turns drawing calls into Primitive records for render(), with the geometry and text layout they
 * need. A vector shape takes the current transform, clip and hints through begin(), builds its
 * outline and passes both on through emitVector(); raster shapes fill in a rectangle or points and
 * call render() themselves. Text goes through layoutText() for measuring as for drawing, so both
 * give the same lines. Angles come in clockwise degrees and qtArc() converts them for Qt. A change
 * of the drawing state has to end in stateChanged(), since a primitive names its state by that id.
 */
#include "platform/graphics.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>

namespace platform {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// The text on one line, each line break a space; most texts have none, and the expression runs
// only for those that do.
void joinLines(QString &text)
{
    // "\r\n" stands first so that the pair becomes one space and not two.
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    if (text.contains(u'\n') || text.contains(u'\r'))
        text.replace(kBreaks, QStringLiteral(" "));
}

// Parametric angle (degrees, clockwise) of the ellipse point that lies in the direction angle.
qreal parametricAngle(const QRectF &rect, qreal angle)
{
    const qreal rx = std::abs(rect.width()) / 2, ry = std::abs(rect.height()) / 2;
    // On a circle both angles are equal, and a flat rectangle would divide by zero below.
    if (rx <= 0 || ry <= 0 || rx == ry)
        return angle;
    const qreal a = angle * kPi / 180;
    // In a 200 x 100 rectangle the direction 45 gives atan2(0.0141, 0.0071), about 63.4 degrees:
    // the point (44.7, 44.7) from the centre, which does lie at 45.
    qreal t = std::atan2(std::sin(a) / ry, std::cos(a) / rx) * 180 / kPi;
    // atan2 answers within one turn around zero. For 405 degrees it gives 63.4 again, and one turn
    // is added to make 423.4, so that differences between two converted angles keep their size and
    // sign.
    t += 360 * std::round((angle - t) / 360); // keep the turn the caller meant
    return t;
}

// Start and sweep for QPainterPath::arcTo, which turns counter-clockwise on screen and
// measures parametric angles.
std::pair<qreal, qreal> qtArc(const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    // More than a full turn would only run over the same ellipse again.
    sweepAngle = std::clamp(sweepAngle, -360.0, 360.0);
    const qreal t0 = parametricAngle(rect, startAngle);
    qreal sweep = sweepAngle;
    // Both ends are converted and subtracted, because equal sweeps in direction are unequal in
    // parameter: in a 200 x 100 rectangle, start 0 and sweep 45 become 0 and 63.4. A full turn is
    // the same in both measures and passes through exactly.
    if (std::abs(sweepAngle) < 360)
        sweep = parametricAngle(rect, startAngle + sweepAngle) - t0;
    return {-t0, -sweep};
}

// Removes the mnemonic marks: "&Save && Exit&" becomes "Save & Exit", the lone ampersand at the
// end being dropped.
QString stripPrefixes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i; // "&&" shows one ampersand, "&x" shows x (the mnemonic underline is not drawn)
        else if (text.at(i) == u'&')
            continue;
        out.append(text.at(i));
    }
    return out;
}

} // namespace

// Lengths of dash and gap in turn, beginning with a dash; an empty list means an unbroken line.
std::vector<float> Pen::pattern() const
{
    switch (dashStyle) {
    case DashStyle::Solid: return {};
    case DashStyle::Dash: return {3, 1};
    case DashStyle::Dot: return {1, 1};
    case DashStyle::DashDot: return {3, 1, 1, 1};
    case DashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyle::Custom: return dashPattern;
    }
    return {};
}

bool hatchBit(HatchStyle hatch, int x, int y)
{
    // Ordered dither: the first n cells of this matrix carry the foreground, so the hatch covers
    // n / 64 of the area evenly.
    static constexpr int kOrder[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // Percent05 sets 3 of 64 cells, 4.7 percent; every other style that arrives here gets 38
    // cells, 59.4 percent.
    const int covered = hatch == HatchStyle::Percent05 ? 3 : 38;
    // The double remainder keeps the index in 0 to 7 for negative coordinates too: -3 % 8 is -3,
    // plus 8 is 5. The pattern so continues unbroken across the origin.
    return kOrder[((y % 8) + 8) % 8][((x % 8) + 8) % 8] < covered;
}

Font Font::fromPointTenths(const QString &family, int tenths)
{
    Font font;
    font.family = family;
    // Tenths let an integer carry a fractional size: 85 is 8.5 points.
    font.size = float(tenths) / 10.0f;
    font.unit = FontUnit::Point;
    return font;
}

QString resolveFontFamily(const QString &family)
{
    // An answer is kept for the rest of the run, so a font added by the program must be registered
    // before its family is first asked for. The cache has no lock: calls must not overlap on
    // several threads.
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    const QString resolved = QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans");
    cache.insert(family, resolved);
    return resolved;
}

// Keeps only lines that fit the height whole, and lets glyphs reach past the layout rectangle.
StringFormat StringFormat::typographic()
{
    StringFormat format;
    format.lineLimit = true;
    format.noClip = true;
    return format;
}

// The point where a ray from the centre at this angle meets the ellipse, so it agrees with the
// ends of arcs and pies. In the rectangle 0, 0, 200, 100 the angle 45 gives about (144.7, 94.7).
QPointF ellipsePoint(const QRectF &rect, qreal angle)
{
    const qreal t = parametricAngle(rect, angle) * kPi / 180;
    const QPointF c = rect.center();
    return {c.x() + rect.width() / 2 * std::cos(t), c.y() + rect.height() / 2 * std::sin(t)};
}

// Converts a curve through the given points to Bezier form: the first point, then two control
// points and an end point per segment, the layout that Path::addBeziers() reads. A closed curve
// has one segment more and repeats its first point at the end.
QPolygonF cardinalBeziers(const QPolygonF &points, qreal tension, bool closed)
{
    const qsizetype n = points.size();
    if (n < 2)
        return points;
    // Each control point lies along the line between the neighbours of its curve point, at this
    // share of their distance; tension 0 gives straight segments.
    const qreal k = tension / 3;
    auto at = [&](qsizetype i) {
        if (closed)
            return points.at(((i % n) + n) % n);
        // Past either end of an open curve the end point stands in for its missing neighbour.
        return points.at(std::clamp<qsizetype>(i, 0, n - 1));
    };
    QPolygonF out{points.first()};
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        // With (0,0), (30,0), (30,30) open and tension 0.5 the factor is 1/6, and the first
        // segment gets the controls (5,0) and (25,-5) and ends at (30,0).
        out << at(i) + k * (at(i + 1) - at(i - 1)) << at(i + 1) - k * (at(i + 2) - at(i)) << at(i + 1);
    }
    return out;
}

// ---- Path --------------------------------------------------------------------------------

Path::Path(FillMode mode)
{
    m_path.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

FillMode Path::fillMode() const
{
    return m_path.fillRule() == Qt::WindingFill ? FillMode::Winding : FillMode::Alternate;
}

// Adds nothing to the path yet: the next piece begins with a move instead of a joining line. The
// figure before it stays unclosed.
void Path::startFigure()
{
    m_open = false;
}

void Path::closeFigure()
{
    // Without an open figure there is nothing to close, so a repeated call has no effect.
    if (m_open)
        m_path.closeSubpath();
    m_open = false;
}

// Begins each piece made of lines or curves: in an open figure a line leads to the point, else a
// new figure starts there. m_open tells the two cases apart and must be set by whatever leaves a
// figure to be continued.
void Path::joinTo(const QPointF &point)
{
    if (m_open) {
        // A piece that starts where the last one ended needs no line of zero length between them.
        if (m_path.currentPosition() != point)
            m_path.lineTo(point);
    } else {
        m_path.moveTo(point);
        m_open = true;
    }
}

void Path::addLine(const QPointF &from, const QPointF &to)
{
    joinTo(from);
    m_path.lineTo(to);
}

void Path::addLines(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    joinTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        m_path.lineTo(points.at(i));
}

void Path::addArc(const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    const auto [start, sweep] = qtArc(rect, startAngle, sweepAngle);
    // In an open figure arcTo() itself draws the line to the arc's start; a new figure must first
    // move there, or a line would run from the old position.
    if (!m_open) {
        m_path.arcMoveTo(rect, start);
        m_open = true;
    }
    m_path.arcTo(rect, start, sweep);
}

void Path::addBeziers(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    joinTo(points.first());
    // Expects one start point plus three points per segment. An incomplete last group is ignored:
    // of 6 points, the last two.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        m_path.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
}

void Path::addCurve(const QPolygonF &points, qreal tension)
{
    if (points.size() >= 2)
        addBeziers(cardinalBeziers(points, tension, false));
}

void Path::addClosedCurve(const QPolygonF &points, qreal tension)
{
    if (points.size() < 2)
        return;
    // Begins a figure of its own, so that no line joins it to what was added before.
    m_open = false;
    addBeziers(cardinalBeziers(points, tension, true));
    closeFigure();
}

void Path::addRectangle(const QRectF &rect)
{
    // Qt adds the rectangle as a closed figure of its own; clearing m_open keeps the next line
    // from being joined to it.
    m_path.addRect(rect);
    m_open = false;
}

void Path::addEllipse(const QRectF &rect)
{
    m_path.addEllipse(rect);
    m_open = false;
}

void Path::addPolygon(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    // The polygon is kept apart from the figure before it, and closeFigure() supplies the edge
    // from the last point to the first.
    m_open = false;
    addLines(points);
    closeFigure();
}

void Path::addPie(const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    const auto [start, sweep] = qtArc(rect, startAngle, sweepAngle);
    // Starting at the centre makes arcTo() draw the first radius, and closing the figure draws the
    // second.
    m_path.moveTo(rect.center());
    m_path.arcTo(rect, start, sweep);
    m_path.closeSubpath();
    m_open = false;
}

// ---- Text layout -------------------------------------------------------------------------

namespace {

// Strips spaces only; tabs and other white space stay and count in the width.
QString withoutTrailingBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// Breaks and trims lines against one width. It keeps references to the measurer and the font, so
// both must outlive it.
struct LineBreaker {
    const TextMeasurer &m;
    const Font &font;
    qreal width;

    qreal measure(const QString &s) const { return m.advance(font, s); }

    // Longest prefix (at least one character) that fits.
    qsizetype fittingPrefix(const QString &s) const
    {
        // Shortens from the full length, measuring each prefix as a whole instead of adding up
        // characters. Stopping at one character makes startLine() advance even when the width is
        // too small for any.
        qsizetype k = s.size();
        while (k > 1 && measure(s.left(k)) > width)
            --k;
        return k;
    }

    // Fills lines word by word and appends them to out. With a width of 5 and characters 1 wide,
    // "abcdefg hi" gives "abcde" and "fg hi". An empty paragraph still adds one empty line, which
    // keeps blank lines in the text.
    void wrap(const QString &paragraph, QStringList &out) const
    {
        QString line;
        // Needed besides line, because a paragraph that begins with a space starts with an empty
        // word, and the line is then empty but begun.
        bool started = false;
        auto startLine = [&](QString word) {
            // A word wider than the line is broken by characters.
            while (word.size() > 1 && measure(word) > width) {
                const qsizetype k = fittingPrefix(word);
                out << word.left(k);
                word = word.mid(k);
            }
            line = word;
            started = true;
        };
        // Repeated spaces come out as empty words, and joining them with a space below restores
        // them.
        for (const QString &word : paragraph.split(u' ')) {
            if (!started) {
                startLine(word);
                continue;
            }
            const QString candidate = line + u' ' + word;
            // Spaces at the end are left out of the measure, so they cannot push a word that fits
            // to the next line.
            if (measure(withoutTrailingBlanks(candidate)) <= width) {
                line = candidate; // blanks at the break hang past the edge
                continue;
            }
            out << line;
            startLine(word);
        }
        out << line;
    }

    QString trimmedToFit(const QString &line, StringTrimming trimming, const QString &ellipsis,
                         bool forceEllipsis) const
    {
        if (trimming == StringTrimming::None)
            return line;
        if (trimming == StringTrimming::Character) {
            // Unlike fittingPrefix() this may go down to nothing.
            qsizetype k = line.size();
            while (k > 0 && measure(line.left(k)) > width)
                --k;
            return line.left(k);
        }
        QString base = line;
        // The last line left after a cut gets its ellipsis even when it fits, to show that text is
        // missing.
        if (!forceEllipsis && measure(base) <= width)
            return base;
        // The ellipsis counts in the width: with room for 8 characters 1 wide, "measurements"
        // becomes "measu...".
        while (!base.isEmpty() && measure(base + ellipsis) > width)
            base.chop(1);
        if (base.isEmpty() && measure(ellipsis) > width)
            return QString();
        return base + ellipsis;
    }
};

} // namespace

// Splits the text at its breaks, wraps each paragraph, drops lines beyond the height, then places
// and trims what is left. A width or height of zero or less sets no limit in that direction;
// alignment then works around the layout's own corner, which gdiTextOut() relies on.
TextLayout layoutText(const TextMeasurer &measurer, const QString &text, const Font &font,
                      const QRectF &layout, const StringFormat &format)
{
    TextLayout result;
    const FontMetrics fm = measurer.metrics(font);
    const qreal lineHeight = fm.lineSpacing > 0 ? fm.lineSpacing : fm.ascent + fm.descent;
    const bool widthBound = layout.width() > 0;
    const bool heightBound = layout.height() > 0;
    LineBreaker breaker{measurer, font, layout.width()};

    QStringList lines;
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    // Most texts are one line: no expression to run for them.
    const bool breaks = text.contains(u'\n') || text.contains(u'\r');
    // Empty text gives no line at all, whereas an empty paragraph between breaks keeps its place:
    // "a\n\nb" gives three lines.
    const QStringList paragraphs = text.isEmpty() ? QStringList() : breaks ? text.split(kBreaks) : QStringList {text};
    for (const QString &paragraph : paragraphs) {
        if (widthBound && !format.noWrap)
            breaker.wrap(paragraph, lines);
        else
            lines << paragraph;
    }

    bool cutLines = false;
    if (heightBound && lineHeight > 0) {
        const qreal fit = layout.height() / lineHeight;
        // With a height of 50 and lines of 20, lineLimit keeps the 2 whole lines and its absence
        // also the partly visible third. The small tolerance keeps rounding errors in an exact fit
        // from losing or adding a line.
        qsizetype maxLines = format.lineLimit ? qsizetype(std::floor(fit + 1e-6)) : qsizetype(std::ceil(fit - 1e-6));
        // A rectangle lower than one line still shows one.
        maxLines = std::max<qsizetype>(maxLines, 1);
        if (lines.size() > maxLines) {
            lines.resize(maxLines);
            cutLines = true;
        }
    }
    result.trimmed = cutLines;

    // Taken after the cut, so only the lines kept are aligned. They may be higher than the layout:
    // 60 in 50, centred, starts 5 above the top.
    const qreal totalHeight = lines.size() * lineHeight;
    qreal y = layout.top();
    if (format.lineAlignment == StringAlignment::Center)
        y += (layout.height() - totalHeight) / 2;
    else if (format.lineAlignment == StringAlignment::Far)
        y += layout.height() - totalHeight;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (widthBound) {
            const bool lastCut = cutLines && i == lines.size() - 1 && format.trimming == StringTrimming::EllipsisCharacter;
            const QString trimmed = breaker.trimmedToFit(format.measureTrailingSpaces ? line : withoutTrailingBlanks(line),
                                                         format.trimming, format.ellipsis, lastCut);
            // Compared with the text that was handed to the trimming, not with line itself: a line
            // that only lost trailing blanks is not reported as trimmed and keeps them.
            if (trimmed != (format.measureTrailingSpaces ? line : withoutTrailingBlanks(line))) {
                line = trimmed;
                result.trimmed = true;
            }
        }
        // The box leaves out trailing blanks unless the format measures them, so they do not shift
        // centred or right-aligned text, though the line still holds them.
        const qreal w = measurer.advance(font, format.measureTrailingSpaces ? line : withoutTrailingBlanks(line));
        qreal x = layout.left();
        if (format.alignment == StringAlignment::Center)
            x += (layout.width() - w) / 2;
        else if (format.alignment == StringAlignment::Far)
            x += layout.width() - w;
        const QRectF box(x, y, w, lineHeight);
        result.lines.push_back({line, box, y + fm.ascent});
        result.bounds = i == 0 ? box : result.bounds.united(box);
        y += lineHeight;
    }
    // No line means no box to unite; the bounds are then an empty rectangle at the layout's
    // corner.
    if (result.lines.empty())
        result.bounds = QRectF(layout.topLeft(), QSizeF(0, 0));
    return result;
}

// ---- Graphics ----------------------------------------------------------------------------

Graphics::Graphics(const TextMeasurer &measurer) : m_measurer(measurer) {}

Graphics::~Graphics() = default;

// Reads no pixels: it answers with a black image of the size asked for. A negative width or height
// counts as zero.
QImage Graphics::readBack(const QRect &rect)
{
    QImage black(rect.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

// Gives the state a new id after each change, so primitives with equal ids share transform, clip
// and hints and can be drawn without setting these again.
void Graphics::stateChanged()
{
    m_state.id = m_nextStateId++;
}

void Graphics::setSmoothingMode(SmoothingMode mode)
{
    m_state.smoothing = mode;
    stateChanged();
}

void Graphics::setTextRenderingHint(TextRenderingHint hint)
{
    m_state.textHint = hint;
    stateChanged();
}

void Graphics::save()
{
    m_saved.push_back(m_state);
}

void Graphics::restore()
{
    // A restore without a matching save leaves the state as it is.
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
    // The restored state gets a new id instead of its saved one: an equal state may so carry two
    // ids, but one id does not stand for two states.
    stateChanged();
}

void Graphics::setTransform(const QTransform &transform)
{
    m_state.transform = transform;
    stateChanged();
}

void Graphics::translate(qreal dx, qreal dy)
{
    // The new step stands on the left, so points pass through it before the transform already set:
    // after scale(2, 2), translate(10, 0) moves the origin to 20. The other transform calls
    // combine in the same order.
    setTransform(QTransform::fromTranslate(dx, dy) * m_state.transform);
}

void Graphics::rotate(qreal degrees)
{
    QTransform r;
    r.rotate(degrees);
    setTransform(r * m_state.transform);
}

void Graphics::rotateAt(qreal degrees, const QPointF &centre)
{
    QTransform r;
    // The steps act on a point in reverse order of the calls: the centre is moved to the origin,
    // the rotation follows, then the move back.
    r.translate(centre.x(), centre.y());
    r.rotate(degrees);
    r.translate(-centre.x(), -centre.y());
    setTransform(r * m_state.transform);
}

void Graphics::scale(qreal sx, qreal sy)
{
    setTransform(QTransform::fromScale(sx, sy) * m_state.transform);
}

void Graphics::setClip(const QRectF &rect, ClipMode mode)
{
    Path path;
    path.addRectangle(rect);
    setClip(path, mode);
}

void Graphics::setClip(const Path &path, ClipMode mode)
{
    // The clip is stored in device coordinates, so later changes of the transform do not move it.
    const QPainterPath device = m_state.transform.map(path.toQt());
    // With no clip set, intersecting with the whole plane leaves just the new area.
    if (mode == ClipMode::Replace || (!m_state.clip && mode == ClipMode::Intersect)) {
        m_state.clip = device;
    } else if (mode == ClipMode::Intersect) {
        m_state.clip = m_state.clip->intersected(device);
    } else {
        QPainterPath all;
        if (m_state.clip) {
            all = *m_state.clip;
        } else {
            all.addRect(QRectF(-1e6, -1e6, 2e6, 2e6)); // no clip: the whole plane
        }
        m_state.clip = all.subtracted(device);
    }
    stateChanged();
}

void Graphics::resetClip()
{
    // No clip is not the same as an empty one: an intersection without overlap leaves a clip that
    // is present and covers nothing.
    m_state.clip.reset();
    stateChanged();
}

// Fills in what primitives take from the state, by copy, so later state changes do not reach them.
Primitive Graphics::begin(Primitive::Kind kind) const
{
    Primitive p;
    p.kind = kind;
    // These kinds have device coordinates and keep the default transform. The clip applies to them
    // unchanged because it is in device coordinates too. Text is not listed, so gdiDrawText() and
    // gdiTextOut() clear the transform themselves.
    const bool raster = kind == Primitive::Kind::GdiFill || kind == Primitive::Kind::GdiLines
                     || kind == Primitive::Kind::GdiRectangle || kind == Primitive::Kind::GdiEllipse;
    if (!raster)
        p.transform = m_state.transform;
    p.clip = m_state.clip;
    p.smoothing = m_state.smoothing;
    p.textHint = m_state.textHint;
    p.stateId = m_state.id;
    return p;
}

// Hands over the outline in untransformed coordinates next to the transform that applies to it;
// open marks lines whose ends take caps.
void Graphics::emitVector(Primitive primitive, QPainterPath outline, bool open)
{
    primitive.outline = std::move(outline);
    primitive.open = open;
    render(primitive);
}

void Graphics::drawLine(const Pen &pen, const QPointF &from, const QPointF &to)
{
    Primitive p = begin(Primitive::Kind::Line);
    p.pen = pen;
    // The shape's own values travel beside the outline, here and in the calls below, so render()
    // can use either.
    p.points = {from, to};
    QPainterPath path(from);
    path.lineTo(to);
    emitVector(std::move(p), path, true);
}

void Graphics::drawLines(const Pen &pen, const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    Primitive p = begin(Primitive::Kind::Lines);
    p.pen = pen;
    p.points = points;
    Path path;
    path.addLines(points);
    emitVector(std::move(p), path.toQt(), true);
}

void Graphics::drawPolygon(const Pen &pen, const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    Primitive p = begin(Primitive::Kind::Polygon);
    p.pen = pen;
    p.points = points;
    Path path;
    path.addPolygon(points);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::fillPolygon(const Brush &brush, const QPolygonF &points, FillMode mode)
{
    // Two points enclose no area, while drawPolygon() still accepts them as a line there and back.
    if (points.size() < 3)
        return;
    Primitive p = begin(Primitive::Kind::Polygon);
    p.brush = brush;
    p.points = points;
    // The fill mode travels only as the fill rule of the outline.
    Path path(mode);
    path.addPolygon(points);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawRectangle(const Pen &pen, const QRectF &rect)
{
    Primitive p = begin(Primitive::Kind::Rectangle);
    p.pen = pen;
    p.rect = rect;
    Path path;
    path.addRectangle(rect);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::fillRectangle(const Brush &brush, const QRectF &rect)
{
    Primitive p = begin(Primitive::Kind::Rectangle);
    p.brush = brush;
    p.rect = rect;
    Path path;
    path.addRectangle(rect);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawEllipse(const Pen &pen, const QRectF &rect)
{
    Primitive p = begin(Primitive::Kind::Ellipse);
    p.pen = pen;
    p.rect = rect;
    Path path;
    path.addEllipse(rect);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::fillEllipse(const Brush &brush, const QRectF &rect)
{
    Primitive p = begin(Primitive::Kind::Ellipse);
    p.brush = brush;
    p.rect = rect;
    Path path;
    path.addEllipse(rect);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawArc(const Pen &pen, const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    Primitive p = begin(Primitive::Kind::Arc);
    p.pen = pen;
    p.rect = rect;
    // The primitive keeps the caller's clockwise angles; only the outline holds the converted
    // ones.
    p.startAngle = startAngle;
    p.sweepAngle = sweepAngle;
    Path path;
    path.addArc(rect, startAngle, sweepAngle);
    emitVector(std::move(p), path.toQt(), true);
}

void Graphics::drawPie(const Pen &pen, const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    Primitive p = begin(Primitive::Kind::Pie);
    p.pen = pen;
    p.rect = rect;
    p.startAngle = startAngle;
    p.sweepAngle = sweepAngle;
    Path path;
    path.addPie(rect, startAngle, sweepAngle);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::fillPie(const Brush &brush, const QRectF &rect, qreal startAngle, qreal sweepAngle)
{
    Primitive p = begin(Primitive::Kind::Pie);
    p.brush = brush;
    p.rect = rect;
    p.startAngle = startAngle;
    p.sweepAngle = sweepAngle;
    Path path;
    path.addPie(rect, startAngle, sweepAngle);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawBeziers(const Pen &pen, const QPolygonF &points)
{
    // One segment needs a start, two controls and an end.
    if (points.size() < 4)
        return;
    Primitive p = begin(Primitive::Kind::Beziers);
    p.pen = pen;
    p.points = points;
    Path path;
    path.addBeziers(points);
    emitVector(std::move(p), path.toQt(), true);
}

void Graphics::drawCurve(const Pen &pen, const QPolygonF &points, qreal tension)
{
    if (points.size() < 2)
        return;
    Primitive p = begin(Primitive::Kind::Curve);
    p.pen = pen;
    p.points = points;
    // Points and tension describe the curve as asked for; the outline holds it already converted
    // to Bezier segments.
    p.tension = tension;
    Path path;
    path.addCurve(points, tension);
    emitVector(std::move(p), path.toQt(), true);
}

void Graphics::drawClosedCurve(const Pen &pen, const QPolygonF &points, qreal tension)
{
    if (points.size() < 2)
        return;
    Primitive p = begin(Primitive::Kind::ClosedCurve);
    p.pen = pen;
    p.points = points;
    p.tension = tension;
    Path path;
    path.addClosedCurve(points, tension);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::fillClosedCurve(const Brush &brush, const QPolygonF &points, qreal tension, FillMode mode)
{
    if (points.size() < 3)
        return;
    Primitive p = begin(Primitive::Kind::ClosedCurve);
    p.brush = brush;
    p.points = points;
    p.tension = tension;
    Path path(mode);
    path.addClosedCurve(points, tension);
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawPath(const Pen &pen, const Path &path)
{
    Primitive p = begin(Primitive::Kind::Path);
    p.pen = pen;
    // Figures that end where they start were closed; caps go on the others.
    emitVector(std::move(p), path.toQt(), true);
}

void Graphics::fillPath(const Brush &brush, const Path &path)
{
    Primitive p = begin(Primitive::Kind::Path);
    p.brush = brush;
    emitVector(std::move(p), path.toQt(), false);
}

void Graphics::drawImage(const QImage &image, const QRectF &target, const QRectF &source, bool smooth)
{
    Primitive p = begin(Primitive::Kind::Image);
    p.image = image;
    p.rect = target;
    p.sourceRect = source;
    p.smoothImage = smooth;
    // An image has no outline and so bypasses emitVector().
    render(p);
}

TextLayout Graphics::measureString(const QString &text, const Font &font, const QRectF &layout,
                                   const StringFormat &format) const
{
    return layoutText(m_measurer, text, font, layout, format);
}

TextLayout Graphics::drawString(const QString &text, const Font &font, const Brush &brush, const QRectF &layout,
                                const StringFormat &format)
{
    Primitive p = begin(Primitive::Kind::Text);
    p.brush = brush;
    p.rect = layout;
    p.text = text;
    p.font = font;
    p.format = format;
    // Laid out once: render() gets the finished lines, and the caller receives the same layout
    // without measuring again.
    p.layout = layoutText(m_measurer, text, font, layout, format);
    render(p);
    return p.layout;
}

// ---- Raster primitives -------------------------------------------------------------------

void Graphics::gdiFillRect(const QRect &rect, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    Primitive p = begin(Primitive::Kind::GdiFill);
    p.brush = Brush::solid(color);
    p.rect = rect;
    render(p);
}

void Graphics::gdiLine(const QColor &color, int width, const QPoint &from, const QPoint &to)
{
    gdiPolyline(color, width, QPolygon{from, to});
}

void Graphics::gdiPolyline(const QColor &color, int width, const QPolygon &points)
{
    if (points.size() < 2)
        return;
    Primitive p = begin(Primitive::Kind::GdiLines);
    // A width of 0 or less draws as 1, here and for the outlines below.
    p.pen = Pen::of(color, float(std::max(width, 1)));
    p.points = QPolygonF(points);
    render(p);
}

void Graphics::gdiRectangle(const QColor &color, int width, const QRect &rect, std::optional<QColor> fill)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    Primitive p = begin(Primitive::Kind::GdiRectangle);
    p.pen = Pen::of(color, float(std::max(width, 1)));
    // Without a fill the brush keeps its default and only the border is described.
    if (fill)
        p.brush = Brush::solid(*fill);
    p.rect = rect;
    render(p);
}

void Graphics::gdiEllipse(const QColor &color, int width, const QRect &rect, std::optional<QColor> fill)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    Primitive p = begin(Primitive::Kind::GdiEllipse);
    p.pen = Pen::of(color, float(std::max(width, 1)));
    if (fill)
        p.brush = Brush::solid(*fill);
    p.rect = rect;
    render(p);
}

// Translates the flags into a StringFormat, then either measures (DtCalcRect, which draws nothing)
// or draws through drawString(). Returns the area the text takes; overflow, if given, tells
// whether the text went beyond the rectangle.
QRect Graphics::gdiDrawText(const QString &text, const Font &font, const QColor &color, const QRect &rect,
                            unsigned flags, bool *overflow)
{
    // Done before any measuring, so that the marks take no width.
    QString shown = (flags & DtNoPrefix) ? text : stripPrefixes(text);
    StringFormat format;
    format.ellipsis = QStringLiteral("...");
    format.noClip = flags & DtNoClip;
    format.lineLimit = flags & DtEditControl;
    format.trimming = (flags & DtEndEllipsis) ? StringTrimming::EllipsisCharacter : StringTrimming::None;
    format.alignment = (flags & DtCenter) ? StringAlignment::Center
                     : (flags & DtRight)  ? StringAlignment::Far
                                          : StringAlignment::Near;
    const bool single = flags & DtSingleLine;
    if (single) {
        joinLines(shown);
        // Vertical placement only exists for one line.
        format.lineAlignment = (flags & DtVCenter) ? StringAlignment::Center
                             : (flags & DtBottom)  ? StringAlignment::Far
                                                   : StringAlignment::Near;
    }
    // Without DtWordBreak only the breaks in the text itself end a line.
    format.noWrap = single || !(flags & DtWordBreak);

    if (flags & DtCalcRect) {
        // Measuring keeps the width for wrapped text and never limits the height.
        const QRectF layout(rect.left(), rect.top(), format.noWrap ? 0 : rect.width(), 0);
        // Alignment and trimming are switched off to get the full size from the rectangle's
        // corner. Fractions round up: 42.3 x 31 is returned as 43 x 31.
        StringFormat measure = format;
        measure.alignment = StringAlignment::Near;
        measure.lineAlignment = StringAlignment::Near;
        measure.trimming = StringTrimming::None;
        const TextLayout l = layoutText(m_measurer, shown, font, layout, measure);
        if (overflow)
            *overflow = l.bounds.width() > rect.width() || l.bounds.height() > rect.height();
        return QRect(rect.left(), rect.top(), int(std::ceil(l.bounds.width())), int(std::ceil(l.bounds.height())));
    }
    if (!single)
        format.lineAlignment = StringAlignment::Near;
    // Raster calls ignore the world transform.
    const QTransform world = m_state.transform;
    // Text primitives take the transform from the state, so it is set to identity for this one
    // call and put back after it. When it is identity already, the state and its id stay
    // untouched.
    if (!world.isIdentity())
        setTransform(QTransform());
    const TextLayout l = drawString(shown, font, Brush::solid(color), QRectF(rect), format);
    if (!world.isIdentity())
        setTransform(world);
    // Without an ellipsis a long line is not trimmed, so its width is compared as well; the
    // tolerance absorbs rounding.
    if (overflow) {
        *overflow = l.trimmed || (l.lines.empty() && !shown.isEmpty())
            || std::any_of(l.lines.begin(), l.lines.end(),
                           [&](const TextLine &line) { return line.box.width() > rect.width() + 1e-6; });
    }
    return l.bounds.toAlignedRect();
}

// Measures the text as one line, trailing blanks included and ampersands as they stand. The height
// is ascent plus descent, without the extra line spacing that layoutText() uses.
QSize Graphics::gdiTextExtent(const QString &text, const Font &font) const
{
    const FontMetrics fm = m_measurer.metrics(font);
    return QSize(int(std::ceil(m_measurer.advance(font, text))), int(std::ceil(fm.ascent + fm.descent)));
}

void Graphics::gdiTextOut(const QPoint &point, const QString &text, const Font &font, const QColor &color,
                          unsigned align)
{
    StringFormat format;
    format.noClip = true;
    format.noWrap = true;
    // Trailing blanks count, so they shift centred and right-aligned text.
    format.measureTrailingSpaces = true;
    // TaCenter serves as the mask, so the bits of TaRight must lie within it; TaBaseline does the
    // same for TaBottom below.
    const unsigned horizontal = align & TaCenter;
    format.alignment = horizontal == TaCenter ? StringAlignment::Center
                     : horizontal == TaRight  ? StringAlignment::Far
                                              : StringAlignment::Near;
    QPointF origin(point);
    const unsigned vertical = align & TaBaseline;
    // The layout puts the baseline one ascent below its top. With the point at 50 and an ascent of
    // 12, the top goes to 38 and the baseline meets the point.
    if (vertical == TaBaseline)
        origin.ry() -= m_measurer.metrics(font).ascent;
    else if (vertical == TaBottom)
        format.lineAlignment = StringAlignment::Far;
    QString shown = text;
    joinLines(shown); // one line, as the raster call draws it
    const QTransform world = m_state.transform;
    if (!world.isIdentity())
        setTransform(QTransform());
    // The layout of size zero turns the point into the anchor: text 40 wide at x = 100 starts at
    // 80 when centred and at 60 when right-aligned.
    drawString(shown, font, Brush::solid(color), QRectF(origin, QSizeF(0, 0)), format);
    if (!world.isIdentity())
        setTransform(world);
}

} // namespace platform
