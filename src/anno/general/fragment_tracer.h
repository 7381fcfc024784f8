#pragma once

// std
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>
// Qt
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

// The edge tracer of the lasso fragment over a grey picture: the thresholds of the pointer's
// neighbourhood, the edges of the picture, the edges near the press a trace may begin on, the
// way along the edges from a trace's head towards the pointer, and the traces of a drag.
// Cells are (column, row) of the picture, row 0 on top; the lasso maps image point (x, y) to
// row H - y.
namespace fragmenttracer {

// A read-only grey view of a picture, top row first, read through its bounds: a read outside
// answers 0 and is counted. Indexed pictures read through their colour table, colour pictures
// as luminance. The picture must outlive the view.
class GreyView {
public:
    GreyView() = default;
    // Indexed8 (through its colour table), Grayscale8, RGB888 or 32-bit RGB; any other format
    // (or a null picture) gives an empty view.
    explicit GreyView(const QImage &picture);
    // One byte a pixel.
    GreyView(const uint8_t *grey, int width, int height, int stride);

    bool isNull() const { return !m_bits || m_width <= 0 || m_height <= 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int c, int r) const { return c >= 0 && r >= 0 && c < m_width && r < m_height; }
    int at(int c, int r) const
    {
        if (!contains(c, r)) {
            ++m_outside;
            return 0;
        }
        const uint8_t *p = m_bits + qsizetype(r) * m_stride + qsizetype(c) * m_bytes;
        return m_bytes == 1 ? m_table[*p] : luminance(p);
    }
    // The n values from (c, r) along the row, all inside the picture.
    void readRow(int c, int r, int n, int *out) const
    {
        const uint8_t *p = m_bits + qsizetype(r) * m_stride + qsizetype(c) * m_bytes;
        for (int i = 0; i < n; ++i, p += m_bytes)
            out[i] = m_bytes == 1 ? m_table[*p] : luminance(p);
    }
    // Reads that fell outside the picture.
    int outsideReads() const { return m_outside; }
    // Whether both views read the same pixels the same way.
    bool sameAs(const GreyView &other) const;

private:
    int luminance(const uint8_t *p) const;

    const uint8_t *m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    qsizetype m_stride = 0;
    int m_bytes = 1;    // per pixel
    bool m_bgr = false; // 32-bit pixels hold blue first in memory
    std::array<uint8_t, 256> m_table {};
    mutable int m_outside = 0;
};

// The grey levels of the 101 x 101 window around (c0, r0) (its cells inside the picture):
// m1 their sum over 10201, m2 the mean of those above m1, u = (m2 - m1) / 2, the strong
// threshold 48u and the weak one 16u.
struct Thresholds {
    int m1 = 0;
    int m2 = 0;
    int u = 0;
    int strong = 0;
    int weak = 0;
};
Thresholds ComputeThresholds(const GreyView &view, int c0, int r0);

// |sum Gx v| + |sum Gy v| over the 5 x 5 values v about the centre (row-major); the two sums
// (across the columns, down the rows) go to gx and gy when given.
int EdgeStrength(const int values[25], int *gx = nullptr, int *gy = nullptr);

// The edges of a picture: the edge strength of the picture smoothed with the 5 x 5 Gaussian
// (over 273), and whether a cell lies on the crest of its edge (no weaker than either
// neighbour across it, along the gradient to the nearest of the eight directions). The
// picture's border rows and columns are repeated outward, so its border is no edge. Worked
// out a tile at a time where asked and kept for as long as the same picture is read.
class EdgeField {
public:
    // The picture read from now on; the tiles of another one are dropped.
    void attach(const GreyView &view);
    bool isNull() const { return m_view.isNull(); }
    int width() const { return m_view.width(); }
    int height() const { return m_view.height(); }
    // 0 outside the picture.
    int strength(QPoint cell) { return at(cell).strength; }
    bool onCrest(QPoint cell) { return at(cell).crest; }
    struct Cell {
        int strength = 0;
        bool crest = false;
    };
    Cell at(QPoint cell)
    {
        if (!m_view.contains(cell.x(), cell.y()))
            return {};
        const Tile &tile = tileOf(cell);
        const size_t i = size_t((cell.y() % kTile) * kTile + cell.x() % kTile);
        return {tile.strength[i], tile.crest[i]};
    }
    // The crest cell no weaker than `floor` nearest `at`, no farther from it than `reach`: of
    // equal distances the stronger, then the first row by row. Works out only the tiles that
    // may hold it.
    std::optional<QPoint> nearestCrest(QPoint at, int floor, double reach);
    // Calls visit(cell, strength, squared distance from `at`) for the crest cells no weaker than
    // `floor` among the columns and rows of `area`, a tile at a time, the tiles nearest `at`
    // first, until done(d) says that no cell at a squared distance of d or more is wanted. Tiles
    // past that are not worked out.
    template<class Visit, class Done> void visitCrests(QPoint at, const QRect &area, int floor, Visit visit, Done done);
    // Whether any cell of the area is on a crest.
    bool hasCrestIn(const QRect &area);
    // The cells the searches along the edges took up on this field (FollowEdge, EdgeSearchRun):
    // the unit of a lasso's work at a pointer position.
    qint64 searchedCells() const { return m_searched; }
    void countSearched() { ++m_searched; }
    // The grain of the picture about `cell`: the least, over the tile holding it and the eight
    // about it, of the median strength of a tile's cells. Noise or texture all over keeps it
    // high; a quiet stretch nearby, beside the edges of what the picture shows, brings it to 0.
    int grainAbout(QPoint cell);

private:
    static constexpr int kTile = 32;
    struct Tile {
        std::array<int, kTile * kTile> strength;
        std::array<bool, kTile * kTile> crest;
        int strongestCrest = 0;
        int grain = 0; // the median strength of its cells
    };
    const Tile &tileOf(QPoint cell) { return tileAt(cell.x() / kTile, cell.y() / kTile); }
    const Tile &tileAt(int tx, int ty)
    {
        const std::unique_ptr<Tile> &tile = m_tiles[size_t(ty) * size_t(m_tilesAcross) + size_t(tx)];
        return tile ? *tile : workOut(tx, ty);
    }
    const Tile &workOut(int tx, int ty);

    // The tiles meeting the area, nearest `at` first, with their squared distances.
    struct NearTile {
        qint64 distance;
        int tx, ty;
    };
    std::vector<NearTile> tilesNear(QPoint at, const QRect &area) const;

    GreyView m_view;
    // The last nearestCrest: the traces of a drag ask it for the same pointer in turn.
    struct NearestAsked {
        QPoint at;
        int floor = 0;
        double reach = -1;
        std::optional<QPoint> found;
    };
    std::optional<NearestAsked> m_lastNearest;
    int m_tilesAcross = 0;
    qint64 m_searched = 0;
    std::vector<std::unique_ptr<Tile>> m_tiles; // row by row, those not worked out yet null
};

template<class Visit, class Done>
void EdgeField::visitCrests(QPoint at, const QRect &area, int floor, Visit visit, Done done)
{
    const QRect cells = area & QRect(0, 0, width(), height());
    if (cells.isEmpty())
        return;
    for (const NearTile &n : tilesNear(at, cells)) {
        if (done(n.distance))
            return;
        const Tile &tile = tileAt(n.tx, n.ty);
        if (tile.strongestCrest < floor)
            continue;
        const int rowTo = std::min(cells.bottom(), n.ty * kTile + kTile - 1);
        const int colTo = std::min(cells.right(), n.tx * kTile + kTile - 1);
        for (int row = std::max(cells.top(), n.ty * kTile); row <= rowTo; ++row) {
            for (int col = std::max(cells.left(), n.tx * kTile); col <= colTo; ++col) {
                const size_t i = size_t((row % kTile) * kTile + col % kTile);
                if (tile.crest[i] && tile.strength[i] >= floor) {
                    const qint64 dx = col - at.x(), dy = row - at.y();
                    visit(QPoint(col, row), tile.strength[i], dx * dx + dy * dy);
                }
            }
        }
    }
}

// Where a trace may begin: the crest cell above `strong` nearest (c0, r0) in rows r0 - 50 ...
// r0 + 49 and columns c0 - 50 ... c0 + 49 of the picture, then the nearest crest cell of each
// other edge (above half of `strong`, as the way on along any edge) no farther than `reach`
// from (c0, r0), at most kMostEdges in all. A press a little outside a bone where a lung's
// edge runs does not say which of the two the drag will go round. Of equal distances the
// stronger comes first, then the first row by row. Empty when no cell beats `strong`.
// No other edge is weaker than `floor` (the grain's, GrainFloor).
std::vector<QPoint> FindFirstEdges(EdgeField &field, int c0, int r0, int strong, double reach, int floor = 0);
constexpr size_t kMostEdges = 3;

// What an edge must beat to stand out of the grain about `cell`: the crests of noise reach a
// few times its median strength, and a trace that took them for edges would wander.
constexpr int kGrainToEdge = 5;
inline int GrainFloor(EdgeField &field, QPoint cell)
{
    return kGrainToEdge * field.grainAbout(cell);
}

// The weakest crest a trace may go on to: half of what counts as a full edge.
inline int EndFloor(int reference)
{
    return std::max(1, reference / 2);
}

// The cells a trace has gone through, in order. A way on may neither land on them nor pass
// beside them, but for the last few, which it leaves from: an outline that went back along
// itself or across itself would enclose nothing.
class TraceCourse {
public:
    // A new course from its first cell.
    void start(QPoint cell);
    bool isStarted() const { return !m_cells.empty(); }
    QPoint head() const { return m_cells.back(); }
    QPoint first() const { return m_cells.front(); }
    QPoint cellAt(size_t i) const { return m_cells[i]; }
    size_t size() const { return m_cells.size(); }
    // The trace went on from the head to `cell`, a neighbour of it.
    void extend(QPoint cell);
    // Whether a way may not pass through `cell`; the cells before `openBelow` and their
    // neighbours are free, so that a closing way can end on them.
    bool refuses(QPoint cell, size_t openBelow = 0) const;
    // The first index of the cell in the course when it is below `openBelow`; -1 otherwise.
    int indexBelow(QPoint cell, size_t openBelow) const;

    // The last cells before the head, which a way leaves from: it may not land on them but
    // may pass beside them.
    static constexpr size_t kTrailing = 4;
    // The first cells, which a closing way may end on at least.
    static constexpr size_t kOpenStart = 6;

private:
    static quint64 key(QPoint cell) { return (quint64(quint32(cell.x())) << 32) | quint32(cell.y()); }
    // The cell and its eight neighbours now refuse ways on.
    void close(size_t index);

    std::vector<QPoint> m_cells;
    // Cells before this index refuse their neighbourhood.
    size_t m_closed = 0;
    // A refused cell -> one past the latest index of the cells refusing it.
    std::unordered_map<quint64, size_t> m_near;
    // A cell of the course -> its first index.
    std::unordered_map<quint64, size_t> m_index;
};

// What one search along the edges looks for, and how much of the picture it may look at.
struct EdgeSearch {
    // The cell the way goes towards (a closing way: the course's first cell).
    QPoint target;
    // What counts as a full edge.
    int reference = 0;
    // No cell a way may end on lies nearer the target than this: the distance from the target
    // to the nearest edge bounds every way's value from below, so a pointer far outside an edge
    // costs no more to follow than one beside it.
    double nearestEnd = 0;
    // Nonzero for the way that closes the outline: it may end on any cell of the course below
    // this index (the first cell its target), and the cells before the one it ends on are cut.
    size_t openBelow = 0;
    // A way passes no cell farther than this from the target; 0: anywhere.
    double window = 0;
    // The cells the search may take up; when they are spent it gives the best way it found.
    int budget = 0;
};

// A way along the edges from the course's head.
struct EdgeWay {
    std::vector<QPoint> cells; // without the head
    int closedAt = -1;         // the index in the course of the cell a closing way ended on
    double value = 0;          // the way's cost and what the distance it leaves is worth
    bool cutShort = false;     // the budget was spent before a better end was ruled out
};

// The way along the edges from the course's head towards the target cell: of the crest
// cells no weaker than EndFloor(reference) that a way reaches, the one for which the distance
// to the target plus what its way costs off the edges is least, and the way there; empty when
// the head is as good as any. A step costs what its cell lacks of being a crest as strong as
// `reference`, and a little for its length, so the way keeps to the edges however far round
// they lead, and leaves them only where no edge goes on. A closing way ends on the first cell
// of the course below `openBelow` it meets, or where the start is nearest.
EdgeWay FollowEdge(EdgeField &field, const TraceCourse &course, const EdgeSearch &search);

// FollowEdge taken in steps: a search that stops when it has taken up as many cells as a step
// lets it and goes on from there at the next, with the way one run would give. The field and
// the course must stay as they are until it is over.
class EdgeSearchRun {
public:
    EdgeSearchRun(EdgeField &field, const TraceCourse &course, const EdgeSearch &search);
    // Takes up at most `cells` more cells; true once the search is over.
    bool run(int cells);
    bool isOver() const { return m_over; }
    // The way found, once over.
    const EdgeWay &way() const { return m_way; }

private:
    bool finish();
    double distance(QPoint cell) const;
    double least(double cost, double d) const;

    struct Reached {
        double cost;
        quint64 from;
    };
    using Entry = std::tuple<double, double, quint64>; // least value, cost, cell
    EdgeField &m_field;
    const TraceCourse &m_course;
    EdgeSearch m_search;
    bool m_closing;
    double m_nearer;
    int m_endFloor;
    double m_nearestEnd;
    QPoint m_head;
    quint64 m_headKey = 0;
    std::unordered_map<quint64, Reached> m_reached;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_open;
    double m_best = 0;
    quint64 m_bestKey = 0;
    int m_visits = 0;
    bool m_over = false;
    EdgeWay m_way;
};

// What a step onto the cell costs beyond its length: nothing on a crest as strong as
// `reference`, more the more its edge lacks of it (with the square of the lack, so that a
// bone's edge a little weaker than the press's neighbourhood costs little and a gap in it a
// lot), and more again off the crest.
double OffEdgeCost(EdgeField &field, QPoint cell, int reference);

// The bounds of a trace's work at each pointer position of the drag.
struct TraceLimits {
    int reference = 0;    // what counts as a full edge
    size_t maxPoints = 0; // the outline's points at most
    // An edge farther than this from the pointer (image pixels) is not followed: the outline
    // follows the drag there. Neither a pointer far outside the edge nor a large picture makes
    // a move cost more.
    double reach = 0;
    int budget = 0; // the cells one search along the edges may take up
};

// One trace of a drag from its first cell: the course it went and the outline it leaves, in
// image points (image y = height - row). Along an edge each new point is the cell's and the one
// before it is pulled halfway to it; where no edge lies within reach of the pointer the outline
// follows the drag itself, and it goes back onto an edge where one comes within reach. The last
// kProvisional cells along an edge are redone from the course's head at the next target: where
// the pointer went on, the way there may leave out a side branch the pointer only passed (a
// pedicle beside a vertebra's corner). While the drag goes on, what its ways cost and how far
// they ended from their targets adds up in its score; once closed, the score is how far its
// outline passes from each target and, for each target, what a cell of its course costs off
// the edges on average: of several traces of one drag, the least score went round the edge the
// pointer went round.
class Trace {
public:
    // A trace from its first cell, on an edge or (onEdge false) where the drag began.
    Trace(QPoint first, int imageHeight, bool onEdge = true);
    // An outline already drawn, the last point its head.
    Trace(const std::vector<QPointF> &outline, int imageHeight);

    // On towards the target cell: along the edges as far as the point of them nearest the
    // target, or straight to it where no edge lies within reach of it.
    void follow(EdgeField &field, QPoint target, const TraceLimits &limits);
    // The last search spent its budget before it was done: it goes on towards its target, and
    // then towards the latest one taken meanwhile. A trace behind a jump of the pointer goes
    // round by where the pointer went, not straight to where it is now.
    bool isBehind() const { return m_behind; }
    void catchUp(EdgeField &field, const TraceLimits &limits);
    // The target cell is taken, to be followed at the next catchUp: the position where the
    // first edge was found has done its share of work finding it, and a trace left behind
    // while another keeps up searches only while the pointer rests.
    void aimAt(QPoint target);
    // A trace left behind catches up this many times at one target at most; past that it stays
    // where it is until the pointer moves on, so that a pointer at rest costs nothing.
    static constexpr int kMostCatchUps = 16;
    // Straight on to the target cell, as the drag went, before any edge was found.
    void followDrag(QPoint target, size_t maxPoints);
    // The drag found an edge at `cell`: the outline goes straight onto it and follows it.
    void joinEdge(QPoint cell, size_t maxPoints);
    // The drag is over: along the edges back to the course's first half, as far as one leads (the
    // points before the cell the way meets are left out, so that where the drag began matters
    // not), and the score of the outline closed.
    void close(EdgeField &field, const TraceLimits &limits);
    // The close in two parts, so that its search can be run in steps (EdgeSearchRun) on this
    // trace's course: the search (none for an outline of fewer than two points), then what its
    // way leaves.
    std::optional<EdgeSearch> closingSearch(const TraceLimits &limits);
    void finishClose(EdgeField &field, const TraceLimits &limits, const EdgeWay &way);
    const TraceCourse &course() const { return m_course; }

    const std::vector<QPointF> &outline() const { return m_outline; }
    double score() const { return m_score; }

    static constexpr size_t kProvisional = 8;

private:
    void advance(EdgeField &field, QPoint target, const TraceLimits &limits);
    // One search towards the target it is on, then on to the next one when it got there.
    void step(EdgeField &field, const TraceLimits &limits);
    // Straight from the course's head to the cell: one point, and every cell of the line.
    void goStraight(QPoint cell, size_t maxPoints);
    void append(QPoint cell);
    void extendCourse(QPoint cell, size_t outlineIndex, bool straight);
    void appendWay(const std::vector<QPoint> &way, size_t maxPoints);
    void takeBackProvisional();
    void keepProvisional();
    QPoint headCell() const;

    int m_height;
    std::vector<QPointF> m_outline;
    TraceCourse m_course;
    // For each cell of the course, the outline point it made, and whether it lies on a straight
    // line (where the outline followed the drag or went onto an edge) rather than a way.
    std::vector<size_t> m_outlineAt;
    std::vector<bool> m_straight;
    bool m_onEdge = true;
    bool m_behind = false;
    int m_catchUps = 0;
    // The target a search goes towards, and the latest taken since (moves coalesced).
    QPoint m_aim;
    bool m_aimSearched = false;
    std::optional<QPoint> m_next;
    double m_score = 0;
    std::vector<QPoint> m_targets;
    // The provisional cells with the outline point each made, their count of points, and the
    // last firm point as it was before they pulled it.
    std::vector<std::pair<QPoint, size_t>> m_provisionalCells;
    size_t m_provisionalPoints = 0;
    QPointF m_firmPoint;
};

} // namespace fragmenttracer
