// Self
#include "anno/general/fragment_tracer.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fragmenttracer {

namespace {

constexpr int kGx[25] = {-1, -2, 0, 2, 1, -4, -8, 0, 8, 4, -6, -12, 0, 12, 6, -4, -8, 0, 8, 4, -1, -2, 0, 2, 1};
constexpr int kGy[25] = {-1, -4, -6, -4, -1, -2, -8, -12, -8, -2, 0, 0, 0, 0, 0, 2, 8, 12, 8, 2, 1, 4, 6, 4, 1};
constexpr int kSmooth[25] = {1, 4, 7, 4, 1, 4, 16, 26, 16, 4, 7, 26, 41, 26, 7, 4, 16, 26, 16, 4, 1, 4, 7, 4, 1};

// Rows and columns whose 5 x 5 neighbourhood lies inside the picture.
bool usable(const GreyView &view, int c, int r)
{
    return r > 1 && r <= view.height() - 3 && c > 1 && c <= view.width() - 3;
}

void neighbourhood(const GreyView &view, int c, int r, int values[25])
{
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 5; ++j)
            values[k * 5 + j] = view.at(c - 2 + j, r - 2 + k);
}

qint64 squaredDistance(QPoint a, QPoint b)
{
    const qint64 dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

GreyView::GreyView(const QImage &picture)
{
    if (picture.isNull())
        return;
    switch (picture.format()) {
    case QImage::Format_Indexed8: {
        const QList<QRgb> table = picture.colorTable();
        for (int i = 0; i < 256; ++i)
            m_table[size_t(i)] = uint8_t(i < table.size() ? qGray(table[i]) : i);
        m_bytes = 1;
        break;
    }
    case QImage::Format_Grayscale8:
        for (int i = 0; i < 256; ++i)
            m_table[size_t(i)] = uint8_t(i);
        m_bytes = 1;
        break;
    case QImage::Format_RGB888:
        m_bytes = 3;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        m_bytes = 4;
        m_bgr = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
        break;
    default:
        return;
    }
    m_bits = picture.constBits();
    m_width = picture.width();
    m_height = picture.height();
    m_stride = picture.bytesPerLine();
}

GreyView::GreyView(const uint8_t *grey, int width, int height, int stride)
    : m_bits(grey)
    , m_width(grey && stride >= width ? width : 0)
    , m_height(grey && stride >= width ? height : 0)
    , m_stride(stride)
{
    for (int i = 0; i < 256; ++i)
        m_table[size_t(i)] = uint8_t(i);
}

int GreyView::luminance(const uint8_t *p) const
{
    const int first = p[0], second = p[1], third = p[2];
    return m_bgr ? qGray(third, second, first) : qGray(first, second, third);
}

Thresholds ComputeThresholds(const GreyView &view, int c0, int r0)
{
    Thresholds t;
    const int rowFrom = std::max(0, r0 - 50), rowTo = std::min(view.height() - 1, r0 + 49);
    const int colFrom = std::max(0, c0 - 50), colTo = std::min(view.width() - 1, c0 + 49);
    qint64 sum = 0;
    for (int r = rowFrom; r <= rowTo; ++r)
        for (int c = colFrom; c <= colTo; ++c)
            sum += view.at(c, r);
    // Over the whole window's cell count, however many of its cells lie in the picture.
    t.m1 = int(sum / 10201);
    qint64 above = 0, count = 0;
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = colFrom; c <= colTo; ++c) {
            const int v = view.at(c, r);
            if (v > t.m1) {
                above += v;
                ++count;
            }
        }
    }
    t.m2 = count ? int(above / count) : 0;
    t.u = (t.m2 - t.m1) / 2;
    t.strong = 48 * t.u;
    t.weak = 16 * t.u;
    return t;
}

int EdgeStrength(const int values[25], int *gx, int *gy)
{
    int x = 0, y = 0;
    for (int k = 0; k < 25; ++k) {
        x += kGx[k] * values[k];
        y += kGy[k] * values[k];
    }
    if (gx)
        *gx = x;
    if (gy)
        *gy = y;
    return std::abs(x) + std::abs(y);
}

int EdgeStrengthAt(const GreyView &view, int c, int r)
{
    int values[25];
    neighbourhood(view, c, r, values);
    return EdgeStrength(values);
}

bool FindFirstEdge(const GreyView &view, int c0, int r0, int strong, QPoint *cell)
{
    bool found = false;
    for (int r = r0 - 50; r <= r0 + 49; ++r) {
        for (int c = c0 - 50; c <= c0 + 49; ++c) {
            if (!usable(view, c, r))
                continue;
            const int g = EdgeStrengthAt(view, c, r);
            if (g > strong) {
                strong = g;
                *cell = QPoint(c, r);
                found = true;
            }
        }
    }
    return found;
}

void SmoothPatch(const GreyView &view, int lc, int lr, Patch *patch)
{
    patch->fill(0);
    // The last row and column too: the crest test of a candidate on the window's edge reads them.
    for (int r = lr - 7; r <= lr + 7; ++r) {
        for (int c = lc - 7; c <= lc + 7; ++c) {
            if (!usable(view, c, r))
                continue;
            int values[25];
            neighbourhood(view, c, r, values);
            int sum = 0;
            for (int k = 0; k < 25; ++k)
                sum += kSmooth[k] * values[k];
            (*patch)[size_t((r - lr + 7) * 15 + (c - lc + 7))] = sum / 273;
        }
    }
}

void TraceCourse::start(QPoint cell)
{
    *this = TraceCourse();
    m_started = true;
    m_head = cell;
    m_lastRun = {cell};
    m_recent = {cell};
}

void TraceCourse::extend(QPoint cell)
{
    if (!m_started) {
        start(cell);
        return;
    }
    for (const QPoint c : m_lastRun)
        m_earlier.insert(key(c));
    // The cells of the straight run from the head, the head itself the last run's.
    m_lastRun.clear();
    const QPoint d = cell - m_head;
    const int n = std::max(std::abs(d.x()), std::abs(d.y()));
    for (int i = 1; i <= n; ++i) {
        const QPoint c(m_head.x() + int(std::lround(double(d.x()) * i / n)),
                       m_head.y() + int(std::lround(double(d.y()) * i / n)));
        m_lastRun.push_back(c);
        m_recent.push_back(c);
    }
    if (n == 0)
        m_lastRun.push_back(cell);
    m_head = cell;
    while (m_recent.size() > size_t(4 * kHeadingReach))
        m_recent.pop_front();
}

std::optional<QPointF> TraceCourse::heading() const
{
    for (auto it = m_recent.rbegin(); it != m_recent.rend(); ++it) {
        const QPoint d = m_head - *it;
        const double length = std::hypot(double(d.x()), double(d.y()));
        if (length >= kHeadingReach)
            return QPointF(d) / length;
    }
    return std::nullopt;
}

bool TraceCourse::refuses(QPoint cell) const
{
    if (!m_started)
        return false;
    if (const std::optional<QPointF> ahead = heading()) {
        const QPoint d = cell - m_head;
        if (d.x() * ahead->x() + d.y() * ahead->y() < 0)
            return true;
    }
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (m_earlier.count(key(cell + QPoint(dx, dy))))
                return true;
    return false;
}

bool StepTowards(const GreyView &view, QPoint last, QPoint target, int strong, int weak, QPoint *next,
                 const TraceCourse *course, bool *refused)
{
    if (refused)
        *refused = false;
    Patch patch;
    SmoothPatch(view, last.x(), last.y(), &patch);
    // Edge strength and gradient on the patch about its cell (i, j).
    const auto strengthAt = [&patch](int i, int j, int *gx, int *gy) {
        int values[25];
        for (int k = 0; k < 5; ++k)
            for (int m = 0; m < 5; ++m)
                values[k * 5 + m] = patch[size_t((i - 2 + k) * 15 + (j - 2 + m))];
        return EdgeStrength(values, gx, gy);
    };
    const qint64 lastDistance = squaredDistance(last, target);
    bool strongFound = false, weakFound = false;
    for (int i = 3; i <= 11; ++i) {
        for (int j = 3; j <= 11; ++j) {
            const QPoint candidate(last.x() - 7 + j, last.y() - 7 + i);
            if (squaredDistance(candidate, target) >= lastDistance)
                continue;
            int gx = 0, gy = 0;
            const int g = strengthAt(i, j, &gx, &gy);
            // Beside the edge the strength still beats the thresholds for a few pixels: a pointer
            // held beside it would draw the trace off the edge towards itself. Only the crest
            // across the edge (the gradient's direction, to the nearest of the eight) counts.
            const double length = std::hypot(double(gx), double(gy));
            if (length > 0) {
                const int di = int(std::lround(gy / length)), dj = int(std::lround(gx / length));
                if (strengthAt(i + di, j + dj, nullptr, nullptr) > g || strengthAt(i - di, j - dj, nullptr, nullptr) > g)
                    continue;
            }
            if (g <= weak && !(g > strong))
                continue;
            if (course && course->refuses(candidate)) {
                if (refused)
                    *refused = true;
                continue;
            }
            if (g > strong) {
                strongFound = true;
                strong = g;
                *next = candidate;
            } else if (!strongFound && g > weak) {
                weakFound = true;
                weak = g;
                *next = candidate;
            }
        }
    }
    return strongFound || weakFound;
}

} // namespace fragmenttracer
