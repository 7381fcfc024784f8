#pragma once

// Qt
#include <QImage>
// std
#include <algorithm>
#include <cstdlib>

namespace testdata {

// The largest difference of a colour channel between two pictures of one size: pictures blended
// from what was kept differ from those drawn anew by rounding only.
inline int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

} // namespace testdata
