// Self
#include "anno/basic/anno_grid_line.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_view_data.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

// Builds a grid from four image-space corners and draws its lines inside the rectangle between
// corners 0 and 3. AddPoint fills the corners, either from two clicks or at once from the display.
// HitTest leaves its answer in State and a hit corner in SelectedPoint; DrawTrackingPoint and
// OnDraw read both, so a corner drag needs a hit test before it. With WholeImage set, painting and
// hit testing use the display's corners and the tracking methods leave Points alone.
CAnnoGridLine::CAnnoGridLine()
    : CAnnoEx(AnnoGridLine)
{
    RequiredPoints = 4;
    Mode = 0;
    SetLineTransparency(1);
    OrientationAngle = 0;
}

CAnnoRoiGridLine::CAnnoRoiGridLine()
{
    Type = AnnoRoiGridLine;
}

// The base copy called here is CAnno's, so the line transparency and the grid's own two fields are
// carried over by hand. A field added to this class needs a line here too, or the copies made
// through the type registry lose it.
void CAnnoGridLine::CopyFrom(const CAnnoGridLine &other)
{
    CAnno::CopyFrom(other);
    SetLineTransparency(other.GetLineTransparency());
    SpacingInMM = other.SpacingInMM;
    WholeImage = other.WholeImage;
}

void CAnnoGridLine::ApplyProperty(const _ANNO_PROPERTY_DATA_ &property)
{
    // Read before the base call and written back after it; read any later, they could already hold
    // the property's values.
    const int size = AnchorSize, transparency = AnchorTransparency, shape = AnchorShape;
    const platform::ColorRef color = AnchorColor;
    CAnno::ApplyProperty(property);
    AnchorSize = size;
    AnchorColor = color;
    AnchorTransparency = transparency;
    AnchorShape = shape;
}

void CAnnoGridLine::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Without a property record the spacing stays as it is, 20 mm in a new grid.
    if (settings.property)
        SetSpacingInMM(settings.property->SpacingInMM);
}

std::vector<QPoint> CAnnoGridLine::CornersFromDisplay(const platform::Rect &display, const platform::Rect &image)
{
    std::vector<QPoint> corners;
    // Same order as the stored points, so the result can stand in for Points, with indices 0 and 3
    // as opposite corners.
    for (const QPoint corner : {QPoint(display.left, display.top), QPoint(display.right, display.top),
                                QPoint(display.left, display.bottom), QPoint(display.right, display.bottom)})
        corners.push_back(geo::ScreenToImagePoint(corner.x(), corner.y(), display, image));
    return corners;
}

bool CAnnoGridLine::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // Tested before the conversion because this pair is a signal and not a position. It replaces
    // whatever points were collected so far.
    if (screen == QPoint(-1, -1)) {
        Points = CornersFromDisplay(display, image);
        WholeImage = 1;
        return true;
    }
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (Points.empty()) {
        Points.push_back(p);
        return true;
    }
    if (Points.size() == 1) {
        // A copy, not a reference: the push_back calls below may reallocate the vector. With a
        // first corner (10, 20) and a second click at (110, 80), the points become (10, 20), (110,
        // 20), (10, 80), (110, 80).
        const QPoint first = Points[0];
        Points.push_back(QPoint(p.x(), first.y()));
        Points.push_back(QPoint(first.x(), p.y()));
        Points.push_back(p);
        return true;
    }
    return false;
}

void CAnnoGridLine::DrawGrid(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             QPoint a, QPoint b)
{
    // Widened to double before subtracting, so corners far apart cannot overflow an int.
    const double W = std::abs(double(b.x()) - a.x()), H = std::abs(double(b.y()) - a.y());
    const QRectF grid(std::min(a.x(), b.x()), std::min(a.y(), b.y()), W, H);
    QColor color = platform::colorFromRef(LineColor);
    color.setAlpha(AlphaOfTransparencyF(GetLineTransparency()));
    ApplyFadeAlpha(color);
    // A stored style outside 0 to 4 is drawn as style 0, while DashStyle itself keeps the value
    // that was read.
    const int dash = DashStyle >= 0 && DashStyle <= 4 ? DashStyle : 0;
    const platform::Pen pen = platform::Pen::of(color, float(Thickness), platform::DashStyle(dash));
    // A grid less than one pixel wide or high gets no inner lines; its outline is still drawn
    // below.
    if (W >= 1 && H >= 1) {
        // The horizontal and vertical zoom are passed separately, so each axis gets its own step.
        const QPointF steps
            = linegeometry::GridSteps(SpacingInMM, SpacingX, SpacingY, geo::GetRectWidthRatio(display, image),
                                      geo::GetRectHeightRatio(display, image));
        graphics.save();
        // The pixels the grid rectangle covers, whatever the pen's width.
        graphics.setClip(grid.translated(-0.5, -0.5), platform::ClipMode::Intersect);
        // The lines drawn are those the display can show: a grid stored far beyond the image
        // costs what the view holds.
        const QRectF shown = QRectF(display.toQRect()).adjusted(-Thickness, -Thickness, Thickness, Thickness);
        for (const QLineF &line : linegeometry::GridLines(grid, OrientationAngle, steps.x(), steps.y(), 20000, shown))
            graphics.drawLine(pen, line.p1(), line.p2());
        // Lifts the clip before the outline is drawn, since the clip would cut off the outer part
        // of a thick border.
        graphics.restore();
    }
    if (!WholeImage)
        graphics.drawRectangle(pen, grid);
}

bool CAnnoGridLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    // A grid over the whole image covers the display of every view, whatever view its stored
    // corners came from.
    const std::vector<QPoint> shown = WholeImage ? CornersFromDisplay(display, image) : Points;
    // Indexes without a check, so each use below first makes sure that the corner exists.
    const auto screenOf
        = [&](int i) { return geo::ImageToScreenPoint(shown[size_t(i)].x(), shown[size_t(i)].y(), display, image); };
    return WithOwnRendering(graphics, [&] {
        // While the corners are being collected, the grid spans from the first corner to
        // AnchorPoint, which is already in display pixels and so is not converted.
        if (State == StateCollecting) {
            if (!Points.empty())
                DrawGrid(graphics, display, image, screenOf(0), AnchorPoint);
            return DrawNumberedAnchors(graphics, display, image);
        }
        if (GetPointCount() == RequiredPoints) {
            DrawGrid(graphics, display, image, screenOf(0), screenOf(3));
        }
        if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < int(shown.size())) {
            const QPoint s = screenOf(SelectedPoint);
            DrawAnchor(graphics, s.x(), s.y());
        }
        return true;
    });
}

bool CAnnoGridLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                      const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    const QPoint p = geo::ScreenToImagePoint(x, y, display, image);
    const int n = GetPointCount();
    // The drag changes the stored corner at every mouse step, not a copy. A whole-image grid is
    // left out, as its corners follow the display.
    if (State == StateHandle && SelectedPoint >= 0 && SelectedPoint < n && !WholeImage)
        Points[size_t(SelectedPoint)] = p;
    if (n == 4 && SelectedPoint >= 0 && SelectedPoint <= 3 && !WholeImage) {
        // The rectangle stays axis-parallel about the dragged corner and its opposite.
        if (SelectedPoint == 1 || SelectedPoint == 2) {
            // Corners 1 and 2 hold all four coordinates of the rectangle. With corner 1 dragged to
            // (200, 30) and corner 2 at (10, 80), corner 0 becomes (10, 30) and corner 3 becomes
            // (200, 80).
            Points[0] = QPoint(Points[2].x(), Points[1].y());
            Points[3] = QPoint(Points[1].x(), Points[2].y());
        } else {
            Points[1] = QPoint(Points[3].x(), Points[0].y());
            Points[2] = QPoint(Points[0].x(), Points[3].y());
        }
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoGridLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                     const platform::Rect &image)
{
    if (!WholeImage) {
        MoveByDelta(QPoint(x, y));
        // Updated after the move, so LastTrackPoint still holds the previous mouse position while
        // MoveByDelta runs.
        LastTrackPoint = QPoint(x, y);
    }
    return Draw(graphics, display, image);
}

int CAnnoGridLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // Every exit goes through here, so State and the returned value cannot differ.
    const auto answer = [this](int result) {
        State = result;
        return result;
    };
    if (GetPointCount() != 4)
        return answer(StateCollecting);
    if (!geo::AreValidRects(display, image))
        return answer(StateIdle);
    QPoint s[4];
    if (WholeImage) {
        // Where the grid is drawn now, whatever view its stored corners came from.
        s[0] = QPoint(display.left, display.top);
        s[1] = QPoint(display.right, display.top);
        s[2] = QPoint(display.left, display.bottom);
        s[3] = QPoint(display.right, display.bottom);
    } else {
        for (int i = 0; i < 4; ++i)
            s[i] = geo::ImageToScreenPoint(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image);
        // Handles are tested before the border because each corner also lies on two edges; the
        // other way round, a press on a corner would select the whole grid.
        const int half = geo::truncToInt(GetAnchorSize() / 2);
        for (int i = 0; i < 4; ++i) {
            platform::Rect box(s[i].x() - half, s[i].y() - half, s[i].x() + half, s[i].y() + half);
            box.normalize();
            if (HitTestHandle(box, screen)) {
                SelectedPoint = i;
                return answer(StateHandle);
            }
        }
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    // A quick rejection before the distance tests. Corners 0 and 3 may lie in any direction from
    // each other, hence the normalising; the margin keeps points just outside the border in play.
    platform::Rect bounds(s[0].x(), s[0].y(), s[3].x(), s[3].y());
    bounds.normalize();
    bounds.inflate(tolerance, tolerance);
    if (screen.x() < bounds.left || screen.x() > bounds.right || screen.y() < bounds.top || screen.y() > bounds.bottom)
        return answer(StateIdle);
    // Pairs of corner indices for the four sides. Corners 0 and 3, or 1 and 2, are diagonal and
    // never paired.
    const int edges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (const auto &edge : edges) {
        const QPoint a = s[edge[0]], b = s[edge[1]];
        if (PointToSegmentDistance(screen.x(), screen.y(), a.x(), a.y(), b.x(), b.y(), false) <= tolerance) {
            // Clears a corner left from an earlier hit, so that OnDraw and DrawTrackingPoint do
            // not take the whole grid for a dragged handle.
            SelectedPoint = -1;
            return answer(StateWhole);
        }
    }
    return answer(StateIdle);
}

bool CAnnoGridLine::IsComplete() const
{
    return GetPointCount() == 4 && IsBeyondStrayClick(GetPoint(0), GetPoint(3));
}

QString CAnnoGridLine::FormatExtra() const
{
    // The order must match the reads in FromString: dash style, orientation, transparency,
    // spacing, whole-image flag.
    return annorecord::field(DashStyle) + annorecord::field(double(OrientationAngle))
        + annorecord::field(GetLineTransparency()) + annorecord::field(double(SpacingInMM))
        + annorecord::field(WholeImage);
}

bool CAnnoGridLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int dash = 0, transparency = 0, whole = 0;
    double orientation = 0, spacing = 0;
    std::vector<QPoint> points;
    // Everything is read into locals and the chain stops at the first failure, so the members are
    // touched only once the whole record has been read. The extras stand between the head and the
    // points, whose number comes from the head.
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&dash) || !reader.readDouble(&orientation)
        || !reader.readInt(&transparency) || !reader.readDouble(&spacing) || !reader.readInt(&whole)
        || !annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    annobasic::applyHead(*this, head, points);
    DashStyle = dash;
    OrientationAngle = float(orientation);
    SetLineTransparency(transparency);
    SpacingInMM = float(spacing);
    WholeImage = whole;
    return true;
}
