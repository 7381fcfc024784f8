// Self
#include "platform/line_coverage.h"

// std
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Per row, the change of coverage from one pixel to the next: a row's running sum is the
// coverage of its pixels. Two cells past the width take what an edge on the right border adds.
class Accumulator {
public:
    Accumulator(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_cells(size_t(width + 2) * size_t(height), 0.0f)
    { }

    // A segment in box coordinates: the parts left of the box count on its left border (they
    // still wind the pixels right of them), the parts right of it not at all.
    void addSegment(QPointF a, QPointF b)
    {
        if (a.y() == b.y() || !std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
            || !std::isfinite(b.y()))
            return;
        const double w = m_width;
        // Cut where the segment crosses either border, keeping its direction (its winding).
        double cuts[4] = {0, 0, 0, 1};
        int n = 1;
        if (a.x() != b.x()) {
            for (const double border : {0.0, w}) {
                const double t = (border - a.x()) / (b.x() - a.x());
                if (t > 0 && t < 1)
                    cuts[n++] = t;
            }
        }
        cuts[n++] = 1;
        if (n == 4 && cuts[1] > cuts[2])
            std::swap(cuts[1], cuts[2]);
        const auto at = [&](double t) { return t >= 1 ? b : a + (b - a) * t; };
        for (int i = 0; i + 1 < n; ++i) {
            const QPointF from = at(cuts[i]), to = at(cuts[i + 1]);
            const double middle = (from.x() + to.x()) / 2;
            if (middle >= w)
                continue;
            if (middle <= 0)
                addWithin(QPointF(0, from.y()), QPointF(0, to.y()));
            else
                addWithin(QPointF(std::clamp(from.x(), 0.0, w), from.y()), QPointF(std::clamp(to.x(), 0.0, w), to.y()));
        }
    }

    // Coverage 0..255 of every pixel.
    QImage coverage() const
    {
        QImage out(m_width, m_height, QImage::Format_Alpha8);
        for (int y = 0; y < m_height; ++y) {
            const float *cells = &m_cells[size_t(y) * size_t(m_width + 2)];
            uchar *line = out.scanLine(y);
            float sum = 0;
            for (int x = 0; x < m_width; ++x) {
                sum += cells[x];
                line[x] = uchar(std::min(1.0f, std::fabs(sum)) * 255.0f + 0.5f);
            }
        }
        return out;
    }

private:
    // The signed area the segment leaves to its right in each row it crosses, spread over the
    // cells it passes (0 <= x <= width).
    void addWithin(QPointF p0, QPointF p1)
    {
        if (p0.y() == p1.y())
            return;
        float dir = 1;
        if (p0.y() > p1.y()) {
            std::swap(p0, p1);
            dir = -1;
        }
        const double dxdy = (p1.x() - p0.x()) / (p1.y() - p0.y());
        double x = p0.x();
        int row = int(std::floor(p0.y()));
        if (row < 0) {
            x -= p0.y() * dxdy;
            row = 0;
        }
        const double w = m_width;
        x = std::clamp(x, 0.0, w);
        const int rowEnd = std::min(m_height, int(std::ceil(p1.y())));
        for (; row < rowEnd; ++row) {
            float *cells = &m_cells[size_t(row) * size_t(m_width + 2)];
            const double dy = std::min(double(row + 1), p1.y()) - std::max(double(row), p0.y());
            const double xnext = std::clamp(x + dxdy * dy, 0.0, w);
            const float d = float(dy) * dir;
            const double x0 = std::min(x, xnext), x1 = std::max(x, xnext);
            const double x0floor = std::floor(x0);
            const int x0i = int(x0floor);
            const double x1ceil = std::ceil(x1);
            const int x1i = int(x1ceil);
            if (x1i <= x0i + 1) {
                const float xmf = float(0.5 * (x + xnext) - x0floor);
                cells[x0i] += d - d * xmf;
                cells[x0i + 1] += d * xmf;
            } else {
                const double s = 1.0 / (x1 - x0);
                const double x0f = x0 - x0floor;
                const double a0 = 0.5 * s * (1.0 - x0f) * (1.0 - x0f);
                const double x1f = x1 - x1ceil + 1.0;
                const double am = 0.5 * s * x1f * x1f;
                cells[x0i] += float(d * a0);
                if (x1i == x0i + 2) {
                    cells[x0i + 1] += float(d * (1.0 - a0 - am));
                } else {
                    const double a1 = s * (1.5 - x0f);
                    cells[x0i + 1] += float(d * (a1 - a0));
                    for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                        cells[xi] += float(d * s);
                    const double a2 = a1 + (x1i - x0i - 3) * s;
                    cells[x1i - 1] += float(d * (1.0 - a2 - am));
                }
                cells[x1i] += float(d * am);
            }
            x = xnext;
        }
    }

    int m_width;
    int m_height;
    std::vector<float> m_cells;
};

} // namespace

bool isLineOutline(const QPainterPath &outline)
{
    if (outline.fillRule() != Qt::WindingFill)
        return false;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::ElementType type = outline.elementAt(i).type;
        if (type != QPainterPath::MoveToElement && type != QPainterPath::LineToElement)
            return false;
    }
    return true;
}

QImage lineCoverage(const QPainterPath &outline, const QRect &box)
{
    if (box.isEmpty())
        return QImage();
    Accumulator sums(box.width(), box.height());
    const QPointF origin = box.topLeft();
    QPointF start, last;
    bool open = false;
    // Every figure is filled closed.
    const auto close = [&] {
        if (open && last != start)
            sums.addSegment(last - origin, start - origin);
    };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.type == QPainterPath::MoveToElement) {
            close();
            start = last = p;
            open = true;
        } else if (e.type == QPainterPath::LineToElement || e.type == QPainterPath::CurveToDataElement
                   || e.type == QPainterPath::CurveToElement) {
            // A curve's control points are passed over: its last data point ends its chord.
            const bool ends = e.type == QPainterPath::LineToElement || i + 1 >= outline.elementCount()
                || outline.elementAt(i + 1).type != QPainterPath::CurveToDataElement;
            if (!ends)
                continue;
            sums.addSegment(last - origin, p - origin);
            last = p;
        }
    }
    close();
    return sums.coverage();
}

} // namespace platform
