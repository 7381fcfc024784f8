// Self
#include "anno/limb/anno_tangential_angle.h"

// std
#include <cmath>
#include <vector>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "anno/limb/limb_geometry.h"

namespace geo = annogeometry;

// Lays a protractor over a line between two points, its scale turning with the line and its size
// following the line's length. OnDraw draws the line and scale from the stored points, or from the
// first point and the cursor while the second is awaited. HitTest records what was hit in State
// and SelectedPoint, and the two tracking methods act on these, so it has to run before a drag of
// a finished line.
CAnnoTangentialAngle::CAnnoTangentialAngle()
    : CAnnoEx(AnnoTangentialAngle)
{
    RequiredPoints = 2;
    Mode = 0;
}

CAnnoTangentialAngle::~CAnnoTangentialAngle() = default;

// Fields of this class are copied one by one after the base's, so a new one has to be added here
// or copies keep their old value.
void CAnnoTangentialAngle::CopyFrom(const CAnnoTangentialAngle &other)
{
    CAnno::CopyFrom(other);
    majorTickColor = other.majorTickColor;
    halfTickColor = other.halfTickColor;
    centreRatio = other.centreRatio;
}

// A span reaching Tolerance in one direction is enough, so a purely horizontal or vertical line
// counts, while two clicks on nearly the same spot do not.
bool CAnnoTangentialAngle::IsComplete() const
{
    if (GetPointCount() != 2)
        return false;
    const QPointF span = StrayClickSpan(Points[0], Points[1]);
    return span.x() >= Tolerance || span.y() >= Tolerance;
}

// All sizes derive from r, half the length of a-b, and all ticks start from M, which centreRatio
// places along the line. With r = 100, u is 20: the major ticks run from 80 to 96 pixels from M,
// the half ticks from 84 to 92 and the fine ones from 86 to 90, so all three are centred on 88.
void CAnnoTangentialAngle::DrawProtractor(platform::Graphics &graphics, const platform::Rect &, const platform::Rect &,
                                          QPointF a, QPointF b)
{
    const QPointF M = GetPointAtRatioF(a, b, float(centreRatio));
    const double r = GetPixelDistanceF(a, b) / 2;
    // The base line, 3r long and centred on M, is either vertical or horizontal by RotateState
    // alone; it does not turn with a-b as the scale does.
    const bool upright = RotateState >= 4 && RotateState <= 7;
    const QPointF e0 = upright ? QPointF(M.x(), M.y() - 1.5 * r) : QPointF(M.x() - 1.5 * r, M.y());
    const QPointF e1 = upright ? QPointF(M.x(), M.y() + 1.5 * r) : QPointF(M.x() + 1.5 * r, M.y());
    DrawLineF(graphics, e0, e1, 0xFFFF, 255, 1.0f, 1);

    const QSize label = MeasureText(graphics, limbgeo::AngleText(90.0));
    const float s = float(std::max(label.width(), label.height())) / 2;
    const float u = float(r / 5);
    // Starting 90 degrees before the direction from M to b puts the tenth major tick, i = 9, on
    // that direction, so the number 90 belongs to the line itself.
    const float a0 = float(GetLineAngleF(M, b)) - 90;
    const float mx = float(M.x()), my = float(M.y());
    // Starts at the distance inner from the centre and goes length further out at the same angle;
    // the outer end is returned for placing the number.
    const auto tick = [&](float angle, float inner, float length, const platform::Pen &pen) {
        const QPointF P = GetPointOnCircleF(angle, mx, my, inner);
        const QPointF Q = GetPointOnCircleF(angle, float(P.x()), float(P.y()), length);
        graphics.drawLine(pen, P, Q);
        return Q;
    };
    QPointF labels[19];
    const platform::Pen major = platform::Pen::of(FadedColor(majorTickColor), float(Thickness) / 2);
    const float majorStep = 180.0f / 18;
    for (int i = 0; i <= 18; ++i) {
        const QPointF Q = tick(a0 + majorStep * float(i), 4 * u, 0.8f * u, major);
        labels[i] = GetPointOnCircleF(a0 + majorStep * float(i + 1), float(Q.x()), float(Q.y()), s);
    }
    const platform::Pen half = platform::Pen::of(FadedColor(halfTickColor), float(Thickness) / 3);
    for (int k = 0; k < 18; ++k)
        tick(a0 + 5 + majorStep * float(k), 4.2f * u, 0.4f * u, half);
    const platform::Pen fine = platform::Pen::of(FadedColor(LineColor), 1.0f);
    const float fineStep = 180.0f / 180;
    // Multiples of 5 are skipped because the major and half ticks already stand there.
    for (int k = 0; k < 180; ++k) {
        if (k % 5 != 0)
            tick(a0 + fineStep * float(k), 4.3f * u, 0.2f * u, fine);
    }
    // Numbers rise to 90 and fall again: i = 4 gives 40, i = 9 gives 90 and i = 12 gives 60
    // instead of 120.
    const auto text = [](int i) { return QString::number(10 * i > 90 ? 180 - 10 * i : 10 * i) + QChar(0x00B0); };
    std::vector<QRectF> boxes;
    // The two outermost ticks carry no number, so the box of number i is at index i - 1, and index
    // 8 below is the 90 in the middle.
    for (int i = 1; i < 18; ++i)
        boxes.push_back(graphics.measureString(text(i), TextFont(), TextLayoutAt(labels[i]), TextFormat()).bounds);
    // A small protractor shows fewer numbers, or none, rather than numbers over numbers; none
    // hides an end's handle.
    const int step = geo::ScaleNumberStep(boxes, 8);
    // Counting from i = 9 keeps the 90 whenever numbers are thinned; a step of 2 would leave 10,
    // 30, 50, 70, 90 and back. Testing step first also avoids a remainder by zero.
    for (int i = 1; step > 0 && i < 18; ++i)
        if ((i - 9) % step == 0 && !boxes[size_t(i - 1)].contains(a) && !boxes[size_t(i - 1)].contains(b))
            DrawTextF(graphics, labels[i], text(i));
}

bool CAnnoTangentialAngle::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                  const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // A faded annotation shows its anchors only, without line or protractor.
        if (Faded)
            return DrawNumberedAnchors(graphics, display, image);
        const auto s = [&](int i) {
            return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        };
        if (State == StateCollecting) {
            if (GetPointCount() == 1) {
                DrawStyledLineF(graphics, s(0), AnchorPointF, 0);
                DrawProtractor(graphics, display, image, s(0), AnchorPointF);
            } else if (GetPointCount() == 2) {
                DrawStyledLineF(graphics, s(0), s(1), 0);
                DrawProtractor(graphics, display, image, s(0), s(1));
            }
            DrawNumberedAnchors(graphics, display, image);
        } else if (GetPointCount() == 2) {
            DrawStyledLineF(graphics, s(0), s(1), 0);
            DrawProtractor(graphics, display, image, s(0), s(1));
        }
        // The range check matters because SelectedPoint is -2 when the whole line is held.
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount()) {
            const QPoint p = geo::ImageToScreenPoint(Points[size_t(SelectedPoint)].x(),
                                                     Points[size_t(SelectedPoint)].y(), display, image);
            DrawAnchor(graphics, p.x(), p.y());
        }
        return true;
    });
}

bool CAnnoTangentialAngle::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                             const platform::Rect &display, const platform::Rect &image)
{
    // The held end is moved to the cursor before drawing, so the protractor is rebuilt from the
    // new position in the same call.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < GetPointCount())
        Points[size_t(SelectedPoint)] = geo::ScreenToImagePoint(x, y, display, image);
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoTangentialAngle::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                            const platform::Rect &display, const platform::Rect &image)
{
    // During creation a move applies to the whole line, whatever was selected before.
    if (Creating)
        SelectedPoint = -2;
    if (SelectedPoint == -2)
        MoveByDelta(QPoint(x, y));
    // Updated after the move, so that LastTrackPoint still holds the previous position while
    // MoveByDelta runs.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoTangentialAngle::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != 2) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int h = geo::truncToInt(GetAnchorSize() / 2);
    // Handles are tested before the line, since both ends lie on it and the line would otherwise
    // claim every click on them.
    for (int i = 0; i < 2; ++i) {
        const QPoint p = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        if (HitTestHandle(RectFromCentre(p.x(), p.y(), h), screen)) {
            SelectedPoint = i;
            State = StateHandle;
            return StateHandle;
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto s = [&](int i) {
        return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
    };
    // Only the line between the points can be grabbed; clicks on the scale or its base line miss.
    // A miss sets State to idle but leaves SelectedPoint as it was.
    if (PointToSegmentDistanceF(screen.x(), screen.y(), s(0), s(1), false) <= tolerance) {
        SelectedPoint = -2;
        State = StateWhole;
        return StateWhole;
    }
    State = StateIdle;
    return StateIdle;
}
