// Self
#include "anno/core/anno_shown_labels.h"

// std
#include <algorithm>
#include <array>
#include <cmath>
// Qt
#include <QPainterPath>
// Local
#include "anno/core/anno_cell_placement.h"

namespace geo = annogeometry;

namespace {

using Kind = platform::Primitive::Kind;

// Room between a label and the figure, as the layouts keep it.
constexpr double kMargin = 4;
// How far a label is looked for about its place before it stands beside the figure.
constexpr double kReach = 400;
// A label farther from what it names than the view's shorter side, in display pixels, never
// less than this floor, is brought near it: its leader would cross the view.
constexpr double kFarFloor = 60;
// A point this near a stroke or handle lies on the figure.
constexpr double kOnFigure = 2;
// Where the view cuts a label's figure, the label stands within this share of the view's shorter
// side of the part that shows (the floor above at least).
constexpr double kNearShownShare = 0.25;
// A search about a place with this many texts of the cell within its reach is crowded, and tries
// this many places at most.
constexpr size_t kCrowded = 60;
constexpr size_t kCrowdedPlaces = 100;

// The part of the segment inside the box (Liang-Barsky); none where it misses the box.
std::optional<QLineF> clipped(const QLineF &l, const QRectF &box)
{
    double t0 = 0, t1 = 1;
    const double dx = l.dx(), dy = l.dy();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {l.x1() - box.left(), box.right() - l.x1(), l.y1() - box.top(), box.bottom() - l.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return QLineF(l.pointAt(t0), l.pointAt(t1));
}

// The box of `size` about c, grown by margin.
QRectF boxAbout(QPointF c, QSizeF size, double margin = 0)
{
    return QRectF(c.x() - size.width() / 2 - margin, c.y() - size.height() / 2 - margin, size.width() + 2 * margin,
                  size.height() + 2 * margin);
}

double distanceTo(const QRectF &box, QPointF p)
{
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    return std::hypot(dx, dy);
}

// The box of `size` about `centre` moved the least that brings it inside `view` (centred on
// an axis where it is larger).
QPointF clampInto(QPointF centre, QSizeF size, const QRectF &view)
{
    const auto axis = [](double c, double half, double lo, double hi) {
        if (hi - lo <= 2 * half)
            return (lo + hi) / 2;
        return std::clamp(c, lo + half, hi - half);
    };
    return QPointF(axis(centre.x(), size.width() / 2, view.left(), view.right()),
                   axis(centre.y(), size.height() / 2, view.top(), view.bottom()));
}

QRectF boundsOf(const platform::Primitive &p)
{
    const bool raster = p.kind == Kind::GdiFill || p.kind == Kind::GdiRectangle || p.kind == Kind::GdiEllipse;
    return p.transform.mapRect(raster ? p.rect : p.outline.boundingRect());
}

// The straight pieces of a stroke, curves and circles as the chords they flatten to.
void addStrokes(const platform::Primitive &p, std::vector<QLineF> &lines)
{
    QList<QPolygonF> figures;
    if (p.kind == Kind::GdiLines) {
        figures = {p.points};
    } else if (p.kind == Kind::GdiRectangle || p.kind == Kind::GdiEllipse) {
        QPainterPath path;
        if (p.kind == Kind::GdiRectangle)
            path.addRect(p.rect);
        else
            path.addEllipse(p.rect);
        figures = path.toSubpathPolygons();
    } else {
        figures = p.outline.toSubpathPolygons(p.transform);
    }
    for (const QPolygonF &figure : figures)
        for (qsizetype i = 0; i + 1 < figure.size(); ++i)
            if (figure[i] != figure[i + 1])
                lines.emplace_back(figure[i], figure[i + 1]);
}

bool isTextBar(const platform::Primitive &p)
{
    return p.kind == Kind::Line && p.pen && p.pen->startCap == platform::LineCap::Round && p.points.size() == 2
        && p.points[0].y() == p.points[1].y();
}

} // namespace

geo::LabelScene AnnoShownLabels::FigureOf(const std::vector<platform::Primitive> &drawn,
                                          const std::vector<platform::Primitive> &handles, double dot)
{
    geo::LabelScene scene;
    std::vector<QRectF> fills;
    std::vector<QPointF> textCentres;
    for (const platform::Primitive &p : drawn) {
        if (p.kind == Kind::Text) {
            if (!p.text.trimmed().isEmpty()) {
                scene.placed.push_back(p.transform.mapRect(p.layout.bounds));
                textCentres.push_back(scene.placed.back().center());
            }
        } else if (p.kind == Kind::Image) {
            continue;
        } else if (p.brush && !p.pen) {
            const QRectF r = boundsOf(p);
            if (r.width() <= dot && r.height() <= dot)
                scene.handles.push_back(r.center());
            else if (p.kind == Kind::Path || p.kind == Kind::Polygon || p.kind == Kind::Rectangle)
                fills.push_back(r);
        } else if (p.pen && isTextBar(p)) {
            // The bar behind a text that stays: part of that text's room.
            const double w = p.pen->width / 2;
            scene.placed.push_back(p.transform.mapRect(p.points.boundingRect().adjusted(-w, -w, w, w)));
        } else if (p.pen) {
            addStrokes(p, scene.strokes);
        }
    }
    // A filled shape that holds a text is a panel: the labels keep off it as a whole.
    for (const QRectF &fill : fills)
        if (std::any_of(textCentres.begin(), textCentres.end(), [&](QPointF c) { return fill.contains(c); }))
            scene.placed.push_back(fill);
    for (const platform::Primitive &p : handles)
        if (p.brush && !p.pen)
            scene.handles.push_back(boundsOf(p).center());
    return scene;
}

void AnnoShownLabels::BeginPaint(geo::LabelScene figure, const QRectF &view, AnnoCellPlacement *cell)
{
    m_last = std::move(m_now);
    m_now.clear();
    const auto sameFixed = [&] {
        return m_scene.placed.size() >= m_fixed && figure.placed.size() == m_fixed
            && std::equal(figure.placed.begin(), figure.placed.end(), m_scene.placed.begin());
    };
    m_sameFigure = view == m_view && figure.handles == m_scene.handles && figure.strokes == m_scene.strokes
        && sameFixed() && (cell != nullptr) == (m_cell != nullptr);
    m_fixed = figure.placed.size();
    m_scene = std::move(figure);
    m_scene.within = QRectF();
    m_view = view;
    m_cell = cell;
    // Its texts that stay where they are and its panels are written on the cell as well (where
    // its places are kept, they are there already).
    if (m_cell && !m_keepPlaces) {
        for (const QRectF &box : m_scene.placed)
            m_cell->Add(box);
        m_cellMark = m_cell->Count();
        m_cellHiddenMark = m_cell->Hidden();
    }
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    const auto take = [&](QPointF p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    for (const QLineF &l : m_scene.strokes) {
        take(l.p1());
        take(l.p2());
    }
    for (const QPointF p : m_scene.handles)
        take(p);
    m_centre = left <= right ? QPointF((left + right) / 2, (top + bottom) / 2) : QPointF();
    m_figureInView = std::any_of(m_scene.handles.begin(), m_scene.handles.end(),
                                 [&](QPointF p) { return m_view.contains(p); })
        || std::any_of(m_scene.strokes.begin(), m_scene.strokes.end(),
                       [&](const QLineF &l) { return geo::BoxCrosses(m_view, l); });
    m_figureWhole = std::all_of(m_scene.handles.begin(), m_scene.handles.end(),
                                [&](QPointF p) { return m_view.contains(p); })
        && std::all_of(m_scene.strokes.begin(), m_scene.strokes.end(),
                       [&](const QLineF &l) { return m_view.contains(l.p1()) && m_view.contains(l.p2()); });
}

QPointF AnnoShownLabels::nearestShown(QPointF p) const
{
    QPointF best = p;
    double bestDistance = HUGE_VAL;
    const auto take = [&](QPointF q) {
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    };
    for (const QPointF h : m_scene.handles)
        if (m_view.contains(h))
            take(h);
    for (const QLineF &l : m_scene.strokes)
        if (const std::optional<QLineF> in = clipped(l, m_view))
            take(geo::NearestOnSegment(*in, p));
    return best;
}

QPointF AnnoShownLabels::OnFigure(QPointF names) const
{
    QPointF best = names;
    double bestDistance = HUGE_VAL;
    const auto take = [&](QPointF p) {
        const double d = std::hypot(p.x() - names.x(), p.y() - names.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    };
    for (const QPointF p : m_scene.handles)
        take(p);
    for (const QLineF &l : m_scene.strokes)
        take(geo::NearestOnSegment(l, names));
    const QPointF on = bestDistance <= kOnFigure ? names : best;
    // A leader never runs out of the view to a part that does not show.
    if (m_figureInView && !m_view.isEmpty() && !m_view.contains(on))
        return nearestShown(names);
    return on;
}

QPointF AnnoShownLabels::Place(const QRectF &box, QPointF names)
{
    const size_t k = m_now.size();
    Shown shown {box, QPointF(), QRectF(), 0};
    const auto sameRoom = [&](const Shown &last) { return !m_cell || m_cell->Print(last.looked) == last.seen; };
    if (m_keepPlaces && k < m_last.size() && m_last[k].asked == box) {
        m_now.push_back(m_last[k]);
        if (!m_now.back().hidden)
            m_scene.placed.push_back(box.translated(m_now.back().offset));
        return m_now.back().offset;
    }
    if (m_sameFigure && k < m_last.size() && m_last[k].asked == box && sameRoom(m_last[k])) {
        shown = m_last[k];
    } else {
        // What follows a label placed anew may have to move as well.
        m_sameFigure = false;
        m_looked = QRectF();
        m_naming = names;
        const std::optional<QPointF> offset = search(box, names);
        shown.offset = offset.value_or(QPointF());
        shown.hidden = !offset;
        shown.looked = m_looked;
        if (m_cell)
            shown.seen = m_cell->Print(m_looked);
    }
    const QRectF at = box.translated(shown.offset);
    if (m_cell) {
        m_cell->Look(shown.looked);
        if (shown.hidden)
            m_cell->Hide();
        else
            m_cell->Add(at);
    }
    if (!shown.hidden)
        m_scene.placed.push_back(at);
    m_now.push_back(std::move(shown));
    return m_now.back().offset;
}

void AnnoShownLabels::Again()
{
    m_last = std::move(m_now);
    m_now.clear();
    m_scene.placed.resize(m_fixed);
    m_sameFigure = true;
    // The labels are placed again: those of the first time are not on the cell.
    if (m_cell) {
        m_cell->Truncate(m_cellMark);
        m_cell->ForgetHiddenAfter(m_cellHiddenMark);
    }
}

bool AnnoShownLabels::Shows(const QRectF &box) const
{
    if (!m_now.empty() && m_now.back().hidden)
        return false;
    return m_figureInView || figureless() || m_view.isEmpty() || !box.intersects(m_view);
}

bool AnnoShownLabels::figureless() const
{
    return m_scene.strokes.empty() && m_scene.handles.empty();
}

void AnnoShownLabels::look(const QRectF &region)
{
    // A level or upright segment's span has no area: it still meets what it touches.
    const double left = region.left() - 0.5, top = region.top() - 0.5, right = region.right() + 0.5,
                 bottom = region.bottom() + 0.5;
    if (m_looked.isNull()) {
        m_looked = QRectF(QPointF(left, top), QPointF(right, bottom));
        return;
    }
    m_looked = QRectF(QPointF(std::min(left, m_looked.left()), std::min(top, m_looked.top())),
                      QPointF(std::max(right, m_looked.right()), std::max(bottom, m_looked.bottom())));
}

geo::LabelScene AnnoShownLabels::sceneNear(QPointF from, QSizeF size) const
{
    // Only what lies within the reach can stand in the way.
    const QRectF near = QRectF(from, QSizeF(0, 0))
                            .adjusted(-kReach - size.width(), -kReach - size.height(), kReach + size.width(),
                                      kReach + size.height());
    geo::LabelScene scene;
    for (const QLineF &l : m_scene.strokes)
        if (std::max(l.x1(), l.x2()) >= near.left() && std::min(l.x1(), l.x2()) <= near.right()
            && std::max(l.y1(), l.y2()) >= near.top() && std::min(l.y1(), l.y2()) <= near.bottom())
            scene.strokes.push_back(l);
    for (const QPointF p : m_scene.handles)
        if (near.contains(p))
            scene.handles.push_back(p);
    for (const QRectF &r : m_scene.placed)
        if (r.intersects(near))
            scene.placed.push_back(r);
    return scene;
}

std::optional<QPointF> AnnoShownLabels::search(const QRectF &box, QPointF names)
{
    const QPointF from = box.center();
    const QSizeF size = box.size();
    // A figure of labels alone (names placed on the image) shows where they do.
    if ((m_figureInView || (figureless() && box.intersects(m_view))) && !m_view.isEmpty()) {
        // A figure the view shows whole keeps its labels where they were put, a leader's length
        // away; one the view cuts (zoomed in) has them by the part that shows, or the reader
        // does not know what they name. What it names out of the view (the crossing of two axes
        // far off, say), or in it far from all that shows of the figure (the middle of a gap
        // between two lines zoomed apart), counts no more than the rest of it there.
        const double shorter = std::min(m_view.width(), m_view.height());
        const double near = std::max(kFarFloor, kNearShownShare * shorter);
        const bool namesShown = m_view.contains(names);
        const QPointF shownNear = nearestShown(names);
        const bool namesByFigure = namesShown && (m_figureWhole || QLineF(names, shownNear).length() <= near);
        // The part of the figure it names as the view shows it.
        const QPointF anchor = namesByFigure ? names : shownNear;
        // Measured where it would show: a place out of the view is brought into it first.
        const QRectF shownBox = m_view.contains(box) ? box : boxAbout(clampInto(from, box.size(), m_view), box.size());
        const bool far = m_figureWhole ? distanceTo(shownBox, names) > std::max(kFarFloor, shorter)
                                       : distanceTo(shownBox, nearestShown(shownBox.center())) > near;
        if (far || !m_view.contains(box))
            return searchInView(box, names, anchor, far);
        // Where it is, clear of everything: it stays.
        {
            geo::LabelScene scene = sceneNear(from, size);
            scene.within = m_view;
            const QRectF grown = boxAbout(from, size, kMargin);
            look(grown);
            if (geo::LabelFits(from, size, scene, kMargin) && !(m_cell && m_cell->Meets(grown)))
                return QPointF();
        }
        // Outwards from the figure first, so that labels crowded off a small figure part to
        // their own sides.
        QPointF prefer = from - m_centre;
        if (std::hypot(prefer.x(), prefer.y()) < 1)
            prefer = from - names;
        if (std::hypot(prefer.x(), prefer.y()) < 1)
            prefer = QPointF(0, -1);
        if (const std::optional<QPointF> at = placeInView(from, size, prefer, anchor, from))
            return *at - from;
        return std::nullopt;
    }
    if (geo::LabelFits(from, size, m_scene, kMargin))
        return QPointF();
    geo::LabelScene scene = sceneNear(from, size);
    QPointF prefer = from - m_centre;
    if (std::hypot(prefer.x(), prefer.y()) < 1)
        prefer = from - names;
    if (std::hypot(prefer.x(), prefer.y()) < 1)
        prefer = QPointF(0, -1);
    const geo::RoomSearch room {.prefer = prefer, .spread = 180, .reach = kReach, .margin = kMargin};
    if (const auto at = geo::LabelRoomAround(from, size, scene, room))
        return *at - from;
    // Nothing clear within reach: beside the figure, off its strokes and the labels before it.
    const QPointF away = std::hypot(from.x() - m_centre.x(), from.y() - m_centre.y()) >= 1 ? from - m_centre : prefer;
    return geo::LabelPlaceBeside(m_centre, away, size, m_scene, 0, {.reach = 4 * kReach, .margin = kMargin}) - from;
}

bool AnnoShownLabels::standsByAnotherPart(QPointF at) const
{
    // What another label names within a few pixels of what this one does is the same place:
    // labels of one place may stand about it as they like. Nearer its own by a margin's worth, a
    // label is seen to be of it.
    const double own = std::hypot(at.x() - m_naming.x(), at.y() - m_naming.y());
    return std::any_of(m_named.begin(), m_named.end(), [&](QPointF p) {
        return std::hypot(p.x() - m_naming.x(), p.y() - m_naming.y()) > 2 * kOnFigure
            && std::hypot(at.x() - p.x(), at.y() - p.y()) < own + 2 * kMargin;
    });
}

std::optional<QPointF> AnnoShownLabels::searchInView(const QRectF &box, QPointF names, QPointF anchor, bool far)
{
    const QPointF from = box.center();
    const QSizeF size = box.size();
    // Far off: beside the part of the figure it names, on the side its place lies; else where
    // its place is, as little moved as brings it inside.
    QPointF away = from - anchor;
    if (std::hypot(away.x(), away.y()) < 1)
        away = names - m_centre;
    if (std::hypot(away.x(), away.y()) < 1)
        away = anchor - m_centre;
    if (std::hypot(away.x(), away.y()) < 1)
        away = QPointF(0, -1);
    away /= std::hypot(away.x(), away.y());
    QPointF start = from;
    if (far) {
        // Its box's reach along the way out, and the room kept about it.
        const double out = std::abs(away.x()) * size.width() / 2 + std::abs(away.y()) * size.height() / 2;
        start = anchor + away * (out + kMargin + 8);
    }
    start = clampInto(start, size, m_view);
    if (const std::optional<QPointF> at = placeInView(start, size, away, anchor, from))
        return *at - from;
    return std::nullopt;
}

namespace {

// The rings a view's search walks about its place: the nearest, the least step between two and
// the part of its radius a ring lies beyond the last when that is more, the directions on each,
// and how many places it tries at most.
struct Rings {
    double first = 2;
    double least = 2;
    double divisor = 10;
    int directions = 16;
    size_t most = SIZE_MAX;
};

// The places a view's search tries about `from`: rings 2 pixels apart near it and further apart
// as they widen (by a tenth of their radius), out to the reach, each in 16 directions, the
// nearest to `prefer` first and then its neighbours on either side in turn; at most `most` of
// them. A label costs a few hundred places, not thousands, and one in a crowded cell a hundred.
template<class Try> bool eachPlaceAbout(QPointF from, QPointF prefer, const Rings &rings, Try tryAt)
{
    constexpr int kMostDirections = 16;
    const int count = std::clamp(rings.directions, 1, kMostDirections);
    const double first = std::hypot(prefer.x(), prefer.y()) > 0 ? std::atan2(prefer.y(), prefer.x()) : 0;
    std::array<QPointF, kMostDirections> directions;
    directions[0] = QPointF(std::cos(first), std::sin(first));
    int n = 1;
    for (int step = 1; step <= count / 2; ++step) {
        for (const int sign : {1, -1}) {
            if (step == count / 2 && sign < 0)
                break;
            const double a = first + sign * step * 2 * M_PI / count;
            directions[size_t(n++)] = QPointF(std::cos(a), std::sin(a));
        }
    }
    size_t tried = 0;
    for (double d = rings.first; d <= kReach; d += std::max(rings.least, d / rings.divisor))
        for (int k = 0; k < n; ++k) {
            if (tried++ >= rings.most)
                return false;
            if (tryAt(from + directions[size_t(k)] * d))
                return true;
        }
    return false;
}

} // namespace

std::optional<QPointF> AnnoShownLabels::placeInView(QPointF from, QSizeF size, QPointF prefer, QPointF anchor,
                                                    QPointF stay)
{
    const geo::LabelScene scene = sceneNear(from, size);
    // What a place covers: what is written on the cell by its area (the labels placed before it,
    // its own among them), the figure's strokes and handles by a letter's worth each, a leader
    // across what the cell writes by as much. The first place in the view that covers nothing is
    // taken; where none lies in reach, of the places wholly in the view where nothing written or
    // placed lies over the label itself (only the room kept about it), the one that covers least,
    // a letter's worth more for every 40 pixels it lies off (a place pushed into the view from
    // outside counts where it lands); where none lies in reach either, the label is hidden: a
    // value half covered or cut by the edge reads as another value. What a place covers is
    // counted only as far as it may still be clear or better than the best so far.
    const double line = std::min(size.height(), 30.0);
    const double letter = line * line / 2;
    // Where the cell holds many texts within the reach, a clear place is rare there and each place
    // asked about meets several of them: the search tries fewer places, spread over its reach
    // (rings half a line apart and a quarter of their radius as they widen, in 8 directions), and
    // takes the least covered of those that leave it whole. A label then costs the same however
    // many share the cell.
    Rings rings;
    if (m_cell) {
        const QRectF reach = QRectF(from, QSizeF(0, 0))
                                 .adjusted(-kReach - size.width(), -kReach - size.height(), kReach + size.width(),
                                           kReach + size.height())
            & m_view;
        if (m_cell->HoldsAtLeast(reach, kCrowded)) {
            const double step = std::max(line / 2, 4.0);
            rings = Rings {.first = step, .least = step, .divisor = 4, .directions = 8, .most = kCrowdedPlaces - 1};
        }
    }
    // The view's edges and each stroke's span, as the tests below compare them.
    const double viewLeft = m_view.left(), viewTop = m_view.top(), viewRight = m_view.right(),
                 viewBottom = m_view.bottom();
    const bool viewSized = m_view.width() > 0 && m_view.height() > 0 && size.width() > 0 && size.height() > 0;
    struct Span {
        double left, top, right, bottom;
    };
    std::vector<Span> spans;
    spans.reserve(scene.strokes.size());
    for (const QLineF &l : scene.strokes)
        spans.push_back({std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2()), std::max(l.x1(), l.x2()),
                         std::max(l.y1(), l.y2())});
    QPointF best = from;
    double bestCost = HUGE_VAL;
    bool found = false;
    const auto clearAt = [&](QPointF c) {
        const QRectF shown = boxAbout(c, size);
        // QRectF::contains, inline for boxes of positive size: asked at every place.
        const bool inView = viewSized
            ? shown.left() >= viewLeft && shown.right() <= viewRight && shown.top() >= viewTop
                && shown.bottom() <= viewBottom
            : m_view.contains(shown);
        const QPointF at = inView ? c : clampInto(c, size, m_view);
        const QRectF letters = inView ? shown : boxAbout(at, size);
        // Cut by the view's edge wherever it is pushed (a view smaller than the label): never.
        if (!inView && !m_view.contains(letters))
            return false;
        // Nor by a part of its figure it does not measure: it would read as that part's value.
        if (standsByAnotherPart(at))
            return false;
        const double off = letter * std::hypot(at.x() - from.x(), at.y() - from.y()) / 40;
        const QRectF grown = boxAbout(at, size, kMargin);
        // Only the places asked about here depend on the cell: what a kept picture of the
        // annotation depends on is what the cell holds there.
        look(grown);
        // Counted as far as it may still be clear or better than the best.
        const double enough = std::max(bestCost - off, 1e-9);
        double covered = m_cell ? m_cell->Covered(grown, enough) : 0;
        if (!m_cell) {
            for (const QRectF &r : scene.placed)
                if (r.intersects(grown)) {
                    const QRectF o = r.intersected(grown);
                    covered += o.width() * o.height();
                }
        }
        if (covered > 0 && covered >= enough)
            return false;
        // What is written or placed may meet the room kept about the label, never the label.
        if (covered > 0
            && (m_cell ? m_cell->Meets(letters)
                       : std::any_of(scene.placed.begin(), scene.placed.end(),
                                     [&](const QRectF &r) { return r.intersects(letters); })))
            return false;
        const double left = grown.left(), top = grown.top(), right = grown.right(), bottom = grown.bottom();
        for (size_t i = 0; i < spans.size(); ++i) {
            const Span &span = spans[i];
            // A stroke wholly to one side of the box does not cross it.
            if (span.right < left || span.left > right || span.bottom < top || span.top > bottom)
                continue;
            if (geo::BoxCrosses(grown, scene.strokes[i]))
                covered += letter;
        }
        for (const QPointF h : scene.handles)
            if (h.x() >= left && h.x() <= right && h.y() >= top && h.y() <= bottom)
                covered += letter;
        // A label shown elsewhere than its place is joined to its figure by a leader, which runs
        // clear of what the cell writes.
        if (m_cell && (covered <= 0 || covered + off < bestCost)
            && std::hypot(at.x() - stay.x(), at.y() - stay.y()) >= 0.5) {
            look(QRectF(anchor, at).normalized());
            if (m_cell->CrossesWritten(QLineF(anchor, at)))
                covered += letter;
        }
        if (inView && covered <= 0) {
            best = at;
            found = true;
            return true;
        }
        if (covered + off < bestCost) {
            bestCost = covered + off;
            best = at;
            found = true;
        }
        return false;
    };
    if (!clearAt(from))
        eachPlaceAbout(from, prefer, rings, clearAt);
    if (!found)
        return std::nullopt;
    return best;
}
