// Self
#include "anno/general/anno_fragment_free.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

// --- free draw ---

CAnnoFragmentFreeDraw::CAnnoFragmentFreeDraw()
    : CAnnoFragmentFreeDraw(AnnoFragmentFreeDraw)
{ }

CAnnoFragmentFreeDraw::CAnnoFragmentFreeDraw(int type)
    : CAnnoOutlinedFragment(type)
{
    Mode = 0;
}

bool CAnnoFragmentFreeDraw::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    return AppendOutlinePoint(QPointF(geo::ScreenToImagePoint(screen.x(), screen.y(), display, image)));
}

bool CAnnoFragmentFreeDraw::IsComplete() const
{
    const size_t n = Points.size();
    if (n <= 2)
        return false;
    return IsBeyondTolerance(&Points.front(), &Points.back()) || IsBeyondTolerance(&Points.front(), &Points[n / 2]);
}

bool CAnnoFragmentFreeDraw::DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                                        const platform::Rect &image) const
{
    if (!Selected)
        return true;
    if (!geo::AreValidRects(display, image))
        return false;
    if (HasCentre()) {
        const QPointF c = ToScreen(ShownCentre(), display, image);
        const_cast<CAnnoFragmentFreeDraw *>(this)->DrawHandleF(graphics, AnchorColor, float(c.x()), float(c.y()));
    }
    return true;
}

bool CAnnoFragmentFreeDraw::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (State != StateCollecting)
            return DrawOutlined(graphics, display, image, false);
        const size_t m = BaseOutline.size();
        if (m == 0)
            return true;
        QPolygonF preview;
        for (size_t i = 0; i < m && i < SourceOutline.size(); ++i)
            preview << ToScreen(SourceOutline[i], display, image);
        preview << AnchorPointF;
        DrawOutline(graphics, preview);
        return true;
    });
}

// --- lasso ---

CAnnoFragmentLasso::CAnnoFragmentLasso()
    : CAnnoFragmentFreeDraw(AnnoFragmentLasso)
{ }

bool CAnnoFragmentLasso::SetSelected(bool selected)
{
    Selected = selected;
    if (!selected) {
        FixPoints = false;
        SoftenPoints = false;
    }
    return true;
}

bool CAnnoFragmentLasso::OnDraw(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    return WithOwnRendering(graphics, [&] {
        if (State == StateCollecting) {
            const size_t m = std::min(BaseOutline.size(), SourceOutline.size());
            if (m == 0)
                return true;
            QPolygonF traced;
            for (size_t i = 0; i < m; ++i)
                traced << ToScreen(SourceOutline[i], display, image);
            DrawOutline(graphics, traced);
            // The last stretch the tracer may still pull, in red.
            if (m > 20)
                DrawLineARGB(graphics, traced[qsizetype(m - 20)], traced[qsizetype(m - 1)], 0x0000FF, 1.0f, 0);
            return true;
        }
        DrawOutlined(graphics, display, image, false);
        if (FixPoints || SoftenPoints) {
            const QPoint p = AnchorPoint;
            const int r = BrushRadius;
            const QColor disc = FixPoints ? QColor(255, 255, 0, 70) : QColor(0, 255, 0, 70);
            graphics.fillEllipse(platform::Brush::solid(disc), QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
        }
        return true;
    });
}

int CAnnoFragmentLasso::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return StateIdle;
    if (FixPoints || SoftenPoints) {
        // The disc follows the pointer; the outline stays as it is.
        SetAnchorPoint(screen.x(), screen.y());
        return StateIdle;
    }
    return CAnnoFragmentFreeDraw::HitTest(screen, display, image);
}

int CAnnoFragmentLasso::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::IsLassoFixingPoints:
        return FixPoints ? 1 : 0;
    case AnnoCommand::BeginLassoFixPoints:
        SetFixPoints();
        return 1;
    case AnnoCommand::EndLassoFixPoints:
        ClearFixPoints();
        return 1;
    case AnnoCommand::IsLassoSofteningPoints:
        return SoftenPoints ? 1 : 0;
    case AnnoCommand::BeginLassoSoftenPoints:
        SetSoftenPoints();
        return 1;
    case AnnoCommand::EndLassoSoftenPoints:
        ClearSoftenPoints();
        return 1;
    default:
        return CAnnoFragmentFreeDraw::RunCommand(command, args);
    }
}

void CAnnoFragmentLasso::SeekEdge(QPoint last, const QImage *buffer, int imageWidth, int imageHeight,
                                  const platform::Rect &display, const platform::Rect &image)
{
    if (!buffer || !geo::AreValidRects(display, image))
        return;
    TraceEdge(geo::ScreenToImagePoint(last.x(), last.y(), display, image), fragmenttracer::GreyView(*buffer),
              imageWidth, imageHeight);
}

bool CAnnoFragmentLasso::AddTracedPoint(int x, int y)
{
    if (x == -1 && y == -1)
        return false;
    return AppendOutlinePoint(QPointF(x, y));
}

void CAnnoFragmentLasso::CloseAlongEdge(const QImage *buffer, int imageWidth, int imageHeight)
{
    if (buffer && Points.size() >= 2)
        TraceEdge(Points.front(), fragmenttracer::GreyView(*buffer), imageWidth, imageHeight);
    // The drag is over: the way it came is no longer needed.
    Course = {};
    NoWayRoundFor.reset();
}

void CAnnoFragmentLasso::AppendStep(QPoint b)
{
    // The last point is pulled halfway to the new one, smoothing the trace.
    if (Points.size() > 1 && SourceOutline.size() > 1 && !BaseOutline.empty()) {
        const QPoint p = Points[Points.size() - 2];
        Points.back() = QPoint((p.x() + b.x()) / 2, (p.y() + b.y()) / 2);
        const QPointF q = SourceOutline[SourceOutline.size() - 2];
        SourceOutline.back() = QPointF((b.x() + q.x()) / 2, (b.y() + q.y()) / 2);
        BaseOutline.back() = SourceOutline.back();
    }
    AddTracedPoint(b.x(), b.y());
}

void CAnnoFragmentLasso::TraceEdge(QPoint target, const fragmenttracer::GreyView &picture, int imageWidth,
                                   int imageHeight)
{
    using namespace fragmenttracer;
    if (picture.isNull() || picture.width() != imageWidth || picture.height() != imageHeight)
        return;
    const int h = imageHeight;
    // Rows count down from the top, image y up from the bottom edge of the last row: the pointer
    // on screen row r maps to image y = h - r.
    const auto cellOf = [h](QPoint p) { return QPoint(p.x(), h - p.y()); };
    const QPoint aim = cellOf(target);
    const Thresholds t = ComputeThresholds(picture, aim.x(), aim.y());
    if (!EdgeFound) {
        QPoint first;
        if (!FindFirstEdge(picture, aim.x(), aim.y(), t.strong, &first))
            return;
        EdgeFound = true;
        AddTracedPoint(first.x(), h - first.y());
        // The way from the strongest edge to the press may run against the drag to come: the
        // course begins where the drag does.
    } else if (!Course.isStarted() && !Points.empty()) {
        Course.start(cellOf(Points.back()));
    }
    while (!Points.empty() && int(Points.size()) < kMaxPoints) {
        // Every step holds to the thresholds of the pointer's neighbourhood: were each to need a
        // stronger edge than the last, a call would stop after a few pixels, wherever the edge
        // turns a little weaker, and a quick drag would leave the trace far behind.
        QPoint next;
        bool refused = false;
        if (StepTowards(picture, cellOf(Points.back()), aim, t.strong, t.weak, &next,
                        Course.isStarted() ? &Course : nullptr, &refused)) {
            AppendStep(QPoint(next.x(), h - next.y()));
            if (Course.isStarted())
                Course.extend(next);
            continue;
        }
        // The nearest way to the pointer runs back along the trace: the pointer went on round
        // faster than its moves came (a busy machine hands a quick drag over as a few of its
        // positions), so the trace goes on round the edge the way it was going.
        if (!refused || !GoRound(aim, picture, t.strong, t.weak))
            break;
    }
}

bool CAnnoFragmentLasso::GoRound(QPoint aim, const fragmenttracer::GreyView &picture, int strong, int weak)
{
    // A pointer held still or jittering just behind the trace has nothing to go round for: once
    // a way round found nothing near where it points, it is tried again only once the pointer
    // has moved on.
    if (NoWayRoundFor) {
        const QPoint d = aim - *NoWayRoundFor;
        if (d.x() * d.x() + d.y() * d.y() < kRoundAgain * kRoundAgain)
            return false;
    }
    if (WalkRound(aim, picture, strong, weak)) {
        NoWayRoundFor.reset();
        return true;
    }
    NoWayRoundFor = aim;
    return false;
}

bool CAnnoFragmentLasso::WalkRound(QPoint aim, const fragmenttracer::GreyView &picture, int strong, int weak)
{
    using namespace fragmenttracer;
    if (!Course.isStarted() || !Course.heading())
        return false;
    const int h = picture.height();
    const auto distance
        = [aim](QPoint cell) { return std::hypot(double(cell.x() - aim.x()), double(cell.y() - aim.y())); };
    const QPoint start = Course.head();
    const double from = distance(start);
    // However far round the pointer went; the trace stops where it meets itself, and no outline
    // in the picture runs longer than this.
    const double reach = 4.0 * (picture.width() + picture.height());
    const TraceCourse before = Course;
    const size_t count = Points.size();
    const QPoint lastPoint = Points.back();
    const QPointF lastSource = SourceOutline.empty() ? QPointF() : SourceOutline.back();
    const QPointF lastBase = BaseOutline.empty() ? QPointF() : BaseOutline.back();
    std::vector<QPoint> cells;
    double walked = 0, best = from;
    size_t bestCells = 0, bestCount = count;
    while (walked < reach && int(Points.size()) < kMaxPoints) {
        const std::optional<QPointF> ahead = Course.heading();
        if (!ahead)
            break;
        const QPoint head = Course.head();
        const QPoint along = head + QPoint(int(std::lround(8 * ahead->x())), int(std::lround(8 * ahead->y())));
        QPoint next;
        if (!StepTowards(picture, head, along, strong, weak, &next, &Course))
            break;
        walked += std::hypot(double(next.x() - head.x()), double(next.y() - head.y()));
        AppendStep(QPoint(next.x(), h - next.y()));
        Course.extend(next);
        cells.push_back(next);
        const double d = distance(next);
        if (d < best) {
            best = d;
            bestCells = cells.size();
            bestCount = Points.size();
        } else if (bestCells && d > best + 10) {
            break; // past the point nearest the pointer
        }
    }
    if (bestCells == 0 || best > from - 1) {
        Points.resize(count);
        Points.back() = lastPoint;
        if (SourceOutline.size() >= count) {
            SourceOutline.resize(count);
            SourceOutline.back() = lastSource;
        }
        if (BaseOutline.size() >= count) {
            BaseOutline.resize(count);
            BaseOutline.back() = lastBase;
        }
        Course = before;
        return false;
    }
    // Up to the point nearest the pointer; the course as it stood there.
    Points.resize(bestCount);
    SourceOutline.resize(std::min(SourceOutline.size(), bestCount));
    BaseOutline.resize(std::min(BaseOutline.size(), bestCount));
    Course = before;
    for (size_t i = 0; i < bestCells; ++i)
        Course.extend(cells[i]);
    return true;
}
