// Self
#include "anno/general/anno_vertical_discrepancy.h"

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

CAnnoVerticalDiscrepancy::CAnnoVerticalDiscrepancy()
    : CAnnoEx(AnnoVerticalDiscrepancy)
{
    RequiredPoints = 3;
    Mode = 1;
    IndexList = {2};
}

CAnnoVerticalDiscrepancy::~CAnnoVerticalDiscrepancy() = default;

bool CAnnoVerticalDiscrepancy::IsComplete() const
{
    return GetPointCount() == 3 && IsBeyondTolerance(GetPoint(0), GetPoint(1));
}

QString CAnnoVerticalDiscrepancy::ValueText(QPoint i0, QPoint i1, int rotationFlag)
{
    const bool acrossX = (rotationFlag & 1) != 0;
    const int pixels = acrossX ? std::abs(i0.x() - i1.x()) : std::abs(i0.y() - i1.y());
    if (HasPixelSpacing())
        return FormatLength(pixels * double(acrossX ? SpacingX : SpacingY));
    return QString::asprintf("%.0lf pt", double(pixels));
}

void CAnnoVerticalDiscrepancy::DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p1, int rotationFlag)
{
    const generalgeo::DiscrepancyFigure f = generalgeo::DiscrepancyFigureOf(p0, p1, rotationFlag);
    DrawLineARGBInt(graphics, f.E.x(), f.E.y(), f.F.x(), f.F.y(), LineColor, float(Thickness) / 2, 2);
    DrawStyledLine(graphics, p0.x(), p0.y(), f.E.x(), f.E.y(), 0);
    DrawStyledLine(graphics, f.F.x(), f.F.y(), p1.x(), p1.y(), 0);
}

void CAnnoVerticalDiscrepancy::DrawPlacing(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image, QPoint mouse)
{
    const QPoint p0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    DrawFigure(graphics, p0, mouse, 0);
    const QString text = ValueText(Points[0], geo::ScreenToImagePoint(mouse.x(), mouse.y(), display, image), 0);
    const int w = MeasureText(graphics, text).width();
    const QPoint g = generalgeo::DiscrepancyFigureOf(p0, mouse, 0).G;
    LabelRect = DrawLabelBox(graphics, g.x(), g.y(), g.x() + w, g.y(), text);
    PreviewDrawn = true;
    PreviewPointer = mouse;
}

bool CAnnoVerticalDiscrepancy::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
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

bool CAnnoVerticalDiscrepancy::Draw(platform::Graphics &graphics, const platform::Rect &display,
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
            DrawFigure(graphics, p0, p1, RotationFlag);
            const QPoint g = generalgeo::DiscrepancyFigureOf(p0, p1, RotationFlag).G;
            LabelRect
                = DrawLabelBox(graphics, g.x(), g.y(), l.x(), l.y(), ValueText(Points[0], Points[1], RotationFlag));
        }
        generalanno::DrawDraggedHandle(*this, graphics, display, image);
        return true;
    });
}

bool CAnnoVerticalDiscrepancy::DrawTrackingPoint(platform::Graphics &graphics, int x, int y,
                                                 const platform::Rect &display, const platform::Rect &image)
{
    if (State == StateHandle && GetPointCount() == 3 && (SelectedPoint == 0 || SelectedPoint == 1)) {
        const QPoint m = geo::ScreenToImagePoint(x, y, display, image);
        const QPoint d = m - Points[size_t(SelectedPoint)];
        // Half the drag keeps the label beside the connector's middle.
        Points[2] += QPoint(d.x() / 2, d.y() / 2);
        Points[size_t(SelectedPoint)] = m;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoVerticalDiscrepancy::DrawTrackingMove(platform::Graphics &graphics, int x, int y,
                                                const platform::Rect &display, const platform::Rect &image)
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

int CAnnoVerticalDiscrepancy::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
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
    const QPoint p0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint p1 = geo::ImageToScreenPoint(Points[1].x(), Points[1].y(), display, image);
    const generalgeo::DiscrepancyFigure f = generalgeo::DiscrepancyFigureOf(p0, p1, RotationFlag);
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const auto near = [&](QPoint a, QPoint b) {
        return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
    };
    if (near(p0, f.E) || near(f.F, p1)) {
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

bool CAnnoVerticalDiscrepancy::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                           const platform::Rect &image) const
{
    return generalanno::DrawHandlesExcept(*this, graphics, display, image, {2});
}

bool CAnnoVerticalDiscrepancy::RotatePoints(bool direction, int width, int height)
{
    const double angle = direction ? -90.0 : 90.0;
    RotationFlag ^= 1;
    for (QPoint &p : Points)
        p = geo::RotatePointInImage(p, angle, width, height);
    return true;
}

QString CAnnoVerticalDiscrepancy::FormatExtra() const
{
    return annorecord::field(RotationFlag);
}

QString CAnnoVerticalDiscrepancy::ToString() const
{
    return FormatRecord();
}

bool CAnnoVerticalDiscrepancy::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int rotation = 0;
    std::vector<QPoint> points;
    if (!annobasic::readHead(reader, true, &head) || (head.mode > 0 && !reader.readInt(&rotation))
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RotationFlag = rotation;
    return true;
}

void CAnnoVerticalDiscrepancy::CopyFrom(const CAnnoVerticalDiscrepancy &other)
{
    CAnno::CopyFrom(other);
    LabelRect = other.LabelRect;
    RotationFlag = other.RotationFlag;
}
