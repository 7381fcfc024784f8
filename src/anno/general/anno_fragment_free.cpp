// Self
#include "anno/general/anno_fragment_free.h"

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
    if (!buffer || Points.size() < 2)
        return;
    TraceEdge(Points.front(), fragmenttracer::GreyView(*buffer), imageWidth, imageHeight);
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
    }
    while (!Points.empty() && int(Points.size()) < kMaxPoints) {
        // Every step holds to the thresholds of the pointer's neighbourhood: were each to need a
        // stronger edge than the last, a call would stop after a few pixels, wherever the edge
        // turns a little weaker, and a quick drag would leave the trace far behind.
        QPoint next;
        if (!StepTowards(picture, cellOf(Points.back()), aim, t.strong, t.weak, &next))
            break;
        const QPoint b(next.x(), h - next.y());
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
}
