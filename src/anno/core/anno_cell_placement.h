#pragma once

// std
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>
// Qt
#include <QLineF>
#include <QRectF>

// What is written on a cell in the paint in progress, as its value labels find room: first what
// the cell writes on itself (corner lines, markers, scale bar, marks), then every value label of
// every annotation as it is placed. A label keeps off all of it, and its leader off what the cell
// writes; a label that finds no room clear of it is not shown, and counted here as hidden. The container's drawing pass owns one (CAnnoContainer::Draw); its annotations reach it
// through the view record.
//
// Display pixels. Boxes are kept in buckets of a grid, so that a question about a box costs what
// lies about it, not what the cell holds.
class AnnoCellPlacement {
public:
    explicit AnnoCellPlacement(const std::vector<QRectF> &written = {});

    // A box meets what is written or placed (edges that only touch do not meet).
    bool Meets(const QRectF &box) const;
    // The segment crosses what the cell writes on itself.
    bool CrossesWritten(const QLineF &line) const;
    // How much of the box what is written or placed covers: the overlaps in square pixels, each
    // weighed by 1 + 20 s² where s is the share it takes of the larger part of either box (a box
    // hidden whole weighs 21 times its area), counted until the sum reaches `enough`.
    double Covered(const QRectF &box, double enough = HUGE_VAL) const;
    // Whether at least `count` written and placed boxes meet `region` (at the cost of as many).
    bool HoldsAtLeast(const QRectF &region, size_t count) const;
    // How many times Covered was asked: the work of the searches, counted.
    std::uint64_t Questions() const { return m_questions; }
    // The written and placed boxes that meet `region`, in the order they came.
    std::vector<QRectF> Near(const QRectF &region) const;
    // A print of what is written and placed about `region`: two paints that hold the same there
    // give the same print (and two that do not, almost surely different ones), at the cost of the
    // region's buckets rather than of its boxes.
    std::uint64_t Print(const QRectF &region) const;

    void Add(const QRectF &box);
    // Forgets the boxes added after the first `count` (a paint that lays its labels out again).
    void Truncate(size_t count);
    size_t Count() const { return m_boxes.size(); }
    const QRectF &At(size_t i) const { return m_boxes[i]; }

    // The value labels left out of the paint for want of room, so far.
    void Hide(size_t count = 1) { m_hidden += count; }
    size_t Hidden() const { return m_hidden; }
    // Forgets the hidden labels counted after the first `count` (as Truncate the boxes).
    void ForgetHiddenAfter(size_t count) { m_hidden = std::min(m_hidden, count); }

    // What the annotation being drawn looked at to place its labels (the regions whose boxes
    // decided its places), united, since the last TakeLooked.
    void Look(const QRectF &region);
    QRectF TakeLooked();

private:
    static constexpr double kBucket = 64;
    static constexpr double kLargeBuckets = 16;
    template<class Visit> void visit(const QRectF &region, Visit visit) const;
    static std::int64_t keyOf(int bx, int by) { return (std::int64_t(bx) << 32) ^ std::uint32_t(by); }

    std::vector<QRectF> m_boxes;
    size_t m_written = 0;
    size_t m_hidden = 0;
    struct Bucket {
        std::vector<std::uint32_t> boxes;
        std::uint64_t print = 0; // of its boxes, in order
    };
    static std::uint64_t printOf(const QRectF &box);
    static std::uint64_t mix(std::uint64_t print, std::uint64_t with);
    // The buckets of a screen's reach from the cell's corner in an array, the rest by key.
    static constexpr int kDenseFirst = -8, kDenseSide = 80;
    const Bucket *findBucket(int bx, int by) const
    {
        const int dx = bx - kDenseFirst, dy = by - kDenseFirst;
        if (dx >= 0 && dx < kDenseSide && dy >= 0 && dy < kDenseSide)
            return m_dense.empty() ? nullptr : &m_dense[size_t(dy * kDenseSide + dx)];
        return findFarBucket(bx, by);
    }
    const Bucket *findFarBucket(int bx, int by) const;
    Bucket &bucketAt(int bx, int by);
    std::vector<Bucket> m_dense;
    std::unordered_map<std::int64_t, Bucket> m_buckets;
    std::vector<std::uint32_t> m_large;
    mutable std::vector<std::uint32_t> m_seen; // the query each box was last seen in
    mutable std::uint32_t m_query = 0;
    mutable std::uint64_t m_questions = 0;
    QRectF m_looked;
};
