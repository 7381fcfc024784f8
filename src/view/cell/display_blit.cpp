#include "view/cell/display_blit.h"

// std
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where a stretch draws, and the source row under the centre of each destination row.
struct StretchRows {
    platform::Rect clip;
    int destTop = 0;
    double ky = 0;
    int topRow = 0; // first source row, counted from the top
    int row(int y) const { return topRow + int(std::floor((y - destTop + 0.5) * ky)); }
};

StretchRows stretchRowsOf(const QImage &target, const platform::Rect &dest, int srcHeight,
                          const platform::Rect &srcRect, const platform::Rect *clipRect)
{
    StretchRows rows;
    rows.clip = dest.intersected(platform::Rect(0, 0, target.width(), target.height()));
    if (clipRect)
        rows.clip = rows.clip.intersected(*clipRect);
    rows.destTop = dest.top;
    rows.ky = double(srcRect.height()) / dest.height();
    rows.topRow = srcHeight - srcRect.bottom;
    return rows;
}

} // namespace

std::vector<int> stretchedRows(const QImage &target, const platform::Rect &dest, int srcHeight,
                               const platform::Rect &srcRect, const platform::Rect *clipRect)
{
    std::vector<int> rows;
    if (srcHeight <= 0 || dest.isEmpty() || srcRect.isEmpty() || target.isNull() || target.depth() != 32)
        return rows;
    const StretchRows map = stretchRowsOf(target, dest, srcHeight, srcRect, clipRect);
    for (int y = map.clip.top; y < map.clip.bottom; ++y) {
        const int row = map.row(y);
        if (row >= 0 && row < srcHeight && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    }
    return rows;
}

bool stretchDisplayBuffer(QImage &target, const platform::Rect &dest, const DisplayBufferView &src,
                          const platform::Rect &srcRect, const platform::Rect *clipRect)
{
    if (!src.bits || src.width <= 0 || src.height <= 0 || dest.isEmpty() || srcRect.isEmpty() || target.isNull())
        return false;
    if (target.depth() != 32)
        return false;
    const StretchRows map = stretchRowsOf(target, dest, src.height, srcRect, clipRect);
    const platform::Rect &clip = map.clip;
    if (clip.isEmpty())
        return true;

    // Each destination pixel takes the source pixel under its centre.
    const double kx = double(srcRect.width()) / dest.width();
    std::vector<int> columns(size_t(clip.width()));
    for (int x = clip.left; x < clip.right; ++x) {
        const int c = srcRect.left + int(std::floor((x - dest.left + 0.5) * kx));
        columns[size_t(x - clip.left)] = (c >= 0 && c < src.width) ? c : -1;
    }

    QList<QRgb> gray;
    const QList<QRgb> *table = src.colorTable;
    if (src.samples == 1 && (!table || table->size() < 256)) {
        gray.resize(256);
        for (int i = 0; i < 256; ++i)
            gray[i] = qRgb(i, i, i);
        table = &gray;
    }
    const QRgb *lut = table ? table->constData() : nullptr;
    // The columns never go back, so those inside the buffer form one run; those outside it are
    // left as they are. One source pixel per target pixel (a smoothed picture drawn as it was
    // resampled): the run is of consecutive source columns, copied straight through the table.
    size_t runStart = 0, runEnd = columns.size();
    while (runStart < runEnd && columns[runStart] < 0)
        ++runStart;
    while (runEnd > runStart && columns[runEnd - 1] < 0)
        --runEnd;
    bool straight = runStart < runEnd;
    for (size_t i = runStart; straight && i < runEnd; ++i)
        straight = columns[i] == columns[runStart] + int(i - runStart);

    const auto sourceRow = [&map](int y) { return map.row(y); };
    // The bytes a row reads, from its first to its last column: a reduced picture skips source
    // rows, so the processor's prefetcher loses the track at every row; they are fetched one row
    // ahead instead.
    const size_t firstByte = runStart < runEnd ? size_t(columns[runStart]) * size_t(src.samples) : 0;
    const size_t lastByte = runStart < runEnd ? size_t(columns[runEnd - 1] + 1) * size_t(src.samples) : 0;
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int row = sourceRow(y);
        if (const int next = sourceRow(y + 1); y + 1 < clip.bottom && next != row && next >= 0 && next < src.height) {
            const uint8_t *ahead = src.bits + size_t(next) * src.stride;
            for (size_t b = firstByte; b < lastByte; b += 64)
                __builtin_prefetch(ahead + b);
        }
        if (row < 0 || row >= src.height)
            continue;
        const uint8_t *line = src.bits + size_t(row) * src.stride;
        QRgb *out = reinterpret_cast<QRgb *>(target.scanLine(y)) + clip.left;
        if (src.samples == 1 && straight) {
            const uint8_t *run = line + columns[runStart];
            QRgb *to = out + runStart;
            for (size_t i = 0; i < runEnd - runStart; ++i)
                to[i] = 0xFF000000u | lut[run[i]];
        } else if (src.samples == 1) {
            for (size_t i = runStart; i < runEnd; ++i)
                out[i] = 0xFF000000u | lut[line[columns[i]]];
        } else {
            for (size_t i = runStart; i < runEnd; ++i) {
                const uint8_t *p = line + size_t(columns[i]) * src.samples;
                out[i] = qRgb(p[0], p[1], p[2]);
            }
        }
    }
    return true;
}
