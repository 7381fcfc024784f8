#pragma once

// std
#include <vector>
// Qt
#include <QPoint>

// The working copy of a free-hand stroke while it is moved: the stroke stays where it was
// until the release writes the moved copy back, so a drag that is abandoned changes nothing.
// Shared by the free line and the free-hand shutters, which keep one as a member.
class FreeHandTrack {
public:
    // At the press that selects the stroke.
    void Reset(const std::vector<QPoint> &points) { m_copy = points; }
    // The stroke moved by offset (image pixels, the total since the press).
    const std::vector<QPoint> &Moved(const std::vector<QPoint> &points, QPoint offset)
    {
        m_copy.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            m_copy[i] = points[i] + offset;
        return m_copy;
    }
    // At the release: as many points as the copy holds take its values.
    void Commit(std::vector<QPoint> &points) const
    {
        for (size_t i = 0; i < m_copy.size() && i < points.size(); ++i)
            points[i] = m_copy[i];
    }

private:
    std::vector<QPoint> m_copy;
};
