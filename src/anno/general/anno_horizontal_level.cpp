// Self
#include "anno/general/anno_horizontal_level.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/general/general_geometry.h"
#include "anno/general/general_support.h"

namespace geo = annogeometry;

CAnnoHorizontalLevel::CAnnoHorizontalLevel()
    : CAnnoHorizontalLevel(AnnoHorizontalLevel, 0)
{ }

CAnnoHorizontalLevel::CAnnoHorizontalLevel(int type, int orientation)
    : CAnnoEx(type)
    , OrientationFlag(orientation)
{
    RequiredPoints = 3;
    Mode = 2;
}

CAnnoHorizontalLevel::~CAnnoHorizontalLevel() = default;

CAnnoVerticalLevel::CAnnoVerticalLevel()
    : CAnnoHorizontalLevel(AnnoVerticalLevel, 1)
{ }

bool CAnnoHorizontalLevel::IsComplete() const
{
    return GetPointCount() == 3 && IsBeyondTolerance(GetPoint(0), GetPoint(1));
}

QString CAnnoHorizontalLevel::FormatLevelText(QPoint p0, QPoint p, QPoint pi, bool vertical)
{
    const QPoint i0 = Points.empty() ? pi : Points[0];
    const bool sameAxis = vertical ? p0.y() == p.y() : p0.x() == p.x();
    QString text = generalgeo::LevelAngleText(generalgeo::LevelAngle(i0, pi, vertical, sameAxis, SpacingX, SpacingY));
    if (HasPixelSpacing()) {
        const double mm
            = vertical ? std::abs(i0.x() - pi.x()) * double(SpacingX) : std::abs(i0.y() - pi.y()) * double(SpacingY);
        text += u'\n' + FormatLength(mm);
    } else {
        const QPoint h = vertical ? QPoint(i0.x(), pi.y()) : QPoint(pi.x(), i0.y());
        text += QString::asprintf("\n%.0lf pt", GetDistance(pi.x(), pi.y(), h.x(), h.y()));
    }
    return text;
}

void CAnnoHorizontalLevel::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image, QPoint mouse)
{
    const QPoint p0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint mi = geo::ScreenToImagePoint(mouse.x(), mouse.y(), display, image);
    // While placing, the tool's own orientation decides: a new level is never turned.
    const bool vertical = OrientationFlag == 1;
    const QPoint k = vertical ? QPoint(p0.x(), mouse.y()) : QPoint(mouse.x(), p0.y());
    const QString text = FormatLevelText(p0, mouse, mi, vertical);
    DrawStyledLine(graphics, p0.x(), p0.y(), mouse.x(), mouse.y(), 0);
    DrawLineARGBInt(graphics, p0.x(), p0.y(), k.x(), k.y(), LineColor, float(Thickness) / 2, 2);
    const int w = MeasureText(graphics, text).width();
    // The horizontal level's label goes on beyond the corner, away from point 0; the vertical
    // level's stands on the side of the reference away from the pointer.
    const bool left = p0.x() > mouse.x();
    const int dx = vertical ? (left ? w : -w) : (left ? -w : w);
    LabelRect = DrawLabelBox(graphics, k.x(), k.y(), k.x() + dx, k.y(), text);
    PreviewDrawn = true;
    PreviewPointer = mouse;
}

bool CAnnoHorizontalLevel::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() >= 3)
        return false;
    if (GetPointCount() == 1 && !(PreviewDrawn && PreviewPointer == screen))
        generalanno::DrawUnseen([&](platform::Graphics &g) { DrawPlacing(g, display, image, screen); });
    Points.push_back(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image));
    if (GetPointCount() == 2)
        Points.push_back(generalanno::LabelPointOf(LabelRect, display, image));
    PreviewDrawn = false;
    return true;
}

bool CAnnoHorizontalLevel::Draw(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            if (GetPointCount() == 1)
                DrawPlacing(graphics, display, image, AnchorPoint);
            DrawNumberedAnchors(graphics, display, image);
            return true;
        }
        if (GetPointCount() == 3) {
            const auto screen = [&](int i) {
                return geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
            };
            const QPoint p0 = screen(0), p1 = screen(1), l = screen(2);
            const bool vertical = MeasuresVertically();
            const QPoint k = vertical ? QPoint(p0.x(), p1.y()) : QPoint(p1.x(), p0.y());
            const QString text = FormatLevelText(p0, p1, Points[1], vertical);
            DrawStyledLine(graphics, p0.x(), p0.y(), p1.x(), p1.y(), 0);
            DrawLineARGBInt(graphics, p0.x(), p0.y(), k.x(), k.y(), LineColor, float(Thickness) / 2, 2);
            LabelRect = DrawLabelBox(graphics, k.x(), k.y(), l.x(), l.y(), text);
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoHorizontalLevel::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                             const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 3 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // The label follows the corner: the corner takes point 0's y and point 1's x against
        // the horizontal, the other way round against the vertical.
        const bool followsX = (SelectedPoint == 1) != MeasuresVertically();
        if (followsX)
            Points[2].rx() += d.x();
        else
            Points[2].ry() += d.y();
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoHorizontalLevel::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                            const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -1;
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    if (SelectedPoint == -2) {
        if (QPoint *label = GetPoint(2))
            *label += d;
    } else {
        for (QPoint &p : Points)
            p += d;
    }
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}

int CAnnoHorizontalLevel::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() != 3) {
        State = StateCollecting;
        return State;
    }
    if (!geo::AreValidRects(display, image)) {
        State = StateIdle;
        return State;
    }
    const int handle = generalanno::HitHandle(*this, screen, display, image, 2);
    if (handle >= 0) {
        SelectedPoint = handle;
        State = StateHandle;
        return State;
    }
    const QPoint a = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint b = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
        SelectedPoint = -1;
        State = StateWhole;
    } else if (LabelRect.contains(screen)) {
        SelectedPoint = -2;
        State = StateWhole;
    } else {
        State = StateIdle;
    }
    return State;
}

bool CAnnoHorizontalLevel::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                       const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {2});
}

bool CAnnoHorizontalLevel::RotatePoints(bool direction, int width, int height)
{
    const double angle = direction ? -90.0 : 90.0;
    RotationFlag ^= 1;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}

QString CAnnoHorizontalLevel::FormatExtra() const
{
    return annorecord::field(RotationFlag) + annorecord::field(OrientationFlag);
}

QString CAnnoHorizontalLevel::ToString() const
{
    return FormatRecord();
}

bool CAnnoHorizontalLevel::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int rotation = RotationFlag, orientation = OrientationFlag;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || (head.mode > 0 && !reader.readInt(&rotation))
        || (head.mode > 1 && !reader.readInt(&orientation)) || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RotationFlag = rotation;
    OrientationFlag = orientation;
    return true;
}

void CAnnoHorizontalLevel::CopyFrom(const CAnnoHorizontalLevel &other)
{
    CAnno::CopyFrom(other);
    LabelRect = other.LabelRect;
    RotationFlag = other.RotationFlag;
    OrientationFlag = other.OrientationFlag;
}
