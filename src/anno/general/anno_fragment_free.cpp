// Self
#include "anno/general/anno_fragment_free.h"

// std
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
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
    return IsBeyondStrayClick(&Points.front(), &Points.back()) || IsBeyondStrayClick(&Points.front(), &Points[n / 2]);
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

bool CAnnoFragmentLasso::SeekEdge(QPoint last, const QImage *buffer, int imageWidth, int imageHeight,
                                  const platform::Rect &display, const platform::Rect &image)
{
    if (!buffer || !geo::AreValidRects(display, image))
        return false;
    const double zoom = std::max(double(display.width()) / std::max(1, image.width()), 1e-3);
    return TraceEdge(geo::ScreenToImagePoint(last.x(), last.y(), display, image), fragmenttracer::GreyView(*buffer),
                     imageWidth, imageHeight, kOtherEdgesOnScreen / zoom,
                     std::clamp(kEdgeReachOnScreen / zoom, 1.0, kEdgeReach));
}

bool CAnnoFragmentLasso::AddTracedPoint(int x, int y)
{
    if (x == -1 && y == -1)
        return false;
    return AppendOutlinePoint(QPointF(x, y));
}

void CAnnoFragmentLasso::ShowLeadingTrace()
{
    if (Traces.empty())
        return;
    const auto leader = std::min_element(Traces.begin(), Traces.end(),
                                         [](const auto &a, const auto &b) { return a.score() < b.score(); });
    SourceOutline = leader->outline();
    BaseOutline = SourceOutline;
    Points.clear();
    for (const QPointF p : SourceOutline)
        Points.emplace_back(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

fragmenttracer::TraceLimits CAnnoFragmentLasso::Limits(size_t searching) const
{
    fragmenttracer::TraceLimits limits;
    limits.reference = Reference;
    limits.maxPoints = size_t(kMaxPoints);
    limits.reach = Reach;
    // One budget for the position, shared by the traces that search at it.
    limits.budget = kSearchBudget / int(std::max<size_t>(searching ? searching : Traces.size(), 1));
    return limits;
}

bool CAnnoFragmentLasso::TraceEdge(QPoint target, const fragmenttracer::GreyView &picture, int imageWidth,
                                   int imageHeight, double otherEdges, double reach)
{
    using namespace fragmenttracer;
    LastWork = 0;
    if (picture.isNull() || picture.width() != imageWidth || picture.height() != imageHeight)
        return false;
    Field.attach(picture);
    // What this position took up, whichever way it returns.
    struct Counted {
        CAnnoFragmentLasso &lasso;
        const qint64 before;
        ~Counted() { lasso.LastWork = lasso.Field.searchedCells() - before; }
    } counted {*this, Field.searchedCells()};
    // Rows count down from the top, image y up from the bottom edge of the last row: the pointer
    // on screen row r maps to image y = h - r. A pointer beyond the picture aims at its border.
    const QPoint aim(std::clamp(target.x(), 0, imageWidth - 1),
                     std::clamp(imageHeight - target.y(), 0, imageHeight - 1));
    Reach = reach;
    if (!Traces.empty() && aim == LastTarget) {
        // The pointer rests: the traces that spent their budget go on towards it.
        bool behind = false;
        for (Trace &trace : Traces) {
            trace.catchUp(Field, Limits());
            behind = behind || trace.isBehind();
        }
        ShowLeadingTrace();
        return behind;
    }
    LastTarget = aim;
    if (!EdgeFound) {
        // Where no cell of the pointer's window lies on an edge, its thresholds are not needed.
        const bool edgy = Field.hasCrestIn(QRect(aim.x() - 50, aim.y() - 50, 100, 100));
        // An edge stands out of the grain of the picture about the pointer, also where the
        // window's grey levels alone would take the crests of its noise for edges.
        const int grain = edgy ? GrainFloor(Field, aim) : 0;
        const int strong = edgy ? std::max(ComputeThresholds(picture, aim.x(), aim.y()).strong, grain) : 0;
        const std::vector<QPoint> edges
            = edgy ? FindFirstEdges(Field, aim.x(), aim.y(), strong, otherEdges, grain) : std::vector<QPoint>();
        if (edges.empty()) {
            // No edge near the pointer yet: the outline follows the drag, and what counts as an
            // edge is taken where the first is found.
            if (Traces.empty())
                Traces.emplace_back(aim, imageHeight, false);
            else
                Traces.front().followDrag(aim, size_t(kMaxPoints));
            ShowLeadingTrace();
            return false;
        }
        EdgeFound = true;
        // What a full edge is stays what the first edge's neighbourhood says for the whole
        // drag: were it to follow the pointer's neighbourhood, the edge round the bone would
        // count for less where the pointer passes a brighter or darker part of the picture.
        Reference = strong;
        const std::vector<Trace> drag = std::move(Traces);
        Traces.clear();
        for (const QPoint edge : edges) {
            if (drag.empty()) {
                Traces.emplace_back(edge, imageHeight);
            } else {
                Traces.push_back(drag.front());
                Traces.back().joinEdge(edge, size_t(kMaxPoints));
            }
        }
    } else if (Traces.empty()) {
        if (SourceOutline.empty())
            return false;
        Reference = ComputeThresholds(picture, aim.x(), aim.y()).strong;
        Traces.emplace_back(SourceOutline, imageHeight);
    }
    // While some trace keeps up with the pointer, those left behind only take the position and
    // catch up while the pointer rests or at the release: a trace that cannot get on would
    // otherwise spend its share of every move.
    const auto keptUp = size_t(std::count_if(Traces.begin(), Traces.end(), [](const Trace &t) { return !t.isBehind(); }));
    const TraceLimits limits = Limits(keptUp ? keptUp : Traces.size());
    bool behind = false;
    for (Trace &trace : Traces) {
        if (keptUp && trace.isBehind())
            trace.aimAt(aim);
        else
            trace.follow(Field, aim, limits);
        behind = behind || trace.isBehind();
    }
    ShowLeadingTrace();
    return behind;
}

void CAnnoFragmentLasso::CloseAlongEdge(const QImage *buffer, int imageWidth, int imageHeight)
{
    Release.reset();
    if (BeginClose(buffer, imageWidth, imageHeight))
        while (CloseStep(kSearchBudget)) { }
}

bool CAnnoFragmentLasso::BeginRelease(const std::vector<QPoint> &trail, const QImage *buffer, int imageWidth,
                                      int imageHeight, const platform::Rect &display, const platform::Rect &image)
{
    Release = std::make_unique<Releasing>();
    Release->trail = trail;
    if (buffer)
        Release->picture = *buffer;
    Release->imageWidth = imageWidth;
    Release->imageHeight = imageHeight;
    Release->display = display;
    Release->image = image;
    return true;
}

bool CAnnoFragmentLasso::ReleaseStep()
{
    if (!Release)
        return false;
    Releasing &r = *Release;
    const QImage *picture = r.picture.isNull() ? nullptr : &r.picture;
    qint64 work = 0;
    const auto more = [&](bool left) {
        LastWork = work;
        if (!left)
            Release.reset();
        return left;
    };
    for (;;) {
        if (r.next < r.trail.size()) {
            // A position takes up to a budget of its own: it starts a step, or goes on one that
            // took up nothing yet.
            if (work > 0)
                return more(true);
            SeekEdge(r.trail[r.next++], picture, r.imageWidth, r.imageHeight, r.display, r.image);
            work += LastWork;
            continue;
        }
        if (!r.closeBegun) {
            r.closeBegun = true;
            if (!BeginClose(picture, r.imageWidth, r.imageHeight))
                return more(false);
            continue;
        }
        if (work >= kSearchBudget)
            return more(true);
        const bool left = CloseStep(int(kSearchBudget - work));
        const qint64 did = LastWork;
        work += did;
        if (!left)
            return more(false);
        // Too little of the budget was left for the close's next search: the next step.
        if (did == 0)
            return more(true);
    }
}

bool CAnnoFragmentLasso::BeginClose(const QImage *buffer, int imageWidth, int imageHeight)
{
    LastWork = 0;
    Close.reset();
    if (buffer && !Traces.empty()) {
        // A drag that never came near an edge keeps the outline it drew.
        auto closing = std::make_unique<Closing>();
        closing->picture = *buffer;
        const fragmenttracer::GreyView picture(closing->picture);
        if (EdgeFound && !picture.isNull() && picture.width() == imageWidth && picture.height() == imageHeight) {
            Field.attach(picture);
            // The release may follow a burst of positions the paints had no time for: what the
            // traces left undone is done in a few more searches, and the way back may take more.
            constexpr int kClosingBudgets = 4;
            closing->limits = Limits();
            closing->limits.budget *= kClosingBudgets;
            Close = std::move(closing);
            return true;
        }
        ShowLeadingTrace();
    }
    EndClose();
    return false;
}

bool CAnnoFragmentLasso::CloseStep(int cells)
{
    if (!Close)
        return false;
    const qint64 before = Field.searchedCells();
    // Each step takes up what one pointer position may: the catch-ups and the way back of each
    // trace in turn, as CloseAlongEdge has them, cut into steps where the budget runs out.
    constexpr int kCatchUpSearches = 16;
    const auto spent = [&] { return int(Field.searchedCells() - before); };
    const int allowed = std::min(cells, kSearchBudget);
    while (Close->trace < Traces.size()) {
        fragmenttracer::Trace &trace = Traces[Close->trace];
        if (!Close->search) {
            if (Close->catchUps < kCatchUpSearches && trace.isBehind()) {
                const fragmenttracer::TraceLimits limits = Limits();
                if (spent() + limits.budget > allowed)
                    break;
                trace.catchUp(Field, limits);
                ++Close->catchUps;
                continue;
            }
            const std::optional<fragmenttracer::EdgeSearch> search = trace.closingSearch(Close->limits);
            if (!search) {
                trace.finishClose(Field, Close->limits, {});
                ++Close->trace;
                Close->catchUps = 0;
                continue;
            }
            Close->search = std::make_unique<fragmenttracer::EdgeSearchRun>(Field, trace.course(), *search);
        }
        if (spent() >= allowed)
            break;
        if (!Close->search->run(allowed - spent()))
            break;
        trace.finishClose(Field, Close->limits, Close->search->way());
        Close->search.reset();
        ++Close->trace;
        Close->catchUps = 0;
    }
    LastWork = spent();
    if (Close->trace < Traces.size()) {
        ShowLeadingTrace();
        return true;
    }
    ShowLeadingTrace();
    EndClose();
    return false;
}

void CAnnoFragmentLasso::EndClose()
{
    // The drag is over: its traces and the picture's edges are no longer needed.
    Close.reset();
    Traces.clear();
    Field = {};
    LastTarget = QPoint(-1, -1);
    Untangle();
}

namespace {

// Where segments ab and cd meet, touching ends and overlaps included; none when they do not.
std::optional<QPointF> meeting(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const auto side = [](QPointF p, QPointF q, QPointF r) {
        const double v = (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    if (s1 * s2 > 0 || s3 * s4 > 0)
        return std::nullopt;
    const auto within = [](QPointF p, QPointF q, QPointF r) {
        return std::min(q.x(), r.x()) <= p.x() && p.x() <= std::max(q.x(), r.x()) && std::min(q.y(), r.y()) <= p.y()
            && p.y() <= std::max(q.y(), r.y());
    };
    if (s1 == 0 && s2 == 0) {
        // On one line: they meet where an end of one lies on the other.
        for (const auto &[p, q, r] : {std::tuple {c, a, b}, std::tuple {d, a, b}, std::tuple {a, c, d}})
            if (within(p, q, r))
                return p;
        return std::nullopt;
    }
    QPointF at;
    QLineF(a, b).intersects(QLineF(c, d), &at);
    return at;
}

double twiceArea(const std::vector<QPointF> &ring, size_t from, size_t to)
{
    // The loop of ring[from .. to - 1] (indices modulo the size), closed.
    const size_t n = ring.size();
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const QPointF a = ring[i % n], b = ring[(i + 1 == to ? from : i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(sum);
}

// The first pair of segments (i, i + 1) and (j, j + 1), i < j and not neighbours, of the closed
// ring that meet, and where.
bool firstMeeting(const std::vector<QPointF> &ring, size_t *i, size_t *j, QPointF *at)
{
    const size_t n = ring.size();
    if (n < 4)
        return false;
    // Segments by the grid squares their boxes touch, so that only near ones are compared.
    constexpr double kSquare = 8;
    QRectF bounds;
    for (const QPointF p : ring)
        bounds |= QRectF(p, QSizeF(0.001, 0.001));
    const int across = int(bounds.width() / kSquare) + 1, down = int(bounds.height() / kSquare) + 1;
    std::vector<std::vector<size_t>> squares(size_t(across) * size_t(down));
    const auto squaresOf = [&](size_t s, auto &&visit) {
        const QPointF a = ring[s], b = ring[(s + 1) % n];
        const int x0 = int((std::min(a.x(), b.x()) - bounds.left()) / kSquare);
        const int x1 = int((std::max(a.x(), b.x()) - bounds.left()) / kSquare);
        const int y0 = int((std::min(a.y(), b.y()) - bounds.top()) / kSquare);
        const int y1 = int((std::max(a.y(), b.y()) - bounds.top()) / kSquare);
        for (int y = std::max(0, y0); y <= std::min(down - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(across - 1, x1); ++x)
                visit(squares[size_t(y) * size_t(across) + size_t(x)]);
    };
    for (size_t s = 0; s < n; ++s)
        squaresOf(s, [s](std::vector<size_t> &square) { square.push_back(s); });
    for (size_t s = 0; s < n; ++s) {
        size_t found = n;
        squaresOf(s, [&](const std::vector<size_t> &square) {
            for (const size_t t : square) {
                // Neighbours share an end; the last segment closes on the first.
                if (t <= s + 1 || (s == 0 && t == n - 1) || t >= found)
                    continue;
                if (const std::optional<QPointF> p = meeting(ring[s], ring[(s + 1) % n], ring[t], ring[(t + 1) % n])) {
                    found = t;
                    *at = *p;
                }
            }
        });
        if (found < n) {
            *i = s;
            *j = found;
            return true;
        }
    }
    return false;
}

} // namespace

void CAnnoFragmentLasso::Untangle()
{
    if (SourceOutline.size() != Points.size() || BaseOutline.size() != Points.size())
        return;
    size_t i = 0, j = 0;
    QPointF at;
    while (firstMeeting(SourceOutline, &i, &j, &at)) {
        // The loop from the meeting through i + 1 ... j, or the rest: j + 1 ... i round the end.
        const size_t n = SourceOutline.size();
        const bool keepInner = twiceArea(SourceOutline, i + 1, j + 1) >= twiceArea(SourceOutline, j + 1, n + i + 1);
        std::vector<size_t> kept;
        if (keepInner) {
            for (size_t k = i + 1; k <= j; ++k)
                kept.push_back(k);
        } else {
            for (size_t k = j + 1; k < n + i + 1; ++k)
                kept.push_back(k % n);
        }
        std::vector<QPoint> points {QPoint(geo::truncToInt(at.x()), geo::truncToInt(at.y()))};
        std::vector<QPointF> source {at};
        for (const size_t k : kept) {
            // A meeting on a corner of the outline is that corner.
            if (SourceOutline[k] == source.back())
                continue;
            points.push_back(Points[k]);
            source.push_back(SourceOutline[k]);
        }
        while (source.size() > 1 && source.back() == source.front()) {
            source.pop_back();
            points.pop_back();
        }
        Points = std::move(points);
        SourceOutline = source;
        BaseOutline = std::move(source);
    }
}
