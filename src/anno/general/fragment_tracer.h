#pragma once

// std
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>
// Qt
#include <QImage>
#include <QPoint>

// The edge tracer of the lasso fragment, as pure functions over a grey picture: the
// thresholds of the pointer's neighbourhood, the first strong edge near it and the steps from
// edge pixel to edge pixel towards it. Cells are (column, row) of the picture, row 0 on top;
// the lasso maps image point (x, y) to row H - 1 - y.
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
// The same on the picture about (c, r).
int EdgeStrengthAt(const GreyView &view, int c, int r);

// The cell of the strongest edge above `strong` in rows r0 - 50 ... r0 + 49 and columns
// c0 - 50 ... c0 + 49 of the usable area (2 ... H - 3, 2 ... W - 3), scanned row by row (the
// first of equal maxima wins); false when none beats it.
bool FindFirstEdge(const GreyView &view, int c0, int r0, int strong, QPoint *cell);

// The 15 x 15 smoothed patch about the last cell (lc, lr): cell (i, j) is the Gaussian of the
// picture at (lc - 7 + j, lr - 7 + i) over 273, computed for the rows and columns of the usable
// area; the other cells are 0.
using Patch = std::array<int, 225>;
void SmoothPatch(const GreyView &view, int lc, int lr, Patch *patch);

// The way a trace has come, kept as it goes on: the cells of the straight runs between its
// steps. A step may not turn back against the way the trace heads, nor land on or beside a
// cell of an earlier run: an outline that went back along itself would enclose nothing.
class TraceCourse {
public:
    // The first cell; everything before it is free to be crossed again.
    void start(QPoint cell);
    bool isStarted() const { return m_started; }
    QPoint head() const { return m_head; }
    // The trace went on from the head to `cell` in a straight run.
    void extend(QPoint cell);
    // The way from the cell kHeadingReach back along the course to the head, as a unit
    // vector; none while the course is shorter.
    std::optional<QPointF> heading() const;
    // Whether a step from the head to `cell` is refused: it goes back against the heading, or
    // it lands within a cell of an earlier run.
    bool refuses(QPoint cell) const;

    static constexpr int kHeadingReach = 5;

private:
    static quint64 key(QPoint cell) { return (quint64(quint32(cell.x())) << 32) | quint32(cell.y()); }

    bool m_started = false;
    QPoint m_head;
    std::unordered_set<quint64> m_earlier; // the runs before the last
    std::vector<QPoint> m_lastRun;         // the last run, the head its last cell
    std::deque<QPoint> m_recent;           // the last cells, the head last, for the heading
};

// One step from the last cell towards the target: among the candidates of the patch's inner
// 9 x 9 strictly nearer the target than the last cell and on the crest of the edge (no weaker
// than either neighbour across it), the strongest edge above `strong`, or failing any, the
// strongest above `weak`. False when neither is found. With a course (whose head is `last`),
// a candidate it refuses is no candidate; `refused` then tells whether one that beat the
// thresholds was refused.
bool StepTowards(const GreyView &view, QPoint last, QPoint target, int strong, int weak, QPoint *next,
                 const TraceCourse *course = nullptr, bool *refused = nullptr);

} // namespace fragmenttracer
