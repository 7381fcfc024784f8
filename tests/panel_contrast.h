#pragma once

// Qt
#include <QColor>
#include <QImage>
#include <QRect>
// std
#include <algorithm>
#include <cmath>
#include <vector>

// How readable a row of a result panel is as painted: the contrast ratio (1 to 21) between the
// row's backdrop, the median luminance of its pixels, and its letters, the pixel farthest from
// that luminance. 4.5 is the least for text to read; black letters on a dark grey halo give
// about 1.6. 0 for a row outside the picture.
namespace panelcontrast {

inline double luminance(QRgb rgb)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

inline double rowTextContrast(const QImage &shot, const QRect &row)
{
    const QRect inside = row.intersected(shot.rect());
    if (inside.isEmpty())
        return 0;
    std::vector<double> values;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            values.push_back(luminance(shot.pixel(x, y)));
    std::vector<double> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double backdrop = sorted[sorted.size() / 2];
    const double letters = *std::max_element(values.begin(), values.end(), [&](double a, double b) {
        return std::abs(a - backdrop) < std::abs(b - backdrop);
    });
    return (std::max(backdrop, letters) + 0.05) / (std::min(backdrop, letters) + 0.05);
}

} // namespace panelcontrast
