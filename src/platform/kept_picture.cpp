#include "platform/kept_picture.h"

// std
#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

struct Budget {
    std::vector<KeptPicture *> pictures;
    qint64 bytes = 0;
    quint64 clock = 0;
};

Budget &budget()
{
    static Budget b;
    return b;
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

void KeptPicture::clear()
{
    m_over = false;
    m_box = QRect();
    m_boxKey.clear();
    m_clip.reset();
    if (!m_kept)
        return;
    Budget &b = budget();
    b.bytes -= bytesOf(m_image);
    std::erase(b.pictures, this);
    m_kept = false;
    m_key.clear();
    m_image = QImage();
}

void KeptPicture::touch()
{
    m_lastUse = ++budget().clock;
}

bool KeptPicture::refused(const QByteArray &key) const
{
    return m_refusedKey == key && budget().bytes + m_refusedBytes > kBudgetBytes;
}

bool KeptPicture::keep(const QByteArray &key, QImage image, QPoint at, const QTransform &placement,
                       quint64 inUseAfter)
{
    clear();
    const qint64 bytes = bytesOf(image);
    Budget &b = budget();
    // The pictures used least lately make room, but none a paint still uses: were the pictures
    // of one paint more than the budget, each would push out another, to be drawn and kept
    // again at every paint. The picture that finds no room is not kept.
    const auto unused = [inUseAfter](const KeptPicture *p) { return p->m_lastUse <= inUseAfter; };
    qint64 freeable = 0;
    for (const KeptPicture *p : b.pictures)
        if (unused(p))
            freeable += bytesOf(p->m_image);
    if (bytes > kBudgetBytes || b.bytes - freeable + bytes > kBudgetBytes) {
        m_refusedKey = key;
        m_refusedBytes = bytes;
        return false;
    }
    m_refusedKey.clear();
    while (b.bytes + bytes > kBudgetBytes) {
        KeptPicture *oldest = nullptr;
        for (KeptPicture *p : b.pictures)
            if (unused(p) && (!oldest || p->m_lastUse < oldest->m_lastUse))
                oldest = p;
        if (!oldest)
            break;
        oldest->clear();
    }
    m_key = key;
    m_image = std::move(image);
    m_at = at;
    m_placement = placement;
    m_kept = true;
    b.bytes += bytes;
    b.pictures.push_back(this);
    touch();
    return true;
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
    // Four lanes of 64-bit words, each word spread by a multiply and a rotation before it is
    // added (the round of the xxHash family), rows one after another; the lanes are
    // independent, so the multiplies overlap.
    constexpr quint64 kP1 = 0x9E3779B185EBCA87ULL, kP2 = 0xC2B2AE3D27D4EB4FULL;
    const auto round = [](quint64 acc, quint64 word) {
        acc += word * kP2;
        acc = (acc << 31) | (acc >> 33);
        return acc * kP1;
    };
    KeptPicture::Print lanes {kP1 + kP2, kP2, 0, quint64(0) - kP1};
    if (r.isEmpty())
        return lanes;
    const size_t bytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *row = image.constScanLine(y) + size_t(r.left()) * 4;
        size_t at = 0;
        for (; at + 32 <= bytes; at += 32) {
            quint64 w[4];
            std::memcpy(w, row + at, 32);
            lanes[0] = round(lanes[0], w[0]);
            lanes[1] = round(lanes[1], w[1]);
            lanes[2] = round(lanes[2], w[2]);
            lanes[3] = round(lanes[3], w[3]);
        }
        for (size_t lane = 0; at < bytes; at += 4, lane = (lane + 1) % 4) {
            quint32 w;
            std::memcpy(&w, row + at, 4);
            lanes[lane] = round(lanes[lane], w);
        }
    }
    return lanes;
}

} // namespace platform
