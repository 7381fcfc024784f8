// CAnnoEx: the drawing half of the class (lines, texts and labels, anchors, handles, colours,
// the shutter tint, the angle arc and the dimension line). Apart from anno_ex.cpp because it
// is the half that knows the drawing surface.
#include "anno/core/anno_ex.h"

// std
#include <algorithm>
#include <cmath>
#include <span>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_shown_labels.h"
#include "anno/core/anno_view_data.h"
#include "anno/core/recorded_segment_grid.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "platform/recording_graphics.h"
#include "ui/my_global_data.h"

namespace geo = annogeometry;

namespace {

// Ends further apart than this on either axis are not drawn: such a line comes from a point
// the mapping threw far off the display.
constexpr float kFarApart = 20000;

// A point is 1/72 inch, so at 96 dots an inch 9 points make 12 pixels.
constexpr float kPixelsPerPoint = 96.0f / 72.0f;
// The dark rim around a label: wide enough that a white line beside it stays apart from the
// letters, translucent enough that the image still shows through.
constexpr float kHaloWidth = 3.0f;
// About three quarters opaque. It holds only while the annotation is not faded: HaloColor lets the
// fade put FadeAlpha in its place.
constexpr int kHaloAlpha = 190;

// The interface's font ratio ("FontSizeRatio", carried by the style record) as every
// interface font takes it.
float FontRatio()
{
    // Without the process objects there is no configuration to ask, so texts take their plain
    // size.
    if (!ProcessObjectsExist())
        return 1.0f;
    return CMyGlobalData::ClampScale(theConfigManager().GetUserParam()->Config.StyleInfo.ScaleValue);
}

// A rounded bar as high as the text box B plus 2 and extra, under B: the label's background.
void drawTextBar(platform::Graphics &graphics, const QRectF &B, const QColor &colour, float extra)
{
    // Round caps reach half the pen's width past each end, so the line itself is drawn shorter
    // than the bar. For a box 40 wide and 14 high with no extra, W is 16: the line runs from x + 4
    // to x + 36 and the caps carry the bar from x - 4 to x + 44. An extra of 6 adds 3 on every
    // side without moving the line.
    platform::Pen bar = platform::Pen::of(colour, float(B.height()) + 2 + extra);
    bar.startCap = bar.endCap = platform::LineCap::Round;
    const qreal W = float(B.height()) + 2;
    graphics.drawLine(bar, QPointF(B.x() + W / 4, B.y() + W / 2), QPointF(B.x() + W / 4 + B.width() - W / 2, B.y() + W / 2));
}

// Float holds whole numbers exactly up to 16777216, far beyond kFarApart, so display coordinates
// lose nothing here.
QPointF f(int x, int y)
{
    return QPointF(float(x), float(y));
}

QPoint truncated(QPointF p)
{
    return QPoint(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

// The range is checked before the cast, so a number outside 0 to 4 gives a solid line and not an
// enum value without a name.
platform::DashStyle dashOf(int dash)
{
    return dash >= 0 && dash <= 4 ? platform::DashStyle(dash) : platform::DashStyle::Solid;
}

// Copies the points one by one in their order, so that the integer overloads can share the
// floating-point drawing methods; an empty polygon gives an empty one.
QPolygonF floats(const QPolygon &points)
{
    QPolygonF out;
    out.reserve(points.size());
    for (const QPoint &p : points)
        out << f(p.x(), p.y());
    return out;
}

} // namespace

// --- the drawing pass ---

namespace {

// The recorded segments by place while an annotation's DrawNumberedAnchors runs, for the hit
// tests it makes. Painting is on the user-interface thread only.
struct SegmentGridInUse {
    // The annotation whose recorded points the grid was built from. HitTestRecordedSegments
    // compares it with itself, so that one annotation's grid never answers for another.
    const CAnnoEx *owner = nullptr;
    const RecordedSegmentGrid *grid = nullptr;
};
// Points to a grid on the stack of DrawNumberedAnchors, so it must be put back before that grid is
// gone; both pointers are null while no such call runs.
SegmentGridInUse g_segmentGrid;

} // namespace

// True when the point lies within 2 of a segment between two consecutive recorded points.
// DrawNumberedAnchors calls it for each place it tries for a number, which is why it looks for a
// grid before scanning the whole list.
bool CAnnoEx::HitTestRecordedSegments(int x, int y)
{
    const std::vector<QPointF> &recorded = RecordedPointList();
    const auto touches = [&](size_t j) {
        // Needs j + 1 to be a valid index: a segment is known by the index of its first point.
        return PointToSegmentDistanceF(x, y, recorded[j], recorded[j + 1], false) <= 2;
    };
    const RecordedSegmentGrid *grid = g_segmentGrid.owner == this ? g_segmentGrid.grid : nullptr;
    // The grid answers only for places inside the area it was built for. Elsewhere the scan below
    // must run, or a segment there would go unnoticed.
    if (grid && grid->covers(x, y)) {
        const std::span<const uint32_t> near = grid->near(x, y);
        return std::any_of(near.begin(), near.end(), touches);
    }
    // Written as j + 1 < size because size - 1 would wrap round to a huge number for an empty
    // list. With no point or only one there is no segment and the answer is false.
    for (size_t j = 0; j + 1 < recorded.size(); ++j) {
        if (touches(j))
            return true;
    }
    return false;
}

// The usual way from a stored colour to one ready for a pen or brush: the fade is already in it.
QColor CAnnoEx::FadedColor(platform::ColorRef color) const
{
    QColor c = platform::colorFromRef(color);
    ApplyFadeAlpha(c);
    return c;
}

// The alpha is replaced, not multiplied, so applying the fade twice gives the same as once.
// DrawLineF relies on this: it fades its colour and then hands the pen to DrawLineWithPen, which
// fades it again. It also means that a faded annotation overrides whatever alpha the caller asked
// for.
void CAnnoEx::ApplyFadeAlpha(QColor &color) const
{
    if (IsFaded())
        color.setAlpha(FadeAlpha);
}

// The lower limit applies to the points before the font ratio and the factor, so a factor below 1,
// such as the 0.7 of the numbered anchors, can still go under it. Measuring and drawing must both
// take their font from here with the same arguments, or the bars behind the texts no longer fit
// the letters.
platform::Font CAnnoEx::TextFont(float factor, bool bold) const
{
    // The stored size is in tenths of a point and the back buffers have 96 dots an inch: read
    // as pixels, the shipped 6 points gave texts 6 pixels high.
    const float points = std::max(float(FontSize) / 12.0f * Scale, LabelMinimumPoints);
    return platform::Font::of(FontName, points * kPixelsPerPoint * FontRatio() * factor, bold);
}

// Where a text should wait to be painted over the lines. The annotation's own list, which
// PaintView sets for a draw outside a pass or for a layout trial, goes before the view's list;
// null means that nobody collects texts and they are painted at once.
std::vector<std::function<void(platform::Graphics &)>> *CAnnoEx::TextsLater() const
{
    if (m_ownTexts)
        return m_ownTexts;
    return ViewData ? ViewData->DeferredLabels : nullptr;
}

void CAnnoEx::PaintLabel(platform::Graphics &graphics, std::function<void(platform::Graphics &)> paint) const
{
    // By the time the list is run, the surface may have another transform or other rendering
    // hints, so the paint is wrapped with those in force now.
    if (auto *later = TextsLater())
        later->push_back(InStateOf(graphics, std::move(paint)));
    else
        paint(graphics);
}

QColor CAnnoEx::HaloColor() const
{
    QColor halo(0, 0, 0, kHaloAlpha);
    ApplyFadeAlpha(halo);
    return halo;
}

// One format for measuring and drawing alike. The line is centred vertically because TextLayoutAt
// gives a layout without height: the origin is the middle of the line, not its top.
platform::StringFormat CAnnoEx::TextFormat() const
{
    platform::StringFormat format = platform::StringFormat::typographic();
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    format.alignment = TextAlignment;
    format.lineAlignment = platform::StringAlignment::Center;
    format.noWrap = true; // a label is one line: too long, it is cut, never wrapped
    return format;
}

// The layout is as wide as the display and laid so that the alignment falls on the origin. With a
// display 800 wide and an origin at x 300, near alignment gives 300 to 1100, centre gives -100 to
// 700 and far gives -500 to 300. With no valid display the width is 0 and x stays the origin's in
// all three cases.
QRectF CAnnoEx::TextLayoutAt(QPointF origin) const
{
    qreal width = 0;
    if (ViewData && geo::IsValidRect(ViewData->DisplayRect))
        width = ViewData->DisplayRect.width();
    qreal x = origin.x();
    if (TextAlignment == platform::StringAlignment::Center)
        x -= width / 2;
    else if (TextAlignment == platform::StringAlignment::Far)
        x -= width;
    return QRectF(x, origin.y(), width, 0);
}

// --- anchors ---

bool CAnnoEx::DrawGuideAnchors(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    // False tells the caller that nothing was drawn: without valid rectangles image points cannot
    // be mapped to the display.
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const platform::Brush brush = platform::Brush::solid(QColor(0, 255, 0, AlphaOfTransparencyF(AnchorTransparency)));
    const float s = GetAnchorSize();
    for (int i = 0; i < GetPointCount(); ++i) {
        // Listed points get no handle here, just as they get no number in DrawNumberedAnchors.
        if (IsIndexListed(i))
            continue;
        const QPoint p = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        graphics.fillEllipse(brush, QRectF(float(p.x()) - s / 2, float(p.y()) - s / 2, s, s));
    }
    return true;
}

bool CAnnoEx::DrawGuideAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    return WithOwnRendering(graphics, [&] { return DrawGuideAnchors(graphics, display, image); });
}

// Works in two rounds. The first maps the points, measures the numbers and joins the areas they
// may need, because the grid over the recorded segments has to know its whole reach before it is
// built. The second draws each handle and looks for a place for its number beside the handle that
// no recorded segment touches, falling back to the right of the handle.
bool CAnnoEx::DrawNumberedAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (Points.empty() || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    QColor handleColor = platform::colorFromRef(AnchorColor);
    handleColor.setAlpha(AlphaOfTransparencyF(AnchorTransparency));
    const platform::Brush handle = platform::Brush::solid(handleColor);
    const platform::Font font = TextFont(0.7f, true);
    const platform::StringFormat format = TextFormat();
    const platform::Brush text = platform::Brush::solid(FadedColor(ViewData ? ViewData->NumberColor : 0xFFFFFF));
    // A third of the anchor size but at least 8: an anchor size of 30 gives 10, one of 18 gives 8
    // and not 6.
    const float s = std::max(GetAnchorSize() / 3, 8.0f);
    // A reference to the live list, while the grid keeps indices into it. Nothing in this method
    // may record points as long as the grid is in use, or the indices stop matching.
    const std::vector<QPointF> &recorded = RecordedPointList();

    // Each handle, its number and how far the number stands from it.
    struct Numbered {
        // The handle's centre on the display.
        QPoint S;
        QString label;
        // The measured width of the number.
        float w = 0;
        // The distance from the handle's centre to the number's place: with a number 10 wide and
        // handles of 8 it is 13.
        float r = 0;
    };
    std::vector<Numbered> numbered;
    QRectF reach; // where the numbers may go
    for (int i = 0; i < GetPointCount(); ++i) {
        // A class may count points it keeps elsewhere (GetPoint answers for them) or not yet.
        const QPoint *point = GetPoint(i);
        if (IsIndexListed(i) || !point)
            continue;
        Numbered n;
        n.S = geo::ImageToScreenPoint(point->x(), point->y(), display, image);
        // Counted from what is kept, not from i, so skipped points leave no gap: of three points
        // with the second listed, the first and third are numbered 1 and 2.
        n.label = QString::number(numbered.size() + 1);
        n.w = float(graphics.measureString(n.label, font, TextLayoutAt(f(n.S.x(), n.S.y())), format).bounds.width());
        n.r = n.w / 2 + s;
        // Each place tried lies n.r from the handle, so a square of this half side holds them all,
        // with 2 to spare.
        const double around = std::fabs(double(n.r)) + 2;
        reach |= QRectF(n.S.x() - around, n.S.y() - around, 2 * around, 2 * around);
        numbered.push_back(std::move(n));
    }
    // A collecting figure of many points records about as many segments: each number looks at
    // the segments near its place, not at all of them.
    const RecordedSegmentGrid grid(recorded, reach, std::max(0.0f, GetAnchorSize() / 2.0f - 2.0f), 4.0f,
                                   9 * numbered.size());
    // The former value is kept rather than assumed empty, so that a numbering started within
    // another gives the outer one its grid back.
    const SegmentGridInUse outer = g_segmentGrid;
    g_segmentGrid = {this, &grid};
    // Restores the global on every way out. It is declared after the grid and is therefore
    // destroyed before it, so the global never points to a grid that is gone.
    const struct GridInUse {
        SegmentGridInUse outer;
        ~GridInUse() { g_segmentGrid = outer; }
    } inUse {outer};
    // Kept outside the loop and cleared for each number, so that its memory is used again.
    std::vector<size_t> touched;
    constexpr size_t kTangle = 64;

    for (const Numbered &n : numbered) {
        const QPoint S = n.S;
        const QRectF square(float(S.x()) - s / 2, float(S.y()) - s / 2, s, s);
        // Shapes other than 0 and 1 draw no handle, but the number still appears.
        if (AnchorShape == 0)
            graphics.fillRectangle(handle, square);
        else if (AnchorShape == 1)
            graphics.fillEllipse(handle, square);

        const QPointF origin = f(S.x(), S.y());
        // The default place, straight to the right of the handle. It is tested first, and the
        // other places are tried only if some segment touches it.
        const QPoint T(S.x() + geo::truncToInt(n.r), S.y());
        // The recorded segments the default place touches, in their order. Where more segments
        // pass near it than a drawn figure brings together, or more than the grid could hold at
        // all, the place lies in a tangle that no place around it clears: the number keeps its
        // default place, so that numbering costs the same per point at any count.
        touched.clear();
        // The same distance test as HitTestRecordedSegments, but the indices are wanted here: each
        // touching segment gives a direction from which other places are tried.
        const auto touches = [&](size_t j) {
            return PointToSegmentDistanceF(T.x(), T.y(), recorded[j], recorded[j + 1], false) <= 2;
        };
        // Inside the grid the number of nearby segments decides; outside it the whole list would
        // have to be scanned, so its length decides. 65 points make 64 segments, hence the 1 added
        // to kTangle.
        const auto tangled = [&](QPoint at) {
            return grid.covers(at.x(), at.y()) ? grid.near(at.x(), at.y()).size() > kTangle
                                               : recorded.size() > kTangle + 1;
        };
        // In a tangle the list stays empty, so the search below does nothing and the default place
        // is taken.
        if (!tangled(T)) {
            if (grid.covers(T.x(), T.y())) {
                for (const uint32_t j : grid.near(T.x(), T.y())) {
                    if (touches(j))
                        touched.push_back(j);
                }
            } else {
                for (size_t j = 0; j + 1 < recorded.size(); ++j) {
                    if (touches(j))
                        touched.push_back(j);
                }
            }
        }
        // A place among so many lines that the first few segments give none is a tangle no
        // place clears: the number keeps its default place rather than trying them all.
        constexpr size_t kMostTried = 32;
        if (touched.size() > kMostTried)
            touched.resize(kMostTried);
        bool placed = false;
        QPointF P = origin;
        for (const size_t j : touched) {
            const double theta = GetLineAngleF(origin, recorded[j + 1]);
            // Eight places 45 degrees apart, beginning half a turn from the direction of the
            // segment's end. For a theta of 90 the angles are -90, -135, -180, -225, 90, 45, 0 and
            // -45. The order decides which of several free places wins.
            for (int a : {180, 225, 270, 315, 0, 45, 90, 135}) {
                const QPoint C = truncated(GetPointOnCircleF(float(theta - a), origin.x(), origin.y(), n.r));
                // The tangle test comes first, so that the hit test never runs among very many
                // segments. The truncated point is tested, and that same point is used, so the
                // answer holds for the place actually taken.
                if (!tangled(C) && !HitTestRecordedSegments(C.x(), C.y())) {
                    P = f(C.x(), C.y());
                    placed = true;
                    break;
                }
            }
            // The first free place ends the search through the other segments too.
            if (placed)
                break;
        }
        // Reached when nothing touches the default place, when it lies in a tangle and when every
        // place tried was taken.
        if (!placed)
            P = QPointF(float(S.x()) + n.w / 2 + s, float(S.y()));
        graphics.drawString(n.label, font, text, TextLayoutAt(P), format);
    }
    return true;
}

bool CAnnoEx::DrawNumberedAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                                      const platform::Rect &image)
{
    return WithOwnRendering(graphics, [&] { return DrawNumberedAnchors(graphics, display, image); });
}

// Lends the surface this annotation's smoothing and text hint for one drawing and gives the
// surface its former state back, whatever the drawing answers. The OnDC variants go through here;
// the plain ones draw with the settings they find.
bool CAnnoEx::WithOwnRendering(platform::Graphics &graphics, const std::function<bool()> &draw) const
{
    graphics.save();
    graphics.setSmoothingMode(SmoothingMode);
    graphics.setTextRenderingHint(TextRenderingHint);
    const bool drawn = draw();
    graphics.restore();
    return drawn;
}

// --- lines ---

void CAnnoEx::DrawLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::ColorRef color, int alpha,
                        float width, int dash)
{
    // The alpha given here replaces the colour's own and is held to 0 to 255, but a faded
    // annotation still gets FadeAlpha. The pen is a local one because DrawLineWithPen may change
    // its colour.
    QColor c = platform::colorFromRef(color);
    c.setAlpha(std::clamp(alpha, 0, 255));
    ApplyFadeAlpha(c);
    platform::Pen pen = platform::Pen::of(c, width, dashOf(dash));
    DrawLineWithPen(graphics, p1, p2, pen);
}

void CAnnoEx::DrawLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, platform::ColorRef color,
                       int alpha, float width, int dash)
{
    DrawLineF(graphics, f(x1, y1), f(x2, y2), color, alpha, width, dash);
}

// Unlike DrawLineF it takes no alpha of its own: the opacity is what the colour yields, or
// FadeAlpha when faded.
void CAnnoEx::DrawLineARGB(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::ColorRef color, float width,
                           int dash)
{
    platform::Pen pen = platform::Pen::of(FadedColor(color), width, dashOf(dash));
    DrawLineWithPen(graphics, p1, p2, pen);
}

void CAnnoEx::DrawLineARGBInt(platform::Graphics &graphics, int x1, int y1, int x2, int y2, platform::ColorRef color,
                              float width, int dash)
{
    DrawLineARGB(graphics, f(x1, y1), f(x2, y2), color, width, dash);
}

// Colour and thickness come from the annotation's own style; only the dash is the caller's.
void CAnnoEx::DrawStyledLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, int dash)
{
    DrawLineARGB(graphics, p1, p2, LineColor, float(Thickness), dash);
}

void CAnnoEx::DrawStyledLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, int dash)
{
    DrawStyledLineF(graphics, f(x1, y1), f(x2, y2), dash);
}

// The common end of the single-line methods. The line is recorded before it is drawn, so that hit
// tests find what is on the display. The pen is the caller's and keeps the faded colour
// afterwards.
void CAnnoEx::DrawLineWithPen(platform::Graphics &graphics, QPointF p1, QPointF p2, platform::Pen &pen)
{
    // Such a line is not recorded either, so nothing unseen can be hit. The limit itself still
    // passes: a difference of 20000 is drawn, one of 20001 is not.
    if (std::abs(p1.x() - p2.x()) > kFarApart || std::abs(p1.y() - p2.y()) > kFarApart)
        return;
    RecordPoints(QPolygonF {p1, p2});
    ApplyFadeAlpha(pen.color);
    graphics.drawLine(pen, p1, p2);
}

// A chain of lines is recorded and drawn as a whole, without the distance test that
// DrawLineWithPen makes for a single line.
void CAnnoEx::DrawLinesF(platform::Graphics &graphics, const QPolygonF &points, platform::ColorRef color, int alpha,
                         float width, int dash)
{
    QColor c = platform::colorFromRef(color);
    c.setAlpha(std::clamp(alpha, 0, 255));
    ApplyFadeAlpha(c);
    RecordPoints(points);
    graphics.drawLines(platform::Pen::of(c, width, dashOf(dash)), points);
}

void CAnnoEx::DrawLines(platform::Graphics &graphics, const QPolygon &points, platform::ColorRef color, int alpha,
                        float width, int dash)
{
    DrawLinesF(graphics, floats(points), color, alpha, width, dash);
}

void CAnnoEx::DrawLinesARGB(platform::Graphics &graphics, const QPolygonF &points, platform::ColorRef color,
                            float width, int dash)
{
    RecordPoints(points);
    graphics.drawLines(platform::Pen::of(FadedColor(color), width, dashOf(dash)), points);
}

void CAnnoEx::DrawLinesARGBInt(platform::Graphics &graphics, const QPolygon &points, platform::ColorRef color,
                               float width, int dash)
{
    DrawLinesARGB(graphics, floats(points), color, width, dash);
}

void CAnnoEx::DrawStyledLines(platform::Graphics &graphics, const QPolygonF &points, int dash)
{
    DrawLinesARGB(graphics, points, LineColor, float(Thickness), dash);
}

void CAnnoEx::DrawStyledLinesInt(platform::Graphics &graphics, const QPolygon &points, int dash)
{
    DrawStyledLines(graphics, floats(points), dash);
}

// As with DrawLineWithPen, a faded annotation changes the colour of the caller's pen.
void CAnnoEx::DrawLinesWithPen(platform::Graphics &graphics, const QPolygonF &points, platform::Pen &pen)
{
    RecordPoints(points);
    ApplyFadeAlpha(pen.color);
    graphics.drawLines(pen, points);
}

// The pen is constant and used as it comes, so the caller must have put the fade in its colour
// already.
void CAnnoEx::DrawPolygonWithPen(platform::Graphics &graphics, const QPolygonF &points, const platform::Pen &pen)
{
    RecordPoints(points);
    graphics.drawPolygon(pen, points);
}

// The given points are recorded, not the curve drawn through them: hit tests work on the straight
// chords between those points. The pen must already carry the fade.
void CAnnoEx::DrawCurveWithPen(platform::Graphics &graphics, const QPolygonF &points, const platform::Pen &pen)
{
    RecordPoints(points);
    graphics.drawCurve(pen, points);
}

// --- texts and labels ---

QSizeF CAnnoEx::MeasureTextF(platform::Graphics &graphics, const QString &text)
{
    // Only the size is wanted, so any origin would do; font and format are those the drawing
    // methods use, which makes the size valid for them.
    return graphics.measureString(text, TextFont(), TextLayoutAt(QPointF(0, 0)), TextFormat()).bounds.size();
}

QSize CAnnoEx::MeasureText(platform::Graphics &graphics, const QString &text)
{
    const QSizeF size = MeasureTextF(graphics, text);
    return QSize(geo::truncToInt(size.width()), geo::truncToInt(size.height()));
}

platform::Rect CAnnoEx::DrawTextF(platform::Graphics &graphics, QPointF origin, const QString &text)
{
    // The text is measured now, because the caller needs its box at once, but may be painted
    // later. The lambda therefore takes everything by value, with the colours worked out
    // beforehand: a later change of the fade or of the style does not reach a waiting text.
    const platform::Font font = TextFont();
    const platform::StringFormat format = TextFormat();
    const QRectF layout = TextLayoutAt(origin);
    const QRectF B = TextBoundsAt(graphics, origin, text);
    PaintLabel(graphics, [=, halo = HaloColor(), colour = FadedColor(FontColor)](platform::Graphics &g) {
        drawTextBar(g, B, halo, 0);
        g.drawString(text, font, platform::Brush::solid(colour), layout, format);
    });
    return geo::toRect(B);
}

platform::Rect CAnnoEx::DrawText(platform::Graphics &graphics, int x, int y, const QString &text)
{
    return DrawTextF(graphics, f(x, y), text);
}

QRectF CAnnoEx::TextBoundsAt(platform::Graphics &graphics, QPointF origin, const QString &text) const
{
    return graphics.measureString(text, TextFont(), TextLayoutAt(origin), TextFormat()).bounds;
}

// Target and origin are the same place, so there is no leader unless the label is shown away from
// its origin.
platform::Rect CAnnoEx::DrawLabelBody(platform::Graphics &graphics, QPointF origin, const QString &text)
{
    return DrawValueLabel(graphics, origin, origin, text, LeaderKind::None);
}

platform::Rect CAnnoEx::DrawValueLabel(platform::Graphics &graphics, QPointF target, QPointF origin,
                                       const QString &text, LeaderKind leader)
{
    // The one place where value labels are made; what it does depends on the pass. The Figure pass
    // only counts and notes the labels. The Shown pass asks m_shownLabels for a free place. The
    // Given pass keeps the origin. On top of that, m_holdLabels decides whether leader and body
    // are painted now or handed to PaintView.
    const QRectF letters = TextBoundsAt(graphics, origin, text);
    // Nothing is drawn, so the figure that ReadFigure collects has no value labels in it, and they
    // do not have to keep clear of themselves. The target is kept for SetNamedPlaces.
    if (m_labelPass == LabelPass::Figure) {
        ++m_figureLabels;
        m_figureNames.push_back(target);
        return geo::toRect(letters);
    }
    QPointF offset;
    // A turned surface draws a turned piece, whose labels turn with it.
    if (m_labelPass == LabelPass::Shown && m_shownLabels && graphics.transform().isIdentity())
        offset = m_shownLabels->Place(geo::LabelBoxAbout(letters), target);
    // Origin and box move by the same offset, so the letters keep their place on the bar.
    const QPointF shown = origin + offset;
    const QRectF B = letters.translated(offset);
    // A held label still leaves an entry, with empty paints: PaintView pairs the labels of two
    // draws by their index, and a missing entry would give every later label its neighbour's
    // paint.
    if (m_labelPass == LabelPass::Shown && m_shownLabels && !m_shownLabels->Shows(geo::LabelBoxAbout(B))) {
        // None of its figure shows: nor does it, nor anything to hit.
        if (m_holdLabels)
            m_heldLabels.push_back({geo::LabelBoxAbout(letters), target, [](platform::Graphics &) { },
                                    std::make_shared<std::function<void(platform::Graphics &)>>(
                                        [](platform::Graphics &) { })});
        return platform::Rect();
    }
    // An offset arises only in the Shown pass with m_shownLabels present, so the pointer needs no
    // further test here.
    if (!offset.isNull()) {
        // Shown away from its place: joined to its figure, whatever it names.
        target = m_shownLabels->OnFigure(target);
        if (leader == LeaderKind::None)
            leader = LeaderKind::Curve;
    }

    platform::Pen leaderPen = platform::Pen::of(FadedColor(LineColor), 0.5f, platform::DashStyle::Dot);
    QPolygonF curve;
    // Guards the held leaders and the curve, which do not go through DrawLineWithPen and its own
    // distance test.
    const bool near = std::abs(target.x() - shown.x()) < kFarApart && std::abs(target.y() - shown.y()) < kFarApart;
    if (leader == LeaderKind::Curve && near) {
        const double theta = GetLineAngleF(target, shown);
        // A fifth of the leader's length, at most 30: a leader of 100 gives 20, and from 150 on it
        // stays 30.
        const float L = float(std::min(GetPixelDistanceF(target, shown) / 5, 30.0));
        // The control points turn off the leader's direction by quadrant (the first that holds
        // wins at a boundary), so that the leader bends the same way around the label.
        double a1 = theta - 45, a2 = theta + 45;
        // For a theta of 60 the control points go to 105 + 180 and 15 + 180 degrees, for 120 to 75
        // + 180 and 165 + 180. A theta of exactly 90 or 270 takes this branch, one of exactly 180
        // does not.
        if (theta <= 90 || (theta > 180 && theta <= 270)) {
            a1 = theta + 45;
            a2 = theta - 45;
        }
        // One cubic curve: start, two control points and end. With a null or short distance L
        // shrinks too, so the control points stay close to the ends.
        curve = {target, GetPointOnCircleF(float(a1 + 180), target.x(), target.y(), L),
                 GetPointOnCircleF(float(a2 + 180), shown.x(), shown.y(), L), shown};
    } else if (leader == LeaderKind::Arrow) {
        // The cap sits at the start because the leader is drawn from the target to the label: the
        // arrow points at what is named.
        leaderPen.startArrow = platform::ArrowCap {3, 3, true};
    }

    // The body: a line as thick as the text with round caps, a bar with rounded ends behind it,
    // in a dark rim that keeps the lines around it apart from the letters.
    const platform::Font font = TextFont();
    const platform::StringFormat format = TextFormat();
    const QRectF layout = TextLayoutAt(shown);
    const QColor line = FadedColor(LineColor);
    const qreal W = B.height() + 2;
    // The centre line of the bar, the same as drawTextBar uses, so that hit tests find the label
    // as well. It is recorded even if the body is only painted later.
    RecordPoints(QPolygonF {QPointF(B.x() + W / 4, B.y() + W / 2), QPointF(B.x() + W / 4 + B.width() - W / 2, B.y() + W / 2)});
    QColor textColor = FadedColor(FontColor);
    // The letters stand on a bar in the line colour. With letters of 255, 255, 0 on a bar of 255,
    // 255, 60 the channels differ by 60, the similarity is 92, and the letters turn to 0, 0, 255.
    if (IsSimilarColor(textColor, line))
        textColor = InvertColor(textColor);
    // The order matters: the rim lies under the bar and the bar under the letters. The rim's pen
    // is 6 wider, which leaves kHaloWidth showing on each side.
    auto body = [=, halo = HaloColor()](platform::Graphics &g) {
        drawTextBar(g, B, halo, 2 * kHaloWidth);
        drawTextBar(g, B, line, 0);
        g.drawString(text, font, platform::Brush::solid(textColor), layout, format);
    };

    if (m_holdLabels) {
        const bool arrow = leader == LeaderKind::Arrow && near;
        // The body is shared between the list of texts and the held label. PaintView can then
        // exchange or empty it after it was queued, while its turn among the other texts stays the
        // same.
        auto slot = std::make_shared<std::function<void(platform::Graphics &)>>(InStateOf(graphics, std::move(body)));
        if (auto *later = TextsLater())
            later->push_back([slot](platform::Graphics &g) { (*slot)(g); });
        // Keeps the box at the label's given place, not the shifted one, since PaintView asks for
        // a place with it. The leader waits apart from the body because it must be painted under
        // all of the texts.
        m_heldLabels.push_back({geo::LabelBoxAbout(letters), target, InStateOf(graphics, [=](platform::Graphics &g) {
                                    if (!curve.isEmpty())
                                        g.drawBeziers(leaderPen, curve);
                                    else if (arrow)
                                        g.drawLine(leaderPen, target, shown);
                                }),
                                std::move(slot)});
        return geo::toRect(B);
    }
    // The leader goes first, so that the body covers its end.
    if (!curve.isEmpty())
        graphics.drawBeziers(leaderPen, curve);
    else if (leader == LeaderKind::Arrow)
        DrawLineWithPen(graphics, target, shown, leaderPen);
    PaintLabel(graphics, std::move(body));
    return geo::toRect(B);
}

platform::Rect CAnnoEx::DrawLabelBoxF(platform::Graphics &graphics, QPointF target, QPointF origin, const QString &text)
{
    // A target of exactly 0, 0 counts as none given: the leader then has no length and nothing
    // shows of it.
    if (target == QPointF(0, 0))
        target = origin;
    return DrawValueLabel(graphics, target, origin, text, LeaderKind::Curve);
}

platform::Rect CAnnoEx::DrawLabelBox(platform::Graphics &graphics, int tx, int ty, int ox, int oy, const QString &text)
{
    return DrawLabelBoxF(graphics, f(tx, ty), f(ox, oy), text);
}

platform::Rect CAnnoEx::DrawLeaderLabelF(platform::Graphics &graphics, QPointF target, QPointF origin,
                                         const QString &text)
{
    // The same rule as in DrawLabelBoxF; without it an arrow would run to the corner of the
    // display.
    if (target == QPointF(0, 0))
        target = origin;
    return DrawValueLabel(graphics, target, origin, text, LeaderKind::Arrow);
}

platform::Rect CAnnoEx::DrawLeaderLabel(platform::Graphics &graphics, int tx, int ty, int ox, int oy,
                                        const QString &text)
{
    return DrawLeaderLabelF(graphics, f(tx, ty), f(ox, oy), text);
}

// --- the paint of a view ---

namespace {

// Measures as the surface it stands in for and keeps nothing of what is drawn on it.
class DiscardingGraphics : public platform::Graphics {
public:
    using Graphics::Graphics;

protected:
    // Drawing needs no result here: the surface is used to run OnDraw for its layout alone.
    void render(const platform::Primitive &) override { }
};

} // namespace

// Takes transform, smoothing and text hint as they are now and sets them around the paint when it
// runs, whenever that is. Save and restore keep the surface unchanged for the next paint in the
// list. The clip is not carried along: the one in force at painting time holds.
std::function<void(platform::Graphics &)> CAnnoEx::InStateOf(const platform::Graphics &graphics,
                                                             std::function<void(platform::Graphics &)> paint)
{
    return [paint = std::move(paint), transform = graphics.transform(), smoothing = graphics.smoothingMode(),
            hint = graphics.textRenderingHint()](platform::Graphics &g) {
        g.save();
        g.setTransform(transform);
        g.setSmoothingMode(smoothing);
        g.setTextRenderingHint(hint);
        paint(g);
        g.restore();
    };
}

// Draws the annotation once onto a recording surface and gives m_shownLabels what its labels must
// keep clear of. Returns the number of value labels; on 0 it stops early and m_shownLabels is left
// as it was. It must be called with m_ownTexts null, since TextsLater would otherwise send the
// texts there and not to the list read here.
int CAnnoEx::ReadFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    // The figure alone, on a surface that keeps what was drawn and measures as the one painted
    // on; the texts that stay where they are join it, as a pass paints them, after it.
    platform::RecordingGraphics figure(&graphics.measurer());
    figure.setTransform(graphics.transform());
    std::vector<std::function<void(platform::Graphics &)>> texts;
    std::vector<std::function<void(platform::Graphics &)>> *const pass = ViewData ? ViewData->DeferredLabels : nullptr;
    // The pass's own list is set aside, so that this trial draw adds no text to what will be
    // painted.
    if (ViewData)
        ViewData->DeferredLabels = &texts;
    m_labelPass = LabelPass::Figure;
    m_figureLabels = 0;
    m_figureNames.clear();
    OnDraw(figure, display, image);
    m_labelPass = LabelPass::Given;
    if (ViewData)
        ViewData->DeferredLabels = pass;
    if (m_figureLabels == 0)
        return 0;
    // These texts were queued, not drawn, so they must be run to become part of the figure.
    for (const auto &paint : texts)
        paint(figure);
    // The handles it shows when selected: the labels leave them free at any time.
    platform::RecordingGraphics handles(&graphics.measurer());
    handles.setTransform(graphics.transform());
    // Selected is changed only for this one call, to make DrawAnchors show its handles, and gets
    // its real value back straight after.
    const bool selected = Selected;
    Selected = true;
    DrawAnchors(handles, display, image);
    Selected = selected;
    if (!m_shownLabels)
        m_shownLabels = std::make_unique<AnnoShownLabels>();
    // The larger of a handle and of the dot FillDotF draws by default, plus 2: an anchor size of
    // 12 with a thickness of 5 gives 17.
    const double dot = std::max(double(GetAnchorSize()), 3.0 * Thickness) + 2;
    // The labels stay in what the cell shows of the display.
    QRectF view = QRectF(display.toQRect());
    if (ViewData && geo::IsValidRect(ViewData->ShownArea))
        view &= QRectF(ViewData->ShownArea.toQRect());
    // The recorded figure was drawn with the surface's transform, so the area for the labels is
    // mapped with the same one before the two are compared.
    m_shownLabels->BeginPaint(AnnoShownLabels::FigureOf(figure.primitives(), handles.primitives(), dot),
                              graphics.transform().mapRect(view), ViewData ? ViewData->CellPlacement : nullptr);
    // The targets are passed on only if the values belong to separate parts; otherwise an empty
    // list also clears what an earlier paint may have set.
    m_shownLabels->SetNamedPlaces(ValuesOfSeparateParts() ? m_figureNames : std::vector<QPointF>());
    return m_figureLabels;
}

// Runs a complete PaintView on a surface that keeps nothing, so that the label places are found
// before the real paint. KeepPlaces is off during the trial and on afterwards, until
// EndValuesPlacedFirst turns it off again; the two calls belong together.
void CAnnoEx::PlaceValuesFirst(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (m_shownLabels)
        m_shownLabels->KeepPlaces(false);
    DiscardingGraphics none(graphics.measurer());
    none.setTransform(graphics.transform());
    std::vector<std::function<void(platform::Graphics &)>> unused;
    std::vector<std::function<void(platform::Graphics &)>> *const pass = ViewData ? ViewData->DeferredLabels : nullptr;
    // The texts of the trial go to a list that is dropped, or the view would paint them twice.
    if (ViewData)
        ViewData->DeferredLabels = &unused;
    PaintView(none, display, image);
    if (ViewData)
        ViewData->DeferredLabels = pass;
    // Tested again because the trial itself may have created m_shownLabels, in ReadFigure.
    if (m_shownLabels)
        m_shownLabels->KeepPlaces(true);
}

void CAnnoEx::EndValuesPlacedFirst()
{
    if (m_shownLabels)
        m_shownLabels->KeepPlaces(false);
}

// Draws once where it can. An annotation known to have value labels has its figure read first and
// is then drawn with its labels placed. Any other is drawn at once with its labels held back; only
// if there are some is the figure read, and only if one of them must move are the labels laid out
// again.
bool CAnnoEx::PaintView(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    // The last two conditions catch a call from within a running paint: it must not start passes
    // of its own and upset the state of the outer one.
    if (IsIncomplete() || PaintsOverPixels() || m_labelPass != LabelPass::Given || m_holdLabels)
        return OnDraw(graphics, display, image);
    std::vector<std::function<void(platform::Graphics &)>> *const pass = ViewData ? ViewData->DeferredLabels : nullptr;
    // Puts the state back on every way out, also by an exception from OnDraw. Without it
    // m_ownTexts or DeferredLabels could go on pointing to lists that lived only in this call.
    const struct Restore {
        CAnnoEx &self;
        std::vector<std::function<void(platform::Graphics &)>> *pass;
        ~Restore()
        {
            self.m_labelPass = LabelPass::Given;
            self.m_holdLabels = false;
            self.m_heldLabels.clear();
            self.m_ownTexts = nullptr;
            if (self.ViewData)
                self.ViewData->DeferredLabels = pass;
        }
    } restore {*this, pass};

    // What the last paint learned. If the labels are gone this time, the flag drops, the
    // annotation is drawn as it is, and the next paint takes the other way.
    if (m_drawsValueLabels) {
        m_drawsValueLabels = ReadFigure(graphics, display, image) > 0;
        m_labelPass = m_drawsValueLabels ? LabelPass::Shown : LabelPass::Given;
        return OnDraw(graphics, display, image);
    }

    // Painted at once with its value labels held back: their bodies wait among its texts, which
    // a Draw outside a pass paints after its lines, as a pass does.
    std::vector<std::function<void(platform::Graphics &)>> own;
    // Within a pass the view's list takes the texts and the pass paints them; only without one
    // must they be collected and painted here.
    if (!pass)
        m_ownTexts = &own;
    m_holdLabels = true;
    const bool drawn = OnDraw(graphics, display, image);
    m_holdLabels = false;
    // Taken out of the member because the second layout fills m_heldLabels anew.
    std::vector<HeldLabel> held = std::move(m_heldLabels);
    m_heldLabels.clear();
    // Must come before ReadFigure, whose texts would otherwise land in this list and be painted.
    m_ownTexts = nullptr;
    const auto paintOwn = [&] {
        for (const auto &paint : own)
            paint(graphics);
    };
    // No placing is needed: the leaders held back are painted now, and the bodies already wait
    // among the texts.
    if (held.empty() || ReadFigure(graphics, display, image) == 0) {
        for (const HeldLabel &label : held)
            label.leader(graphics);
        paintOwn();
        return drawn;
    }
    // From the next paint on, the figure is read first and the label places are known before
    // anything is drawn.
    m_drawsValueLabels = true;
    bool clear = true;
    // All labels are asked, even after one had to move, since each can also turn out not to show.
    // A hidden label does not count as one that moved.
    for (HeldLabel &label : held) {
        const QPointF offset = m_shownLabels->Place(label.box, label.target);
        if (!m_shownLabels->Shows(label.box.translated(offset))) {
            // None of its figure shows: nor does it.
            label.leader = [](platform::Graphics &) { };
            *label.body = [](platform::Graphics &) { };
            continue;
        }
        clear = offset.isNull() && clear;
    }
    if (!clear) {
        // The figure is painted; its labels are laid out again, on a surface that keeps nothing,
        // where they stand clear, and painted there in place of those held.
        m_shownLabels->Again();
        DiscardingGraphics none(graphics.measurer());
        none.setTransform(graphics.transform());
        std::vector<std::function<void(platform::Graphics &)>> unused;
        if (ViewData)
            ViewData->DeferredLabels = &unused;
        // Goes before the view's list in TextsLater. The queued bodies are dropped with it, but
        // the held labels share them and keep them alive.
        m_ownTexts = &unused;
        m_labelPass = LabelPass::Shown;
        m_holdLabels = true;
        OnDraw(none, display, image);
        m_holdLabels = false;
        m_labelPass = LabelPass::Given;
        m_ownTexts = nullptr;
        if (ViewData)
            ViewData->DeferredLabels = pass;
        std::vector<HeldLabel> shown = std::move(m_heldLabels);
        m_heldLabels.clear();
        // Both draws make their labels in the same order, so the index pairs them. The new body is
        // moved into the shared slot the text list already refers to and is thus painted at the
        // old turn. A label without a partner is emptied.
        for (size_t k = 0; k < held.size(); ++k) {
            if (k < shown.size()) {
                held[k].leader = std::move(shown[k].leader);
                *held[k].body = std::move(*shown[k].body);
            } else {
                held[k].leader = [](platform::Graphics &) { };
                *held[k].body = [](platform::Graphics &) { };
            }
        }
    }
    // All leaders come before the texts, so that no leader crosses the letters of another label.
    for (const HeldLabel &label : held)
        label.leader(graphics);
    paintOwn();
    return drawn;
}

// --- shutters ---

void CAnnoEx::FillShutterRegion(platform::Graphics &graphics)
{
    // An empty region has no area to tint. Otherwise its bounding rectangle is filled under the
    // region as clip, which colours just the region; intersecting keeps any clip already set in
    // force.
    if (m_rgn.isEmpty())
        return;
    QColor tint = platform::colorFromRef(m_crRegion);
    tint.setAlpha(AlphaOfTransparency(ShutterTransparency));
    graphics.save();
    graphics.setClip(m_rgn, platform::ClipMode::Intersect);
    graphics.fillRectangle(platform::Brush::solid(tint), m_rgn.bounds());
    graphics.restore();
}

// --- handles and dots ---

void CAnnoEx::DrawHandleF(platform::Graphics &graphics, platform::ColorRef color, float x, float y)
{
    // A full disc with a dotted ring 2 outside it: an anchor size of 10 gives a ring 14 across.
    const float s = GetAnchorSize();
    const QColor c = FadedColor(color);
    graphics.fillEllipse(platform::Brush::solid(c), QRectF(x - s / 2, y - s / 2, s, s));
    graphics.drawEllipse(platform::Pen::of(c, 1, platform::DashStyle::Dot),
                         QRectF(x - s / 2 - 2, y - s / 2 - 2, s + 4, s + 4));
}

void CAnnoEx::DrawHandle(platform::Graphics &graphics, platform::ColorRef color, int x, int y)
{
    DrawHandleF(graphics, color, float(x), float(y));
}

void CAnnoEx::DrawHandleInRect(platform::Graphics &graphics, const QRectF &rect, platform::ColorRef color)
{
    // Half the usual handle size, centred in the rectangle whatever the rectangle's own size.
    const float d = GetAnchorSize() / 2;
    const QRectF disc(rect.x() + rect.width() / 2 - d / 2, rect.y() + rect.height() / 2 - d / 2, d, d);
    graphics.fillEllipse(platform::Brush::solid(FadedColor(color)), disc);
}

void CAnnoEx::FillDotF(platform::Graphics &graphics, float x, float y, platform::ColorRef color, float size)
{
    // Zero or less asks for the default, three times the line thickness.
    if (size <= 0)
        size = float(Thickness) * 3;
    graphics.fillEllipse(platform::Brush::solid(FadedColor(color)), QRectF(x - size / 2, y - size / 2, size, size));
}

void CAnnoEx::DrawRingF(platform::Graphics &graphics, float x, float y, platform::ColorRef color, float size)
{
    graphics.drawEllipse(platform::Pen::of(FadedColor(color), float(Thickness)),
                         QRectF(x - size / 2, y - size / 2, size, size));
}

QRectF CAnnoEx::DrawCircleThroughPoints(platform::Graphics &graphics, QPointF p1, QPointF p2, QPointF p3)
{
    QRectF bounds;
    // No circle through the points, or one without valid bounds: nothing is drawn and the empty
    // rectangle tells the caller so.
    if (!GetCircumcircleBoundsF(p1, p2, p3, &bounds) || !geo::IsValidRectF(bounds))
        return QRectF();
    int alpha = AlphaOfTransparency(ShutterTransparency);
    // The filling is halved rather than set to FadeAlpha, so a faint tint stays fainter than
    // before: an alpha of 100 becomes 50. The rim and the centre dot take FadeAlpha as usual.
    if (IsFaded())
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), bounds);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), bounds);
    const float d = GetAnchorSize() / 2;
    const QPointF c = bounds.center();
    graphics.fillEllipse(platform::Brush::solid(FadedColor(m_crRegion)), QRectF(c.x() - d / 2, c.y() - d / 2, d, d));
    return bounds;
}

// --- colours ---

int CAnnoEx::ColorSimilarity(const QColor &c1, const QColor &c2)
{
    // 100 for equal colours, falling with the sum of the channel differences. Black and white
    // differ by 765, which gives 0 after the cut to a whole number. Alpha plays no part.
    const int d = std::abs(c1.red() - c2.red()) + std::abs(c1.green() - c2.green()) + std::abs(c1.blue() - c2.blue());
    return int((1.0 - double(d) / 768.0) * 100.0);
}

bool CAnnoEx::IsSimilarColor(const QColor &c1, const QColor &c2)
{
    // The limit lies at a channel sum of 145, which gives 81 and is similar; 146 gives 80 and is
    // not.
    return ColorSimilarity(c1, c2) > 80;
}

bool CAnnoEx::IsSimilarColorRef(platform::ColorRef c1, platform::ColorRef c2)
{
    return IsSimilarColor(platform::colorFromRef(c1), platform::colorFromRef(c2));
}

QColor CAnnoEx::InvertColor(const QColor &color)
{
    // The alpha is kept, so inverted letters stay as faded as the others.
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue(), color.alpha());
}

platform::ColorRef CAnnoEx::InvertColorRef(platform::ColorRef color)
{
    // The mask clears the top byte, which the inversion would otherwise fill: 0x0000FF becomes
    // 0xFFFF00.
    return ~color & 0xFFFFFFu;
}

namespace {

platform::ColorRef shiftChannels(platform::ColorRef color, int percent, int sign)
{
    platform::ColorRef out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each of the three low bytes is treated alone and held to 0 to 255, so that none spills
        // into its neighbour; the top byte of the result is 0.
        const int v = int((color >> shift) & 0xFF);
        const int moved = std::clamp(v + sign * percent * (v / 100), 0, 255);
        out |= platform::ColorRef(moved) << shift;
    }
    return out;
}

} // namespace

platform::ColorRef CAnnoEx::LightenColor(platform::ColorRef color, int percent)
{
    return shiftChannels(color, percent, 1);
}

platform::ColorRef CAnnoEx::DarkenColor(platform::ColorRef color, int percent)
{
    return shiftChannels(color, percent, -1);
}

// --- zoom step ---

bool CAnnoEx::FitToRect(const platform::Rect &display, const platform::Rect &image, float percent)
{
    // Moves the points themselves, away from or towards the centre of the display. Each goes to
    // display coordinates, is scaled about the centre and is mapped back: with the centre at x 400
    // and 10 percent, a point shown at x 500 goes to 510. At -100 percent all fall on the centre.
    if (GetPointCount() < 2 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    const QPoint c = display.center();
    const QPointF C = f(c.x(), c.y());
    const float factor = 1.0f + percent / 100.0f;
    for (QPoint &p : Points) {
        const QPointF P = geo::ImageToScreenPointF(p.x(), p.y(), display, image);
        const QPointF moved = C + (P - C) * factor;
        const QPointF q = geo::MapScreenToImageF(moved, display, image);
        // Half is added before the cut, so that positive coordinates go to the nearest pixel and
        // not to the one below.
        p = QPoint(geo::truncToInt(q.x() + 0.5), geo::truncToInt(q.y() + 0.5));
    }
    return true;
}

// --- the angle arc and the dimension line ---

QPointF CAnnoEx::DrawAngleArcF(platform::Graphics &graphics, QPointF v, QPointF p1, QPointF p2, float width, float size)
{
    double ray1 = 0, ray2 = 0;
    const double angle = GetAngleBetweenF(v, p1, p2, &ray1, &ray2);
    // A width of 0 stands for the annotation's own thickness.
    const platform::Pen pen
        = platform::Pen::of(FadedColor(LineColor), width == 0 ? float(Thickness) : width, platform::DashStyle::Dot);
    // Twice the shorter ray, at most 120, while the arc's square has a side of D / 2: the radius
    // is half the shorter ray and at most 30. Rays of 40 and 100 give a D of 80 and a radius of
    // 20.
    double D = 2 * std::min(GetPixelDistanceF(v, p1), GetPixelDistanceF(v, p2));
    if (D >= 120)
        D = 120;
    // A given size can only enlarge the arc: 50 still gives a D of 120, while 200 gives 200 and a
    // radius of 50. The length of the rays then no longer counts.
    if (size != 0)
        D = size > 120 ? double(size) : 120.0;
    const QRectF square(v.x() - D / 4, v.y() - D / 4, D / 2, D / 2);
    // Rays more than 180 apart have the zero direction between them on the short side. With ray1
    // at 20 and ray2 at 350 the arc starts at 350, and a sweep of 30 passes zero and ends at 20.
    const double start = std::abs(ray1 - ray2) > 180 ? ray2 : ray1;
    graphics.drawArc(pen, square, start, angle);

    // An arc of half the sweep ends in the middle of the whole one; that point is returned to the
    // caller and never drawn.
    platform::Path half;
    half.addArc(square, start, angle / 2);
    QPointF middle = half.lastPoint();
    // A last point of 0, 0 is taken as no arc at all, and the vertex stands in.
    if (middle == QPointF(0, 0))
        middle = v;
    // Only while the annotation is incomplete does the arc join the recorded points, flattened
    // into short straight pieces because the hit tests know segments only.
    if (IsIncomplete()) {
        platform::Path whole;
        whole.addArc(square, start, angle);
        for (const QPolygonF &figure : whole.flatten())
            RecordPoints(figure);
    }
    return middle;
}

QPoint CAnnoEx::DrawAngleArc(platform::Graphics &graphics, int vx, int vy, int x1, int y1, int x2, int y2, float width,
                             float size)
{
    return truncated(DrawAngleArcF(graphics, f(vx, vy), f(x1, y1), f(x2, y2), width, size));
}

void CAnnoEx::DrawPerpendicular(platform::Graphics &graphics, int x1, int y1, int x2, int y2, bool side)
{
    // Two equal points have no direction to be perpendicular to.
    if (x1 == x2 && y1 == y2)
        return;
    const QPoint end = geo::PerpendicularEnd(x1, y1, x2, y2, side);
    // Integer division keeps the middle on a whole pixel: 10 and 15 give 12. From there the line
    // is drawn at half the thickness.
    const QPointF middle((x1 + x2) / 2, (y1 + y2) / 2);
    DrawLineARGB(graphics, middle, QPointF(end), LineColor, float(Thickness) / 2, 2);
}

// The line between the points with two arrow strokes and a crossing tick at each end. All seven
// pieces go through DrawLineARGB, so each is recorded for hit tests. The middle is returned to the
// caller.
QPointF CAnnoEx::DrawDimensionLineF(platform::Graphics &graphics, QPointF p1, QPointF p2, double arrowLength, int style)
{
    const double theta = geo::ArrowDirection(p1, p2);
    const QPointF middle = GetMidPointF(p1, p2);
    DrawStyledLineF(graphics, p1, p2, style);
    // With style 0 the strokes and ticks are half as thick as the main line; with any other style
    // they are equally thick.
    const float width = style != 0 ? float(Thickness) : float(Thickness) / 2;
    const auto end = [](QPointF q, double phi, double length) { return QPointF(geo::PointBackAlong(q, phi, length)); };
    // 135 and 10 make 145, and 45 less 10 makes 35, so at both ends the strokes stand 35 degrees
    // off the line, one on either side of it.
    DrawLineARGB(graphics, p1, end(p1, theta - 135 - 10, arrowLength), LineColor, width, style);
    DrawLineARGB(graphics, p1, end(p1, theta + 135 + 10, arrowLength), LineColor, width, style);
    DrawLineARGB(graphics, p2, end(p2, theta - 45 + 10, arrowLength), LineColor, width, style);
    DrawLineARGB(graphics, p2, end(p2, theta + 45 - 10, arrowLength), LineColor, width, style);
    // The tick reaches this far to both sides of the end: an arrow length of 10 gives about 8 each
    // way, 16 in all.
    const double tick = arrowLength * double(0.8f);
    DrawLineARGB(graphics, end(p1, theta + 90, tick), end(p1, theta - 90, tick), LineColor, width, style);
    DrawLineARGB(graphics, end(p2, theta + 90, tick), end(p2, theta - 90, tick), LineColor, width, style);
    return middle;
}

QPoint CAnnoEx::DrawDimensionLine(platform::Graphics &graphics, int x1, int y1, int x2, int y2, double arrowLength,
                                  int style)
{
    return truncated(DrawDimensionLineF(graphics, f(x1, y1), f(x2, y2), arrowLength, style));
}
