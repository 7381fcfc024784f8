#pragma once

// std
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>
// Qt
#include <QImage>
#include <QPoint>
#include <QPointF>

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
    int strength(QPoint cell);
    bool onCrest(QPoint cell);

private:
    static constexpr int kTile = 32;
    struct Tile {
        std::array<int, kTile * kTile> strength;
        std::array<bool, kTile * kTile> crest;
    };
    const Tile &tileOf(QPoint cell);

    GreyView m_view;
    int m_tilesAcross = 0;
    std::vector<std::unique_ptr<Tile>> m_tiles; // row by row, those not worked out yet null
};

// Where a trace may begin: the crest cell above `strong` nearest (c0, r0) in rows r0 - 50 ...
// r0 + 49 and columns c0 - 50 ... c0 + 49 of the picture, then the nearest crest cell of each
// other edge (above half of `strong`, as the way on along any edge) no farther than `reach`
// from (c0, r0), at most kMostEdges in all. A press a little outside a bone where a lung's
// edge runs does not say which of the two the drag will go round. Of equal distances the
// stronger comes first, then the first row by row. Empty when no cell beats `strong`.
std::vector<QPoint> FindFirstEdges(EdgeField &field, int c0, int r0, int strong, double reach);
constexpr size_t kMostEdges = 3;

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
    // Whether a way may not pass through `cell`; with `openStart`, the first kOpenStart cells
    // and their neighbours are free, so that the trace can close on its start.
    bool refuses(QPoint cell, bool openStart = false) const;
    // The index of the cell in the course among its first kOpenStart; -1 for none.
    int startIndexOf(QPoint cell) const;

    // The last cells before the head, which a way leaves from: it may not land on them but
    // may pass beside them.
    static constexpr size_t kTrailing = 4;
    // The first cells, which a closing way may end on.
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
};

// The way along the edges from the course's head towards the target cell: of the crest
// cells no weaker than half `reference` that a way reaches, the one for which the distance to
// the target plus what its way costs off the edges is least, and the way there (without the
// head); empty when the head is as good as any. A step costs what its cell lacks of being a
// crest as strong as `reference`, and a little for its length, so the way keeps to the edges
// however far round they lead, and leaves them only where no edge goes on. With `closing`,
// the way ends on the first cell of the course it meets among its first few (the target
// being the first); *closedAt then takes that cell's index in the course, or -1 when the way
// ends elsewhere. *value, when given, takes the way's cost and what the distance it leaves
// is worth.
std::vector<QPoint> FollowEdge(EdgeField &field, const TraceCourse &course, QPoint target, int reference,
                               bool closing = false, int *closedAt = nullptr, double *value = nullptr);

// What a step onto the cell costs beyond its length: nothing on a crest as strong as
// `reference`, more the more its edge lacks of it (with the square of the lack, so that a
// bone's edge a little weaker than the press's neighbourhood costs little and a gap in it a
// lot), and more again off the crest.
double OffEdgeCost(EdgeField &field, QPoint cell, int reference);

// One trace of a drag from its first cell: the course it went and the outline it leaves, in
// image points (image y = height - row), each new point the cell's and the one before it
// pulled halfway to it. The last kProvisional cells are redone from the course's head at the
// next target: where the pointer went on, the way there may leave out a side branch the
// pointer only passed (a pedicle beside a vertebra's corner). While the drag goes on, what its
// ways cost and how far they ended from their targets adds up in its score; once closed, the
// score is how far its outline passes from each target and, for each target, what a cell of
// its course costs off the edges on average: of several traces of one drag, the least score
// went round the edge the pointer went round.
class Trace {
public:
    Trace(QPoint first, int imageHeight);
    // An outline already drawn, the last point its head.
    Trace(const std::vector<QPointF> &outline, int imageHeight);

    // Along the edges towards the target cell, at most maxPoints points in all.
    void follow(EdgeField &field, QPoint target, int reference, size_t maxPoints);
    // The drag is over: along the edges back to the first cell, as far as one leads (a way
    // that meets the trace a few cells after its start leaves out the points before), and the
    // score of the outline closed.
    void close(EdgeField &field, int reference, size_t maxPoints);

    const std::vector<QPointF> &outline() const { return m_outline; }
    double score() const { return m_score; }

    static constexpr size_t kProvisional = 8;

private:
    void append(QPoint cell);
    void appendWay(const std::vector<QPoint> &way, size_t maxPoints);
    void takeBackProvisional();
    void keepProvisional();

    int m_height;
    std::vector<QPointF> m_outline;
    TraceCourse m_course;
    double m_score = 0;
    std::vector<QPoint> m_targets;
    // The provisional cells, their count of points, and the last firm point as it was before
    // they pulled it.
    std::vector<QPoint> m_provisionalCells;
    size_t m_provisionalPoints = 0;
    QPointF m_firmPoint;
};

} // namespace fragmenttracer
