// Self
#include "anno/core/anno_cell_placement.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
// Local
#include "anno/core/anno_geometry.h"

namespace {

// QRectF::intersects for boxes of positive size, inline: the searches ask it millions of times.
inline bool meet(const QRectF &a, const QRectF &b)
{
    // The comparisons are strict, so boxes that only share an edge do not meet: one ending at x =
    // 10 and one starting at x = 10 stay apart.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

// Empty boxes are dropped here, and the rest take the first m_written places in m_boxes. Truncate
// never cuts into that prefix, and CrossesWritten looks at nothing beyond it.
AnnoCellPlacement::AnnoCellPlacement(const std::vector<QRectF> &written)
{
    for (const QRectF &box : written)
        if (!box.isEmpty())
            Add(box);
    m_written = m_boxes.size();
}

// Calls visit with the index of a box meeting the region until it returns false, which ends the
// search. Indices come in bucket order, not in the order of adding. The callback must not start
// another search on the same object, because m_query and m_seen are shared.
template<class Visit> void AnnoCellPlacement::visit(const QRectF &region, Visit visit) const
{
    if (m_boxes.empty() || !region.isValid())
        return;
    // A new query number makes all earlier marks stale at once, so m_seen need not be cleared.
    // That also covers marks left by boxes since truncated, whose indices are used again.
    ++m_query;
    if (m_seen.size() < m_boxes.size())
        m_seen.resize(m_boxes.size(), 0);
    // A box over a bucket border is listed in each bucket it touches. The first ask stamps it and
    // answers false; later asks in the same query answer true.
    const auto seen = [&](std::uint32_t i) {
        if (m_seen[i] == m_query)
            return true;
        m_seen[i] = m_query;
        return false;
    };
    // Large boxes stand in no bucket, so the bucket walk below would miss them.
    for (const std::uint32_t i : m_large)
        if (!seen(i) && meet(m_boxes[i], region) && !visit(i))
            return;
    // A multiplication where a division was: exact, the bucket being a power of two.
    constexpr double kPerBucket = 1 / kBucket;
    static_assert(kBucket == 64);
    // Floor, not a plain cast, keeps negative coordinates apart: -10 / 64 belongs to bucket -1,
    // where a cast would give 0.
    const double x0 = std::floor(region.left() * kPerBucket), x1 = std::floor(region.right() * kPerBucket);
    const double y0 = std::floor(region.top() * kPerBucket), y1 = std::floor(region.bottom() * kPerBucket);
    // A region with more buckets than there are boxes is walked box by box instead.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > double(m_boxes.size())) {
        for (size_t i = 0; i < m_boxes.size(); ++i)
            if (meet(m_boxes[i], region) && !visit(i))
                return;
        return;
    }
    for (int by = int(y0); by <= int(y1); ++by) {
        for (int bx = int(x0); bx <= int(x1); ++bx) {
            const Bucket *bucket = findBucket(bx, by);
            if (!bucket)
                continue;
            for (const std::uint32_t i : bucket->boxes)
                if (!seen(i) && meet(m_boxes[i], region) && !visit(i))
                    return;
        }
    }
}

bool AnnoCellPlacement::Meets(const QRectF &box) const
{
    bool meets = false;
    visit(box, [&](size_t) {
        meets = true;
        return false;
    });
    return meets;
}

bool AnnoCellPlacement::CrossesWritten(const QLineF &line) const
{
    // What the cell writes is a few dozen boxes: walked as they are.
    const QRectF span = QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    // The half unit added around the span gives level and upright lines some thickness: a line at
    // y = 10 spans 9.5 to 10.5, so a box whose top is 10 still reaches the exact test.
    for (size_t i = 0; i < m_written; ++i)
        if (meet(m_boxes[i], span) && annogeometry::BoxCrosses(m_boxes[i], line))
            return true;
    return false;
}

bool AnnoCellPlacement::HoldsAtLeast(const QRectF &region, size_t count) const
{
    if (count == 0)
        return true;
    size_t found = 0;
    // The search ends on the hit that reaches the count: with count 3, the third hit returns
    // false.
    visit(region, [&](size_t) { return ++found < count; });
    return found >= count;
}

// Sums the weighted overlaps and stops once the sum reaches enough. A result at or above enough is
// therefore only a lower bound, good for comparing with that limit.
double AnnoCellPlacement::Covered(const QRectF &box, double enough) const
{
    ++m_questions;
    double covered = 0;
    const double area = box.width() * box.height();
    visit(box, [&](size_t i) {
        const QRectF &b = m_boxes[i];
        const double overlap = (std::min(b.right(), box.right()) - std::max(b.left(), box.left()))
            * (std::min(b.bottom(), box.bottom()) - std::max(b.top(), box.top()));
        // A text hidden whole cannot be read where two each grazed can: an overlap counts the
        // more, the more it takes of either box.
        const double share = std::max(overlap / std::max(1.0, b.width() * b.height()), overlap / std::max(1.0, area));
        // The weight runs from 1 for a graze to 21 for a box hidden whole. Half of a 10 by 10 box
        // under a far larger one gives overlap 50 and share 0.5, so 50 * (1 + 5) = 300; all of it
        // gives 100 * 21 = 2100.
        covered += overlap * (1 + 20 * share * share);
        return covered < enough;
    });
    return covered;
}

const AnnoCellPlacement::Bucket *AnnoCellPlacement::findFarBucket(int bx, int by) const
{
    const auto found = m_buckets.find(keyOf(bx, by));
    return found == m_buckets.end() ? nullptr : &found->second;
}

// Creates the bucket if needed, which is why Add uses it and the searches do not. Buckets near
// kDenseFirst lie row by row in one array, allocated whole on first use; the others go to the map.
AnnoCellPlacement::Bucket &AnnoCellPlacement::bucketAt(int bx, int by)
{
    const int dx = bx - kDenseFirst, dy = by - kDenseFirst;
    if (dx >= 0 && dx < kDenseSide && dy >= 0 && dy < kDenseSide) {
        if (m_dense.empty())
            m_dense.resize(size_t(kDenseSide) * kDenseSide);
        return m_dense[size_t(dy * kDenseSide + dx)];
    }
    return m_buckets[keyOf(bx, by)];
}

std::vector<QRectF> AnnoCellPlacement::Near(const QRectF &region) const
{
    std::vector<size_t> found;
    visit(region, [&](size_t i) {
        found.push_back(i);
        return true;
    });
    // Sorting the indices restores the order of adding, which matters to Print because mix depends
    // on order.
    std::sort(found.begin(), found.end());
    std::vector<QRectF> out;
    out.reserve(found.size());
    for (const size_t i : found)
        out.push_back(m_boxes[i]);
    return out;
}

std::uint64_t AnnoCellPlacement::mix(std::uint64_t print, std::uint64_t with)
{
    // splitmix64's finaliser over the running print and the next value.
    std::uint64_t z = print ^ (with + 0x9E3779B97F4A7C15ull + (print << 6) + (print >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t AnnoCellPlacement::printOf(const QRectF &box)
{
    std::uint64_t print = 0;
    for (const double v : {box.x(), box.y(), box.width(), box.height()}) {
        std::uint64_t bits = 0;
        static_assert(sizeof(bits) == sizeof(v));
        // The raw bits are hashed, so any change in a coordinate counts, however small.
        std::memcpy(&bits, &v, sizeof(bits));
        print = mix(print, bits);
    }
    return print;
}

// A fingerprint of what lies around the region. The bucket form is coarse: a box sharing a bucket
// with the region changes it even without meeting the region.
std::uint64_t AnnoCellPlacement::Print(const QRectF &region) const
{
    if (!region.isValid())
        return 0;
    std::uint64_t print = mix(0, m_boxes.size() > 0 ? 1 : 0);
    for (const std::uint32_t i : m_large)
        if (meet(m_boxes[i], region))
            print = mix(print, printOf(m_boxes[i]));
    const double x0 = std::floor(region.left() / kBucket), x1 = std::floor(region.right() / kBucket);
    const double y0 = std::floor(region.top() / kBucket), y1 = std::floor(region.bottom() / kBucket);
    // A region of more buckets than there are boxes: by the boxes themselves.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > double(m_boxes.size())) {
        for (const QRectF &box : Near(region))
            print = mix(print, printOf(box));
        return mix(print, 2);
    }
    for (int by = int(y0); by <= int(y1); ++by) {
        for (int bx = int(x0); bx <= int(x1); ++bx) {
            const Bucket *bucket = findBucket(bx, by);
            // A missing bucket still mixes in a 0, so the position of the filled ones counts. A
            // bucket emptied by Truncate has print 0 too and looks the same as one never made.
            print = mix(print, bucket ? bucket->print : 0);
        }
    }
    return print;
}

void AnnoCellPlacement::Add(const QRectF &box)
{
    // Refused boxes take no index. Infinite or NaN edges could not be turned into bucket numbers.
    if (!box.isValid() || !std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right())
        || !std::isfinite(box.bottom()))
        return;
    const auto index = std::uint32_t(m_boxes.size());
    m_boxes.push_back(box);
    const double x0 = std::floor(box.left() / kBucket), x1 = std::floor(box.right() / kBucket);
    const double y0 = std::floor(box.top() / kBucket), y1 = std::floor(box.bottom() / kBucket);
    // A box over many buckets, or far off, is asked about at every question.
    if (x1 - x0 > kLargeBuckets || y1 - y0 > kLargeBuckets || std::abs(x0) > 1e6 || std::abs(y0) > 1e6) {
        m_large.push_back(index);
        return;
    }
    const std::uint64_t print = printOf(box);
    // Both ends are included: a box from x = 60 to 70 is listed in buckets 0 and 1.
    for (int by = int(y0); by <= int(y1); ++by) {
        for (int bx = int(x0); bx <= int(x1); ++bx) {
            Bucket &bucket = bucketAt(bx, by);
            bucket.boxes.push_back(index);
            bucket.print = mix(bucket.print, print);
        }
    }
}

// Takes back the latest additions until count boxes remain, but never the written ones.
void AnnoCellPlacement::Truncate(size_t count)
{
    count = std::max(count, m_written);
    if (count >= m_boxes.size())
        return;
    // The boxes go in the order they came: theirs are the last entries of every list.
    const auto drop = [count](std::vector<std::uint32_t> &list) {
        while (!list.empty() && list.back() >= count)
            list.pop_back();
    };
    drop(m_large);
    for (size_t i = count; i < m_boxes.size(); ++i) {
        const QRectF &box = m_boxes[i];
        const double x0 = std::floor(box.left() / kBucket), x1 = std::floor(box.right() / kBucket);
        const double y0 = std::floor(box.top() / kBucket), y1 = std::floor(box.bottom() / kBucket);
        // This test must match the one in Add, as it tells which boxes were put in buckets at all.
        if (x1 - x0 > kLargeBuckets || y1 - y0 > kLargeBuckets || std::abs(x0) > 1e6 || std::abs(y0) > 1e6)
            continue;
        for (int by = int(y0); by <= int(y1); ++by) {
            for (int bx = int(x0); bx <= int(x1); ++bx) {
                Bucket *found = const_cast<Bucket *>(findBucket(bx, by));
                // An earlier dropped box may have cleaned this bucket already, since drop removes
                // all the late entries together.
                if (!found || found->boxes.empty() || found->boxes.back() < count)
                    continue;
                Bucket &bucket = *found;
                drop(bucket.boxes);
                // A mixed print cannot be unmixed, so it is rebuilt from the kept boxes in their
                // old order, giving the value it had before the later additions.
                bucket.print = 0;
                for (const std::uint32_t kept : bucket.boxes)
                    bucket.print = mix(bucket.print, printOf(m_boxes[kept]));
            }
        }
    }
    // The boxes go last, because the loop above needs their edges to find their buckets.
    m_boxes.resize(count);
}

void AnnoCellPlacement::Look(const QRectF &region)
{
    // Grows one rectangle around all regions looked at since the last TakeLooked; a null rectangle
    // means none yet.
    m_looked = m_looked.isNull() ? region : m_looked.united(region);
}

QRectF AnnoCellPlacement::TakeLooked()
{
    const QRectF looked = m_looked;
    // Resetting to null lets the next Look start afresh instead of joining the old area.
    m_looked = QRectF();
    return looked;
}
