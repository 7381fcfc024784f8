#pragma once

// Qt
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QTransform>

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

private:
    friend class QPainterGraphics;
    // Keeps image (premultiplied, device pixels) at `at` for key under placement; false,
    // nothing kept, when it alone is over the budget.
    bool keep(const QByteArray &key, QImage image, QPoint at, const QTransform &placement);

    QByteArray m_key;
    QImage m_image;      // null for a picture that drew nothing
    QPoint m_at;         // device position of the image's top-left pixel
    QTransform m_placement; // the painter's transform it was drawn under
    quint64 m_lastUse = 0;
    bool m_kept = false;
};

} // namespace platform
