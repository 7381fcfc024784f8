// Self
#include "anno/general/anno_vertical_discrepancy.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_record.h"
#include "anno/general/general_geometry.h"

// Measures how far two points lie apart along one image axis, and draws, hit-tests and stores that
// measurement. The rotation flag picks the axis, and drawing and hit testing both pass it to the
// same geometry helper, so a finished figure is hit where it is drawn. Saving writes the flag as
// the record's extra field, which loading reads back between the head and the points.
CAnnoVerticalDiscrepancy::CAnnoVerticalDiscrepancy()
    : CAnnoLabelledPair(AnnoVerticalDiscrepancy)
{
    Mode = 1;
    IndexList = {2};
}

CAnnoVerticalDiscrepancy::~CAnnoVerticalDiscrepancy() = default;

// Only the flag's lowest bit counts. For (10, 20) and (14, 50) without a pixel spacing, flag 0
// gives "30 pt" and flag 1 gives "4 pt".
QString CAnnoVerticalDiscrepancy::ValueText(QPoint i0, QPoint i1, int rotationFlag)
{
    const bool acrossX = (rotationFlag & 1) != 0;
    const int pixels = acrossX ? std::abs(i0.x() - i1.x()) : std::abs(i0.y() - i1.y());
    if (HasPixelSpacing())
        return FormatLength(pixels * double(acrossX ? SpacingX : SpacingY));
    return QString::asprintf("%.0lf pt", double(pixels));
}

CAnnoLabelledPair::Figure CAnnoVerticalDiscrepancy::DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p,
                                                               QPoint pi, bool placing)
{
    // While placing, a new difference is never turned.
    const int rotation = placing ? 0 : RotationFlag;
    const generalgeo::DiscrepancyFigure f = generalgeo::DiscrepancyFigureOf(p0, p, rotation);
    DrawLineARGBInt(graphics, f.E.x(), f.E.y(), f.F.x(), f.F.y(), LineColor, float(Thickness) / 2, 2);
    DrawStyledLine(graphics, p0.x(), p0.y(), f.E.x(), f.E.y(), 0);
    DrawStyledLine(graphics, f.F.x(), f.F.y(), p.x(), p.y(), 0);
    // The figure is laid out from p0 and p, but the value comes from the image points, so Points
    // must already hold the first one.
    return {f.G, ValueText(Points[0], pi, rotation)};
}

bool CAnnoVerticalDiscrepancy::PreviewLabelLeftwards(QPoint, QPoint) const
{
    return false;
}

bool CAnnoVerticalDiscrepancy::NearFigure(QPoint screen, QPoint p0, QPoint p1, int tolerance)
{
    const generalgeo::DiscrepancyFigure f = generalgeo::DiscrepancyFigureOf(p0, p1, RotationFlag);
    const auto near = [&](QPoint a, QPoint b) {
        return PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance;
    };
    return near(p0, f.E) || near(f.F, p1);
}

// Integer halving drops the remainder towards zero: a drag of (5, -3) moves the label by (2, -1).
QPoint CAnnoVerticalDiscrepancy::LabelStep(int, QPoint d) const
{
    // Half the drag keeps the label beside the connector's middle.
    return QPoint(d.x() / 2, d.y() / 2);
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
    // The head must be read first, since its mode decides whether a rotation field follows and its
    // count how many points do. Everything goes into locals, so a failed read leaves the object as
    // it was; a mode 0 record gets rotation 0.
    if (!annobasic::readHead(reader, true, &head) || (head.mode > 0 && !reader.readInt(&rotation))
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    RotationFlag = rotation;
    return true;
}

void CAnnoVerticalDiscrepancy::CopyFrom(const CAnnoVerticalDiscrepancy &other)
{
    CAnnoLabelledPair::CopyFrom(other);
}
