// Self
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_paint_key.h"
#include "anno/core/image_box.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/sagittal_outline_record.h"

namespace geo = annogeometry;

namespace {

// The low byte holds red here: 0x76 is 118, 0x41 is 65 and 0xB6 is 182. The pen colours further
// down go through QColor::fromRgba, which reads alpha, red, green, blue from the top byte, so the
// two kinds of constant can't be swapped.
constexpr platform::ColorRef kHeadFill = 0x00B64176; // RGB(118, 65, 182)

// Both points must be in the same frame. The drawing passes below hand it screen points, for the
// hip axis between the head centres and for the middle of an endplate.
QPointF mid(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

} // namespace

// Sets what a new figure starts from. RequiredPoints counts the panel's point too, although the
// user places one point fewer: AddPoint supplies the last one itself.
CAnnoSagittalSpineAlignmentAnalysis::CAnnoSagittalSpineAlignmentAnalysis()
{
    Type = AnnoSagittalSpineAlignmentAnalysis;
    RequiredPoints = kPointCount;
    // FormatExtra writes four fields, flip, show, keep and rotate, which is the layout FromString
    // reads for mode 2. A change to the fields needs a new mode and a matching branch there.
    Mode = 2;
    Tension = 0.6f;
    m_crRegion = kHeadFill;
    ShutterTransparency = 90;
    // The six points of the two head circles, 0-2 and 3-5; the endplate points from 6 on are not
    // in the list.
    IndexList2 = {0, 1, 2, 3, 4, 5};
}

CAnnoSagittalSpineAlignmentAnalysis::~CAnnoSagittalSpineAlignmentAnalysis() = default;

// Takes over the common part first, then the two flags, then the outlines. The copy's own outlines
// go before the other's are looked at, so that a copy from a figure without user edits doesn't
// keep corners that belong to the points it had before.
void CAnnoSagittalSpineAlignmentAnalysis::CopyFrom(const CAnnoSagittalSpineAlignmentAnalysis &other)
{
    CAnno::CopyFrom(other);
    ShowSpineShape = other.ShowSpineShape;
    KeepSpineShape = other.KeepSpineShape;
    // The user's corrections measure as they do on the original; outlines merely computed are
    // built again.
    ForgetEdits();
    if (other.OutlineEdited && other.Edited) {
        Edited = other.Edited;
        OutlineEdited = true;
    }
}

// Drops the boxes and the mark together, so that OutlineEdited is not left set without boxes
// behind it. Nothing is rebuilt here: the next complete paint that shows the shape fills Edited
// from the computed boxes again.
void CAnnoSagittalSpineAlignmentAnalysis::ForgetEdits()
{
    Edited.reset();
    OutlineEdited = false;
}

// Any value but 0 counts as on, so 5 is stored as 1. Edited is left alone: while KeepSpineShape is
// on, a user's edit outlives a spell in which the shape is hidden.
void CAnnoSagittalSpineAlignmentAnalysis::SetShowSpineShape(int show)
{
    ShowSpineShape = show != 0 ? 1 : 0;
}

void CAnnoSagittalSpineAlignmentAnalysis::ToggleKeepSpineShape()
{
    KeepSpineShape = KeepSpineShape == 0 ? 1 : 0;
    // The outlines take the flag's state at once, not at the next paint: turned off and on again
    // before a paint, the edit is still gone, and a press before that paint finds the boxes to drag.
    ForgetEdits();
    // The curves are built for this one call and not stored, as the next paint sets its own.
    // OutlineEdited stays false after this, so CopyFrom and ToString still treat these boxes as
    // computed ones.
    if (KeepSpineShape && ShowSpineShape && GetPointCount() == kPointCount)
        Edited = sagittal::BuildVertebraBoxes(sagittal::BuildCurves(ImagePoints(), RotateState, true), ImagePoints());
}

// The two queries return the flag itself, so a 0 from them means off. From the toggle a 0 means
// that nothing was done because the shape is hidden. Commands not named here go on to the base
// class.
int CAnnoSagittalSpineAlignmentAnalysis::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::IsSpineShapeShown:
        return ShowSpineShape;
    case AnnoCommand::SetSpineShapeShown:
        SetShowSpineShape(args.value);
        return 1;
    case AnnoCommand::IsSpineShapeKept:
        return KeepSpineShape;
    case AnnoCommand::ToggleKeepSpineShape:
        // The outlines are reset only where they show.
        if (!ShowSpineShape)
            return 0;
        ToggleKeepSpineShape();
        return 1;
    default:
        return CAnnoResultPanelUtils::RunCommand(command, args);
    }
}

// Copies the points as they stand, the panel's point 14 included once it exists. A caller that
// wants just the measured points has to cut the list to 14, as ComputeMeasurements does.
std::vector<QPointF> CAnnoSagittalSpineAlignmentAnalysis::ImagePoints() const
{
    std::vector<QPointF> out;
    out.reserve(Points.size());
    for (const QPoint &p : Points)
        out.emplace_back(p);
    return out;
}

// Worked out in the image frame from the stored points. The circles on the screen are fitted
// separately to the mapped points by DrawHeadCircle, so the two results are in different frames
// and must not be mixed.
std::optional<QRectF> CAnnoSagittalSpineAlignmentAnalysis::GetFirstHeadRect() const
{
    return sagittal::GetFirstHeadRect(ImagePoints());
}

std::optional<QRectF> CAnnoSagittalSpineAlignmentAnalysis::GetSecondHeadRect() const
{
    return sagittal::GetSecondHeadRect(ImagePoints());
}

// Without an axis the hip highlights draw nothing and return no anchor, and DrawHoveredParameter
// then draws no leader either.
std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::GetHipAxis() const
{
    return sagittal::GetHipAxis(ImagePoints());
}

// Points 12 and 13 are the C2 endplate, so 14 points must be there before both can be read. The
// result also depends on the vertebra boxes and on the rotate state, and moves when either
// changes.
std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::GetC2Centre() const
{
    if (GetPointCount() < 14)
        return std::nullopt;
    return sagittal::GetC2Centre(QPointF(Points[12]), QPointF(Points[13]), Boxes(), RotateState);
}

// Cuts to a whole number twice, first after the factor 0.8 and again after the zoom. A size of 12
// at zoom 1.5 gives 9.6, cut to 9, then 13.5, cut to 13; a single cut at the end would give 14.
int CAnnoSagittalSpineAlignmentAnalysis::VertebraLabelFontSize(int fontSize, double zoom)
{
    return geo::truncToInt(geo::truncToInt(fontSize * 0.8) * zoom);
}

// --- placing and the shape ---

void CAnnoSagittalSpineAlignmentAnalysis::SetCurves(sagittal::Curves curves)
{
    // Curves and their box have to change together. HitTest uses CurvesBox to decide early whether
    // the pointer can be on anything, and with a box left from older curves it would turn away a
    // pointer that lies on a new one. Setting empty curves leaves the box empty, which HitTest
    // skips.
    Curves = std::move(curves);
    CurvesBox = {};
    for (const auto *curve : {&Curves.lumbar, &Curves.thoracic, &Curves.cervical})
        CurvesBox.addAll(*curve);
}

// The point goes first, so the count tested is what remains. Going from 6 points to 5 still clears
// the curves, boxes and edits; going from 5 to 4 does not, as the step before already did. The
// next paint builds what the remaining points allow.
QPoint CAnnoSagittalSpineAlignmentAnalysis::RemoveLastPoint()
{
    const QPoint removed = CAnno::RemoveLastPoint();
    if (GetPointCount() > 4) {
        SetCurves({});
        Computed = {};
        ForgetEdits();
    }
    return removed;
}

// Turns a click into an image point. A refused click stores nothing, so the user can try the same
// point again. The fourteenth click adds two points, its own and the panel's, and that takes the
// count straight to kPointCount.
bool CAnnoSagittalSpineAlignmentAnalysis::AddPoint(QPoint screen, const platform::Rect &display,
                                                   const platform::Rect &image)
{
    const int n = GetPointCount();
    // One less than kPointCount because the last point is not clicked. With 14 points in the list,
    // as after the panel's point was removed, a click is turned down too.
    if (n >= kPointCount - 1)
        return false;
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // The counts at which p would close a head circle. With n = 5 the test runs on points 3, 4 and
    // p, with n = 2 on points 0, 1 and p.
    if (n == 2 || n == 5) {
        platform::Rect circle;
        if (!geo::GetCircumcircleRect(Points[size_t(n - 2)], Points[size_t(n - 1)], p, &circle))
            return RefuseClick(ClickRefusal::MeasuresNothing); // a head's third point on its line
    }
    Points.push_back(p);
    // The count includes the point just stored: after the last click it is 14, and the panel's
    // centre becomes point 14. The centre is a screen position and is turned into an image point,
    // so that the panel keeps its place on the image through zooming and panning.
    if (GetPointCount() == kPointCount - 1) {
        // Where the panel stood while the last point was placed.
        const QPointF centre = PanelRect.isEmpty() ? AutomaticPanelCentre(display, image)
                                                   : QPointF(PanelRect.center());
        Points.push_back(geo::ScreenToImagePoint(geo::truncToInt(centre.x()), geo::truncToInt(centre.y()), display, image));
    }
    return true;
}

// A full count is not enough. A head's points can be dragged after placing, and DrawTrackingPoint
// doesn't check whether they still span a circle, so both circles are worked out again here.
bool CAnnoSagittalSpineAlignmentAnalysis::IsComplete() const
{
    if (GetPointCount() != kPointCount)
        return false;
    platform::Rect first, second;
    if (!geo::GetCircumcircleRect(Points[0], Points[1], Points[2], &first)
        || !geo::GetCircumcircleRect(Points[3], Points[4], Points[5], &second))
        return false;
    // Each circle's box at least the tolerance wide and high where the view shows it.
    for (const platform::Rect &box : {first, second}) {
        const QPointF span = StrayClickSpan(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
        if (span.x() < Tolerance || span.y() < Tolerance)
            return false;
    }
    return true;
}

// User corners are stored in the image frame and have to be mirrored along with the points, or the
// outlines would stay behind. Each corner keeps its index and only its place changes. Curves and
// Computed need no such step, as the next paint builds them from the new points.
bool CAnnoSagittalSpineAlignmentAnalysis::FlipPoints(bool vertical, int width, int height)
{
    if (Edited) {
        for (auto &box : *Edited) {
            if (box) {
                for (QPointF &corner : *box)
                    corner = geo::FlipPointF(corner, vertical, width, height);
            }
        }
    }
    return CAnnoResultPanelUtils::FlipPoints(vertical, width, height);
}

// Turns the corners by the same quarter as the base class is asked to turn the points: direction
// true is -90 degrees, false is 90. Both steps take the same width and height, which have to
// describe the same image for outlines and points to stay together.
bool CAnnoSagittalSpineAlignmentAnalysis::RotatePoints(bool direction, int width, int height)
{
    if (Edited) {
        for (auto &box : *Edited) {
            if (box) {
                for (QPointF &corner : *box)
                    corner = geo::RotatePointInImageF(corner, direction ? -90.0 : 90.0, width, height);
            }
        }
    }
    return CAnnoResultPanelUtils::RotatePoints(direction, width, height);
}

// --- drawing ---

QRectF CAnnoSagittalSpineAlignmentAnalysis::DrawHeadCircle(platform::Graphics &graphics, QPointF p1, QPointF p2,
                                                           QPointF p3)
{
    // The returned box is how callers learn the circle's centre. They must test it with
    // IsValidRectF first, since three points that give no circle have no centre to use.
    return DrawCircleThroughPoints(graphics, p1, p2, p3);
}

// Takes the curve in the image frame and maps each point without rounding it, so that a finely
// sampled curve stays smooth when zoomed out. A curve of fewer than two points, as when its
// endplates are missing, draws nothing.
void CAnnoSagittalSpineAlignmentAnalysis::DrawCurve(platform::Graphics &graphics, const std::vector<QPointF> &curve,
                                                    unsigned color, const platform::Rect &display,
                                                    const platform::Rect &image)
{
    if (curve.size() < 2)
        return;
    QPolygonF screen;
    for (const QPointF &p : curve)
        screen << geo::MapImageToScreenF(p, display, image);
    platform::Pen pen = platform::Pen::of(QColor::fromRgba(color), float(Thickness));
    DrawLinesWithPen(graphics, screen, pen);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawLumbarCurve(platform::Graphics &graphics, const platform::Rect &display,
                                                          const platform::Rect &image)
{
    DrawCurve(graphics, Curves.lumbar, kLumbarColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawThoracicCurve(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    DrawCurve(graphics, Curves.thoracic, kThoracicColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawCervicalCurve(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    DrawCurve(graphics, Curves.cervical, kCervicalColor, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawVertebraBoxes(platform::Graphics &graphics,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    // Where the two axes are scaled differently the larger ratio counts, so the labels follow the
    // axis that is enlarged most.
    const double zoom = std::max(geo::GetRectWidthRatio(display, image), geo::GetRectHeightRatio(display, image));
    // DrawTextF takes its size from the member, so FontSize is lent to the labels for this loop
    // and put back at the end. A return added in between would leave the figure's other text at
    // the label size.
    const int fontSize = FontSize;
    FontSize = VertebraLabelFontSize(fontSize, zoom);
    const sagittal::Boxes &boxes = Boxes();
    for (int i = 0; i < sagittal::kBoxCount; ++i) {
        if (!boxes[size_t(i)])
            continue;
        QPolygonF quad;
        for (const QPointF &corner : *boxes[size_t(i)])
            quad << geo::MapImageToScreenF(corner, display, image);
        // The boxes are numbered from the neck down, so two borders are enough to pick the colour.
        // Box 4 is C7 and box 5 is T1 in the highlights below, box 16 is T12 and box 17 is L1.
        unsigned color = kLumbarColor;
        if (i < sagittal::kFirstThoracicBox)
            color = kCervicalColor;
        else if (i < sagittal::kFirstLumbarBox)
            color = kThoracicColor;
        const platform::Pen pen = platform::Pen::of(QColor::fromRgba(color), float(Thickness));
        // Marks the outline that a press would drag. HitTest sets StateWhole with a box index when
        // the pointer is inside an outline; the alpha of 50 out of 255 leaves the image visible
        // below.
        if (State == StateWhole && SelectedBoxIndex == i) {
            QColor fill = QColor::fromRgba(color);
            fill.setAlpha(50);
            graphics.fillPolygon(platform::Brush::solid(fill), quad, platform::FillMode::Winding);
        }
        DrawPolygonWithPen(graphics, quad, pen);
        const QPointF centre = geo::GetBoundsF(quad.constData(), 4).center();
        // The label is turned to run along the edge from corner 0 to corner 1 and turned about the
        // box's own centre, so it stays in the middle. The saved state is restored before the next
        // box, or the turns would add up.
        const double angle = GetLineAngleF(quad[0], quad[1]);
        graphics.save();
        graphics.rotateAt(angle, centre);
        DrawTextF(graphics, centre, QString::fromLatin1(sagittal::VertebraLabel(i)));
        graphics.restore();
    }
    FontSize = fontSize;
}

// Draws as much of the figure as the points so far allow, with the pointer in the place of the
// next one. Each stage needs the ones before it: circles, hip axis, S1, then the plates and curves
// upward. It stores Curves and Computed as it goes, since the panel's placing reads them.
bool CAnnoSagittalSpineAlignmentAnalysis::DrawPreview(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image)
{
    const int n = GetPointCount();
    const auto S = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    const QPointF mouse = AnchorPointF;
    const float w = float(Thickness) / 2;
    const auto moved = [this](QPointF a, QPointF b) { return IsPointMovedF(&a, &b); };
    // The points so far in the image frame, the pointer standing in for the next one.
    std::vector<QPointF> points = ImagePoints();
    points.push_back(geo::MapScreenToImageF(mouse, display, image));
    // The way out when an endplate has no length yet because the pointer still rests on its first
    // point. The panel is laid out all the same, so rows that already have a value don't flicker
    // away after a click.
    const auto stop = [&] {
        LayOutPanel(graphics, display, image, std::nullopt);
        return DrawNumberedAnchors(graphics, display, image);
    };
    std::optional<QPointF> c1, c2;
    if (n == 2 && moved(mouse, S(1)))
        DrawHeadCircle(graphics, S(0), S(1), mouse);
    if (n >= 3) {
        const QRectF r = DrawHeadCircle(graphics, S(0), S(1), S(2));
        if (geo::IsValidRectF(r))
            c1 = r.center();
    }
    // With five points the second circle hangs on the pointer. While it gives none, r is empty and
    // the pass ends at the anchors, before any curve or panel. From six points on the circle is
    // that of the stored points.
    if (n == 5) {
        QRectF r;
        if (moved(mouse, S(4)))
            r = DrawHeadCircle(graphics, S(3), S(4), mouse);
        if (!geo::IsValidRectF(r))
            return DrawNumberedAnchors(graphics, display, image);
        c2 = r.center();
    } else if (n >= 6) {
        const QRectF r = DrawHeadCircle(graphics, S(3), S(4), S(5));
        if (geo::IsValidRectF(r))
            c2 = r.center();
    }
    if (c1 && c2)
        DrawLineARGB(graphics, *c1, *c2, LineColor, w, 2);
    // Each endplate from the point before the pointer, the pointer its end.
    const auto endplate = [&](int first, QPointF *a, QPointF *b) {
        *a = S(first);
        *b = n > first + 1 ? S(first + 1) : mouse;
        return moved(*b, *a);
    };
    QPointF a, b;
    if (n >= 7) {
        if (!endplate(6, &a, &b))
            return stop();
        if (c1 && c2)
            DrawLineARGB(graphics, mid(*c1, *c2), mid(a, b), LineColor, w, 2);
        DrawStyledLineF(graphics, a, b, 0);
    }
    // The placed points and the pointer, 14 at most. With 13 placed the pointer is the fourteenth,
    // the end of the C2 plate. With 14 placed it would be one too many and is cut off, so that the
    // curves don't take it for a point.
    std::vector<QPointF> stand(points.begin(), points.begin() + std::min<size_t>(points.size(), 14));
    SetCurves(sagittal::BuildCurves(stand, RotateState, false));
    // The lumbar curve waits for the first point of the plate above S1, point 8, and the next two
    // curves for points 10 and 12. Each is drawn as soon as the pointer can stand for its plate's
    // second point.
    if (n >= 9) {
        if (!endplate(8, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawLumbarCurve(graphics, display, image);
    }
    if (n >= 11) {
        if (!endplate(10, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawThoracicCurve(graphics, display, image);
    }
    if (n >= 13) {
        if (!endplate(12, &a, &b))
            return stop();
        DrawStyledLineF(graphics, a, b, 0);
        DrawCervicalCurve(graphics, display, image);
    }
    // Has to follow SetCurves, since the boxes are laid along the curves, and come before
    // LayOutPanel, which keeps an automatic panel off curves and boxes alike.
    Computed = sagittal::BuildVertebraBoxes(Curves, stand);
    LayOutPanel(graphics, display, image, std::nullopt);
    return DrawNumberedAnchors(graphics, display, image);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawComplete(platform::Graphics &graphics, const platform::Rect &display,
                                                       const platform::Rect &image)
{
    // With KeepSpineShape off an edit lives no longer than one paint: it goes here, and Edited is
    // filled with the freshly computed boxes further down. With the flag on, Edited is filled once
    // and then stays until ForgetEdits.
    if (!KeepSpineShape)
        ForgetEdits();
    const auto S = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    const float w = float(Thickness) / 2;
    const QRectF r1 = DrawHeadCircle(graphics, S(0), S(1), S(2));
    const QRectF r2 = DrawHeadCircle(graphics, S(3), S(4), S(5));
    // Points dragged onto one line give a head no circle. The hip lines are then left out, while
    // the endplates, curves and panel are still drawn.
    if (geo::IsValidRectF(r1) && geo::IsValidRectF(r2)) {
        DrawLineARGB(graphics, r1.center(), r2.center(), LineColor, w, 2);
        DrawLineARGB(graphics, mid(r1.center(), r2.center()), mid(S(6), S(7)), LineColor, w, 2);
    }
    // The first point of each endplate; its second is the next one, so the pairs are 6-7, 8-9,
    // 10-11 and 12-13, from S1 up to C2.
    for (int i : {6, 8, 10, 12})
        DrawStyledLineF(graphics, S(i), S(i + 1), 0);
    SetCurves(sagittal::BuildCurves(ImagePoints(), RotateState, true));
    // Either the curves or the outlines are on the screen, not both. HitTest follows the same rule
    // and tries the curves just while the shape is hidden.
    if (!ShowSpineShape) {
        DrawLumbarCurve(graphics, display, image);
        DrawThoracicCurve(graphics, display, image);
        DrawCervicalCurve(graphics, display, image);
    }
    Computed = sagittal::BuildVertebraBoxes(Curves, ImagePoints());
    if (ShowSpineShape) {
        // An existing Edited is not touched, so corrected corners stay where the user put them
        // although the computed boxes were just renewed. A copy made here is not a user edit, and
        // OutlineEdited stays false.
        if (!Edited)
            Edited = Computed;
        DrawVertebraBoxes(graphics, display, image);
    }
    // The panel stands at its own point 14 once the figure is complete. It must be laid out before
    // the hovered parameter is drawn, which reads the rows and their boxes to find its leader.
    LayOutPanel(graphics, display, image, S(14));
    DrawHoveredParameter(graphics, display, image);
}

// Chooses between the preview and the finished figure and clears the results of the last pass
// beforehand. The order matters: BuildResultRows appends to Strings, so without the clearing the
// rows would pile up from paint to paint.
bool CAnnoSagittalSpineAlignmentAnalysis::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded figure shows just its numbered anchors. This returns before the clearing, so the
        // values and the panel's place from the last full pass stay as they were.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        // Nothing of the last pass outlives it: a pass that stops early shows no stale rows.
        ClearStrings();
        ClearMeasurements();
        RowValues.clear();
        RowRects.clear();
        PanelRect = platform::Rect();
        PanelShown = false;
        bool drawn = true;
        if (IsIncomplete())
            drawn = DrawPreview(graphics, display, image);
        else if (GetPointCount() == kPointCount)
            DrawComplete(graphics, display, image);
        // Shows the point being dragged. While a box corner is dragged SelectedPoint is -1, and no
        // anchor is drawn here.
        if (State == StateHandle && SelectedPoint >= 0) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return drawn;
    });
}

// The loop stops before point 14, since the panel is moved by its text and has no handle. A
// SelectedPoint of -9 means that the panel itself is held, and then the anchors are left out.
bool CAnnoSagittalSpineAlignmentAnalysis::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image) const
{
    if (!Selected || !geo::AreValidRects(display, image) || SelectedPoint == -9)
        return true;
    for (int i = 0; i < std::min(GetPointCount(), kPointCount - 1); ++i) {
        const QPoint s = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        DrawAnchor(graphics, s.x(), s.y());
    }
    return true;
}

// --- the parameters and their panel ---

namespace {

// One row of the panel: value is the number of the measurement, which indexes Values and the table
// in DrawParameter alike; angle decides between degrees and a length.
struct RowSpec {
    int value;
    const char *name;
    bool angle;
};
// The order here is the order in the panel. The numbers 10 and 17 have no row, and in
// DrawParameter's table the same two have no routine. Moving a row is harmless to the highlights,
// as they go by value and not by position; changing a value number is not.
constexpr RowSpec kRows[] = {
    {0, "Cervical Lordosis", true},
    {1, "C2-C7 Plumbline", false},
    {2, "C2 Slope", true},
    {3, "C2 Pelvic Angle", true},
    {4, "C2 T1 Pelvic Angle", true},
    {5, "Thoraco-Lumbar Alignment", true},
    {6, "Thoracic Kyphosis", true},
    {7, "T9 Spino-Pelvic Inclination", true},
    {8, "T1 Spino-Pelvic Inclination", true},
    {9, "T1 Slope", true},
    {11, "Sacral Slope", true},
    {12, "Lumbar Lordosis", true},
    {13, "L1/L4", true},
    {14, "L4/S1", true},
    {15, "Pelvic Tilt", true},
    {16, "Pelvic Incidence", true},
    {18, "T1 Pelvic Angle", true},
    {19, "Sagittal Vertical Axis", false},
    {20, "C3-T1 Length", false},
    {21, "T1-L1 Length", false},
    {22, "L1-S1 Length", false},
    {23, "Total Length", false},
};

constexpr platform::ColorRef kHighlightColor = 0x0000FFFF; // yellow
// Alpha comes first in this one, so 0xFFFFFF00 is full alpha, full red, full green and no blue.
// Without the leading FF the pen would be transparent.
constexpr unsigned kLengthPen = 0xFFFFFF00;                 // yellow, opaque

} // namespace

// Gathers the input for the values. While placing, the pointer joins in when it ends an endplate:
// with 9 points placed it stands for point 9, but with 8 it would start a new plate and is left
// out. Values therefore change with the pointer from paint to paint.
void CAnnoSagittalSpineAlignmentAnalysis::ComputeMeasurements(const platform::Rect &display,
                                                              const platform::Rect &image)
{
    sagittal::MeasureInput in;
    in.points = ImagePoints();
    const int n = GetPointCount();
    // An endplate's second point not yet placed: the pointer stands in for it.
    if (IsIncomplete() && n >= 7 && n <= 13 && n % 2 == 1)
        in.points.push_back(geo::MapScreenToImageF(AnchorPointF, display, image));
    // Drops the panel's point, which would otherwise be handed over as a fifteenth measured one.
    if (in.points.size() > size_t(kPointCount - 1))
        in.points.resize(size_t(kPointCount - 1));
    in.edited = Edited;
    // Without calibration the spacings keep what MeasureInput starts with, and BuildResultRows
    // then labels the lengths as pt.
    if (IsCalibrated()) {
        in.spacingX = SpacingX;
        in.spacingY = SpacingY;
    }
    in.rotateState = RotateState;
    in.complete = !IsIncomplete();
    Values = sagittal::ComputeMeasurements(in);
}

// Turns the values into text and notes in RowValues which measurement each row shows. Values that
// are missing or not finite have no row, so a row's position says nothing about its number:
// without values 0 and 1, row 0 is value 2. Strings is appended to, so it has to be empty before
// the call.
QStringList CAnnoSagittalSpineAlignmentAnalysis::BuildResultRows()
{
    RowValues.clear();
    for (const RowSpec &row : kRows) {
        const std::optional<double> &value = Values[size_t(row.value)];
        if (!value || !std::isfinite(*value))
            continue;
        const QString name = QString::fromLatin1(row.name);
        // A length of exactly 0 is a value like any other here, so not FormatDistanceRow.
        QString text;
        // An angle has one format; a length depends on the calibration. Uncalibrated it is shown
        // without decimals, so 152.6 becomes 153 pt.
        if (row.angle)
            text = FormatAngleRow(name, *value);
        else if (IsCalibrated())
            text = WithLabel(name, FormatLength(*value));
        else
            text = WithLabel(name, QString::asprintf("%.0f pt", *value));
        Strings.append(text);
        RowValues.push_back(row.value);
    }
    return Strings;
}

// Changes the members that the drawing helpers read, so it has to be followed by Unhighlight;
// called twice in a row it would save the highlighted look as the normal one. The width is cut to
// a whole number: 1 stays 1, 2 gives 3.1 and so 3, 3 gives 3.75 and stays 3, 4 becomes 5.
int CAnnoSagittalSpineAlignmentAnalysis::Highlight()
{
    SavedLineColor = LineColor;
    SavedThickness = Thickness;
    LineColor = kHighlightColor;
    Thickness = std::max(1, int(float(Thickness) * (Thickness < 3 ? 1.55f : 1.25f)));
    return Thickness;
}

// Halfway down the view and, once S1 has been started, 100 screen pixels beside point 6 on the
// side away from point 7. With point 6 at x = 400 and point 7 at 450 the panel is centred at 300;
// with point 7 at 350 it is centred at 500. Before that it is the middle of the view.
QPointF CAnnoSagittalSpineAlignmentAnalysis::AutomaticPanelCentre(const platform::Rect &display,
                                                                  const platform::Rect &image) const
{
    const double y = display.top + display.height() / 2.0;
    const int n = GetPointCount();
    if (n < 7)
        return QPointF(display.left + display.width() / 2.0, y);
    const QPointF p6 = geo::ImageToScreenPointF(Points[6].x(), Points[6].y(), display, image);
    // While S1's second point is placed the pointer stands for it, as for the values.
    const QPointF p7 = n >= 8 ? geo::ImageToScreenPointF(Points[7].x(), Points[7].y(), display, image) : AnchorPointF;
    return QPointF(p6.x() > p7.x() ? p6.x() + 100 : p6.x() - 100, y);
}

// Starts from AutomaticPanelCentre and looks around it for a place that leaves the figure free. It
// gathers the points, lines and head boxes in screen coordinates, so Curves and the boxes must
// already be those of this pass. Used just when GetPanelRect is given no centre.
QPointF CAnnoSagittalSpineAlignmentAnalysis::AutomaticPanelPlace(const platform::Rect &display,
                                                                 const platform::Rect &image, QSizeF text) const
{
    const QPointF centre = AutomaticPanelCentre(display, image);
    const int n = GetPointCount();
    // Before S1 has a point there is no side of the spine to prefer, and the code below reads
    // points[7], which would not exist yet.
    if (n < 7)
        return centre;
    const auto S = [&](QPointF p) { return geo::MapImageToScreenF(p, display, image); };
    // What the panel must leave free, the pointer standing in for the point being placed.
    std::vector<QPointF> points = {AnchorPointF};
    // The pointer already holds index 0, so point i of the figure is found at points[i + 1]. The
    // panel's own point is left out, or the panel would be kept off itself.
    for (int i = 0; i < std::min(n, kPointCount - 1); ++i)
        points.push_back(S(P(i)));
    std::vector<QLineF> lines;
    // The endplates, with the shift by one: for i = 6 the line runs from points[7] to points[8],
    // which are points 6 and 7 of the figure. If the second one is not placed yet, the pointer
    // ends the line.
    for (int i = 6; i < std::min(n, kPointCount - 1); i += 2)
        lines.emplace_back(points[size_t(i + 1)], i + 1 < n ? points[size_t(i + 2)] : AnchorPointF);
    for (const std::vector<QPointF> *curve : {&Curves.lumbar, &Curves.thoracic, &Curves.cervical})
        for (size_t i = 1; i < curve->size(); ++i)
            lines.emplace_back(S((*curve)[i - 1]), S((*curve)[i]));
    // Four edges for each outline; the remainder by 4 leads from corner 3 back to corner 0 and
    // closes it.
    for (const auto &box : Boxes()) {
        if (!box)
            continue;
        for (size_t c = 0; c < 4; ++c)
            lines.emplace_back(S((*box)[c]), S((*box)[(c + 1) % 4]));
    }
    // The circles are kept clear as their bounding boxes. Two mapped corners may come out in
    // swapped order, so the rectangle is normalised; a head without a circle adds nothing.
    std::vector<QRectF> heads;
    for (const std::optional<QRectF> &head : {GetFirstHeadRect(), GetSecondHeadRect()})
        if (head)
            heads.push_back(QRectF(S(head->topLeft()), S(head->bottomRight())).normalized());
    // The rounded box reaches past the text.
    const QSizeF size(text.width() + 20, text.height() + 20);
    // Search first goes on away from the spine: to the right if the start lies right of point 6,
    // which is points[7] here, else to the left. This has to be read before points is moved into
    // the scene.
    const QPointF outward(centre.x() >= points[7].x() ? 1 : -1, 0);
    const geo::LabelScene scene {std::move(points), std::move(lines), std::move(heads), {}};
    return geo::PanelPlaceAround(centre, size, scene, ViewData ? ViewData->ImageWidth : 0,
                                 ViewData ? ViewData->ImageHeight : 0, display, image,
                                 {.prefer = outward, .spread = 90});
}

platform::Rect CAnnoSagittalSpineAlignmentAnalysis::GetPanelRect(platform::Graphics &graphics,
                                                                 const platform::Rect &display,
                                                                 const platform::Rect &image,
                                                                 std::optional<QPointF> centre)
{
    // Everything about the panel's place is reset first, so that no row can be hit or given a
    // leader when this pass has no rows to show.
    RowRects.clear();
    PanelRect = platform::Rect();
    PanelShown = false;
    if (Strings.isEmpty())
        return PanelRect;
    // The rows are measured as one text for the box as a whole and again one by one for their own
    // places.
    const QString text = Strings.join(QLatin1Char('\r'));
    const QSize size = MeasureText(graphics, text);
    // A finished figure passes its point 14 as the centre; the preview passes none and lets the
    // panel find a free place.
    const QPointF at = centre ? *centre : AutomaticPanelPlace(display, image, QSizeF(size));
    const double x = at.x(), y = at.y();
    if (GetPointCount() >= 7) {
        // The leaders leave the rows on the side that faces the spine.
        const QPointF p6 = geo::ImageToScreenPointF(Points[6].x(), Points[6].y(), display, image);
        const double a = GetLineAngleF(p6, at);
        // With the panel's centre at an angle of 0-90 or 270-360 degrees as seen from point 6, the
        // leaders leave on the left; in between, as at 180, on the right. With fewer than 7 points
        // the side stays as it was.
        LeaderToRight = !((a >= 0 && a <= 90) || (a >= 270 && a <= 360));
    }
    const int top = geo::truncToInt(y) - size.height() / 2;
    std::vector<QPointF> rowCentres;
    for (int i = 0; i < Strings.size(); ++i) {
        const QSizeF row = MeasureTextF(graphics, Strings.at(i));
        // Row i sits i row heights below the top. Three rows of 20 around y = 300 make a text 60
        // high with its top at 270, and the centres fall on 280, 300 and 320. This takes the rows
        // to be equally high.
        rowCentres.emplace_back(x, i * row.height() + top + row.height() / 2);
        const int left = geo::truncToInt(x - row.width() / 2);
        const int rowTop = geo::truncToInt(i * row.height() + top);
        platform::Rect r(left, rowTop, left + geo::truncToInt(row.width()), rowTop + geo::truncToInt(row.height()));
        // The row's box grows by 3 pixels on the side where its leader starts.
        if (LeaderToRight)
            r.right += 3;
        else
            r.left -= 3;
        RowRects.push_back(r);
    }
    const QRectF box(x - size.width() / 2, y - size.height() / 2, size.width(), size.height());
    // With the panels switched off nothing is drawn and PanelShown stays false, but the rectangle
    // is still filled in, since AddPoint takes the centre for point 14 from it.
    if (ViewData && !ViewData->ShowResultPanels) {
        // Measured where it would stand, so that the panel's point lands there too.
        PanelRect = geo::toRect(box);
        return PanelRect;
    }
    DrawRoundedTextBox(graphics, PanelBoxAbout(graphics, Strings, box), FadedColor(LineColor));
    // Row by row, each over its own halo: one halo as tall as the panel would be a disc.
    PanelRect = platform::Rect();
    // PanelRect becomes what was really drawn, which is what HitTest goes by. The first row
    // replaces the empty rectangle instead of being united with it, so the origin of the screen
    // doesn't get into the result.
    for (int i = 0; i < Strings.size(); ++i) {
        const platform::Rect drawn = DrawPanelText(graphics, rowCentres[size_t(i)], Strings.at(i));
        PanelRect = PanelRect.isEmpty() ? drawn : PanelRect.united(drawn);
    }
    PanelShown = true;
    return PanelRect;
}

// The three steps depend on each other in this order: the rows are written from the values, and
// the panel is sized from the rows. Without a centre the panel looks for its own place.
void CAnnoSagittalSpineAlignmentAnalysis::LayOutPanel(platform::Graphics &graphics, const platform::Rect &display,
                                                      const platform::Rect &image, std::optional<QPointF> centre)
{
    ComputeMeasurements(display, image);
    BuildResultRows();
    GetPanelRect(graphics, display, image, centre);
}

void CAnnoSagittalSpineAlignmentAnalysis::DrawHoveredParameter(platform::Graphics &graphics,
                                                               const platform::Rect &display,
                                                               const platform::Rect &image)
{
    // A row hovered before points went away may no longer exist.
    const int row = HoveredRow >= 0 ? HoveredRow : (PanelAnchored ? AnchorRow : -1);
    if (!IsPanelShown() || row < 0 || row >= int(RowValues.size()) || row >= int(RowRects.size()))
        return;
    // From the row in the panel to the number of the measurement. The test above covers both
    // lists, as either may be shorter than a row index kept from an earlier paint.
    const int k = RowValues[size_t(row)];
    // One bit for each measurement; the highest number in the panel is 23, so the shift stays
    // within 32 bits.
    HighlightBit = 1u << k;
    Highlight();
    // The result is kept until Unhighlight has run. The normal colour and width thus come back
    // even when there is nothing to show, and the leader is drawn in them.
    const std::optional<QPointF> anchor = DrawParameter(graphics, k, display, image);
    Unhighlight();
    if (anchor)
        DrawResultLeader(graphics, *anchor, row);
}

// --- the highlights ---

QPointF CAnnoSagittalSpineAlignmentAnalysis::Frame::s(QPointF p) const
{
    // The highlights work out their geometry mostly in the image frame and map just the points
    // they draw. What they return as an anchor is a screen point.
    return geo::MapImageToScreenF(p, display, image);
}

// Runs the line from a on past b by d. The distance is cut to whole pixels, so 37.8 adds 37.
QPointF CAnnoSagittalSpineAlignmentAnalysis::Extend(QPointF a, QPointF b, double d)
{
    return GetPointAtDistance2F(b, a, geo::truncToInt(d), false);
}

// Draws both endplates extended, a perpendicular of length c.r from a point on each, and the arc
// where the perpendiculars meet. The anchor returned is where the leader ends. All of it is worked
// out in the image frame, so the angle drawn doesn't depend on rounded screen points.
std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::CobbHighlight(platform::Graphics &g, const Frame &f,
                                                                          const CobbLines &c)
{
    const QPointF E1 = Extend(c.a, c.a2, c.e1), E2 = Extend(c.b, c.b2, c.e2);
    DrawStyledLineF(g, f.s(c.a), f.s(E1), 0);
    DrawStyledLineF(g, f.s(c.b), f.s(E2), 0);
    const QPointF M1 = GetPointAtRatioF(c.a, E1, 10), M2 = GetPointAtRatioF(c.b, E2, 10);
    const double t1 = GetLineAngleF(c.a, E1), t2 = GetLineAngleF(c.b, E2);
    // The two perpendiculars are turned to opposite sides, one by -90 and the other by 90 degrees,
    // so that they head for each other. In a mirrored image the sides are swapped, or they would
    // point away from each other.
    const bool mirrored = sagittal::IsMirrored(RotateState);
    const QPointF Q1 = GetPointOnCircleAtF(float(mirrored ? t1 + 90 : t1 - 90), M1, float(c.r));
    const QPointF Q2 = GetPointOnCircleAtF(float(mirrored ? t2 - 90 : t2 + 90), M2, float(c.r));
    DrawLineARGB(g, f.s(M1), f.s(Q1), LineColor, float(Thickness), 2);
    DrawLineARGB(g, f.s(M2), f.s(Q2), LineColor, float(Thickness), 2);
    // Parallel plates have no crossing point to draw an arc around. The leader then ends midway
    // between the two starting points, with the plates and perpendiculars already drawn.
    if (sagittal::AreParallel(c.a2 - c.a, c.b2 - c.b))
        return GetMidPointF(f.s(M1), f.s(M2)); // the perpendiculars meet nowhere near
    const QPointF I = GetIntersectionF(M1, Q1, M2, Q2);
    // With a corner given, the arc runs from the first perpendicular to that corner; otherwise
    // from the second perpendicular back to the first plate.
    if (c.arcToCorner)
        return DrawAngleArcF(g, f.s(I), f.s(Q1), f.s(*c.arcToCorner), float(Thickness) / 2, 0);
    return DrawAngleArcF(g, f.s(I), f.s(Q2), f.s(M1), float(Thickness) / 2, 0);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::SlopeHighlight(platform::Graphics &g, const Frame &f,
                                                                           QPointF a, QPointF b, bool onScreen,
                                                                           bool flag)
{
    // From a the plate is drawn to three times its length: b lies at one length and the extension
    // adds two more. A plate of 50 ends 150 away from a.
    const QPointF x = Extend(a, b, 2 * GetPixelDistanceF(a, b));
    DrawStyledLineF(g, f.s(a), f.s(x), 0);
    // The reference direction is found either among screen points or among image points, as the
    // caller chooses. The result is in the frame that went in, so it is mapped below just in the
    // second case.
    const std::optional<QPointF> r = onScreen ? sagittal::GetSlopeReferencePoint(f.s(x), f.s(a), flag, RotateState)
                                              : sagittal::GetSlopeReferencePoint(x, a, flag, RotateState);
    if (!r)
        return std::nullopt;
    const QPointF rs = onScreen ? *r : f.s(*r);
    DrawStyledLineF(g, f.s(a), rs, 0);
    return DrawAngleArcF(g, f.s(a), rs, f.s(x), float(Thickness) / 2, 0);
}

// The angle between the rays from the hip axis to a and b, both given in the image frame. Without
// an axis nothing is drawn, not even the rays.
std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::HipAngleHighlight(platform::Graphics &g, const Frame &f,
                                                                              QPointF a, QPointF b)
{
    const std::optional<QPointF> h = GetHipAxis();
    if (!h)
        return std::nullopt;
    DrawStyledLineF(g, f.s(*h), f.s(a), 0);
    DrawStyledLineF(g, f.s(*h), f.s(b), 0);
    return DrawAngleArcF(g, f.s(*h), f.s(a), f.s(b), float(Thickness) / 2, 0);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::VerticalHighlight(platform::Graphics &g, const Frame &f,
                                                                             QPointF b)
{
    const std::optional<QPointF> h = GetHipAxis();
    if (!h)
        return std::nullopt;
    DrawStyledLineF(g, f.s(*h), f.s(b), 0);
    // Straight toward the head from H: the reference the value is taken against.
    const platform::Rect &d = f.display;
    // The reference ends at an edge of the view, so it is worked out in screen coordinates from
    // the mapped axis. It follows the rotate state, so in a turned image it need not point to the
    // top of the screen.
    const QPointF t = sagittal::GetCranialEdgePoint(d.left, d.top, d.right, d.bottom, f.s(*h), RotateState);
    DrawStyledLineF(g, f.s(*h), t, 0);
    return DrawAngleArcF(g, f.s(*h), f.s(b), t, float(Thickness) / 2, 0);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::PlumbHighlight(platform::Graphics &g, const Frame &f,
                                                                          QPointF c, QPointF t)
{
    const QPointF k = sagittal::GetPlumbFootPoint(c, t, RotateState);
    // The drop goes on past its foot by its own length: 120 down to k is drawn 240 long, and the
    // offset to the target meets it at the middle.
    const QPointF x = Extend(c, k, GetPixelDistanceF(c, k));
    DrawStyledLineF(g, f.s(c), f.s(x), 0);
    DrawLineARGB(g, f.s(k), f.s(t), LineColor, float(Thickness), 2);
    return GetMidPointF(f.s(k), f.s(t));
}

// Shows the path along which a length runs. With outlines it goes from one plate's middle through
// the centres of boxes first down to last to the other plate's middle; without them it is the
// curve itself. It asks for the same Edited that ComputeMeasurements hands on, so value and
// picture change over together.
std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::LengthHighlight(platform::Graphics &g, const Frame &f,
                                                                           QPointF from, int first, int last,
                                                                           QPointF to, int returned,
                                                                           const std::vector<QPointF> &curve)
{
    platform::Pen pen = platform::Pen::of(QColor::fromRgba(kLengthPen), float(Thickness));
    if (Edited) {
        QPolygonF line {f.s(from)};
        // Counts down because the boxes are numbered from the neck and the path starts at the
        // lower plate. A missing box ends it before anything is drawn, since a line past the gap
        // would show a length that skips a vertebra.
        for (int k = first; k >= last; --k) {
            const std::optional<QPointF> c = sagittal::GetVertebraCenter(*Edited, k, RotateState);
            if (!c)
                return std::nullopt;
            line << f.s(*c);
        }
        line << f.s(to);
        DrawCurveWithPen(g, line, pen);
        // The leader goes to the box the caller names, which lies inside the range it passed, not
        // to the middle of the polygon.
        const std::optional<QPointF> anchor = sagittal::GetVertebraCenter(*Edited, returned, RotateState);
        return anchor ? std::optional<QPointF>(f.s(*anchor)) : std::nullopt;
    }
    if (curve.size() < 2)
        return std::nullopt;
    QPolygonF line;
    for (const QPointF &p : curve)
        line << f.s(p);
    DrawLinesWithPen(g, line, pen);
    // The point halfway through the list: with 40 points it is number 20. The size test above
    // makes sure that it exists.
    return line[line.size() / 2];
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawParameter(platform::Graphics &graphics, int value,
                                                                          const platform::Rect &display,
                                                                          const platform::Rect &image)
{
    using Routine = std::optional<QPointF> (CAnnoSagittalSpineAlignmentAnalysis::*)(
        platform::Graphics &, const platform::Rect &, const platform::Rect &);
    // Indexed by the value number of kRows, so the order is fixed and the two empty places at 10
    // and 17 must stay. Taking one out would shift the routines after it onto the wrong rows.
    static constexpr Routine kRoutines[sagittal::kValueCount] = {
        &CAnnoSagittalSpineAlignmentAnalysis::DrawCervicalLordosis,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawC2C7Plumbline,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawC2Slope,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawC2PelvicAngle,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawC2T1PelvicAngle,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawThoracoLumbarAlignment,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawThoracicKyphosis,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawT9SpinoPelvicInclination,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawT1SpinoPelvicInclination,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawT1Slope,
        nullptr,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawSacralSlope,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawLumbarLordosis,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawL1L4Angle,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawL4S1Angle,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawPelvicTilt,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawPelvicIncidence,
        nullptr,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawT1PelvicAngle,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawSagittalVerticalAxis,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawC3T1Length,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawT1L1Length,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawL1S1Length,
        &CAnnoSagittalSpineAlignmentAnalysis::DrawTotalLength,
    };
    // The range is tested before the table is read. The routines index points up to 13 directly,
    // so an unfinished figure is turned away here for all of them.
    if (value < 0 || value >= sagittal::kValueCount || !kRoutines[value] || GetPointCount() != kPointCount)
        return std::nullopt;
    return (this->*kRoutines[value])(graphics, display, image);
}

// Cobb-type: the two endplates, a perpendicular to each and the arc where they meet.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawCervicalLordosis(platform::Graphics &g,
                                                                                 const platform::Rect &d,
                                                                                 const platform::Rect &i)
{
    // The C2 plate against the side of box 4 from corner 3 to corner 2. The C2 plate is drawn on
    // by twice its width and the C7 line by three times the same width. This is the one Cobb
    // highlight that gives a corner for its arc.
    const std::optional<sagittal::Box> c7 = sagittal::GetVertebraCorners(Boxes(), 4, RotateState);
    if (GetPointCount() != kPointCount || !c7)
        return std::nullopt;
    const double w = GetPixelDistanceF(P(12), P(13));
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {P(12), P(13), 2 * w, (*c7)[3], (*c7)[2], 3 * w,
                                    GetPixelDistanceF(P(13), (*c7)[2]) / 2, (*c7)[2]});
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawThoracoLumbarAlignment(platform::Graphics &g,
                                                                                       const platform::Rect &d,
                                                                                       const platform::Rect &i)
{
    // Boxes 14 and 18, counted with T1 as 5 and L1 as 17.
    const auto t10 = sagittal::GetVertebraCorners(Boxes(), 14, RotateState);
    const auto l2 = sagittal::GetVertebraCorners(Boxes(), 18, RotateState);
    if (GetPointCount() != kPointCount || !t10 || !l2)
        return std::nullopt;
    // Corners 0-1 and 3-2 are opposite sides of an outline, its corners being numbered around.
    // Naming 3 before 2 makes both lines run the same way, which the turns by 90 degrees in
    // CobbHighlight rely on.
    const sagittal::Box &a = *t10, &b = *l2;
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {a[0], a[1], 2 * GetPixelDistanceF(a[0], a[1]), b[3], b[2],
                                    2 * GetPixelDistanceF(b[2], b[3]), 0.8 * GetPixelDistanceF(a[1], b[1]), {}});
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawThoracicKyphosis(platform::Graphics &g,
                                                                                 const platform::Rect &d,
                                                                                 const platform::Rect &i)
{
    // From the 0-1 side of box 8 to the 3-2 side of box 16, so that both vertebrae lie within the
    // angle.
    const auto t4 = sagittal::GetVertebraCorners(Boxes(), 8, RotateState);
    const auto t12 = sagittal::GetVertebraCorners(Boxes(), 16, RotateState);
    if (GetPointCount() != kPointCount || !t4 || !t12)
        return std::nullopt;
    const sagittal::Box &a = *t4, &b = *t12;
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {a[0], a[1], 2 * GetPixelDistanceF(a[0], a[1]), b[3], b[2],
                                    2 * GetPixelDistanceF(b[2], b[3]), GetPixelDistanceF(a[1], b[1]), {}});
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawLumbarLordosis(platform::Graphics &g,
                                                                               const platform::Rect &d,
                                                                               const platform::Rect &i)
{
    // The 0-1 side of box 17 against the S1 plate itself, so moving an S1 point shows in the
    // highlight at once, with or without outlines.
    const auto l1 = sagittal::GetVertebraCorners(Boxes(), 17, RotateState);
    if (GetPointCount() != kPointCount || !l1)
        return std::nullopt;
    const sagittal::Box &a = *l1;
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {a[0], a[1], 2 * GetPixelDistanceF(a[0], a[1]), P(6), P(7),
                                    2 * GetPixelDistanceF(P(6), P(7)), GetPixelDistanceF(a[1], P(7)), {}});
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawL1L4Angle(platform::Graphics &g,
                                                                          const platform::Rect &d,
                                                                          const platform::Rect &i)
{
    // Ends at the 3-2 side of box 20, while DrawL4S1Angle starts at the 0-1 side of the same box.
    // The two angles overlap by that vertebra, so they need not add up to the lordosis.
    const auto l1 = sagittal::GetVertebraCorners(Boxes(), 17, RotateState);
    const auto l4 = sagittal::GetVertebraCorners(Boxes(), 20, RotateState);
    if (GetPointCount() != kPointCount || !l1 || !l4)
        return std::nullopt;
    const sagittal::Box &a = *l1, &b = *l4;
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {a[0], a[1], 2 * GetPixelDistanceF(a[0], a[1]), b[3], b[2],
                                    2 * GetPixelDistanceF(b[2], b[3]), GetPixelDistanceF(a[1], b[1]), {}});
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawL4S1Angle(platform::Graphics &g,
                                                                          const platform::Rect &d,
                                                                          const platform::Rect &i)
{
    // The same box as the lower end of DrawL1L4Angle, taken at its other side, against the S1
    // plate.
    const auto l4 = sagittal::GetVertebraCorners(Boxes(), 20, RotateState);
    if (GetPointCount() != kPointCount || !l4)
        return std::nullopt;
    const sagittal::Box &a = *l4;
    return CobbHighlight(g, Frame {d, i},
                         CobbLines {a[0], a[1], 2 * GetPixelDistanceF(a[0], a[1]), P(6), P(7),
                                    2 * GetPixelDistanceF(P(6), P(7)), GetPixelDistanceF(a[1], P(7)), {}});
}

// Slopes: the endplate drawn on, the patient's horizontal from its vertex and the arc between.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawC2Slope(platform::Graphics &g, const platform::Rect &d,
                                                                        const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // The vertex is the plate's second point, 13, and the line runs on past point 12. Unlike the
    // other two slopes, its reference is found in the image frame and its flag covers the rotate
    // states 4 to 6.
    return SlopeHighlight(g, Frame {d, i}, P(13), P(12), false, RotateState >= 4 && RotateState <= 6);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawT1Slope(platform::Graphics &g, const platform::Rect &d,
                                                                        const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // The vertex is again the second point of the plate, here 11. The reference is found on the
    // screen, and the flag is set just for rotate state 7; DrawSacralSlope uses the same pair of
    // settings.
    return SlopeHighlight(g, Frame {d, i}, P(11), P(10), true, RotateState == 7);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawSacralSlope(platform::Graphics &g,
                                                                            const platform::Rect &d,
                                                                            const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    return SlopeHighlight(g, Frame {d, i}, P(7), P(6), true, RotateState == 7);
}

// Angles at the hip axis.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawC2PelvicAngle(platform::Graphics &g,
                                                                              const platform::Rect &d,
                                                                              const platform::Rect &i)
{
    // The angle itself needs the C2 centre, the hip axis and the middle of S1. Box 4 is asked for
    // as well, though its corners aren't used: without it there is no highlight.
    const std::optional<QPointF> c2 = GetC2Centre();
    if (!c2 || !sagittal::GetVertebraCorners(Boxes(), 4, RotateState))
        return std::nullopt;
    return HipAngleHighlight(g, Frame {d, i}, *c2, GetMidPointF(P(6), P(7)));
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawC2T1PelvicAngle(platform::Graphics &g,
                                                                                const platform::Rect &d,
                                                                                const platform::Rect &i)
{
    const std::optional<QPointF> c2 = GetC2Centre();
    // The angle runs to the centre of box 5 where DrawC2PelvicAngle runs to the middle of S1, so
    // without that box there is no second ray and nothing is drawn.
    const std::optional<QPointF> t1 = sagittal::GetVertebraCenter(Boxes(), 5, RotateState);
    if (!c2 || !t1)
        return std::nullopt;
    return HipAngleHighlight(g, Frame {d, i}, *c2, *t1);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawT1PelvicAngle(platform::Graphics &g,
                                                                              const platform::Rect &d,
                                                                              const platform::Rect &i)
{
    // Shares the S1 ray with DrawC2PelvicAngle and the ray to box 5 with DrawC2T1PelvicAngle.
    const std::optional<QPointF> t1 = sagittal::GetVertebraCenter(Boxes(), 5, RotateState);
    if (GetPointCount() != kPointCount || !t1)
        return std::nullopt;
    return HipAngleHighlight(g, Frame {d, i}, *t1, GetMidPointF(P(6), P(7)));
}

// Against the vertical through the hip axis.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawT9SpinoPelvicInclination(platform::Graphics &g,
                                                                                         const platform::Rect &d,
                                                                                         const platform::Rect &i)
{
    // Box 13 is T9, counted with T1 as 5.
    const std::optional<QPointF> t9 = sagittal::GetVertebraCenter(Boxes(), 13, RotateState);
    if (GetPointCount() != kPointCount || !t9)
        return std::nullopt;
    return VerticalHighlight(g, Frame {d, i}, *t9);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawT1SpinoPelvicInclination(platform::Graphics &g,
                                                                                         const platform::Rect &d,
                                                                                         const platform::Rect &i)
{
    const std::optional<QPointF> t1 = sagittal::GetVertebraCenter(Boxes(), 5, RotateState);
    if (GetPointCount() != kPointCount || !t1)
        return std::nullopt;
    return VerticalHighlight(g, Frame {d, i}, *t1);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawPelvicTilt(platform::Graphics &g,
                                                                           const platform::Rect &d,
                                                                           const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // Needs no outline: the middle of the S1 plate and the hip axis are enough, so the tilt can be
    // shown even when no vertebra could be built.
    return VerticalHighlight(g, Frame {d, i}, GetMidPointF(P(6), P(7)));
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawPelvicIncidence(platform::Graphics &g,
                                                                                const platform::Rect &d,
                                                                                const platform::Rect &i)
{
    const std::optional<QPointF> h = GetHipAxis();
    if (GetPointCount() != kPointCount || !h)
        return std::nullopt;
    const Frame f {d, i};
    // The S1 endplate drawn three times its length, H to its middle and its perpendicular there.
    const int n = geo::truncToInt(GetPixelDistanceF(P(6), P(7)));
    // Once past each end by the plate's own length: a plate of 60 is drawn 180 long. With both
    // ends equal n is 0 and there is no direction to extend.
    const QPointF e1 = Extend(P(7), P(6), n), e2 = Extend(P(6), P(7), n);
    DrawStyledLineF(g, f.s(e1), f.s(e2), 0);
    const QPointF m = GetMidPointF(P(6), P(7));
    DrawStyledLineF(g, f.s(*h), f.s(m), 0);
    // The vertex here is the middle of the plate, not the hip axis as in the other pelvic angles,
    // so the arc lies between the line to H and the plate's perpendicular.
    const QPointF normal = sagittal::GetMidNormalPoint(P(6), P(7), *h, m, RotateState);
    DrawStyledLineF(g, f.s(m), f.s(normal), 0);
    return DrawAngleArcF(g, f.s(m), f.s(*h), f.s(normal), float(Thickness) / 2, 0);
}

// Plumb lines: the drop from a centre and the offset to its target dotted.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawC2C7Plumbline(platform::Graphics &g,
                                                                              const platform::Rect &d,
                                                                              const platform::Rect &i)
{
    const std::optional<QPointF> c2 = GetC2Centre();
    const std::optional<sagittal::Box> c7 = sagittal::GetVertebraCorners(Boxes(), 4, RotateState);
    if (!c2 || !c7)
        return std::nullopt;
    // The drop starts at the C2 centre, and the offset goes to corner 2 of box 4, the same corner
    // that closes the arc of the cervical lordosis.
    return PlumbHighlight(g, Frame {d, i}, *c2, (*c7)[2]);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawSagittalVerticalAxis(platform::Graphics &g,
                                                                                     const platform::Rect &d,
                                                                                     const platform::Rect &i)
{
    const std::optional<QPointF> c7 = sagittal::GetVertebraCenter(Boxes(), 4, RotateState);
    if (GetPointCount() != kPointCount || !c7)
        return std::nullopt;
    // From the centre of box 4 to the second S1 point. The outline of C7 thus decides where the
    // line falls, and an edit of that box moves it.
    return PlumbHighlight(g, Frame {d, i}, *c7, P(7));
}

// Lengths: along the outlines' centres while the user has outlines, else along the curves.

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawC3T1Length(platform::Graphics &g,
                                                                           const platform::Rect &d,
                                                                           const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // From the middle of the T1 plate up through boxes 4 to 0 to the middle of the C2 plate; the
    // leader ends at box 2, the middle one of the five.
    return LengthHighlight(g, Frame {d, i}, GetMidPointF(P(10), P(11)), 4, 0, GetMidPointF(P(12), P(13)), 2,
                           Curves.cervical);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawT1L1Length(platform::Graphics &g,
                                                                           const platform::Rect &d,
                                                                           const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // The twelve boxes 16 to 5 between the L1 and T1 plates, with the leader at box 10.
    return LengthHighlight(g, Frame {d, i}, GetMidPointF(P(8), P(9)), 16, 5, GetMidPointF(P(10), P(11)), 10,
                           Curves.thoracic);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawL1S1Length(platform::Graphics &g,
                                                                           const platform::Rect &d,
                                                                           const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // The five boxes 21 to 17 between the S1 and L1 plates, with the leader at box 19. It ends at
    // the L1 plate, where DrawT1L1Length begins, so the three stretches join up to the total.
    return LengthHighlight(g, Frame {d, i}, GetMidPointF(P(6), P(7)), 21, 17, GetMidPointF(P(8), P(9)), 19,
                           Curves.lumbar);
}

std::optional<QPointF> CAnnoSagittalSpineAlignmentAnalysis::DrawTotalLength(platform::Graphics &g,
                                                                            const platform::Rect &d,
                                                                            const platform::Rect &i)
{
    if (GetPointCount() != kPointCount)
        return std::nullopt;
    // With outlines the total is the three stretches drawn one after another. A stretch with a
    // missing box stays out while the others still appear, and the leader goes to the thoracic
    // one.
    if (Edited) {
        DrawC3T1Length(g, d, i);
        const std::optional<QPointF> anchor = DrawT1L1Length(g, d, i);
        DrawL1S1Length(g, d, i);
        return anchor;
    }
    const Frame f {d, i};
    platform::Pen pen = platform::Pen::of(QColor::fromRgba(kLengthPen), float(Thickness));
    std::optional<QPointF> anchor;
    // Without outlines each curve is drawn by itself, and one with fewer than two points is passed
    // over. The anchor comes from the thoracic curve alone; without that curve there is no leader.
    for (const std::vector<QPointF> *curve : {&Curves.cervical, &Curves.thoracic, &Curves.lumbar}) {
        if (curve->size() < 2)
            continue;
        QPolygonF line;
        for (const QPointF &p : *curve)
            line << f.s(p);
        DrawLinesWithPen(g, line, pen);
        if (curve == &Curves.thoracic)
            anchor = line[line.size() / 2];
    }
    return anchor;
}

// --- the mouse ---

bool CAnnoSagittalSpineAlignmentAnalysis::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                            const platform::Rect &display, const platform::Rect &image)
{
    // A held corner comes before a held point. HitTest sets one or the other, so the branch for
    // points is reached when no corner is held.
    if (State == StateHandle) {
        if (SelectedCornerIndex >= 0 && Edited) {
            // Undoes the index built in HitTest, 4 * box + corner: 22 is corner 2 of box 5.
            auto &box = (*Edited)[size_t(SelectedCornerIndex / 4)];
            if (box) {
                (*box)[size_t(SelectedCornerIndex % 4)] = geo::ScreenToImagePointF(x, y, display, image);
                // Marks the outline as the user's, which is what makes CopyFrom take it along and
                // ToString write it.
                OutlineEdited = true;
            }
        } else if (SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
            // The outlines follow an endplate that moves.
            if (SelectedPoint >= 6 && SelectedPoint <= 13 && ShowSpineShape)
                ForgetEdits();
        }
    }
    // The pointer's place is stored before drawing, since the preview, the values and the panel's
    // placing read it from there.
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoSagittalSpineAlignmentAnalysis::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                           const platform::Rect &display, const platform::Rect &image)
{
    // While the figure is being made a drag moves all of it, whatever was selected before.
    if (Creating)
        SelectedPoint = -2;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    // Moves an unbroken range of points, both ends included. A point that does not exist yet is
    // skipped, so an unfinished figure can be moved too.
    const auto move = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (QPoint *p = GetPoint(i))
                *p += d;
        }
    };
    const auto moveBox = [&](int k) {
        if (Edited && (*Edited)[size_t(k)]) {
            for (QPointF &corner : *(*Edited)[size_t(k)])
                corner += QPointF(d);
        }
    };
    // The codes are those HitTest returns: -2 everything, -3 and -4 the heads, -5 to -8 the plates
    // from S1 up to C2, -9 the panel. A new code has to be added in both places.
    switch (SelectedPoint) {
    case -2:
        move(0, GetPointCount() - 1);
        // The outlines go along with the points by the same step, so an edit still fits
        // afterwards. The box selection is cleared next, or the block after the switch would move
        // that box a second time.
        for (int k = 0; k < sagittal::kBoxCount; ++k)
            moveBox(k);
        SelectedCornerIndex = SelectedBoxIndex = -1;
        break;
    case -3:
        move(0, 2);
        break;
    case -4:
        move(3, 5);
        break;
    case -5:
        move(6, 7);
        break;
    case -6:
        move(8, 9);
        break;
    case -7:
        move(10, 11);
        break;
    case -8:
        move(12, 13);
        break;
    case -9:
        move(14, 14);
        break;
    default:
        break;
    }
    // A box is dragged alone. HitTest leaves SelectedPoint at -1 for it, so the switch above has
    // moved nothing. The shift counts as a user edit, as a dragged corner does.
    if (SelectedBoxIndex >= 0 && SelectedBoxIndex < sagittal::kBoxCount && Edited
        && (*Edited)[size_t(SelectedBoxIndex)]) {
        moveBox(SelectedBoxIndex);
        OutlineEdited = true;
    }
    // The next step is measured from here. Left at the start of the drag, each move would add the
    // whole way again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

// Looks for what lies under the pointer, the smallest targets first: point handles, corners,
// outlines, panel, heads, endplates, then curves. The first hit wins, so a handle can still be
// grasped where it lies on an outline or in a head circle. It also keeps the hovered row, which
// the next paint turns into a highlight.
int CAnnoSagittalSpineAlignmentAnalysis::HitTest(QPoint screen, const platform::Rect &display,
                                                 const platform::Rect &image)
{
    if (GetPointCount() != kPointCount) {
        State = StateCollecting;
        return StateCollecting;
    }
    // The selections of the last call are dropped first, since the tracking methods act on
    // whichever one is set.
    SelectedPoint = -1;
    SelectedCornerIndex = SelectedBoxIndex = -1;
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Everything it hits lies within the box of its points, boxes and curves, or in a head
    // circle (which may reach far past its three points), or on its panel.
    geo::ImageBox box;
    // A quick way out for the many moves far from the figure: one box around everything that can
    // be hit, tested before the single shapes. Whatever new part becomes clickable has to be added
    // to it, or the test would turn the pointer away there.
    box.addAll(Points);
    if (Edited)
        for (const std::optional<sagittal::Box> &b : *Edited)
            if (b)
                box.addAll(*b);
    if (!CurvesBox.isEmpty()) {
        box.add(QPointF(CurvesBox.left, CurvesBox.top));
        box.add(QPointF(CurvesBox.right, CurvesBox.bottom));
    }
    // Each head's test at most once a move.
    std::array<std::optional<bool>, 2> heads;
    // Called with the first point of a head, 0 or 3, which gives slot 0 or 1. The answer is kept
    // because the early way out and the code search below both ask for it.
    const auto inHead = [&](int first) {
        std::optional<bool> &in = heads[size_t(first / 3)];
        if (!in)
            in = InHeadCircle(first / 3, screen, display, image);
        return *in;
    };
    // The larger of the handle's half size and the hit tolerance, and one pixel more: with 4 and 5
    // the reach is 6. Anything less could reject a pointer that a test below would accept.
    const int reach = std::max(h, ViewData ? ViewData->HitTolerance : 5) + 1;
    if (!box.reaches(screen, display, image, reach) && !((!ViewData || ViewData->ShowResultPanels) && PanelRect.contains(screen))
        && !inHead(0) && !inHead(3)) {
        HoveredRow = -1;
        PanelAnchored = false;
        State = StateIdle;
        return StateIdle;
    }
    const auto handle = [&](QPointF at) {
        const QPoint s(geo::truncToInt(at.x()), geo::truncToInt(at.y()));
        platform::Rect box(s.x() - h, s.y() - h, s.x() + h, s.y() + h);
        box.normalize();
        return HitTestHandle(box, screen);
    };
    // Point 14 is left out, as the panel is hit by its rectangle.
    for (int i = 0; i < kPointCount - 1; ++i) {
        if (handle(geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image))) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    // Outlines can be grasped just while they are kept. Otherwise the next paint would drop the
    // edit and show the computed boxes again.
    if (ShowSpineShape && KeepSpineShape && Edited) {
        // Each box's corners on the screen, and whether the pointer lies within their box (a
        // handle's reach more for the corners' handles): a box it does not reach is not tested.
        std::array<std::array<QPointF, 4>, sagittal::kBoxCount> corners;
        std::array<bool, sagittal::kBoxCount> reached {};
        std::array<bool, sagittal::kBoxCount> within {};
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            const auto &box = (*Edited)[size_t(k)];
            if (!box)
                continue;
            geo::ImageBox screenBox;
            for (int c = 0; c < 4; ++c) {
                corners[size_t(k)][size_t(c)] = geo::MapImageToScreenF((*box)[size_t(c)], display, image);
                screenBox.add(corners[size_t(k)][size_t(c)]);
            }
            // Wider than the handle by 2 pixels, so that the rounding of the corner positions in
            // handle doesn't let a box be skipped whose corner is under the pointer.
            const double reach = h + 2;
            reached[size_t(k)] = screen.x() >= screenBox.left - reach && screen.x() <= screenBox.right + reach
                              && screen.y() >= screenBox.top - reach && screen.y() <= screenBox.bottom + reach;
            within[size_t(k)] = screen.x() >= screenBox.left && screen.x() <= screenBox.right
                             && screen.y() >= screenBox.top && screen.y() <= screenBox.bottom;
        }
        // Goes through the corners of all the boxes before any inside is tested. Neighbouring
        // outlines may overlap, and a corner lying inside the next box could not be grasped
        // otherwise.
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            for (int c = 0; reached[size_t(k)] && c < 4; ++c) {
                if (handle(corners[size_t(k)][size_t(c)])) {
                    // Box and corner in one number: corner 2 of box 5 is 22, which
                    // DrawTrackingPoint takes apart again.
                    SelectedCornerIndex = 4 * k + c;
                    State = StateHandle;
                    return StateHandle;
                }
            }
        }
        QPolygonF quad;
        for (int k = 0; k < sagittal::kBoxCount; ++k) {
            if (!within[size_t(k)])
                continue;
            quad.clear();
            for (const QPointF &corner : corners[size_t(k)])
                quad << corner;
            // The upright box was a first sieve; a tilted outline leaves parts of it empty, so the
            // outline itself decides.
            if (quad.containsPoint(QPointF(screen), Qt::WindingFill)) {
                SelectedBoxIndex = k;
                State = StateWhole;
                return StateWhole;
            }
        }
    }
    HoveredRow = -1;
    PanelAnchored = false;
    if ((!ViewData || ViewData->ShowResultPanels) && PanelRect.contains(screen)) {
        // Between two rows the pointer may be on the panel and on no row, and HoveredRow then
        // stays -1. Where two row boxes overlap the later one counts.
        for (int r = 0; r < int(RowRects.size()); ++r) {
            if (RowRects[size_t(r)].contains(screen))
                HoveredRow = r;
        }
        // The code by which DrawTrackingMove shifts point 14 alone and DrawAnchors leaves the
        // handles out.
        SelectedPoint = -9;
        State = StateWhole;
        return StateWhole;
    }
    const auto S = [&](int i) { return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto nearSegment = [&](QPointF a, QPointF b) {
        return PointToSegmentDistanceF(screen.x(), screen.y(), a, b, false) <= tolerance;
    };
    int code = 0;
    if (inHead(0))
        code = -3;
    else if (inHead(3))
        code = -4;
    // Plate e has the points 6 + 2e and 7 + 2e and the code -5 - e: for e = 2 these are points 10
    // and 11 and the code -7. A head already found ends the loop before it starts.
    for (int e = 0; code == 0 && e < 4; ++e) {
        if (nearSegment(QPointF(S(6 + 2 * e)), QPointF(S(7 + 2 * e))))
            code = -5 - e;
    }
    // A hit on a curve takes hold of the whole figure, as no single point belongs to it. While the
    // outlines are shown the curves aren't drawn, and so they can't be hit either.
    if (code == 0 && !ShowSpineShape) {
        for (const auto *curve : {&Curves.lumbar, &Curves.thoracic, &Curves.cervical}) {
            for (size_t j = 0; code == 0 && j + 1 < curve->size(); ++j) {
                if (nearSegment(geo::MapImageToScreenF((*curve)[j], display, image),
                                geo::MapImageToScreenF((*curve)[j + 1], display, image)))
                    code = -2;
            }
        }
    }
    if (code == 0) {
        State = StateIdle;
        return StateIdle;
    }
    return SetHitResult(code, StateWhole);
}

// Keeps the last circle of each head, as the pointer moves far more often than the figure. The
// kept one holds for the same three points and the same view; a drag, a zoom or a pan changes one
// of these and has it worked out again. No step elsewhere has to clear it.
bool CAnnoSagittalSpineAlignmentAnalysis::InHeadCircle(int head, QPoint screen, const platform::Rect &display,
                                                       const platform::Rect &image)
{
    const std::array<QPoint, 3> points {Points[size_t(3 * head)], Points[size_t(3 * head + 1)], Points[size_t(3 * head + 2)]};
    std::optional<HeadCircle> &circle = HeadCircles[size_t(head)];
    if (!circle || circle->points != points || circle->display != display || circle->image != image) {
        // Stored with found still false, so a head whose points give no circle is remembered as
        // well and not tried again at each move.
        circle = HeadCircle {points, display, image, false, {}};
        std::array<QPoint, 3> s;
        for (int i = 0; i < 3; ++i)
            s[size_t(i)] = geo::ImageToScreenPoint(points[size_t(i)].x(), points[size_t(i)].y(), display, image);
        circle->found = GetCircumcircleRect(s[0].x(), s[0].y(), s[1].x(), s[1].y(), s[2].x(), s[2].y(), &circle->box);
    }
    // The box means something just when a circle was found, so found is asked first.
    return circle->found && PtInEllipse(circle->box, screen.x(), screen.y());
}

// --- the record ---

QString CAnnoSagittalSpineAlignmentAnalysis::FormatExtra() const
{
    // FromString reads the fields in exactly this order. AppendRecordPaintKey lists them as well
    // and has to be changed with them.
    return annorecord::field(FlipState) + annorecord::field(ShowSpineShape) + annorecord::field(KeepSpineShape)
        + annorecord::field(RotateState);
}

// The outline, when there is one to write, goes after the common record. FromString takes anything
// left behind the points for an outline, so no other text may be added at the end.
QString CAnnoSagittalSpineAlignmentAnalysis::ToString() const
{
    // Only an edit of the kept outlines: outlines as computed come back from the points alone,
    // and a plain open and save leaves the record as it was.
    if (KeepSpineShape && OutlineEdited && Edited)
        return FormatRecord() + sagittal::FormatOutline(*Edited);
    return FormatRecord();
}

// Reads everything into local variables and checks it before the first member is set. A record
// that is refused at any step thus leaves the figure as it was.
bool CAnnoSagittalSpineAlignmentAnalysis::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    // The starting values stand in for fields that lower modes lack: a mode 0 record has just flip
    // and show and so gets keep = 1 and rotate = 0, and mode 1 adds keep. The order of the
    // conditions below is the order of reading.
    int flip = 0, show = 0, keep = 1, rotate = 0;
    if (!annobasic::readHead(reader, true, &head) || head.mode < 0 || head.mode > 2 || !reader.readInt(&flip)
        || !reader.readInt(&show) || (head.mode >= 1 && !reader.readInt(&keep))
        || (head.mode >= 2 && !reader.readInt(&rotate)))
        return false;
    std::vector<QPoint> points;
    if (head.pointCount != kPointCount || flip < 0 || flip > 3 || rotate < 0 || rotate > 7
        || !annobasic::readPoints(reader, kPointCount, &points))
        return false;
    // The user's edit of the outlines, when the record carries one after the points.
    sagittal::Boxes outline;
    // Whatever is left after the points must be a complete outline; a remainder that can't be read
    // as one refuses the whole record.
    const bool edited = reader.remaining() > 0;
    if (edited && !sagittal::ReadOutline(reader, &outline))
        return false;
    annobasic::applyHead(*this, head, points);
    FlipState = flip;
    RotateState = rotate;
    ShowSpineShape = show != 0 ? 1 : 0;
    KeepSpineShape = keep != 0 ? 1 : 0;
    // Curves and boxes of the earlier points go, and the next paint builds new ones. Until then
    // HitTest finds no curve and no outline, except one the record brought along.
    SetCurves({});
    Computed = {};
    ForgetEdits();
    if (edited) {
        // Comes after ForgetEdits, which would drop it again, and is marked as the user's so that
        // saving writes it back. If the record has keep = 0, the next complete paint discards it.
        Edited = outline;
        OutlineEdited = true;
    }
    State = StateIdle;
    return true;
}

// Adds to the key what the record holds besides the common fields, without building the record's
// text. A field missing here could change without the key showing it.
void CAnnoSagittalSpineAlignmentAnalysis::AppendRecordPaintKey(QByteArray &key) const
{
    AppendRecordFieldsPaintKey(key);
    annokey::appendAll(key, FlipState, ShowSpineShape, KeepSpineShape, RotateState); // FormatExtra's fields
}

// The key has to change whenever the picture would. Edited is in it because corners can move while
// the points stay, the box index for the filled outline, and the hovered row for the highlight it
// brings.
bool CAnnoSagittalSpineAlignmentAnalysis::AppendPaintKey(QByteArray &key) const
{
    // The curves, boxes, values and rows are built again from these at every paint.
    AppendPanelPaintKey(key);
    annokey::appendAll(key, ShowSpineShape, KeepSpineShape, Edited, SelectedCornerIndex, SelectedBoxIndex, HoveredRow);
    return true;
}
