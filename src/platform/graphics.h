#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
// std
#include <optional>
#include <vector>

// The drawing surface every overlay, annotation and toolkit painter draws through.
//
// Coordinate space: device pixels of the surface, origin at its top-left, y growing downward.
// Floating-point primitives keep the vector-library conventions the drawing code was written
// against: a pixel's centre lies on integer coordinates (a 1-pixel line at y = 10 covers row 10
// and nothing else), rectangles are (x, y, width, height), angles are degrees turning clockwise
// on screen from the +x axis, dash patterns and arrow caps are in multiples of the pen width.
// The integer gdi* primitives keep the older raster conventions: a rectangle excludes its right
// and bottom edges (build it as QRect(left, top, right - left, bottom - top), never from two
// inclusive corners), a line excludes its last pixel, and the world transform does not apply.
namespace platform {

enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class LineCap { Flat, Square, Round };
enum class FillMode { Alternate, Winding };
// Numbered as the stored settings number them; 2 and 4 smooth, the others draw aliased.
enum class SmoothingMode { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };
// Numbered as stored; 1 and 2 draw glyphs without anti-aliasing.
enum class TextRenderingHint { SystemDefault = 0, SingleBitPerPixelGridFit = 1, SingleBitPerPixel = 2,
                               AntiAliasGridFit = 3, AntiAlias = 4, ClearTypeGridFit = 5 };
enum class ClipMode { Replace, Intersect, Exclude };

// A triangle whose tip sits on the end of the line; the line stops at its base.
struct ArrowCap {
    float width = 3;  // base of the triangle, in pen widths
    float height = 3; // tip to base, in pen widths
    bool filled = true;
    bool operator==(const ArrowCap &) const = default;
};

struct Pen {
    QColor color = Qt::black;
    float width = 1; // pixels; 0 draws the thinnest visible line
    DashStyle dashStyle = DashStyle::Solid;
    std::vector<float> dashPattern; // on, off, ... in pen widths; used by DashStyle::Custom
                                    // (pens thinner than a pixel dash in pixels, so dots stay visible)
    LineCap startCap = LineCap::Flat;
    LineCap endCap = LineCap::Flat;
    std::optional<ArrowCap> startArrow; // replaces startCap when set
    std::optional<ArrowCap> endArrow;
    // Dash lengths in pen widths (dash 3 1, dot 1 1, ...); empty for a solid pen.
    std::vector<float> pattern() const;
    static Pen of(const QColor &color, float width = 1, DashStyle dash = DashStyle::Solid)
    {
        Pen pen;
        pen.color = color;
        pen.width = width;
        pen.dashStyle = dash;
        return pen;
    }
    bool operator==(const Pen &) const = default;
};

enum class HatchStyle { Percent05, Percent60 };
struct Brush {
    enum class Style { Solid, Hatch };
    Style style = Style::Solid;
    QColor color = Qt::black;            // solid colour, or hatch foreground
    QColor background = Qt::transparent; // hatch background
    HatchStyle hatch = HatchStyle::Percent60;
    static Brush solid(const QColor &color)
    {
        Brush brush;
        brush.color = color;
        return brush;
    }
    static Brush hatched(HatchStyle hatch, const QColor &fore, const QColor &back)
    {
        Brush brush;
        brush.style = Style::Hatch;
        brush.color = fore;
        brush.background = back;
        brush.hatch = hatch;
        return brush;
    }
    bool operator==(const Brush &) const = default;
};
// The 8 x 8 cell of a hatch, tiled from the device origin: true where the foreground shows.
bool hatchBit(HatchStyle hatch, int x, int y);

enum class FontUnit { Pixel, Point };
struct Font {
    QString family = QStringLiteral("Segoe UI"); // faces missing here fall back (resolveFontFamily)
    float size = 12;
    FontUnit unit = FontUnit::Pixel; // points are converted at 96 dots per inch
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool antialias = true;
    // The average advance of a character in pixels: 0 keeps the face's own, a positive value
    // stretches or narrows the letters horizontally so that their average advance is this.
    float averageCharWidth = 0;
    qreal pixelSize() const { return unit == FontUnit::Pixel ? size : size * 96.0 / 72.0; }
    static Font of(const QString &family, float pixelSize, bool bold = false)
    {
        Font font;
        font.family = family;
        font.size = pixelSize;
        font.bold = bold;
        return font;
    }
    // A font sized in tenths of a point, as stored in the style settings.
    static Font fromPointTenths(const QString &family, int tenths);
    bool operator==(const Font &) const = default;
};
// The face itself when installed, else DejaVu Sans ("Segoe UI", "Tahoma", "Arial" are not here).
// User-interface thread only (the answers are cached).
QString resolveFontFamily(const QString &family);

enum class StringAlignment { Near = 0, Center = 1, Far = 2 };
enum class StringTrimming { None = 0, Character = 1, EllipsisCharacter = 3 };
struct StringFormat {
    StringAlignment alignment = StringAlignment::Near;     // horizontal
    StringAlignment lineAlignment = StringAlignment::Near; // vertical
    StringTrimming trimming = StringTrimming::None;
    bool noWrap = false;                // break lines only at line breaks
    bool lineLimit = false;             // no partly visible last line (the first line always shows)
    bool noClip = false;                // draw outside the layout rectangle
    bool measureTrailingSpaces = false; // trailing blanks count in a line's width
    QString ellipsis = QStringLiteral("\u2026");
    // The typographic format the drawing code clones: no clipping, whole lines only.
    static StringFormat typographic();
    bool operator==(const StringFormat &) const = default;
};

// Raster text flags, numbered as the stored and documented values (0xA015 = centre, vcentre,
// word break, edit control, end ellipsis).
enum DrawTextFlag : unsigned {
    DtLeft = 0x0, DtCenter = 0x1, DtRight = 0x2, DtVCenter = 0x4, DtBottom = 0x8,
    DtWordBreak = 0x10, DtSingleLine = 0x20, DtNoClip = 0x100, DtCalcRect = 0x400,
    DtNoPrefix = 0x800, DtEditControl = 0x2000, DtEndEllipsis = 0x8000
};
// Anchor of the point given to gdiTextOut.
enum TextAlignFlag : unsigned { TaLeft = 0, TaRight = 2, TaCenter = 6, TaTop = 0, TaBottom = 8, TaBaseline = 24 };

struct FontMetrics {
    qreal ascent = 0;
    qreal descent = 0;
    qreal lineSpacing = 0;
};
// Text measurement, injectable so that layout tests need no real font.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual qreal advance(const Font &font, const QString &text) const = 0; // pixels
    virtual FontMetrics metrics(const Font &font) const = 0;
};

struct TextLine {
    QString text;    // as drawn, ellipsis included
    QRectF box;      // surface coordinates, height = line spacing
    qreal baseline;  // y of the baseline
};
struct TextLayout {
    std::vector<TextLine> lines;
    QRectF bounds;        // union of the line boxes; what measuring returns
    bool trimmed = false; // lines or characters were dropped to fit the rectangle
};
// Lays text out in a rectangle. A zero width (height) means no horizontal (vertical) bound: the
// text then aligns on the rectangle's x (y), as text drawn at a point does.
TextLayout layoutText(const TextMeasurer &measurer, const QString &text, const Font &font,
                      const QRectF &layout, const StringFormat &format);

// Point on the ellipse inscribed in rect in the direction angle (degrees, clockwise from +x).
QPointF ellipsePoint(const QRectF &rect, qreal angle);
// Cubic Bezier points (first point, then three per segment) of a cardinal spline.
QPolygonF cardinalBeziers(const QPolygonF &points, qreal tension, bool closed);

// A figure list with the same angle, curve and fill conventions as the surface.
class Path
{
public:
    explicit Path(FillMode mode = FillMode::Alternate);
    void startFigure(); // the next addition starts a new open figure
    void closeFigure();
    void addLine(const QPointF &from, const QPointF &to); // joined to the open figure
    void addLines(const QPolygonF &points);
    void addArc(const QRectF &rect, qreal startAngle, qreal sweepAngle);
    void addBeziers(const QPolygonF &points); // 1 + 3n points
    void addCurve(const QPolygonF &points, qreal tension = 0.5);
    void addClosedCurve(const QPolygonF &points, qreal tension = 0.5); // closed figures of their own
    void addRectangle(const QRectF &rect);
    void addEllipse(const QRectF &rect);
    void addPolygon(const QPolygonF &points);
    void addPie(const QRectF &rect, qreal startAngle, qreal sweepAngle);
    QPointF lastPoint() const { return m_path.currentPosition(); }
    QRectF bounds() const { return m_path.boundingRect(); }
    bool contains(const QPointF &point) const { return m_path.contains(point); }
    bool isEmpty() const { return m_path.isEmpty(); }
    // The figures as polylines, curves flattened (one polygon per figure, closed ones repeat
    // their first point).
    QList<QPolygonF> flatten() const { return m_path.toSubpathPolygons(); }
    FillMode fillMode() const;
    const QPainterPath &toQt() const { return m_path; }

private:
    void joinTo(const QPointF &point);
    QPainterPath m_path;
    bool m_open = false;
};

// One drawing call as the surface received it, with the state it was drawn in.
struct Primitive {
    enum class Kind { Line, Lines, Polygon, Rectangle, Ellipse, Arc, Pie, Beziers, Curve, ClosedCurve,
                      Path, Text, Image, GdiFill, GdiLines, GdiRectangle, GdiEllipse };
    Kind kind = Kind::Line;
    std::optional<Pen> pen;     // outline or line; absent for fills
    std::optional<Brush> brush; // fill; absent for outlines
    QPolygonF points;           // as given (gdi kinds: integer values)
    QRectF rect;                // as given; text: the layout rectangle; image: the target
    qreal startAngle = 0;
    qreal sweepAngle = 0;
    qreal tension = 0.5;
    QPainterPath outline;       // the figure in surface coordinates (vector kinds)
    bool open = false;          // the outline's figures are open, so line caps apply
    QString text;               // as given
    Font font;
    StringFormat format;
    TextLayout layout;
    QImage image;
    QRectF sourceRect;
    bool smoothImage = false;
    QTransform transform;
    std::optional<QPainterPath> clip; // device coordinates
    SmoothingMode smoothing = SmoothingMode::Default;
    TextRenderingHint textHint = TextRenderingHint::SystemDefault;
    int stateId = 0;                  // changes whenever transform, clip or hints change
};

// The abstract surface. Calls are cheap to record; implementations translate them once.
// Not thread-safe: use it on the thread that owns the paint device.
class Graphics
{
public:
    explicit Graphics(const TextMeasurer &measurer); // the measurer must outlive the surface
    virtual ~Graphics();
    Graphics(const Graphics &) = delete;
    Graphics &operator=(const Graphics &) = delete;

    void setSmoothingMode(SmoothingMode mode);
    SmoothingMode smoothingMode() const { return m_state.smoothing; }
    void setTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint textRenderingHint() const { return m_state.textHint; }
    void save(); // transform, clip and hints
    void restore();
    void setTransform(const QTransform &transform);
    QTransform transform() const { return m_state.transform; }
    void resetTransform() { setTransform(QTransform()); }
    void translate(qreal dx, qreal dy); // applied before the current transform
    void rotate(qreal degrees);         // clockwise on screen
    void rotateAt(qreal degrees, const QPointF &centre);
    void scale(qreal sx, qreal sy);
    // The clip is given in world coordinates and stays where it fell on the device.
    void setClip(const QRectF &rect, ClipMode mode = ClipMode::Replace);
    void setClip(const Path &path, ClipMode mode = ClipMode::Replace);
    void resetClip();

    void drawLine(const Pen &pen, const QPointF &from, const QPointF &to);
    void drawLines(const Pen &pen, const QPolygonF &points); // open polyline
    void drawPolygon(const Pen &pen, const QPolygonF &points);
    void fillPolygon(const Brush &brush, const QPolygonF &points, FillMode mode = FillMode::Alternate);
    void drawRectangle(const Pen &pen, const QRectF &rect);
    void fillRectangle(const Brush &brush, const QRectF &rect);
    void drawEllipse(const Pen &pen, const QRectF &rect);
    void fillEllipse(const Brush &brush, const QRectF &rect);
    void drawArc(const Pen &pen, const QRectF &rect, qreal startAngle, qreal sweepAngle);
    void drawPie(const Pen &pen, const QRectF &rect, qreal startAngle, qreal sweepAngle);
    void fillPie(const Brush &brush, const QRectF &rect, qreal startAngle, qreal sweepAngle);
    void drawBeziers(const Pen &pen, const QPolygonF &points); // 1 + 3n points
    void drawCurve(const Pen &pen, const QPolygonF &points, qreal tension = 0.5);
    void drawClosedCurve(const Pen &pen, const QPolygonF &points, qreal tension = 0.5);
    void fillClosedCurve(const Brush &brush, const QPolygonF &points, qreal tension = 0.5,
                         FillMode mode = FillMode::Alternate);
    void drawPath(const Pen &pen, const Path &path);
    void fillPath(const Brush &brush, const Path &path);
    void drawImage(const QImage &image, const QRectF &target, const QRectF &source, bool smooth = false);

    // Text laid out in a rectangle (see layoutText); returns the layout, whose bounds are what
    // measureString gives for the same arguments.
    TextLayout measureString(const QString &text, const Font &font, const QRectF &layout,
                             const StringFormat &format = {}) const;
    TextLayout drawString(const QString &text, const Font &font, const Brush &brush, const QRectF &layout,
                          const StringFormat &format = {});

    void gdiFillRect(const QRect &rect, const QColor &color);
    void gdiLine(const QColor &color, int width, const QPoint &from, const QPoint &to);
    void gdiPolyline(const QColor &color, int width, const QPolygon &points);
    // Outline inside the rectangle; the interior is filled when fill is given.
    void gdiRectangle(const QColor &color, int width, const QRect &rect, std::optional<QColor> fill = {});
    void gdiEllipse(const QColor &color, int width, const QRect &rect, std::optional<QColor> fill = {});
    // Draws text in rect with DrawTextFlag flags, or only measures it with DtCalcRect; returns the
    // rectangle the text occupies (for DtCalcRect: rect's left and top, the text's width and height).
    // overflow, when given, tells whether the text as laid out did not fit rect: a line dropped,
    // a line cut or a line wider than rect.
    QRect gdiDrawText(const QString &text, const Font &font, const QColor &color, const QRect &rect,
                      unsigned flags, bool *overflow = nullptr);
    QSize gdiTextExtent(const QString &text, const Font &font) const;
    void gdiTextOut(const QPoint &point, const QString &text, const Font &font, const QColor &color,
                    unsigned align = TaLeft | TaTop);

    const TextMeasurer &measurer() const { return m_measurer; }

    // The device pixels painted so far under rect (surface coordinates), opaque, as large as
    // rect; black where rect leaves the device. The base has no device: all black.
    virtual QImage readBack(const QRect &rect);

protected:
    virtual void render(const Primitive &primitive) = 0;

private:
    struct State {
        QTransform transform;
        std::optional<QPainterPath> clip;
        SmoothingMode smoothing = SmoothingMode::Default;
        TextRenderingHint textHint = TextRenderingHint::SystemDefault;
        int id = 0;
    };
    Primitive begin(Primitive::Kind kind) const;
    void emitVector(Primitive primitive, QPainterPath outline, bool open);
    void stateChanged();

    const TextMeasurer &m_measurer;
    State m_state;
    std::vector<State> m_saved;
    int m_nextStateId = 1;
};

} // namespace platform
