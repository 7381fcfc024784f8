#include "platform/kept_picture.h"

// std
#include <algorithm>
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

void KeptPicture::clear()
{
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

bool KeptPicture::keep(const QByteArray &key, QImage image, QPoint at, const QTransform &placement)
{
    clear();
    const qint64 bytes = bytesOf(image);
    if (bytes > kBudgetBytes)
        return false;
    Budget &b = budget();
    // The pictures used least lately make room.
    while (b.bytes + bytes > kBudgetBytes && !b.pictures.empty()) {
        const auto oldest = std::min_element(b.pictures.begin(), b.pictures.end(),
                                             [](const KeptPicture *x, const KeptPicture *y) {
                                                 return x->m_lastUse < y->m_lastUse;
                                             });
        (*oldest)->clear();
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

} // namespace platform
