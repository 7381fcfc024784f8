// Self
#include "anno/general/anno_horizontal_level.h"

// std
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_record.h"
#include "anno/general/general_geometry.h"

// Supplies the labelled pair with a level figure: the line, its reference and the two-line text.
// DrawFigure picks the axis, finds the corner where the label hangs, has FormatLevelText measure
// in image coordinates and hands both back for the base class to draw the label. OrientationFlag
// is fixed by the constructor or a record, while the base class toggles RotationFlag on turns;
// MeasuresVertically combines them. LabelStep uses the same axis as the drawing, so a dragged end
// keeps the label by the corner.
CAnnoHorizontalLevel::CAnnoHorizontalLevel()
    : CAnnoHorizontalLevel(AnnoHorizontalLevel, 0)
{ }

CAnnoHorizontalLevel::CAnnoHorizontalLevel(int type, int orientation)
    : CAnnoLabelledPair(type)
    , OrientationFlag(orientation)
{
    Mode = 2;
}

CAnnoHorizontalLevel::~CAnnoHorizontalLevel() = default;

CAnnoVerticalLevel::CAnnoVerticalLevel()
    : CAnnoHorizontalLevel(AnnoVerticalLevel, 1)
{ }

QString CAnnoHorizontalLevel::FormatLevelText(QPoint p0, QPoint p, QPoint pi, bool vertical)
{
    const QPoint i0 = Points.empty() ? pi : Points[0];
    // True when the line stands square to its reference on the display: equal x against the
    // horizontal, equal y against the vertical.
    const bool sameAxis = vertical ? p0.y() == p.y() : p0.x() == p.x();
    QString text = generalgeo::LevelAngleText(generalgeo::LevelAngle(i0, pi, vertical, sameAxis, SpacingX, SpacingY));
    if (HasPixelSpacing()) {
        // Only the offset across the reference counts. Against the horizontal, from (100, 50) to
        // (130, 90) with SpacingY 0.5 it is 40 * 0.5 = 20 mm.
        const double mm
            = vertical ? std::abs(i0.x() - pi.x()) * double(SpacingX) : std::abs(i0.y() - pi.y()) * double(SpacingY);
        text += u'\n' + FormatLength(mm);
    } else {
        // The foot of the second point on the reference: for the same two points h is (130, 50),
        // which gives "40 pt".
        const QPoint h = vertical ? QPoint(i0.x(), pi.y()) : QPoint(pi.x(), i0.y());
        text += QString::asprintf("\n%.0lf pt", GetDistance(pi.x(), pi.y(), h.x(), h.y()));
    }
    return text;
}

CAnnoLabelledPair::Figure CAnnoHorizontalLevel::DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p,
                                                           QPoint pi, bool placing)
{
    // While placing, the tool's own orientation decides: a new level is never turned.
    const bool vertical = placing ? OrientationFlag == 1 : MeasuresVertically();
    const QPoint k = vertical ? QPoint(p0.x(), p.y()) : QPoint(p.x(), p0.y());
    const QString text = FormatLevelText(p0, p, pi, vertical);
    DrawStyledLine(graphics, p0.x(), p0.y(), p.x(), p.y(), 0);
    DrawLineARGBInt(graphics, p0.x(), p0.y(), k.x(), k.y(), LineColor, float(Thickness) / 2, 2);
    return {k, text};
}

bool CAnnoHorizontalLevel::PreviewLabelLeftwards(QPoint p0, QPoint mouse) const
{
    // The horizontal level's label goes on beyond the corner, away from point 0; the vertical
    // level's stands on the side of the reference away from the pointer.
    const bool left = p0.x() > mouse.x();
    return OrientationFlag == 1 ? !left : left;
}

bool CAnnoHorizontalLevel::NearFigure(QPoint screen, QPoint p0, QPoint p1, int tolerance)
{
    return PointToSegmentDistance(screen.x(), screen.y(), p0.x(), p0.y(), p1.x(), p1.y(), false) <= tolerance;
}

QPoint CAnnoHorizontalLevel::LabelStep(int point, QPoint d) const
{
    // The label follows the corner: the corner takes point 0's y and point 1's x against the
    // horizontal, the other way round against the vertical.
    const bool followsX = (point == 1) != MeasuresVertically();
    // For point 1 against the horizontal, a drag of (10, 5) moves the label by (10, 0); for point
    // 0 it moves by (0, 5).
    return followsX ? QPoint(d.x(), 0) : QPoint(0, d.y());
}

QString CAnnoHorizontalLevel::FormatExtra() const
{
    // FromString reads the two flags in this order, so both must change together.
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
    // Everything is read into locals before anything is applied, so a failure leaves the object as
    // it was. Mode 0 reads neither flag and mode 1 only the rotation; a flag not read keeps its
    // present value.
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
    CAnnoLabelledPair::CopyFrom(other);
    OrientationFlag = other.OrientationFlag;
}
