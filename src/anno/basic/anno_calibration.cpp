// Self
#include "anno/basic/anno_calibration.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

// Keeps the points of a calibration twice: as whole image pixels in Points and as finer positions
// in FloatPoints, from which handles are placed. FloatBase holds the whole pixel that each float
// point was last matched with, so SyncFloatPoints can tell when other code changed Points and
// carry the change over. Methods that index the float points sync first, and those that change a
// point write all three lists. The lists must have equal lengths and matching indices whenever
// such a method ends.
CAnnoCalibration::CAnnoCalibration(int type)
    : CAnnoEx(type)
{ }

void CAnnoCalibration::ApplyProperty(const _ANNO_PROPERTY_DATA_ &property)
{
    // The base call comes first because the fixed look below replaces what it took from the
    // property. The font size is in tenths of a point, so 100 is 10 points.
    CAnno::ApplyProperty(property);
    FontSize = 100;
    FontColor = 0;
    Thickness = 2;
    LineColor = 0x00FFFF00; // cyan
}

void CAnnoCalibration::SyncFloatPoints() const
{
    const size_t n = Points.size();
    // Surplus float points are cut from the end, which fits a removal of the last point but not
    // one from the middle; RemovePoint handles that case.
    if (FloatPoints.size() > n) {
        FloatPoints.resize(n);
        FloatBase.resize(n);
    }
    for (size_t i = 0; i < FloatPoints.size(); ++i) {
        if (Points[i] != FloatBase[i]) {
            // Shifts by the whole-pixel move and so keeps the fraction: with base (10, 20), float
            // (10.4, 20.7) and a point now at (13, 20), the float point becomes (13.4, 20.7).
            FloatPoints[i] += QPointF(Points[i] - FloatBase[i]);
            FloatBase[i] = Points[i];
        }
    }
    for (size_t i = FloatPoints.size(); i < n; ++i) {
        // Points added elsewhere have no finer position yet and start on their whole pixel.
        FloatPoints.emplace_back(Points[i]);
        FloatBase.push_back(Points[i]);
    }
}

void CAnnoCalibration::AppendFloat(QPointF p)
{
    // Evens out the lists before the append; if Points were already longer, the new float point
    // would land at the index of another point.
    SyncFloatPoints();
    const QPoint whole(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
    Points.push_back(whole);
    FloatPoints.push_back(p);
    FloatBase.push_back(whole);
}

void CAnnoCalibration::RemovePoint(int i)
{
    // Must run before the erase, so that index i names the same point in all three lists. Erasing
    // from Points alone would make the next sync take the shifted neighbours for moved points.
    SyncFloatPoints();
    if (i < 0 || i >= int(Points.size()))
        return;
    Points.erase(Points.begin() + i);
    FloatPoints.erase(FloatPoints.begin() + i);
    FloatBase.erase(FloatBase.begin() + i);
}

QPoint CAnnoCalibration::RemoveLastPoint()
{
    SyncFloatPoints();
    const QPoint removed = CAnno::RemoveLastPoint();
    // The base call shortens Points only as far as this class can tell, so a second sync trims the
    // float lists to match.
    SyncFloatPoints();
    return removed;
}

bool CAnnoCalibration::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    SyncFloatPoints();
    // The whole image pixel, as every other measurement takes its points: a calibration of a
    // line to 60 mm then makes a distance over the same clicks read 60.00 mm.
    const QPoint whole = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    Points.push_back(whole);
    FloatPoints.push_back(QPointF(whole));
    FloatBase.push_back(whole);
    return true;
}

bool CAnnoCalibration::AddImagePoint(int x, int y)
{
    AppendFloat(QPointF(x, y));
    return true;
}

void CAnnoCalibration::CopyPoints(const std::vector<QPoint> &points)
{
    CAnno::CopyPoints(points);
    // Clearing makes the sync start afresh from the new points. Without it the fractions of the
    // old points would be carried over to the new ones.
    ClearFloatPoints();
    SyncFloatPoints();
}

void CAnnoCalibration::ClearPoints()
{
    CAnno::ClearPoints();
    ClearFloatPoints();
}

QString CAnnoCalibration::CheckRecord() const
{
    const QString refusal = CAnnoEx::CheckRecord();
    if (!refusal.isEmpty())
        return refusal;
    // Drawing and hit tests read the float points: one far off overflowed the handles' boxes.
    if (std::any_of(FloatPoints.begin(), FloatPoints.end(),
                    [](const QPointF &p) { return !IsSaneCoordinate(p.x()) || !IsSaneCoordinate(p.y()); }))
        return QStringLiteral("a float point beyond %1 image pixels").arg(MaxCoordinate);
    return QString();
}

void CAnnoCalibration::CopyFloatPoints(const std::vector<QPointF> &points)
{
    // After the sync FloatPoints has one entry for each point, so copying n values cannot run past
    // its end. Surplus input is ignored, and points without input keep their float position.
    SyncFloatPoints();
    const size_t n = std::min(points.size(), Points.size());
    std::copy(points.begin(), points.begin() + qsizetype(n), FloatPoints.begin());
}

void CAnnoCalibration::ClearFloatPoints()
{
    FloatPoints.clear();
    FloatBase.clear();
}

const QPointF *CAnnoCalibration::GetFloatPoint(int i) const
{
    SyncFloatPoints();
    // The pointer leads into the vector and is good only until points are next added, removed or
    // replaced; an index out of range gives null.
    return i >= 0 && i < int(FloatPoints.size()) ? &FloatPoints[size_t(i)] : nullptr;
}

int CAnnoCalibration::GetFloatPointCount() const
{
    SyncFloatPoints();
    return int(FloatPoints.size());
}

void CAnnoCalibration::CopyFrom(const CAnnoCalibration &other)
{
    // The whole points must be in place first, because CopyFloatPoints copies no more values than
    // there are points.
    CAnno::CopyFrom(other);
    // The other object's float list is read directly below, so its pending changes have to be
    // carried over first.
    other.SyncFloatPoints();
    CopyFloatPoints(other.FloatPoints);
    RealLength = other.RealLength;
}

bool CAnnoCalibration::FlipPoints(bool vertical, int width, int height)
{
    SyncFloatPoints();
    for (size_t i = 0; i < Points.size(); ++i) {
        Points[i] = geo::FlipPoint(Points[i], vertical, width, height);
        // The float point is mirrored by itself, so its fraction is mirrored too. Setting
        // FloatBase to the new whole pixel keeps the next sync from adding the flip again as a
        // move.
        FloatPoints[i] = geo::FlipPointF(FloatPoints[i], vertical, width, height);
        FloatBase[i] = Points[i];
    }
    UpdateFlipState(vertical);
    return true;
}

bool CAnnoCalibration::RotatePoints(bool direction, int width, int height)
{
    SyncFloatPoints();
    UpdateRotateState(direction);
    // A direction of true turns by -90 degrees, false by +90; both lists take the same angle so
    // that they stay matched.
    const double angle = direction ? -90.0 : 90.0;
    for (size_t i = 0; i < Points.size(); ++i) {
        Points[i] = geo::RotatePointInImage(Points[i], angle, width, height);
        FloatPoints[i] = geo::RotatePointInImageF(FloatPoints[i], angle, width, height);
        FloatBase[i] = Points[i];
    }
    return true;
}

QString CAnnoCalibration::FormatDistanceF(QPointF p1, QPointF p2)
{
    // Stored before the early return, so LiveLength follows the line even while it is too short
    // for a label.
    LiveLength = GetPixelDistanceF(p1, p2);
    const double d = GetDistanceF(p1, p2);
    // Lengths below 10 get an empty text, with or without pixel spacing: 9.9 has no label, 10.0
    // has one.
    if (d < 10.0)
        return QString();
    if (HasPixelSpacing())
        return FormatLength(d);
    // The fraction is cut, not rounded: 57.9 reads 57 pt.
    return QStringLiteral("%1 pt").arg(geo::truncToInt(d));
}

void CAnnoCalibration::DrawMeasuredLine(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image, QPointF a, QPointF b, int dash)
{
    // The ends arrive in display coordinates. The line is drawn with those, but its length is
    // measured between the image positions, so the label does not depend on the zoom.
    const QPointF A = geo::MapScreenToImageF(a, display, image);
    const QPointF B = geo::MapScreenToImageF(b, display, image);
    DrawStyledLineF(graphics, a, b, dash);
    // Besides giving the label this call updates LiveLength, so drawing a line also sets the live
    // value.
    const QString label = FormatDistanceF(A, B);
    if (!label.isEmpty()) {
        const QPointF middle = GetMidPointF(a, b);
        DrawLabelBoxF(graphics, middle, middle, label);
    }
}

QPointF CAnnoCalibration::ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const
{
    SyncFloatPoints();
    // The index is not checked; the caller must pass one from 0 to below the point count.
    return geo::MapImageToScreenF(FloatPoints[size_t(i)], display, image);
}

void CAnnoCalibration::MovePointTo(int i, QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    SyncFloatPoints();
    if (i < 0 || i >= int(Points.size()))
        return;
    Points[size_t(i)] = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    // A dragged point gives up its fraction and sits on a whole pixel, as a clicked one does in
    // AddPoint.
    FloatPoints[size_t(i)] = QPointF(Points[size_t(i)]);
    FloatBase[size_t(i)] = Points[size_t(i)];
}

void CAnnoCalibration::MovePoints(int first, int last, QPoint d)
{
    SyncFloatPoints();
    // The range excludes last and is clipped to the list: with four points, first -1 and last 10
    // move points 0 to 3.
    last = std::min(last, int(Points.size()));
    for (int i = std::max(first, 0); i < last; ++i) {
        Points[size_t(i)] += d;
        // Adding the whole offset keeps the fraction, unlike MovePointTo.
        FloatPoints[size_t(i)] += QPointF(d);
        FloatBase[size_t(i)] = Points[size_t(i)];
    }
}

int CAnnoCalibration::HitHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image,
                                std::initializer_list<int> skipped)
{
    SyncFloatPoints();
    const auto at = [&](int i) {
        const QPointF s = ScreenOf(i, display, image);
        return QPoint(geo::truncToInt(s.x()), geo::truncToInt(s.y()));
    };
    // Handles lie at the truncated float positions. An index named in skipped cannot be hit, so
    // the caller can leave out points that have no handle.
    return HitHandleWhere(screen, int(FloatPoints.size()), at,
                          [&](int i) { return std::find(skipped.begin(), skipped.end(), i) == skipped.end(); });
}

QString CAnnoCalibration::FormatFloatPoints() const
{
    SyncFloatPoints();
    QString text;
    // No count is written; the reading side takes it from the number of whole points.
    for (const QPointF &p : FloatPoints)
        text += annorecord::field(p.x()) + annorecord::field(p.y());
    return text;
}

bool CAnnoCalibration::ReadFloatPoints(annorecord::Reader &reader, const std::vector<QPoint> &points,
                                       std::vector<QPointF> *floats)
{
    std::vector<QPointF> read;
    // Too few fields for a full set means that the record has no usable float points, and the
    // whole ones stand in: two points need 4 fields, so 3 are not enough. When there are enough
    // fields, one that does not parse fails the read and leaves floats unchanged.
    if (reader.remaining() < 2 * int(points.size())) {
        for (const QPoint &p : points)
            read.emplace_back(p);
    } else {
        for (size_t i = 0; i < points.size(); ++i) {
            double x = 0, y = 0;
            if (!reader.readDouble(&x) || !reader.readDouble(&y))
                return false;
            read.emplace_back(x, y);
        }
    }
    *floats = std::move(read);
    return true;
}

void CAnnoCalibration::SetPointsFromRecord(const std::vector<QPoint> &points, const std::vector<QPointF> &floats)
{
    CAnno::CopyPoints(points);
    FloatPoints = floats;
    // Taking the whole points as base makes the next sync see no move, so the float points stay as
    // read. Both vectors must have the same length, as ReadFloatPoints delivers them.
    FloatBase = points;
}
