/*
 * Shrinks a cell's picture to thumbnail size. Large pictures are sampled directly from their scan
 * lines, at positions worked out once per axis, and averaged; pictures less than twice the target
 * in either direction are converted and smoothly scaled by Qt. Both paths end in the same RGB
 * format.
 */
#include "view/layout/thumb_picture.h"

// std
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace thumbpicture {

namespace {

// Where the samples of each output pixel lie along one axis: `n` points spread evenly over the
// pixel's share [i * from / to, (i + 1) * from / to) of the source.
struct Axis {
    int n = 1;
    std::vector<int> at; // to x n source positions

    Axis(int from, int to)
    {
        const double box = double(from) / to;
        // A ratio of 40 is cut to 2 samples: with 400 source pixels for 10, output pixel 0 reads
        // positions 10 and 30, pixel 1 reads 50 and 70.
        n = std::clamp(int(std::ceil(box)), 1, kSamplesPerAxis);
        at.resize(size_t(to) * size_t(n));
        for (int i = 0; i < to; ++i)
            for (int s = 0; s < n; ++s)
                at[size_t(i) * size_t(n) + size_t(s)] = std::clamp(int((i + (s + 0.5) / n) * box), 0, from - 1);
    }
};

} // namespace

QImage reduce(const QImage &picture, const QList<QRgb> &colorTable, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QImage::Format format = picture.format();
    const bool indexed = format == QImage::Format_Indexed8;
    if (!indexed && format != QImage::Format_Grayscale8 && format != QImage::Format_RGB888)
        return QImage();
    if (picture.width() < 2 * size.width() || picture.height() < 2 * size.height()) {
        // Small enough to convert whole.
        QImage source = picture;
        // The local image shares its data with the caller's until this call detaches it, so the
        // caller's picture keeps its own table.
        if (indexed && colorTable.size() == 256 && source.colorTable() != colorTable)
            source.setColorTable(colorTable);
        return source.convertToFormat(QImage::Format_RGB32)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The colour of each byte value of a one-sample picture.
    std::array<QRgb, 256> colours {};
    // Indices beyond a short colour table fall back to grey, so any byte value can be looked up.
    for (int v = 0; v < 256; ++v)
        colours[size_t(v)] = indexed && v < colorTable.size() ? colorTable[v] : qRgb(v, v, v);
    const Axis across(picture.width(), size.width());
    const Axis down(picture.height(), size.height());
    // Both ratios are at least 2 here, so this is 2 * 2 = 4, and a channel sum stays within 4 *
    // 255 = 1020.
    const int count = across.n * down.n;
    QImage out(size, QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image.
    if (out.isNull())
        return QImage();
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < down.n; ++sy) {
                const uchar *line = picture.constScanLine(down.at[size_t(y) * size_t(down.n) + size_t(sy)]);
                for (int sx = 0; sx < across.n; ++sx) {
                    const int column = across.at[size_t(x) * size_t(across.n) + size_t(sx)];
                    if (format == QImage::Format_RGB888) {
                        const uchar *p = line + 3 * column;
                        r += p[0];
                        g += p[1];
                        b += p[2];
                    } else {
                        const QRgb c = colours[line[column]];
                        r += qRed(c);
                        g += qGreen(c);
                        b += qBlue(c);
                    }
                }
            }
            // Rounded to the nearest.
            row[x] = qRgb((r + count / 2) / count, (g + count / 2) / count, (b + count / 2) / count);
        }
    }
    return out;
}

} // namespace thumbpicture
