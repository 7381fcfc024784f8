/*
 * Runs filters over an image's samples in place and remembers the outcome, so that an equal buffer
 * with the same filters gets a copy instead of a new run. A call hashes the unfiltered samples,
 * looks for a matching entry in one shared deque, and on a miss filters the buffer and stores its
 * bytes. The deque is ordered by last use, front first, and trimmed from the back.
 */
#include "view/cell/filtered_image_cache.h"

// Qt
#include <QHashFunctions>
#include <QImage>
// std
#include <algorithm>
#include <deque>
#include <vector>
// Local
#include "model/image_filters.h"

namespace filteredimage {
namespace {

struct Entry {
    QList<int> filters;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype rowBytes = 0;
    // Two hashes of the unfiltered samples with different seeds: one 64-bit hash alone could
    // let two windows of one image share a result.
    size_t hashA = 0;
    // Both hashes must match for a hit; the samples themselves are not compared.
    size_t hashB = 0;
    std::vector<uint8_t> filtered;
};

// At most this many results and bytes; the oldest go first.
constexpr std::size_t kMaxEntries = 8;
constexpr std::size_t kMaxBytes = std::size_t(96) << 20;

std::deque<Entry> &entries()
{
    static std::deque<Entry> cache;
    return cache;
}

int channelsOf(const QImage &image)
{
    // 0 marks a format the filters are not run on.
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 1;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return 4;
    default:
        return 0;
    }
}

} // namespace

bool ApplyCached(const QList<int> &filters, QImage &buffer)
{
    const int channels = channelsOf(buffer);
    if (filters.isEmpty() || buffer.isNull() || channels == 0)
        return filters.isEmpty();
    const auto bytes = std::size_t(buffer.sizeInBytes());
    const uchar *samples = buffer.constBits();
    // Hash before filtering, because the filters overwrite these bytes. Row padding is included.
    const size_t hashA = qHashBits(samples, bytes, 0x5a17);
    const size_t hashB = qHashBits(samples, bytes, 0x91c3);
    std::deque<Entry> &cache = entries();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->filters == filters && it->size == buffer.size() && it->format == buffer.format()
            && it->rowBytes == buffer.bytesPerLine() && it->hashA == hashA && it->hashB == hashB) {
            // Size, format and row length are equal here, so the bytes fit exactly. An indexed
            // buffer keeps its own colour table.
            std::copy(it->filtered.begin(), it->filtered.end(), buffer.bits());
            // The latest used goes to the front.
            std::rotate(cache.begin(), it, it + 1);
            return true;
        }
    }
    bool known = true;
    // Apply stands left of &&, so an unknown code does not stop the later ones.
    for (int code : filters)
        known = imagefilter::Apply(code, buffer.bits(), buffer.width(), buffer.height(), int(buffer.bytesPerLine()),
                                   channels)
            && known;
    Entry entry {filters, buffer.size(), buffer.format(), buffer.bytesPerLine(), hashA, hashB,
                 std::vector<uint8_t>(buffer.constBits(), buffer.constBits() + bytes)};
    cache.push_front(std::move(entry));
    std::size_t total = 0;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        total += it->filtered.size();
        // With results of 40 MiB the total reaches 120 at the third, which goes with all behind
        // it. A single result above the limit is not kept either.
        if (std::size_t(it - cache.begin()) >= kMaxEntries || total > kMaxBytes) {
            cache.erase(it, cache.end());
            break;
        }
    }
    return known;
}

int CachedCount()
{
    return int(entries().size());
}

void Clear()
{
    entries().clear();
}

} // namespace filteredimage
