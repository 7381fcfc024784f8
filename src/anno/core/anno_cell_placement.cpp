// Self
#include "anno/core/anno_cell_placement.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

AnnoCellPlacement::AnnoCellPlacement(const std::vector<QRectF> &written)
{
    for (const QRectF &box : written)
        if (!box.isEmpty())
            Add(box);
    m_written = m_boxes.size();
}

template<class Visit> void AnnoCellPlacement::visit(const QRectF &region, Visit visit) const
{
    if (m_boxes.empty() || !region.isValid())
        return;
    ++m_query;
    if (m_seen.size() < m_boxes.size())
        m_seen.resize(m_boxes.size(), 0);
    const auto seen = [&](std::uint32_t i) {
        if (m_seen[i] == m_query)
            return true;
        m_seen[i] = m_query;
        return false;
    };
    for (const std::uint32_t i : m_large)
        if (!seen(i) && m_boxes[i].intersects(region) && !visit(i))
            return;
    const double x0 = std::floor(region.left() / kBucket), x1 = std::floor(region.right() / kBucket);
    const double y0 = std::floor(region.top() / kBucket), y1 = std::floor(region.bottom() / kBucket);
    // A region with more buckets than there are boxes is walked box by box instead.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > double(m_boxes.size())) {
        for (size_t i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i].intersects(region) && !visit(i))
                return;
        return;
    }
    for (int by = int(y0); by <= int(y1); ++by) {
        for (int bx = int(x0); bx <= int(x1); ++bx) {
            const auto found = m_buckets.find(keyOf(bx, by));
            if (found == m_buckets.end())
                continue;
            for (const std::uint32_t i : found->second)
                if (!seen(i) && m_boxes[i].intersects(region) && !visit(i))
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
    if (m_written == 0)
        return false;
    bool crosses = false;
    const QRectF span = QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    visit(span, [&](size_t i) {
        crosses = i < m_written && annogeometry::BoxCrosses(m_boxes[i], line);
        return !crosses;
    });
    return crosses;
}

double AnnoCellPlacement::Covered(const QRectF &box) const
{
    double covered = 0;
    visit(box, [&](size_t i) {
        const QRectF overlap = m_boxes[i].intersected(box);
        covered += overlap.width() * overlap.height();
        return true;
    });
    return covered;
}

std::vector<QRectF> AnnoCellPlacement::Near(const QRectF &region) const
{
    std::vector<size_t> found;
    visit(region, [&](size_t i) {
        found.push_back(i);
        return true;
    });
    std::sort(found.begin(), found.end());
    std::vector<QRectF> out;
    out.reserve(found.size());
    for (const size_t i : found)
        out.push_back(m_boxes[i]);
    return out;
}

void AnnoCellPlacement::Add(const QRectF &box)
{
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
    for (int by = int(y0); by <= int(y1); ++by)
        for (int bx = int(x0); bx <= int(x1); ++bx)
            m_buckets[keyOf(bx, by)].push_back(index);
}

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
        if (x1 - x0 > kLargeBuckets || y1 - y0 > kLargeBuckets || std::abs(x0) > 1e6 || std::abs(y0) > 1e6)
            continue;
        for (int by = int(y0); by <= int(y1); ++by)
            for (int bx = int(x0); bx <= int(x1); ++bx)
                if (const auto found = m_buckets.find(keyOf(bx, by)); found != m_buckets.end())
                    drop(found->second);
    }
    m_boxes.resize(count);
}

void AnnoCellPlacement::Look(const QRectF &region)
{
    m_looked = m_looked.isNull() ? region : m_looked.united(region);
}

QRectF AnnoCellPlacement::TakeLooked()
{
    const QRectF looked = m_looked;
    m_looked = QRectF();
    return looked;
}
