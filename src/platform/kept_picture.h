#pragma once

// std
#include <memory>
#include <optional>
#include <vector>
// Qt
#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QTransform>
// Local
#include "platform/layer_blend.h"

namespace platform {

// A picture a surface drew for its caller and blends again instead of drawing anew while the
// caller's key and the surface's placement stay the same (QPainterGraphics::drawKept). The
// caller owns it; what it holds counts against one budget for all kept pictures, and the
// pictures used least lately give way when a new one would pass it. User-interface thread
// only, as painting is.
class KeptPicture
{
public:
    KeptPicture() = default;
    ~KeptPicture();
    KeptPicture(const KeptPicture &) = delete;
    KeptPicture &operator=(const KeptPicture &) = delete;

    // Whether the picture drawn under key is here.
    bool holds(const QByteArray &key) const { return m_kept && m_key == key; }
    // Marks the picture used now: the budget lets the pictures used least lately go first.
    void touch();
    void clear();
    // Bytes held by all kept pictures together, and the most they may hold.
    static qint64 keptBytes();
    static constexpr qint64 kBudgetBytes = 96LL * 1024 * 1024;
    // The clock of the uses (touch): pictures used after a value it had are in use since then.
    static quint64 useClock();
    // The budget holds this many bytes more without pushing any picture out.
    static bool hasRoomFor(qint64 bytes);
    // The picture under key found no room at its last try, and would find none now.
    bool refused(const QByteArray &key) const;

    // A fingerprint of pixels (a 64-bit hash): equal for equal pixels; different pixels print
    // alike only by a collision of the hash.
    using Print = quint64;

private:
    friend class QPainterGraphics;
    // Keeps image (premultiplied, device pixels) at `at` for key under placement, by its runs
    // (layerRuns) where it has them, else whole, pictures used at or before inUseAfter giving
    // way; false, nothing kept (refused), when those free too little.
    bool keep(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, quint64 inUseAfter,
              LayerRuns runs = {});
    // Keeps the picture of a group of kept pictures (KeptPictureGroups), in room the budget has
    // free: it pushes none out, and any other pushes it out first.
    bool keepGroup(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, LayerRuns runs);
    void hold(const QByteArray &key, QImage image, QPoint at, const QTransform &placement, LayerRuns runs, qint64 bytes);
    qint64 heldBytes() const;
    // Keeps the device pixels a drawing left in box (drawKeptOver), drawn over pixels that
    // printed `under`.
    bool keepOver(const QByteArray &key, QImage after, const QRect &box, const QTransform &placement,
                  const std::optional<QPainterPath> &clip, const Print &under, quint64 inUseAfter);

    QByteArray m_key;
    // The picture's pixels where it has no runs (a small one), and those a drawKeptOver copies
    // back; null for a picture that drew nothing or that its runs hold: a figure's picture is
    // mostly transparent, and held whole it took its box's area in memory besides its runs.
    QImage m_image;
    LayerRuns m_runs;       // the picture by its runs (drawKept)
    QSize m_size;           // of the picture, in device pixels
    QPoint m_at;            // device position of the picture's top-left pixel
    QTransform m_placement; // the painter's transform it was drawn under
    quint64 m_lastUse = 0;
    bool m_kept = false;
    bool m_group = false; // a group's picture (keepGroup)
    // Drawn over the pixels it read (drawKeptOver): m_image replaces the device pixels of m_box
    // while those print m_under.
    bool m_over = false;
    Print m_under {};
    QRect m_box;
    std::optional<QPainterPath> m_clip; // the surface's clip it was drawn under
    // The key whose drawing covered m_box at its last paint, before a picture is kept of it.
    QByteArray m_boxKey;
    QTransform m_boxPlacement;
    // The key and size of the last picture that found no room.
    QByteArray m_refusedKey;
    qint64 m_refusedBytes = 0;
};

// Kept pictures a surface blends one after another with nothing drawn between them, kept as one
// picture (QPainterGraphics::beginKeptGroups): where they overlap (the result panels of analyses side by
// side), a device pixel is blended once, not once per picture. The same pixels but for
// rounding. The caller owns it; a paint's groups are told apart by their order in the paint.
class KeptPictureGroups
{
public:
    KeptPictureGroups() = default;
    KeptPictureGroups(const KeptPictureGroups &) = delete;
    KeptPictureGroups &operator=(const KeptPictureGroups &) = delete;

    // Groups blended from their one picture so far.
    quint64 blendedWhole() const { return m_blendedWhole; }

private:
    friend class QPainterGraphics;
    // The members as one, under their keys and places in their order; by the groups' order in
    // the paint.
    std::vector<std::unique_ptr<KeptPicture>> m_groups;
    quint64 m_blendedWhole = 0;
};

// The print of the pixels of a 32-bit image within r (which must lie inside it).
KeptPicture::Print pixelPrint(const QImage &image, const QRect &r);

} // namespace platform
