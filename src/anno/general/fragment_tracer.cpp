// Self
#include "anno/general/fragment_tracer.h"

// std
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <unordered_set>
#include <tuple>
// Local
#include "anno/core/anno_geometry.h"

namespace fragmenttracer {

namespace {

constexpr int kGx[25] = {-1, -2, 0, 2, 1, -4, -8, 0, 8, 4, -6, -12, 0, 12, 6, -4, -8, 0, 8, 4, -1, -2, 0, 2, 1};
constexpr int kGy[25] = {-1, -4, -6, -4, -1, -2, -8, -12, -8, -2, 0, 0, 0, 0, 0, 2, 8, 12, 8, 2, 1, 4, 6, 4, 1};
constexpr int kSmooth[25] = {1, 4, 7, 4, 1, 4, 16, 26, 16, 4, 7, 26, 41, 26, 7, 4, 16, 26, 16, 4, 1, 4, 7, 4, 1};
constexpr int kBell[5] = {1, 4, 7, 4, 1};

// The smoothing kernel is the outer product of kBell with itself less 8 at its centre and 2 at
// the centre's four neighbours.
constexpr bool smoothingIsBellLessCross()
{
    for (int k = 0; k < 5; ++k) {
        for (int m = 0; m < 5; ++m) {
            const int cross = (k == 2 && m == 2) ? 8 : ((k == 2) != (m == 2) && (k + m == 3 || k + m == 5) ? 2 : 0);
            if (kSmooth[k * 5 + m] != kBell[k] * kBell[m] - cross)
                return false;
        }
    }
    return true;
}
static_assert(smoothingIsBellLessCross());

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

bool GreyView::sameAs(const GreyView &other) const
{
    return m_bits == other.m_bits && m_width == other.m_width && m_height == other.m_height
        && m_stride == other.m_stride && m_bytes == other.m_bytes && m_bgr == other.m_bgr && m_table == other.m_table;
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

void EdgeField::attach(const GreyView &view)
{
    if (!m_view.sameAs(view)) {
        m_lastNearest.reset();
        m_tiles.clear();
        m_tilesAcross = (view.width() + kTile - 1) / kTile;
        m_tiles.resize(size_t(m_tilesAcross) * size_t((view.height() + kTile - 1) / kTile));
    }
    m_view = view;
}

const EdgeField::Tile &EdgeField::workOut(int tx, int ty)
{
    std::unique_ptr<Tile> &tile = m_tiles[size_t(ty) * size_t(m_tilesAcross) + size_t(tx)];
    tile = std::make_unique<Tile>();
    const int w = m_view.width(), h = m_view.height();
    // The picture over the tile and 5 cells about it (cells beyond the picture take the nearest
    // cell's value), smoothed over the tile and 3 cells about it (the gradient reads 2 cells
    // round a cell, the crest 1 cell round the tile), then the strength over the tile and 1
    // cell about it.
    constexpr int kP = kTile + 10, kS = kTile + 6, kG = kTile + 2;
    const int c0 = tx * kTile, r0 = ty * kTile;
    std::array<int, kP * kP> grey;
    const bool across = c0 - 5 >= 0 && c0 - 5 + kP <= w;
    for (int i = 0; i < kP; ++i) {
        const int r = std::clamp(r0 - 5 + i, 0, h - 1);
        if (across) {
            m_view.readRow(c0 - 5, r, kP, &grey[size_t(i * kP)]);
            continue;
        }
        for (int j = 0; j < kP; ++j)
            grey[size_t(i * kP + j)] = m_view.at(std::clamp(c0 - 5 + j, 0, w - 1), r);
    }
    // kSmooth as a pass of kBell across the columns, one down the rows and the correction at the
    // centre: the same sums for 15 products a cell instead of 25.
    std::array<int, kP * kS> bellAcross; // kP rows, kS columns
    for (int i = 0; i < kP; ++i) {
        for (int j = 0; j < kS; ++j) {
            int sum = 0;
            for (int m = 0; m < 5; ++m)
                sum += kBell[m] * grey[size_t(i * kP + j + m)];
            bellAcross[size_t(i * kS + j)] = sum;
        }
    }
    std::array<int, kS * kS> smooth;
    for (int i = 0; i < kS; ++i) {
        for (int j = 0; j < kS; ++j) {
            int sum = 0;
            for (int k = 0; k < 5; ++k)
                sum += kBell[k] * bellAcross[size_t((i + k) * kS + j)];
            const auto g = [&](int di, int dj) { return grey[size_t((i + 2 + di) * kP + j + 2 + dj)]; };
            sum -= 8 * g(0, 0) + 2 * (g(-1, 0) + g(1, 0) + g(0, -1) + g(0, 1));
            smooth[size_t(i * kS + j)] = sum / 273;
        }
    }
    // The two gradient kernels are outer products of a smoothing row (1 4 6 4 1) and a
    // difference row (-1 -2 0 2 1): each is a pass across the columns and one down the rows.
    constexpr int kRamp[5] = {1, 4, 6, 4, 1}, kStep[5] = {-1, -2, 0, 2, 1};
    std::array<int, kS * kG> rampAcross, stepAcross; // kS rows, kG columns
    for (int i = 0; i < kS; ++i) {
        for (int j = 0; j < kG; ++j) {
            int ramp = 0, step = 0;
            for (int m = 0; m < 5; ++m) {
                ramp += kRamp[m] * smooth[size_t(i * kS + j + m)];
                step += kStep[m] * smooth[size_t(i * kS + j + m)];
            }
            rampAcross[size_t(i * kG + j)] = ramp;
            stepAcross[size_t(i * kG + j)] = step;
        }
    }
    std::array<int, kG * kG> strength;
    std::array<int, kG * kG> gx;
    std::array<int, kG * kG> gy;
    for (int i = 0; i < kG; ++i) {
        for (int j = 0; j < kG; ++j) {
            int x = 0, y = 0;
            for (int k = 0; k < 5; ++k) {
                x += kRamp[k] * stepAcross[size_t((i + k) * kG + j)];
                y += kStep[k] * rampAcross[size_t((i + k) * kG + j)];
            }
            const size_t at = size_t(i * kG + j);
            gx[at] = x;
            gy[at] = y;
            strength[at] = std::abs(x) + std::abs(y);
        }
    }
    const auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    for (int i = 0; i < kTile; ++i) {
        for (int j = 0; j < kTile; ++j) {
            const size_t at = size_t((i + 1) * kG + j + 1);
            const int g = strength[at];
            tile->strength[size_t(i * kTile + j)] = g;
            // Beside the edge the strength is still high for a few cells: only the crest across
            // it, along the gradient, is the edge itself. The gradient's direction rounded to
            // the nearest of the eight: a step across the columns where its cosine is at least
            // one half (3 gx^2 >= gy^2), one down the rows where its sine is.
            const qint64 x2 = qint64(gx[at]) * gx[at], y2 = qint64(gy[at]) * gy[at];
            bool crest = false;
            if (x2 + y2 > 0) {
                const int dj = 3 * x2 >= y2 ? sign(gx[at]) : 0, di = 3 * y2 >= x2 ? sign(gy[at]) : 0;
                crest = strength[size_t((i + 1 + di) * kG + j + 1 + dj)] <= g
                    && strength[size_t((i + 1 - di) * kG + j + 1 - dj)] <= g;
            }
            tile->crest[size_t(i * kTile + j)] = crest;
            if (crest)
                tile->strongestCrest = std::max(tile->strongestCrest, g);
        }
    }
    std::array<int, kTile * kTile> sorted = tile->strength;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    tile->grain = sorted[sorted.size() / 2];
    return *tile;
}

std::vector<EdgeField::NearTile> EdgeField::tilesNear(QPoint at, const QRect &area) const
{
    std::vector<NearTile> tiles;
    for (int ty = area.top() / kTile; ty <= area.bottom() / kTile; ++ty) {
        for (int tx = area.left() / kTile; tx <= area.right() / kTile; ++tx) {
            const QPoint nearest(std::clamp(at.x(), std::max(area.left(), tx * kTile),
                                            std::min(area.right(), tx * kTile + kTile - 1)),
                                 std::clamp(at.y(), std::max(area.top(), ty * kTile),
                                            std::min(area.bottom(), ty * kTile + kTile - 1)));
            tiles.push_back({squaredDistance(nearest, at), tx, ty});
        }
    }
    std::sort(tiles.begin(), tiles.end(), [](const NearTile &a, const NearTile &b) { return a.distance < b.distance; });
    return tiles;
}

int EdgeField::grainAbout(QPoint cell)
{
    if (!m_view.contains(cell.x(), cell.y()))
        return 0;
    const int tx = cell.x() / kTile, ty = cell.y() / kTile;
    const int across = m_tilesAcross, down = (height() + kTile - 1) / kTile;
    int least = std::numeric_limits<int>::max();
    for (int y = std::max(0, ty - 1); y <= std::min(down - 1, ty + 1); ++y)
        for (int x = std::max(0, tx - 1); x <= std::min(across - 1, tx + 1); ++x)
            least = std::min(least, tileAt(x, y).grain);
    return least;
}

bool EdgeField::hasCrestIn(const QRect &area)
{
    bool found = false;
    visitCrests(
        area.center(), area, 1, [&found](QPoint, int, qint64) { found = true; }, [&found](qint64) { return found; });
    return found;
}

std::optional<QPoint> EdgeField::nearestCrest(QPoint at, int floor, double reach)
{
    if (isNull() || !(reach >= 0))
        return std::nullopt;
    if (m_lastNearest && m_lastNearest->at == at && m_lastNearest->floor == floor && m_lastNearest->reach == reach)
        return m_lastNearest->found;
    const int r = int(std::floor(reach));
    const qint64 limit = qint64(std::floor(reach * reach));
    std::optional<QPoint> best;
    qint64 bestDistance = -1;
    int bestStrength = 0;
    visitCrests(
        at, QRect(at.x() - r, at.y() - r, 2 * r + 1, 2 * r + 1), floor,
        [&](QPoint cell, int g, qint64 d) {
            if (d > limit)
                return;
            const bool better = !best || d < bestDistance
                || (d == bestDistance
                    && (g > bestStrength
                        || (g == bestStrength
                            && (cell.y() != best->y() ? cell.y() < best->y() : cell.x() < best->x()))));
            if (better) {
                best = cell;
                bestDistance = d;
                bestStrength = g;
            }
        },
        [&](qint64 d) { return d > limit || (best && d > bestDistance); });
    m_lastNearest = NearestAsked {at, floor, reach, best};
    return best;
}

std::vector<QPoint> FindFirstEdges(EdgeField &field, int c0, int r0, int strong, double reach, int floor)
{
    // The crest cells above half of `strong` (as the way on along any edge must be) in the
    // window, as far as the nearest above `strong` and `reach`.
    struct Found {
        QPoint cell;
        qint64 distance = -1;
        int strength = 0;
        // Nearer, then stronger, then the first row by row.
        bool before(const Found &o) const
        {
            if (distance != o.distance)
                return distance < o.distance;
            if (strength != o.strength)
                return strength > o.strength;
            return cell.y() != o.cell.y() ? cell.y() < o.cell.y() : cell.x() < o.cell.x();
        }
    };
    const QPoint centre(c0, r0);
    const int half = std::max({1, strong / 2, floor});
    std::vector<Found> crests;
    qint64 first = -1;
    // No cell farther than both the nearest above `strong` and `reach` is wanted.
    const qint64 reach2 = qint64(std::ceil(reach * reach));
    field.visitCrests(
        centre, QRect(c0 - 50, r0 - 50, 100, 100), half,
        [&](QPoint cell, int g, qint64 d) {
            crests.push_back({cell, d, g});
            if (g > strong && (first < 0 || d < first))
                first = d;
        },
        [&](qint64 d) { return first >= 0 && d > std::max(first, reach2); });
    if (first < 0)
        return {};
    std::sort(crests.begin(), crests.end(), [](const Found &a, const Found &b) { return a.before(b); });
    // The nearest cell above `strong` first; then, within reach, the nearest cell of each other
    // edge: a cell on the crest of an edge already kept, a few cells along it, is that edge
    // again.
    constexpr int kSameEdge = 10;
    const auto key = [](QPoint cell) { return (quint64(quint32(cell.x())) << 32) | quint32(cell.y()); };
    std::unordered_set<quint64> kept;
    std::vector<QPoint> edges;
    const auto keep = [&](QPoint start) {
        edges.push_back(start);
        std::vector<QPoint> open {start};
        kept.insert(key(start));
        while (!open.empty()) {
            const QPoint cell = open.back();
            open.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint next = cell + QPoint(dx, dy);
                    if (std::max(std::abs(next.x() - start.x()), std::abs(next.y() - start.y())) > kSameEdge
                        || next.x() < 0 || next.y() < 0 || next.x() >= field.width() || next.y() >= field.height()
                        || kept.count(key(next)) || !field.onCrest(next) || field.strength(next) < half)
                        continue;
                    kept.insert(key(next));
                    open.push_back(next);
                }
        }
    };
    for (const Found &f : crests) {
        if (f.strength > strong && f.distance == first) {
            keep(f.cell);
            break;
        }
    }
    for (const Found &f : crests) {
        if (edges.size() >= kMostEdges || std::sqrt(double(f.distance)) > reach)
            break;
        if (!kept.count(key(f.cell)))
            keep(f.cell);
    }
    return edges;
}

void TraceCourse::start(QPoint cell)
{
    *this = TraceCourse();
    m_cells.push_back(cell);
    m_index.emplace(key(cell), 0);
}

void TraceCourse::extend(QPoint cell)
{
    if (m_cells.empty()) {
        start(cell);
        return;
    }
    m_index.emplace(key(cell), m_cells.size());
    m_cells.push_back(cell);
    while (m_closed + kTrailing < m_cells.size())
        close(m_closed++);
}

void TraceCourse::close(size_t index)
{
    const QPoint cell = m_cells[index];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The latest index refusing the cell: with the start open, an earlier one no longer does.
            size_t &latest = m_near[key(cell + QPoint(dx, dy))];
            latest = std::max(latest, index + 1);
        }
}

bool TraceCourse::refuses(QPoint cell, size_t openBelow) const
{
    if (m_cells.empty())
        return false;
    for (size_t i = m_closed; i + 1 < m_cells.size(); ++i)
        if (m_cells[i] == cell)
            return true;
    const auto it = m_near.find(key(cell));
    return it != m_near.end() && it->second > openBelow;
}

int TraceCourse::indexBelow(QPoint cell, size_t openBelow) const
{
    const auto it = m_index.find(key(cell));
    return it != m_index.end() && it->second < openBelow ? int(it->second) : -1;
}

double OffEdgeCost(EdgeField &field, QPoint cell, int reference)
{
    constexpr double kLackOfEdge = 8, kOffCrest = 4;
    const EdgeField::Cell edge = field.at(cell);
    const double lack = std::max(0.0, 1.0 - edge.strength / double(std::max(1, reference)));
    return kLackOfEdge * lack * lack + (edge.crest ? 0.0 : kOffCrest);
}

namespace {

// What a step onto a cell costs at most beyond its length (OffEdgeCost of a cell with no edge).
constexpr double kMostOffEdge = 12;
// How much farther from the pointer than the head a way may pass, at least (image pixels).
constexpr double kWindowMargin = 16;

} // namespace

// A step costs its cell's OffEdgeCost and kLength a cell, so that of two ways along the edge
// the shorter is taken. A cell nearer the target is worth `nearer` a cell of distance (more
// while closing, where the start is what the way should reach): a way leaves its edge for
// another only where the other lies nearer by more than the cells between them cost, and it
// goes round as far as its edge leads.
namespace {
constexpr double kLength = 0.05;

quint64 keyOf(QPoint cell)
{
    return (quint64(quint32(cell.x())) << 32) | quint32(cell.y());
}

QPoint cellOf(quint64 k)
{
    return QPoint(int(qint32(quint32(k >> 32))), int(qint32(quint32(k))));
}
} // namespace

EdgeSearchRun::EdgeSearchRun(EdgeField &field, const TraceCourse &course, const EdgeSearch &search)
    : m_field(field)
    , m_course(course)
    , m_search(search)
    , m_closing(search.openBelow > 0)
    , m_nearer(m_closing ? 2.0 : 1.0)
    , m_endFloor(EndFloor(search.reference))
    , m_nearestEnd(m_closing ? 0.0 : std::max(0.0, search.nearestEnd))
{
    if (field.isNull() || !course.isStarted()) {
        m_over = true;
        return;
    }
    m_head = course.head();
    m_headKey = keyOf(m_head);
    m_reached.reserve(256);
    m_reached[m_headKey] = {0, m_headKey};
    m_open.push({least(0, distance(m_head)), 0, m_headKey});
    // The way's value at a cell: its cost there and what remains of the distance. The head
    // itself is the way of no step.
    m_best = m_nearer * distance(m_head);
    m_bestKey = m_headKey;
}

double EdgeSearchRun::distance(QPoint cell) const
{
    const double dx = cell.x() - m_search.target.x(), dy = cell.y() - m_search.target.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The least value a way through a cell could still reach (A*): its cost so far, then on to an
// end cell at kLength a cell at least, whose distance from the target is worth `nearer` a cell
// and is no less than nearestEnd. Without that floor a pointer far outside the edge (every end
// far from it) would let the search wander off the edge as far as the distance.
double EdgeSearchRun::least(double cost, double d) const
{
    return cost + m_nearer * m_nearestEnd + kLength * std::max(0.0, d - m_nearestEnd);
}

bool EdgeSearchRun::run(int cells)
{
    // Paused only before a cell is taken up, so that a search run in steps takes up the same
    // cells in the same order as one run whole.
    int taken = 0;
    while (!m_over) {
        if (m_open.empty())
            return finish();
        const auto [bound, cost, k] = m_open.top();
        if (cost > m_reached[k].cost) {
            m_open.pop();
            continue;
        }
        if (bound >= m_best)
            return finish();
        if (m_visits >= m_search.budget) {
            m_way.cutShort = true;
            return finish();
        }
        if (taken >= cells)
            return false;
        m_open.pop();
        ++taken;
        ++m_visits;
        m_field.countSearched();
        const QPoint cell = cellOf(k);
        if (m_closing && k != m_headKey) {
            if (const int index = m_course.indexBelow(cell, m_search.openBelow); index >= 0) {
                m_bestKey = k;
                m_best = cost;
                m_way.closedAt = index;
                return finish();
            }
        }
        if (const EdgeField::Cell edge = m_field.at(cell); edge.crest && edge.strength >= m_endFloor) {
            const double value = m_nearer * distance(cell) + cost;
            if (value < m_best) {
                m_best = value;
                m_bestKey = k;
            }
        }
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint next = cell + QPoint(dx, dy);
                if ((dx == 0 && dy == 0) || next.x() < 0 || next.y() < 0 || next.x() >= m_field.width()
                    || next.y() >= m_field.height() || next == m_head)
                    continue;
                const double d = distance(next);
                if ((m_search.window > 0 && d > m_search.window) || m_course.refuses(next, m_search.openBelow))
                    continue;
                const double step = dx != 0 && dy != 0 ? M_SQRT2 : 1.0;
                const double total = cost + step * (OffEdgeCost(m_field, next, m_search.reference) + kLength);
                const double through = least(total, d);
                if (through >= m_best)
                    continue;
                const quint64 nk = keyOf(next);
                const auto found = m_reached.find(nk);
                if (found != m_reached.end() && found->second.cost <= total)
                    continue;
                m_reached[nk] = {total, k};
                m_open.push({through, total, nk});
            }
        }
    }
    return true;
}

bool EdgeSearchRun::finish()
{
    m_over = true;
    m_way.value = m_best;
    for (quint64 k = m_bestKey; k != m_headKey; k = m_reached[k].from)
        m_way.cells.push_back(cellOf(k));
    std::reverse(m_way.cells.begin(), m_way.cells.end());
    // The cell the way closed on is the outline's already.
    if (m_way.closedAt >= 0 && !m_way.cells.empty())
        m_way.cells.pop_back();
    m_reached.clear();
    m_open = {};
    return true;
}

EdgeWay FollowEdge(EdgeField &field, const TraceCourse &course, const EdgeSearch &search)
{
    EdgeSearchRun run(field, course, search);
    run.run(std::numeric_limits<int>::max());
    return run.way();
}

Trace::Trace(QPoint first, int imageHeight, bool onEdge)
    : m_height(imageHeight)
    , m_onEdge(onEdge)
{
    m_course.start(first);
    m_outline.push_back(QPointF(first.x(), imageHeight - first.y()));
    m_outlineAt.push_back(0);
    m_straight.push_back(!onEdge);
}

Trace::Trace(const std::vector<QPointF> &outline, int imageHeight)
    : m_height(imageHeight)
    , m_outline(outline)
{
    if (!outline.empty()) {
        const QPointF last = outline.back();
        m_course.start(QPoint(int(last.x()), imageHeight - int(last.y())));
        m_outlineAt.push_back(outline.size() - 1);
        m_straight.push_back(false);
    }
}

QPoint Trace::headCell() const
{
    return m_provisionalCells.empty() ? m_course.head() : m_provisionalCells.back().first;
}

void Trace::append(QPoint cell)
{
    const QPointF b(cell.x(), m_height - cell.y());
    // The last point is pulled halfway to the new one, smoothing the trace.
    if (m_outline.size() > 1)
        m_outline.back() = (b + m_outline[m_outline.size() - 2]) / 2;
    const auto whole = [](QPointF p) { return QPoint(int(p.x()), int(p.y())); };
    if (m_outline.empty() || whole(m_outline.back()) != whole(b))
        m_outline.push_back(b);
}

void Trace::extendCourse(QPoint cell, size_t outlineIndex, bool straight)
{
    m_course.extend(cell);
    m_outlineAt.push_back(outlineIndex);
    m_straight.push_back(straight);
}

void Trace::appendWay(const std::vector<QPoint> &way, size_t maxPoints)
{
    const size_t firm = way.size() > kProvisional ? way.size() - kProvisional : 0;
    for (size_t i = 0; i < way.size() && m_outline.size() < maxPoints; ++i) {
        if (i == firm && !m_outline.empty()) {
            m_firmPoint = m_outline.back();
            m_provisionalPoints = m_outline.size();
        }
        append(way[i]);
        if (i < firm)
            extendCourse(way[i], m_outline.size() - 1, false);
        else
            m_provisionalCells.emplace_back(way[i], m_outline.size() - 1);
    }
    if (!m_provisionalCells.empty())
        m_provisionalPoints = m_outline.size() - m_provisionalPoints;
}

void Trace::takeBackProvisional()
{
    if (!m_provisionalCells.empty() && m_provisionalPoints < m_outline.size()) {
        m_outline.resize(m_outline.size() - m_provisionalPoints);
        m_outline.back() = m_firmPoint;
    }
    m_provisionalCells.clear();
    m_provisionalPoints = 0;
}

void Trace::keepProvisional()
{
    for (const auto &[cell, outlineIndex] : m_provisionalCells)
        extendCourse(cell, std::min(outlineIndex, m_outline.size() - 1), false);
    m_provisionalCells.clear();
    m_provisionalPoints = 0;
}

void Trace::goStraight(QPoint cell, size_t maxPoints)
{
    keepProvisional();
    const QPoint from = m_course.head();
    if (cell == from || m_outline.size() >= maxPoints)
        return;
    m_outline.push_back(QPointF(cell.x(), m_height - cell.y()));
    // The course takes every cell of the line, so that no later way crosses it.
    const QPoint d = cell - from;
    const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
    QPoint last = from;
    for (int k = 1; k <= steps; ++k) {
        const QPoint at = from
            + QPoint(int(std::lround(double(d.x()) * k / steps)), int(std::lround(double(d.y()) * k / steps)));
        if (at == last)
            continue;
        extendCourse(at, m_outline.size() - 1, true);
        m_score += kMostOffEdge;
        last = at;
    }
}

void Trace::followDrag(QPoint target, size_t maxPoints)
{
    m_targets.push_back(target);
    goStraight(target, maxPoints);
    m_onEdge = false;
    m_behind = false;
    m_aim = target;
    m_next.reset();
}

void Trace::joinEdge(QPoint cell, size_t maxPoints)
{
    goStraight(cell, maxPoints);
    m_onEdge = true;
}

void Trace::follow(EdgeField &field, QPoint target, const TraceLimits &limits)
{
    if (!m_course.isStarted())
        return;
    aimAt(target);
    step(field, limits);
}

void Trace::catchUp(EdgeField &field, const TraceLimits &limits)
{
    if (!m_behind || !m_course.isStarted() || m_targets.empty())
        return;
    if (++m_catchUps > kMostCatchUps) {
        m_behind = false;
        m_next.reset();
        return;
    }
    step(field, limits);
}

void Trace::step(EdgeField &field, const TraceLimits &limits)
{
    advance(field, m_aim, limits);
    m_aimSearched = true;
    if (!m_behind && m_next) {
        m_aim = *m_next;
        m_aimSearched = false;
        m_next.reset();
        m_behind = true;
    }
}

void Trace::aimAt(QPoint target)
{
    m_targets.push_back(target);
    m_catchUps = 0;
    // A target no search went towards yet gives way to the newer one.
    if (m_behind && m_aimSearched) {
        m_next = target;
    } else {
        m_aim = target;
        m_aimSearched = false;
    }
    m_behind = true;
}

void Trace::advance(EdgeField &field, QPoint target, const TraceLimits &limits)
{
    takeBackProvisional();
    m_behind = false;
    // An edge no stronger than the grain about the pointer is none to follow there.
    const int floor = std::max(EndFloor(limits.reference), GrainFloor(field, target));
    const std::optional<QPoint> aim = field.nearestCrest(target, floor, limits.reach);
    if (!aim || (!m_onEdge && m_course.refuses(*aim))) {
        // No edge near the pointer, or only what the trace went along already: the outline
        // follows the drag.
        goStraight(target, limits.maxPoints);
        m_onEdge = false;
        return;
    }
    if (!m_onEdge) {
        // An edge within reach again: the outline goes onto it.
        joinEdge(*aim, limits.maxPoints);
        return;
    }
    EdgeSearch search;
    search.target = target;
    search.reference = limits.reference;
    search.nearestEnd = std::sqrt(double(squaredDistance(*aim, target)));
    // The way may lead away from the pointer on its edge, a little farther than the head is: round
    // a corner, or the far side of what the drag goes round after a jump of the pointer. Beyond,
    // an edge leading away holds nothing for this position.
    const double from = std::sqrt(double(squaredDistance(headCell(), target)));
    search.window = from + std::max(kWindowMargin, from / 4);
    search.budget = limits.budget;
    const EdgeWay way = FollowEdge(field, m_course, search);
    m_score += way.value;
    appendWay(way.cells, limits.maxPoints);
    m_behind = way.cutShort;
}

void Trace::close(EdgeField &field, const TraceLimits &limits)
{
    const std::optional<EdgeSearch> search = closingSearch(limits);
    finishClose(field, limits, search ? FollowEdge(field, m_course, *search) : EdgeWay());
}

std::optional<EdgeSearch> Trace::closingSearch(const TraceLimits &limits)
{
    keepProvisional();
    if (!m_course.isStarted() || m_outline.size() < 2)
        return std::nullopt;
    // The way back may end anywhere on the course's first half: a drag that began beside
    // another edge, or away from any, and reached the edge it went round a few cells later
    // closes where it reached it, not with a lobe back to where it began.
    EdgeSearch search;
    search.target = m_course.first();
    search.reference = limits.reference;
    search.openBelow = std::max(TraceCourse::kOpenStart, m_course.size() / 2);
    search.budget = limits.budget;
    return search;
}

void Trace::finishClose(EdgeField &field, const TraceLimits &limits, const EdgeWay &way)
{
    if (!m_course.isStarted() || m_outline.empty())
        return;
    size_t from = 0;
    if (way.closedAt > 0) {
        // The points before the cell the way met are left out.
        from = size_t(way.closedAt);
        const size_t at = std::min(m_outlineAt[from], m_outline.size() - 1);
        m_outline.erase(m_outline.begin(), m_outline.begin() + qsizetype(at));
    }
    appendWay(way.cells, limits.maxPoints);
    keepProvisional();
    // The score of the outline as it stands: how far it passes from each target, and for each
    // target what a cell of it costs off the edges on average. Every trace kept to the edges as
    // well as they let it; one that started on an edge the pointer did not go round was left
    // behind, or went on along weaker edges than the one the pointer went round.
    const auto offEdge = [&](size_t i) {
        return m_straight[i] ? kMostOffEdge : OffEdgeCost(field, m_course.cellAt(i), limits.reference);
    };
    double sum = 0;
    for (size_t i = from; i < m_course.size(); ++i)
        sum += offEdge(i);
    // Where no way led back to the start, the closing segment cuts across.
    const QPoint gap = m_course.cellAt(from) - m_course.head();
    const int across = std::max(std::abs(gap.x()), std::abs(gap.y()));
    for (int k = 1; k < across; ++k)
        sum += OffEdgeCost(field,
                           m_course.head()
                               + QPoint(int(std::lround(double(gap.x()) * k / across)),
                                        int(std::lround(double(gap.y()) * k / across))),
                           limits.reference);
    const size_t cells = m_course.size() - from + size_t(std::max(across - 1, 0));
    m_score = double(m_targets.size()) * sum / double(std::max<size_t>(cells, 1));
    for (const QPoint target : m_targets) {
        const QPointF t(target.x(), m_height - target.y());
        double nearest = std::numeric_limits<double>::max();
        for (size_t i = 0; i < m_outline.size(); ++i) {
            const QPointF off
                = t - annogeometry::NearestOnSegment(QLineF(m_outline[i], m_outline[(i + 1) % m_outline.size()]), t);
            nearest = std::min(nearest, std::sqrt(QPointF::dotProduct(off, off)));
        }
        m_score += nearest;
    }
}

} // namespace fragmenttracer
