// Self
#include "platform/outline_clip.h"

// std
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// A curve is halved at most this often: past it, what is left of it is far below a pixel at
// any reach a record can give, and is taken as its chord.
constexpr int kMostHalvings = 48;

// QRectF's own tests take a box without width or height (the box of a level line) as empty.
bool holds(const QRectF &area, const QRectF &box)
{
    return box.left() >= area.left() && box.right() <= area.right() && box.top() >= area.top()
        && box.bottom() <= area.bottom();
}

bool holds(const QRectF &area, const QPointF &p)
{
    return p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() && p.y() <= area.bottom();
}

bool meets(const QRectF &area, const QRectF &box)
{
    return box.left() <= area.right() && box.right() >= area.left() && box.top() <= area.bottom()
        && box.bottom() >= area.top();
}

qreal distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

struct Cubic {
    QPointF a, c1, c2, b;

    QRectF hull() const
    {
        const auto [left, right] = std::minmax({a.x(), c1.x(), c2.x(), b.x()});
        const auto [top, bottom] = std::minmax({a.y(), c1.y(), c2.y(), b.y()});
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    std::pair<Cubic, Cubic> halves() const
    {
        const QPointF ab = (a + c1) / 2, bc = (c1 + c2) / 2, cd = (c2 + b) / 2;
        const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
        return {{a, ab, abc, mid}, {mid, bcd, cd, b}};
    }
    // Halved until each part is all but straight; a part's length lies between its chord and
    // its control polygon, about their mean, and measure takes it along the chord.
    qreal length(const OutlineMeasure &measure, int depth = 0) const
    {
        const qreal chord = distance(a, b);
        const qreal polygon = distance(a, c1) + distance(c1, c2) + distance(c2, b);
        if (polygon - chord <= 0.02 || depth >= 14)
            return chord > 0 ? measure(a, b) * (chord + polygon) / (2 * chord) : 0;
        const auto [first, second] = halves();
        return first.length(measure, depth + 1) + second.length(measure, depth + 1);
    }
};

// One figure of a path: its start and its segments, each a line or a cubic to the next point.
struct Figure {
    int first = 0; // element index of its move
    int end = 0;   // one past its last element
};

std::vector<Figure> figuresOf(const QPainterPath &path)
{
    std::vector<Figure> figures;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        if (path.elementAt(i).isMoveTo() || i == 0) {
            if (!figures.empty())
                figures.back().end = i;
            figures.push_back({i, n});
        }
    }
    return figures;
}

QRectF boxOf(const QPainterPath &path, const Figure &figure)
{
    qreal left = path.elementAt(figure.first).x, right = left;
    qreal top = path.elementAt(figure.first).y, bottom = top;
    for (int i = figure.first + 1; i < figure.end; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        left = std::min(left, e.x);
        right = std::max(right, e.x);
        top = std::min(top, e.y);
        bottom = std::max(bottom, e.y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Calls line(a, b) and curve(cubic) for the figure's segments in order.
template<typename Line, typename Curve>
void walk(const QPainterPath &path, const Figure &figure, Line &&line, Curve &&curve)
{
    QPointF at = path.elementAt(figure.first);
    for (int i = figure.first + 1; i < figure.end; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.isCurveTo() && i + 2 < figure.end) {
            const Cubic c {at, path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2)};
            curve(c);
            at = c.b;
            i += 2;
        } else {
            line(at, QPointF(e));
            at = e;
        }
    }
}

void copyFigure(const QPainterPath &path, const Figure &figure, QPainterPath &into)
{
    into.moveTo(path.elementAt(figure.first));
    walk(
        path, figure, [&](const QPointF &, const QPointF &b) { into.lineTo(b); },
        [&](const Cubic &c) { into.cubicTo(c.c1, c.c2, c.b); });
}

// Cuts one figure into the stretches that can show.
class PieceCutter {
public:
    PieceCutter(const QRectF &within, const QRectF &near, const OutlineMeasure &measure)
        : m_within(within)
        , m_near(near)
        , m_measure(measure)
    { }

    void line(const QPointF &a, const QPointF &b, bool first)
    {
        const qreal length = m_measure ? m_measure(a, b) : 0;
        if (holds(m_near, a) && holds(m_near, b)) {
            down(a, first);
            m_piece->path.lineTo(b);
        } else {
            double t0 = 0, t1 = 1;
            if (!clipInterval(a, b, m_near, t0, t1)) {
                up();
            } else {
                const QPointF d = b - a;
                if (t0 > 0)
                    up();
                m_walked += length * t0;
                down(t0 > 0 ? a + d * t0 : a, first && t0 == 0);
                m_walked -= length * t0;
                m_piece->path.lineTo(t1 < 1 ? a + d * t1 : b);
                if (t1 < 1)
                    up();
            }
        }
        m_walked += length;
    }

    void curve(const Cubic &c, bool first, int depth = 0)
    {
        const QRectF hull = c.hull();
        if (holds(m_near, hull)) {
            down(c.a, first);
            m_piece->path.cubicTo(c.c1, c.c2, c.b);
            if (m_measure)
                m_walked += c.length(m_measure);
        } else if (!meets(m_within, hull)) {
            up();
            if (m_measure)
                m_walked += c.length(m_measure);
        } else if (depth >= kMostHalvings || std::max(hull.width(), hull.height()) < 0.25) {
            line(c.a, c.b, first);
        } else {
            const auto [head, tail] = c.halves();
            curve(head, first, depth + 1);
            curve(tail, false, depth + 1);
        }
    }

    // Ends the figure: its pieces, the last one reaching its end when it does.
    std::vector<OutlinePiece> finish(bool closed, bool joinClosed)
    {
        const bool reachesEnd = m_piece.has_value();
        up();
        if (m_pieces.empty())
            return {};
        if (!closed) {
            m_pieces.back().toEnd = reachesEnd;
            return std::move(m_pieces);
        }
        // A closed figure has no caps; cut where it starts, it may keep its join there.
        const bool startKept = m_pieces.front().fromStart;
        for (OutlinePiece &piece : m_pieces) {
            piece.fromStart = false;
            piece.open = false;
        }
        if (joinClosed && startKept && reachesEnd && m_pieces.size() > 1) {
            OutlinePiece &last = m_pieces.back();
            const QPainterPath &head = m_pieces.front().path;
            for (int i = 1; i < head.elementCount(); ++i) {
                const QPainterPath::Element &e = head.elementAt(i);
                if (e.isCurveTo()) {
                    last.path.cubicTo(e, head.elementAt(i + 1), head.elementAt(i + 2));
                    i += 2;
                } else {
                    last.path.lineTo(e);
                }
            }
            m_pieces.erase(m_pieces.begin());
        }
        return std::move(m_pieces);
    }

private:
    void down(const QPointF &at, bool fromStart)
    {
        if (m_piece)
            return;
        m_piece.emplace();
        m_piece->path.moveTo(at);
        m_piece->before = m_walked;
        m_piece->fromStart = fromStart;
    }
    void up()
    {
        if (m_piece)
            m_pieces.push_back(std::move(*m_piece));
        m_piece.reset();
    }

    QRectF m_within, m_near;
    const OutlineMeasure &m_measure;
    qreal m_walked = 0;
    std::optional<OutlinePiece> m_piece;
    std::vector<OutlinePiece> m_pieces;
};

// A closed outline as points, each reached from the one before by a line or by a cubic
// (its two control points given).
struct Vertex {
    QPointF at;
    std::optional<std::pair<QPointF, QPointF>> controls;
};

// One edge of the clipping rectangle, given as the test for the inside and the crossing.
template<typename Inside, typename Cross>
std::vector<Vertex> clipAgainst(const std::vector<Vertex> &ring, Inside &&inside, Cross &&cross)
{
    std::vector<Vertex> out;
    if (ring.empty())
        return out;
    out.reserve(ring.size() + 4);
    QPointF previous = ring.back().at;
    bool previousIn = inside(previous);
    for (const Vertex &v : ring) {
        const bool in = inside(v.at);
        if (in && previousIn) {
            out.push_back(v); // a curve only joins two points inside: it is kept whole
        } else if (in) {
            out.push_back({cross(previous, v.at), std::nullopt});
            out.push_back({v.at, std::nullopt});
        } else if (previousIn) {
            out.push_back({cross(previous, v.at), std::nullopt});
        }
        previous = v.at;
        previousIn = in;
    }
    return out;
}

// Sutherland-Hodgman against a rectangle: every point inside it keeps its winding number, so
// either fill rule fills the same there.
std::vector<Vertex> clipRing(std::vector<Vertex> ring, const QRectF &r)
{
    const auto atX = [](qreal x) {
        return [x](const QPointF &a, const QPointF &b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](qreal y) {
        return [y](const QPointF &a, const QPointF &b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    ring = clipAgainst(
        ring, [&](const QPointF &p) { return p.x() >= r.left(); }, atX(r.left()));
    ring = clipAgainst(
        ring, [&](const QPointF &p) { return p.x() <= r.right(); }, atX(r.right()));
    ring = clipAgainst(
        ring, [&](const QPointF &p) { return p.y() >= r.top(); }, atY(r.top()));
    ring = clipAgainst(
        ring, [&](const QPointF &p) { return p.y() <= r.bottom(); }, atY(r.bottom()));
    return ring;
}

// The figure's edges, curves halved until each lies inside near or keeps off within (then its
// chord stands for it: what lies between the two is off within).
class RingBuilder {
public:
    RingBuilder(const QRectF &within, const QRectF &near)
        : m_within(within)
        , m_near(near)
    { }

    void line(const QPointF &, const QPointF &b) { m_ring.push_back({b, std::nullopt}); }
    void curve(const Cubic &c, int depth = 0)
    {
        const QRectF hull = c.hull();
        if (holds(m_near, hull)) {
            m_ring.push_back({c.b, std::pair {c.c1, c.c2}});
        } else if (!meets(m_within, hull) || depth >= kMostHalvings) {
            m_ring.push_back({c.b, std::nullopt});
        } else {
            const auto [head, tail] = c.halves();
            curve(head, depth + 1);
            curve(tail, depth + 1);
        }
    }
    std::vector<Vertex> take() { return std::move(m_ring); }

private:
    QRectF m_within, m_near;
    std::vector<Vertex> m_ring;
};

} // namespace

bool boxWithin(const QRectF &box, const QRectF &area)
{
    return holds(area, box);
}

bool outlineWithin(const QPainterPath &outline, const QRectF &area)
{
    return holds(area, outline.controlPointRect());
}

bool clipInterval(const QPointF &a, const QPointF &b, const QRectF &r, double &t0, double &t1)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    t0 = 0;
    t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    return edge(-dx, a.x() - r.left()) && edge(dx, r.right() - a.x()) && edge(-dy, a.y() - r.top())
        && edge(dy, r.bottom() - a.y());
}

std::vector<OutlinePiece> strokePieces(const QPainterPath &outline, const QRectF &within, const QRectF &near,
                                       bool joinClosed, const OutlineMeasure &measure)
{
    std::vector<OutlinePiece> pieces;
    for (const Figure &figure : figuresOf(outline)) {
        const QPointF start = outline.elementAt(figure.first);
        const bool closed = figure.end - figure.first > 1 && QPointF(outline.elementAt(figure.end - 1)) == start;
        if (holds(near, boxOf(outline, figure))) {
            OutlinePiece whole;
            copyFigure(outline, figure, whole.path);
            whole.open = whole.fromStart = whole.toEnd = !closed;
            pieces.push_back(std::move(whole));
            continue;
        }
        PieceCutter cutter(within, near, measure);
        bool first = true;
        walk(
            outline, figure,
            [&](const QPointF &a, const QPointF &b) {
                cutter.line(a, b, first);
                first = false;
            },
            [&](const Cubic &c) {
                cutter.curve(c, first);
                first = false;
            });
        for (OutlinePiece &piece : cutter.finish(closed, joinClosed))
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

QPainterPath fillWithin(const QPainterPath &outline, const QRectF &within, const QRectF &near)
{
    QPainterPath out;
    out.setFillRule(outline.fillRule());
    for (const Figure &figure : figuresOf(outline)) {
        if (holds(near, boxOf(outline, figure))) {
            copyFigure(outline, figure, out);
            continue;
        }
        RingBuilder builder(within, near);
        walk(
            outline, figure, [&](const QPointF &a, const QPointF &b) { builder.line(a, b); },
            [&](const Cubic &c) { builder.curve(c); });
        std::vector<Vertex> ring = builder.take();
        // A fill closes every figure: the edge back to its start is one of the ring's.
        const QPointF start = outline.elementAt(figure.first);
        if (ring.empty() || ring.back().at != start)
            ring.push_back({start, std::nullopt});
        ring = clipRing(std::move(ring), near);
        if (ring.size() < 3)
            continue;
        out.moveTo(ring.back().at);
        for (const Vertex &v : ring) {
            if (v.controls)
                out.cubicTo(v.controls->first, v.controls->second, v.at);
            else
                out.lineTo(v.at);
        }
        out.closeSubpath();
    }
    return out;
}

} // namespace platform
