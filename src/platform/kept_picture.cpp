#include "platform/kept_picture.h"

// std
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <vector>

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
    const qint64 bytes = bytesOf(image) + runs.bytes();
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
    const qint64 bytes = bytesOf(image) + runs.bytes();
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
    m_image = std::move(image);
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

namespace {

// One row's pass of the print: lanes (two SSE2 registers of two 64-bit lanes each) take 32
// bytes at a step. Each 16-byte block is mixed with a key that moves on at every block, its
// halves multiplied (32 x 32 -> 64 bits) and added together with the block's words crossed
// over; two blocks that trade places, or equal blocks at other places, so print otherwise. Two
// 64-bit multiplies per lane and word made the print, not the reading, the cost of a repaint
// that copies back what was kept over a cut (a fragment filling the cell at a high zoom).
struct PrintLanes {
    __m128i acc[2];
    __m128i key[2];
    [[gnu::always_inline]] void block(int i, __m128i v)
    {
        const __m128i k = _mm_xor_si128(v, key[i]);
        key[i] = _mm_add_epi64(key[i], _mm_set1_epi64x(qint64(0x9E3779B97F4A7C15ULL)));
        acc[i] = _mm_add_epi64(acc[i], _mm_mul_epu32(k, _mm_srli_epi64(k, 32)));
        acc[i] = _mm_add_epi64(acc[i], _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    // After every row: each lane through a bijection (shift-xor, a constant, an odd multiply),
    // so that rows count in their order and a sum of one row cannot undo another's.
    [[gnu::always_inline]] void scramble()
    {
        const __m128i prime = _mm_set1_epi32(int(0x9E3779B1U));
        for (__m128i &a : acc) {
            const __m128i x = _mm_xor_si128(_mm_xor_si128(a, _mm_srli_epi64(a, 47)),
                                            _mm_set1_epi64x(qint64(0xC2B2AE3D27D4EB4FULL)));
            const __m128i lo = _mm_mul_epu32(x, prime);
            const __m128i hi = _mm_mul_epu32(_mm_srli_epi64(x, 32), prime);
            a = _mm_add_epi64(lo, _mm_slli_epi64(hi, 32));
        }
    }
};

} // namespace

// Also built with the VEX encoding, chosen where the processor has it: after the C library's
// wide copies, the older encoding of the same instructions waits on the registers' upper
// halves and ran three times slower than the scalar print it replaced.
[[gnu::target_clones("avx2", "default")]] KeptPicture::Print pixelPrint(const QImage &image, const QRect &r)
{
    PrintLanes lanes {{_mm_set_epi64x(qint64(0x9E3779B185EBCA87ULL), qint64(0xC2B2AE3D27D4EB4FULL)),
                       _mm_set_epi64x(0, qint64(0x165667B19E3779F9ULL))},
                      {_mm_set_epi64x(qint64(0x27D4EB2F165667C5ULL), qint64(0x85EBCA77C2B2AE63ULL)),
                       _mm_set_epi64x(qint64(0x94D049BB133111EBULL), qint64(0xBF58476D1CE4E5B9ULL))}};
    if (!r.isEmpty()) {
        const size_t bytes = size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar *row = image.constScanLine(y) + size_t(r.left()) * 4;
            size_t at = 0;
            for (; at + 32 <= bytes; at += 32) {
                lanes.block(0, _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at)));
                lanes.block(1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at + 16)));
            }
            if (at + 16 <= bytes) {
                lanes.block(0, _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at)));
                at += 16;
            }
            for (; at < bytes; at += 4) {
                quint32 pixel;
                std::memcpy(&pixel, row + at, 4);
                lanes.block(1, _mm_cvtsi32_si128(int(pixel)));
            }
            lanes.scramble();
        }
    }
    KeptPicture::Print print;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(print.data()), lanes.acc[0]);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(print.data() + 2), lanes.acc[1]);
    return print;
}

} // namespace platform
