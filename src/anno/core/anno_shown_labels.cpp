// Self
#include "anno/core/anno_shown_labels.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QPainterPath>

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

void AnnoShownLabels::BeginPaint(geo::LabelScene figure, const QRectF &view)
{
    m_last = std::move(m_now);
    m_now.clear();
    const auto sameFixed = [&] {
        return m_scene.placed.size() >= m_fixed && figure.placed.size() == m_fixed
            && std::equal(figure.placed.begin(), figure.placed.end(), m_scene.placed.begin());
    };
    m_sameFigure = view == m_view && figure.handles == m_scene.handles && figure.strokes == m_scene.strokes
        && sameFixed();
    m_fixed = figure.placed.size();
    m_scene = std::move(figure);
    m_scene.within = QRectF();
    m_view = view;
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
    return bestDistance <= kOnFigure ? names : best;
}

QPointF AnnoShownLabels::Place(const QRectF &box, QPointF names)
{
    const size_t k = m_now.size();
    QPointF offset;
    if (m_sameFigure && k < m_last.size() && m_last[k].asked == box) {
        offset = m_last[k].offset;
    } else {
        // What follows a label placed anew may have to move as well.
        m_sameFigure = false;
        offset = search(box, names);
    }
    m_now.push_back({box, offset});
    m_scene.placed.push_back(box.translated(offset));
    return offset;
}

void AnnoShownLabels::Again()
{
    m_last = std::move(m_now);
    m_now.clear();
    m_scene.placed.resize(m_fixed);
    m_sameFigure = true;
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

QPointF AnnoShownLabels::search(const QRectF &box, QPointF names) const
{
    const QPointF from = box.center();
    const QSizeF size = box.size();
    if (m_figureInView && !m_view.isEmpty()) {
        // What it names outside the view (the crossing of two axes far off, say) cannot have
        // its label brought beside it.
        const bool far = m_view.contains(names)
            && distanceTo(box, names) > std::max(kFarFloor, std::min(m_view.width(), m_view.height()));
        if (far || !m_view.contains(box))
            return searchInView(box, names, far);
    }
    if (geo::LabelFits(from, size, m_scene, kMargin))
        return QPointF();
    geo::LabelScene scene = sceneNear(from, size);
    // Outwards from the figure first, so that labels crowded off a small figure part to their
    // own sides.
    QPointF prefer = from - m_centre;
    if (std::hypot(prefer.x(), prefer.y()) < 1)
        prefer = from - names;
    if (std::hypot(prefer.x(), prefer.y()) < 1)
        prefer = QPointF(0, -1);
    const geo::RoomSearch room {.prefer = prefer, .spread = 180, .reach = kReach, .margin = kMargin};
    // A label in the view stays in it where it can.
    if (m_view.contains(box)) {
        scene.within = m_view;
        if (const auto at = geo::LabelRoomAround(from, size, scene, room))
            return *at - from;
        scene.within = QRectF();
    }
    if (const auto at = geo::LabelRoomAround(from, size, scene, room))
        return *at - from;
    // Nothing clear within reach: beside the figure, off its strokes and the labels before it.
    const QPointF away = std::hypot(from.x() - m_centre.x(), from.y() - m_centre.y()) >= 1 ? from - m_centre : prefer;
    return geo::LabelPlaceBeside(m_centre, away, size, m_scene, 0, {.reach = 4 * kReach, .margin = kMargin}) - from;
}

QPointF AnnoShownLabels::searchInView(const QRectF &box, QPointF names, bool far) const
{
    const QPointF from = box.center();
    const QSizeF size = box.size();
    // Far off: beside what it names, on the side its place lies; else where its place is, as
    // little moved as brings it inside.
    QPointF away = from - names;
    if (std::hypot(away.x(), away.y()) < 1)
        away = names - m_centre;
    if (std::hypot(away.x(), away.y()) < 1)
        away = QPointF(0, -1);
    away /= std::hypot(away.x(), away.y());
    QPointF start = from;
    if (far) {
        // Its box's reach along the way out, and the room kept about it.
        const double out = std::abs(away.x()) * size.width() / 2 + std::abs(away.y()) * size.height() / 2;
        start = names + away * (out + kMargin + 8);
    }
    start = clampInto(start, size, m_view);
    geo::LabelScene scene = sceneNear(start, size);
    scene.within = m_view;
    const geo::RoomSearch room {.prefer = away, .spread = 180, .reach = kReach, .margin = kMargin};
    if (const auto at = geo::LabelRoomAround(start, size, scene, room))
        return *at - from;
    // No clear room in reach: inside the view all the same, where it is read over the figure.
    return start - from;
}
