#pragma once

// std
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

// Sorts the numbers 0..n-1 by a strict weak order a part at a time, for work that must not hold
// its thread for long: short runs sorted whole, then merged in pairs, a merge stopping wherever
// the caller's step ends and going on from there at the next call.
class SteppedSort {
public:
    // Starts again over 0..n-1.
    void reset(std::size_t n)
    {
        m_order.resize(n);
        std::iota(m_order.begin(), m_order.end(), 0);
        m_spare.assign(n, 0);
        m_width = 0;
        m_pos = 0;
        m_merging = false;
    }
    // Sorts on until over() answers true (asked after each run or a few hundred merged
    // numbers). True once sorted.
    template<typename Less, typename Over> bool run(Less less, Over over)
    {
        const std::size_t n = m_order.size();
        for (;;) {
            if (m_width == 0) {
                if (m_pos >= n) {
                    m_width = kRun;
                    m_pos = 0;
                    continue;
                }
                const std::size_t end = std::min(m_pos + kRun, n);
                std::sort(m_order.begin() + std::ptrdiff_t(m_pos), m_order.begin() + std::ptrdiff_t(end), less);
                m_pos = end;
            } else {
                if (m_width >= n)
                    return true;
                if (m_pos >= n) {
                    m_order.swap(m_spare);
                    m_width *= 2;
                    m_pos = 0;
                    continue;
                }
                mergeSome(less);
            }
            if (over())
                return false;
        }
    }
    // The numbers in sorted order once run has answered true.
    const std::vector<int> &order() const { return m_order; }

private:
    static constexpr std::size_t kRun = 32;
    static constexpr std::size_t kMergeUnits = 256;

    // Merges the pair of runs at m_pos from m_order into m_spare, at most kMergeUnits numbers.
    template<typename Less> void mergeSome(Less less)
    {
        const std::size_t n = m_order.size();
        const std::size_t mid = std::min(m_pos + m_width, n);
        const std::size_t end = std::min(m_pos + 2 * m_width, n);
        if (!m_merging) {
            m_left = m_pos;
            m_right = mid;
            m_out = m_pos;
            m_merging = true;
        }
        const std::size_t stop = std::min(end, m_out + kMergeUnits);
        while (m_out < stop) {
            if (m_right < end && (m_left >= mid || less(m_order[m_right], m_order[m_left])))
                m_spare[m_out++] = m_order[m_right++];
            else
                m_spare[m_out++] = m_order[m_left++];
        }
        if (m_out == end) {
            m_merging = false;
            m_pos = end;
        }
    }

    std::vector<int> m_order, m_spare;
    std::size_t m_width = 0; // 0 while the runs are sorted; then the length of the runs merged
    std::size_t m_pos = 0;   // the first of the run (or pair of runs) in hand
    std::size_t m_left = 0, m_right = 0, m_out = 0;
    bool m_merging = false;
};
