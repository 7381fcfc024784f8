// Self
#include "anno/spine/anno_georges_line.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/gap_chain.h"
#include "anno/spine/measuring_graphics.h"

namespace geo = annogeometry;

namespace {

// Manages a chain of lines in which the gap between one line and the next carries a distance
// label. Points holds kPer entries per line, the two ends and then the label point of the gap
// after it, while SegmentCount and GapBoxes grow with each second end. Placing, drawing and hit
// testing of the chain are handed to gapchain, and this class keeps the click, drag and record
// state around them. HitTest sets the selection that the tracking methods act on. When an end or a
// line is dragged, the labels next to it follow by half the distance.
constexpr int kPer = CAnnoGeorgesLine::kPointsPerSegment;

// Integer division cuts toward zero, so (5, -5) gives (2, -2). Callers halve running totals and
// take differences, because halving steps of 1 would give 0 each time.
QPoint half(QPoint p)
{
    return QPoint(p.x() / 2, p.y() / 2);
}

} // namespace

CAnnoGeorgesLine::CAnnoGeorgesLine()
    : CAnnoEx(AnnoGeorgesLine)
{
    RequiredPoints = kPer;
    Mode = 0;
}

CAnnoGeorgesLine::~CAnnoGeorgesLine() = default;

platform::Rect CAnnoGeorgesLine::GetGapBox(int k) const
{
    return k >= 0 && k < int(GapBoxes.size()) ? GapBoxes[size_t(k)] : platform::Rect();
}

QString CAnnoGeorgesLine::GetGapText(QPointF from, QPointF to)
{
    return FormatDistanceF(from, to);
}

void CAnnoGeorgesLine::CopyFrom(const CAnnoGeorgesLine &other)
{
    CAnno::CopyFrom(other);
    SegmentCount = other.SegmentCount;
    SelectedSegment = other.SelectedSegment;
    ImageWidth = other.ImageWidth;
    LabelsOnLeft = other.LabelsOnLeft;
    GapBoxes = other.GapBoxes;
}

void CAnnoGeorgesLine::ApplyToolSettings(const AnnoToolSettings &settings)
{
    SetImageWidth(settings.imageWidth);
}

bool CAnnoGeorgesLine::IsIndexListed(int i) const
{
    return !Points.empty() && i % kPer == 2;
}

// After a full group the label point and the second end go together, as one click brought both,
// and the line's box goes with them. With three points per line, 6 points become 4.
QPoint CAnnoGeorgesLine::RemoveLastPoint()
{
    const int n = GetPointCount();
    if (n > 0 && n % kPer == 0) {
        CAnno::RemoveLastPoint();
        SegmentCount = std::max(0, SegmentCount - 1);
        if (!GapBoxes.empty())
            GapBoxes.pop_back();
    }
    return CAnno::RemoveLastPoint();
}

bool CAnnoGeorgesLine::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    if (!AddImagePoint(p.x(), p.y()))
        return false;
    // The gap's label is placed as the placing draws it, even when no paint came since the
    // click: it depends only on the new start.
    if (GetPointCount() % kPer == 1 && SegmentCount >= 1 && geo::AreValidRects(display, image)) {
        // Points itself is passed with drawing off, so the label lands in the figure, whereas
        // OnDraw passes a copy.
        MeasuringGraphics measuring;
        PlaceGapLabel(measuring, display, image, false, Points);
    }
    return true;
}

bool CAnnoGeorgesLine::AddImagePoint(int x, int y)
{
    if (GetPointCount() >= kPer * kMaxSegments)
        return false;
    // The first click settles the side for the whole chain: at x = 100 in an image 512 wide, 100 <
    // 256 puts the labels on the left. Without an image width the side stays as it was.
    if (Points.empty() && ImageWidth > 0)
        LabelsOnLeft = x < ImageWidth / 2;
    Points.emplace_back(x, y);
    if (GetPointCount() % kPer == 2) {
        // The label point starts as a copy of the second end and gets its real place once the next
        // line's first end is added.
        Points.push_back(Points.back());
        GapBoxes.emplace_back();
        ++SegmentCount;
    }
    return true;
}

// Only the first line is held against the stray-click guard; the later ones need just their full
// groups.
bool CAnnoGeorgesLine::IsComplete() const
{
    const int n = GetPointCount();
    if (IsIncomplete() || n == 0 || n % kPer != 0)
        return false;
    return IsBeyondStrayClick(&Points[0], &Points[1]);
}

platform::Rect CAnnoGeorgesLine::PlaceGapLabel(platform::Graphics &graphics, const platform::Rect &display,
                                               const platform::Rect &image, bool draw, std::vector<QPoint> &points)
{
    return gapchain::PlaceLastGapLabel(*this, graphics, points, kPer, SegmentCount, LabelsOnLeft, display, image, draw)
        .box;
}

bool CAnnoGeorgesLine::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        // Takes the smaller of the two counts, so that drawing stays inside Points, and GapBoxes
        // is sized to match.
        const int segments = std::min(SegmentCount, GetPointCount() / kPer);
        GapBoxes.resize(size_t(segments));
        gapchain::DrawLines(*this, graphics, Points, kPer, segments, display, image, GapBoxes);
        if (IsIncomplete()) {
            if (GetPointCount() % kPer == 1) {
                const QPoint &last = Points.back();
                DrawStyledLineF(graphics, geo::ImageToScreenPointF(last.x(), last.y(), display, image),
                                QPointF(AnchorPoint), 0);
                // The label of the gap being placed follows the pointer on the screen only: the
                // click places it in the record.
                std::vector<QPoint> shown = Points;
                if (segments >= 1 && segments == SegmentCount)
                    GapBoxes[size_t(segments - 1)] = PlaceGapLabel(graphics, display, image, true, shown);
            }
            DrawNumberedAnchors(graphics, display, image);
        }
        if (State == StateHandle) {
            if (const QPoint *p = GetPoint(SelectedPoint)) {
                const QPoint s = geo::ImageToScreenPoint(p->x(), p->y(), display, image);
                DrawAnchor(graphics, s.x(), s.y());
            }
        }
        return true;
    });
}

bool CAnnoGeorgesLine::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image) const
{
    if (!geo::AreValidRects(display, image))
        return false;
    if (Selected)
        gapchain::DrawEnds(*this, graphics, Points, kPer, display, image);
    return true;
}

void CAnnoGeorgesLine::MovePoint(int i, QPoint by)
{
    if (QPoint *p = GetPoint(i))
        *p += by;
}

// Must run between two drags. With the old DragOrigin kept, the next drag would be measured from
// the former start and the label would jump.
bool CAnnoGeorgesLine::ResetTrackPoint()
{
    DragOrigin.reset();
    DragHalfApplied = QPoint();
    return CAnnoEx::ResetTrackPoint();
}

bool CAnnoGeorgesLine::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                         const platform::Rect &image)
{
    const int b = SelectedPoint;
    if (State == StateHandle && b >= 0 && b < GetPointCount() && b % kPer != 2) {
        const QPoint to = geo::ScreenToImagePoint(x, y, display, image);
        // Has to be taken before the end is overwritten below, since the half step is measured
        // from where the drag began. Dragging x from 10 to 11, 12 and 13 gives halves 0, 1 and 1,
        // so the label moves by 0, 1 and 0.
        if (!DragOrigin)
            DragOrigin = Points[size_t(b)];
        // The label follows half of the whole drag, so that small steps add up.
        const QPoint step = half(to - *DragOrigin) - DragHalfApplied;
        DragHalfApplied += step;
        // Finds the gap that the end borders on. With three points per line, end 1 moves label 2,
        // end 3 also moves label 2, and end 4 moves label 5. End 0 has no gap before it.
        if (b != 0)
            MovePoint((b - 1) / kPer * kPer + 2, step);
        Points[size_t(b)] = to;
    }
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoGeorgesLine::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    const QPoint total(x, y);
    const QPoint d = total - LastTrackPoint;
    // The difference of halved totals loses nothing to rounding: totals 1, 2, 3 give steps 0, 1,
    // 0.
    const QPoint halfStep = half(total) - half(LastTrackPoint);
    const int s = SelectedSegment;
    if (Creating) {
        for (QPoint &p : Points)
            p += d;
    } else if (SelectedPoint == -2) {
        MovePoint(kPer * s + 2, d);
    } else if (SelectedPoint == -1) {
        MovePoint(kPer * s, d);
        MovePoint(kPer * s + 1, d);
        // Line s borders on the gap after it and, unless it is the first, on the gap before it.
        // Both labels move by half, which keeps them midway as the other line stands still.
        MovePoint(kPer * s + 2, halfStep);
        if (s > 0)
            MovePoint(kPer * (s - 1) + 2, halfStep);
    }
    LastTrackPoint = total;
    return Draw(graphics, display, image);
}

int CAnnoGeorgesLine::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (GetPointCount() % kPer != 0) {
        State = StateCollecting;
        return StateCollecting;
    }
    const int tolerance = ViewData ? ViewData->HitTolerance : 5;
    const gapchain::Hit hit
        = gapchain::HitTest(*this, screen, Points, kPer, SegmentCount, GapBoxes, tolerance, display, image);
    // For a handle the index names a point. For any other hit the part, -1 or -2, goes to
    // SelectedPoint and the index names the line, as DrawTrackingMove expects.
    if (hit.part == StateHandle) {
        SelectedPoint = hit.index;
        State = StateHandle;
    } else if (hit.part != 0) {
        SelectedPoint = hit.part;
        SelectedSegment = hit.index;
        State = StateWhole;
    } else {
        State = StateIdle;
    }
    return State;
}

QString CAnnoGeorgesLine::ToString() const
{
    return FormatHeader() + FormatStamp() + annorecord::field(SegmentCount) + FormatStyle() + FormatPoints();
}

// Reads into locals and sets members only after the last check, so a bad record leaves the figure
// unchanged.
bool CAnnoGeorgesLine::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    int type = 0, mode = 0, segments = 0, count = 0, fontSize = 0, thickness = 0;
    double time = 0;
    QString creator, fontName;
    platform::ColorRef fontColor = 0, lineColor = 0;
    if (!reader.readInt(&type) || !reader.readInt(&mode) || !reader.readDouble(&time) || !reader.readText(&creator)
        || !reader.readInt(&segments) || !reader.readInt(&count) || !reader.readInt(&fontSize)
        || !reader.readText(&fontName) || !reader.readColor(&fontColor) || !reader.readInt(&thickness)
        || !reader.readColor(&lineColor))
        return false;
    std::vector<QPoint> points;
    // The counts must agree exactly: with three points per line, 2 lines need 6 points and 12
    // remaining fields, no more and no fewer.
    if (segments < 1 || segments > kMaxSegments || count != kPer * segments || reader.remaining() != 2 * count
        || !annobasic::readPoints(reader, count, &points))
        return false;
    SetCreationTime(time);
    SetCreator(creator);
    SetFont(fontName, fontSize, fontColor);
    SetLine(lineColor, thickness);
    CopyPoints(points);
    SegmentCount = segments;
    GapBoxes.assign(size_t(segments), platform::Rect());
    State = StateIdle;
    return true;
}
