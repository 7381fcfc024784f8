// Self
#include "anno/general/anno_fragment_shapes.h"

// std
#include <algorithm>
#include <cmath>
// Qt
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/image_box.h"
#include "anno/core/anno_view_data.h"

namespace geo = annogeometry;

// --- shared ---

CAnnoFragmentShape::CAnnoFragmentShape(int type)
    : CAnnoOutlinedFragment(type)
{
    Mode = 1;
}

// An unselected fragment has nothing to draw, and that counts as success even with unusable
// rectangles. The handles sit on ShownOutline; as long as that is empty, BaseOutline stands in for
// it.
bool CAnnoFragmentShape::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                     const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    // DrawHandleF is not callable from a const method, hence the cast.
    auto *self = const_cast<CAnnoFragmentShape *>(this);
    for (const QPointF &p : ShownOutline.empty() ? BaseOutline : ShownOutline) {
        const QPoint s = Whole(ToScreen(p, display, image));
        DrawAnchor(graphics, s.x(), s.y());
    }
    if (HasCentre()) {
        const QPointF c = ToScreen(ShownCentre(), display, image);
        self->DrawHandleF(graphics, AnchorColor, float(c.x()), float(c.y()));
    }
    return true;
}

// Shown points come from BaseOutline by a turn of -Angle about ShownCentre, as in
// HitOutlineHandle; the turn by +Angle here undoes it. A drag can then be worked out in the
// upright frame. Without a centre nothing is turned and m comes back as it is.
QPointF CAnnoFragmentShape::Unturned(QPointF m)
{
    return HasCentre() ? RotatePointAboutF(ShownCentre(), m, Angle) : m;
}

void CAnnoFragmentShape::UpdateAngleOffset(const platform::Rect &display, const platform::Rect &image)
{
    if (!HasCentre())
        return;
    const QPoint c = Whole(ToScreen(ShownCentre(), display, image));
    const QPoint handle = RotateHandle.center();
    // Solves direction = 270 + Angle + AngleOffset for the offset, so Angle keeps its value
    // although centre and handle have shifted against each other. With a line angle of 300 and an
    // Angle of 20 the offset becomes 10.
    AngleOffset = float(GetLineAngle(c.x(), c.y(), handle.x(), handle.y()) - 270 - Angle);
}

// --- ellipse ---

CAnnoFragmentEllipse::CAnnoFragmentEllipse()
    : CAnnoFragmentShape(AnnoFragmentEllipse)
{
    // Two clicks are enough to place it: AddPoint derives the other two corners, and all four are
    // kept as points.
    RequiredPoints = 4;
}

// The first click stores corner 0, the second completes the rectangle, further ones are refused.
// Clicks at image points (10,20) and (50,80) give (10,20), (50,20), (10,80), (50,80): 0 and 3 are
// opposite, 1 and 2 derived. Square and the drawing rely on this order.
bool CAnnoFragmentEllipse::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (Points.empty()) {
        Points.push_back(p);
        SourceOutline.push_back(QPointF(p));
        return true;
    }
    if (Points.size() != 1)
        return false;
    // A copy, not a reference: the push_back calls below may move the vector's storage.
    const QPoint p0 = Points.front();
    for (const QPoint &q : {QPoint(p.x(), p0.y()), QPoint(p0.x(), p.y()), p}) {
        Points.push_back(q);
        SourceOutline.push_back(QPointF(q));
    }
    // BaseOutline, the place of the copy before its turn, starts equal to the source outline, so
    // the copy first lies over the spot it was cut from.
    BaseOutline.clear();
    for (const QPoint &q : Points)
        BaseOutline.push_back(QPointF(q));
    return true;
}

// Both sides of the box have to exceed Tolerance. With a Tolerance of 3, a box spanning 40 by 2 is
// not complete, since its ellipse would be almost a line.
bool CAnnoFragmentEllipse::IsComplete() const
{
    if (Points.size() != 4)
        return false;
    const QPointF span = StrayClickSpan(Points[0], Points[3]);
    return span.x() > Tolerance && span.y() > Tolerance;
}

void CAnnoFragmentEllipse::CutOutEllipse(platform::Graphics &graphics, const platform::Rect &display, QPoint a,
                                         QPoint b)
{
    // The whole box: the copy is drawn clipped to the turned ellipse.
    CutOutBox(graphics, display,
              QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

void CAnnoFragmentEllipse::DarkenEllipse(platform::Graphics &graphics, QPoint a, QPoint b)
{
    const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    graphics.fillEllipse(platform::Brush::solid(QColor(0, 0, 0, 128)), r);
}

void CAnnoFragmentEllipse::DrawEllipseFragment(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image, const QPolygonF &baseScreen)
{
    if (Cut.isNull())
        return;
    // The outlines are refreshed before the centre and Bounds are read, so that turn and clip fit
    // the corners being drawn now.
    UpdateOutlines(display, image, baseScreen);
    graphics.save();
    graphics.rotateAt(Angle, ToScreen(ShownCentre(), display, image));
    // Taken under the turn, the outline falls on the screen as the turned ellipse.
    platform::Path ellipse;
    ellipse.addEllipse(Bounds);
    DrawCutPictureWithin(graphics, graphics.transform().map(ellipse.toQt()));
    graphics.restore();
}

// The turn argument is only a switch: at 0 the ellipse stays upright, otherwise it is rotated by
// Angle about the shown centre. Corners a and b may come in either order, as the rectangle is
// built from the smaller coordinates and the absolute differences.
void CAnnoFragmentEllipse::DrawEllipseOutline(platform::Graphics &graphics, const platform::Rect &display,
                                              const platform::Rect &image, QPointF a, QPointF b, float turn)
{
    const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()), geo::truncToInt(std::fabs(b.x() - a.x())),
                   geo::truncToInt(std::fabs(b.y() - a.y())));
    graphics.save();
    if (turn != 0 && HasCentre())
        graphics.rotateAt(Angle, ToScreen(ShownCentre(), display, image));
    graphics.drawEllipse(OutlinePen(), r);
    graphics.restore();
}

bool CAnnoFragmentEllipse::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            // Before the first click there is no corner to stretch the preview from.
            if (SourceOutline.empty())
                return true;
            DrawEllipseOutline(graphics, display, image, ToScreen(SourceOutline.front(), display, image), AnchorPointF,
                               0);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (Points.size() != 4 || SourceOutline.size() != 4)
            return true;
        const QPoint s0 = Whole(ToScreen(SourceOutline[0], display, image));
        const QPoint s3 = Whole(ToScreen(SourceOutline[3], display, image));
        // Cut first, darken second: a picture taken after the shading would carry the dark ellipse
        // into the copy.
        CutOutEllipse(graphics, display, s0, s3);
        DarkenEllipse(graphics, s0, s3);
        if (BaseOutline.size() != 4)
            return true;
        const QPolygonF base = ToScreen(BaseOutline, display, image);
        // Even with no cut picture the outlines are updated, because the handles and HitTest work
        // from them.
        if (Cut.isNull())
            UpdateOutlines(display, image, base);
        else
            DrawEllipseFragment(graphics, display, image, base);
        if (Selected)
            DrawRotationFrame(graphics, display, image);
        DrawEllipseOutline(graphics, display, image, ToScreen(BaseOutline[0], display, image),
                           ToScreen(BaseOutline[3], display, image), Angle);
        DrawDraggedHandle(graphics, display, image);
        return true;
    });
}

int CAnnoFragmentEllipse::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return StateIdle;
    if (!ShownOutline.empty() && ShownOutline.size() != 4) {
        State = StateIdle;
        return State;
    }
    if (BaseOutline.size() == 4 && !ShownOutline.empty()) {
        // Its corner handles and rim lie within the circle through its turned corners about its
        // turned middle; past that box only the centre and rotation handles can be hit.
        const QPointF a = BaseOutline[0], b = BaseOutline[3];
        const QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        const QPointF turned = HasCentre() ? RotatePointAboutF(ShownCentre(), mid, -Angle) : mid;
        // Half the diagonal plus one pixel for rounding: corners (0,0) and (60,80) give 50 + 1 =
        // 51. A turn does not change this distance, so one circle serves for each Angle.
        const double radius = std::hypot(b.x() - a.x(), b.y() - a.y()) / 2 + 1;
        geo::ImageBox box;
        box.add(QRectF(turned.x() - radius, turned.y() - radius, 2 * radius, 2 * radius));
        const int h = int(GetAnchorSize() / 2) + 1;
        // The margin must cover the larger of a corner handle's half size and the rim tolerance,
        // plus a pixel; a smaller one would turn away clicks that the full test accepts.
        const int reach = std::max(h, ViewData ? ViewData->HitTolerance : 5) + 1;
        const QPoint c = HasCentre() ? Whole(ToScreen(ShownCentre(), display, image)) : QPoint();
        // The centre and rotation handles may lie outside the circle, so they are checked on their
        // own before the click is given up.
        const bool nearCentre = HasCentre() && std::abs(screen.x() - c.x()) <= h && std::abs(screen.y() - c.y()) <= h;
        const bool nearRotation = !RotateHandle.isEmpty() && RotateHandle.toQRect().adjusted(-1, -1, 1, 1).contains(screen);
        if (!nearCentre && !nearRotation && !box.reaches(screen, display, image, reach)) {
            SelectedPoint = -1;
            State = StateIdle;
            return State;
        }
    }
    return CAnnoOutlinedFragment::HitTest(screen, display, image);
}

// The corners are turned here from BaseOutline, so the returned index is the one DragOutlinePoint
// expects. Where handles overlap, the lowest index wins; -1 means none was hit.
int CAnnoFragmentEllipse::HitOutlineHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int h = int(GetAnchorSize() / 2);
    for (int i = 0; i < int(BaseOutline.size()); ++i) {
        const QPointF shown
            = HasCentre() ? RotatePointAboutF(ShownCentre(), BaseOutline[size_t(i)], -Angle) : BaseOutline[size_t(i)];
        const QPoint s = Whole(ToScreen(shown, display, image));
        if (HitTestHandle(platform::Rect(s.x() - h, s.y() - h, s.x() + h, s.y() + h), screen))
            return i;
    }
    return -1;
}

// Only the rim counts as a hit here, not the inside of the ellipse. The cheap box test comes
// first, then the distance to each piece of the sampled rim is measured on the screen, so the
// tolerance is in screen pixels at each zoom.
bool CAnnoFragmentEllipse::HitBody(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (BaseOutline.size() != 4)
        return false;
    const QPointF a = BaseOutline[0], b = BaseOutline[3];
    const double rx = std::fabs(b.x() - a.x()) / 2, ry = std::fabs(b.y() - a.y()) / 2;
    const QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // The turned outline lies within the circle of its larger half axis about its turned middle
    // (and the samples' rounding): a point beyond the box of that circle is not on it.
    const QPointF centre = HasCentre() ? RotatePointAboutF(ShownCentre(), mid, -Angle) : mid;
    const double radius = std::max(rx, ry) + 1;
    geo::ImageBox box;
    box.add(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
    if (!box.reaches(screen, display, image, tolerance + 1))
        return false;
    QPointF previous;
    const std::vector<QPointF> &rim = RimSamples();
    for (size_t k = 0; k < rim.size(); ++k) {
        const QPointF s = ToScreen(rim[k], display, image);
        // The first sample has no predecessor, so segments start with the second.
        if (k > 0 && PointToSegmentDistanceF(screen.x(), screen.y(), previous, s, false) <= tolerance)
            return true;
        previous = s;
    }
    return false;
}

const std::vector<QPointF> &CAnnoFragmentEllipse::RimSamples()
{
    const QPointF a = BaseOutline[0], b = BaseOutline[3];
    // All that the samples depend on, packed into four points for one comparison. A new input to
    // the rim has to be added here as well, or stale samples would be returned.
    const std::array<QPointF, 4> from {a, b, ShownCentre(), QPointF(Angle, 0)};
    if (from == RimFrom && !Rim.empty())
        return Rim;
    RimFrom = from;
    Rim.clear();
    const double rx = std::fabs(b.x() - a.x()) / 2, ry = std::fabs(b.y() - a.y()) / 2;
    const QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    // 50 steps of 7.2 degrees make 360, so the 51st sample falls on the first again and closes the
    // rim.
    for (int k = 0; k <= 50; ++k) {
        const double t = k * 7.2 * M_PI / 180;
        // Samples are rounded to whole image pixels before the turn. With a middle x of 100 and rx
        // of 20, k = 5 (36 degrees) gives 116.18, and truncating 116.68 leaves 116.
        const QPointF sample(std::trunc(mid.x() + rx * std::cos(t) + 0.5),
                             std::trunc(mid.y() + ry * std::sin(t) + 0.5));
        Rim.push_back(HasCentre() ? RotatePointAboutF(ShownCentre(), sample, -Angle) : sample);
    }
    return Rim;
}

// The corner opposite the moved one stays put and the two between are rebuilt. With (10,20),
// (50,20), (10,80), (50,80) and corner 1 moved to (60,15), corner 0 becomes (10,15) and corner 3
// becomes (60,80), while corner 2 is kept.
void CAnnoFragmentEllipse::Square(std::vector<QPointF> &c, int moved)
{
    if (c.size() != 4)
        return;
    if (moved == 0 || moved == 3) {
        c[1] = QPointF(c[3].x(), c[0].y());
        c[2] = QPointF(c[0].x(), c[3].y());
    } else {
        c[0] = QPointF(c[2].x(), c[1].y());
        c[3] = QPointF(c[1].x(), c[2].y());
    }
}

void CAnnoFragmentEllipse::DragOutlinePoint(int index, QPointF m)
{
    if (BaseOutline.size() != 4 || SourceOutline.size() != 4 || Points.size() != 4 || index > 3)
        return;
    // The shift is taken before BaseOutline changes and applied to both outlines, so cut and copy
    // are reshaped alike even when the copy has been moved away from its source.
    const QPointF d = Unturned(m) - BaseOutline[size_t(index)];
    BaseOutline[size_t(index)] += d;
    SourceOutline[size_t(index)] += d;
    Square(BaseOutline, index);
    Square(SourceOutline, index);
    // Points follow the source outline rounded to whole pixels; the outlines keep the fractions,
    // so small drags do not add up rounding errors.
    for (size_t i = 0; i < 4; ++i)
        Points[i] = Whole(SourceOutline[i]);
    if (ViewData)
        UpdateAngleOffset(ViewData->DisplayRect, ViewData->ImageRect);
}

// --- polygon ---

CAnnoFragmentPolygon::CAnnoFragmentPolygon()
    : CAnnoFragmentShape(AnnoFragmentPolygon)
{ }

bool CAnnoFragmentPolygon::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    return AppendOutlinePoint(QPointF(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image)));
}

// Needs at least three vertices and one neighbouring pair farther apart than a stray click; a
// single such side is enough. The closing side from the last vertex to the first is not looked at.
bool CAnnoFragmentPolygon::IsComplete() const
{
    if (State == StateCollecting || Points.size() <= 2)
        return false;
    for (size_t i = 1; i < Points.size(); ++i)
        if (IsBeyondStrayClick(&Points[i - 1], &Points[i]))
            return true;
    return false;
}

bool CAnnoFragmentPolygon::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (State != StateCollecting)
            return DrawOutlined(graphics, display, image, true);
        // While vertices are being placed, the preview joins those set so far with the pointer as
        // a provisional last vertex.
        const size_t m = BaseOutline.size();
        if (m == 0)
            return true;
        QPolygonF preview;
        for (size_t i = 0; i < m && i < SourceOutline.size(); ++i)
            preview << ToScreen(SourceOutline[i], display, image);
        preview << AnchorPointF;
        DrawPolygonWithPen(graphics, preview, OutlinePen());
        DrawNumberedAnchors(graphics, display, image);
        return true;
    });
}

// ShownOutline already holds the displayed positions, so no turn is applied here, unlike for the
// ellipse. Its indices have to match those of BaseOutline, which DragOutlinePoint uses.
int CAnnoFragmentPolygon::HitOutlineHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int h = int(GetAnchorSize() / 2);
    for (int i = 0; i < int(ShownOutline.size()); ++i) {
        const QPoint s = Whole(ToScreen(ShownOutline[size_t(i)], display, image));
        if (HitTestHandle(platform::Rect(s.x() - h, s.y() - h, s.x() + h, s.y() + h), screen))
            return i;
    }
    return -1;
}

void CAnnoFragmentPolygon::DragOutlinePoint(int index, QPointF m)
{
    if (index >= int(BaseOutline.size()) || index >= int(SourceOutline.size()) || index >= int(Points.size()))
        return;
    const QPointF r = Unturned(m);
    // Must be computed before BaseOutline is overwritten. With a base vertex at (100,100), its
    // source at (40,40) and the unturned pointer at (105,98), the shift is (5,-2) and the source
    // vertex moves to (45,38).
    const QPointF d = r - BaseOutline[size_t(index)];
    BaseOutline[size_t(index)] = r;
    SourceOutline[size_t(index)] += d;
    Points[size_t(index)] = Whole(SourceOutline[size_t(index)]);
    if (ViewData)
        UpdateAngleOffset(ViewData->DisplayRect, ViewData->ImageRect);
}
