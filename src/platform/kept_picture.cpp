#include "platform/kept_picture.h"

// std
#include <algorithm>
#include <limits>
#include <vector>
// xxHash (the state on the stack needs its layout)
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace platform {

namespace {

struct Budget {
    std::vector<KeptPicture *> pictures;
    qint64 bytes = 0;
    quint64 clock = 0;
};

// Never destroyed: the pictures are held by objects with lives of their own (the containers'
// tables, statics of other files, windows Qt tears down late), and a picture cleared at exit
// after the budget had gone would write into freed memory.
Budget &budget()
{
    static Budget *const b = new Budget;
    return *b;
}

qint64 bytesOf(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.sizeInBytes());
}

} // namespace

KeptPicture::~KeptPicture()
{
    clear();
}

qint64 KeptPicture::keptBytes()
{
    return budget().bytes;
}

quint64 KeptPicture::useClock()
{
    return budget().clock;
}

bool KeptPicture::hasRoomFor(qint64 bytes)
{
    return budget().bytes + bytes <= kBudgetBytes;
}

void KeptPicture::clear()
{
    m_over = false;
    m_box = QRect();
    m_boxKey.clear();
    m_clip.reset();
    if (!m_kept)
        return;
    Budget &b = budget();
    b.bytes -= heldBytes();
    std::erase(b.pictures, this);
    m_kept = false;
    m_group = false;
    m_key.clear();
    m_image = QImage();
    m_runs = LayerRuns();
    m_size = QSize();
}

void KeptPicture::touch()
{
    m_lastUse = ++budget().clock;
}

bool KeptPicture::refused(const QByteArray &key) const
{
    return m_refusedKey == key && budget().bytes + m_refusedBytes > kBudgetBytes;
}

qint64 KeptPicture::heldBytes() const
{
    return bytesOf(m_image) + m_runs.bytes();
}

bool KeptPicture::keep(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, quint64 inUseAfter,
                       LayerRuns runs)
{
    // Before clear(), which leaves the use: pictures last shown before this one was are stale
    // beside it; beside one never shown, all are.
    const quint64 staleBefore = m_lastUse ? m_lastUse : std::numeric_limits<quint64>::max();
    clear();
    const qint64 bytes = (runs.runs.empty() ? bytesOf(image) : 0) + runs.bytes();
    Budget &b = budget();
    // None a paint still uses makes room: were the pictures of one paint more than the budget,
    // each would push out another, to be drawn and kept again at every paint. The picture that
    // finds no room is not kept.
    // A group's picture, made of pictures kept besides, gives way to any other first.
    const auto unused = [inUseAfter](const KeptPicture *p) { return p->m_group || p->m_lastUse <= inUseAfter; };
    qint64 freeable = 0;
    for (const KeptPicture *p : b.pictures)
        if (unused(p))
            freeable += p->heldBytes();
    if (bytes > kBudgetBytes || b.bytes - freeable + bytes > kBudgetBytes) {
        m_refusedKey = key;
        m_refusedBytes = bytes;
        return false;
    }
    m_refusedKey.clear();
    // First the stale pictures, least lately shown first (another image's, a closed view's).
    // Then the one shown most lately of the rest: those are pictures the paints show in turn
    // with this one, and the one shown last waits longest for its turn; the least lately shown
    // of them would be the next this very paint needs, pushed out to push out the one after it,
    // round after round (a point dragged in a cell of more pictures than the budget holds).
    while (b.bytes + bytes > kBudgetBytes) {
        KeptPicture *stale = nullptr;
        KeptPicture *latest = nullptr;
        for (KeptPicture *p : b.pictures) {
            if (!unused(p))
                continue;
            if (p->m_group) {
                stale = p;
                break;
            }
            if (p->m_lastUse < staleBefore) {
                if (!stale || p->m_lastUse < stale->m_lastUse)
                    stale = p;
            } else if (!latest || p->m_lastUse > latest->m_lastUse) {
                latest = p;
            }
        }
        KeptPicture *const going = stale ? stale : latest;
        if (!going)
            break;
        going->clear();
    }
    hold(key, std::move(image), at, placement, std::move(runs), bytes);
    return true;
}

bool KeptPicture::keepGroup(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, LayerRuns runs)
{
    clear();
    const qint64 bytes = (runs.runs.empty() ? bytesOf(image) : 0) + runs.bytes();
    // Only in room no other picture needs: the group's members are kept besides.
    if (!hasRoomFor(bytes))
        return false;
    hold(key, std::move(image), at, placement, std::move(runs), bytes);
    m_group = true;
    return true;
}

void KeptPicture::hold(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, LayerRuns runs,
                       qint64 bytes)
{
    Budget &b = budget();
    m_key = key;
    m_size = image.size();
    // Its runs hold every pixel that is not transparent: the image would only double them.
    m_image = runs.runs.empty() ? std::move(image) : QImage();
    m_runs = std::move(runs);
    m_at = at;
    m_placement = placement;
    m_kept = true;
    b.bytes += bytes;
    b.pictures.push_back(this);
    touch();
}

bool KeptPicture::keepOver(const QByteArray &key, QImage after, const QRect &box, const QTransform &placement,
                           const std::optional<QPainterPath> &clip, const Print &under, quint64 inUseAfter)
{
    if (!keep(key, std::move(after), box.topLeft(), placement, inUseAfter))
        return false;
    m_over = true;
    m_under = under;
    m_box = box;
    m_clip = clip;
    return true;
}

KeptPicture::Print pixelPrint(const QImage &image, const QRect &r)
{
    // The rows one after another, as if they lay so in memory: equal pixels print alike wherever
    // they lie, and rows or runs that trade places print otherwise.
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_64bits_reset(&state);
    if (!r.isEmpty()) {
        const size_t bytes = size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            XXH3_64bits_update(&state, image.constScanLine(y) + size_t(r.left()) * 4, bytes);
    }
    return XXH3_64bits_digest(&state);
}

} // namespace platform
