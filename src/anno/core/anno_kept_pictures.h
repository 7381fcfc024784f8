#pragma once

// The pictures containers keep of their annotations between paints (anno_container_draw.cpp).
// Private to the container's sources. User-interface thread only, as painting is.
// std
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>
// Qt
#include <QByteArray>
#include <QRectF>
// Local
#include "platform/kept_picture.h"

class CAnno;
namespace platform {
class Graphics;
}
class CAnnoContainer;

struct AnnoKeptPictures {
    struct Entry {
        QByteArray lastKey;           // the paint key of the last paint
        platform::KeptPicture body; // the lines, shapes and handles, in the annotation's turn
        // Its labels as the last drawing under lastKey left them, painted after every
        // annotation's lines (so they can be painted again while the body is blended from its
        // picture), and their picture.
        std::vector<std::function<void(platform::Graphics &)>> labelPaints;
        platform::KeptPicture labels;
        quint64 pass = 0;             // the last drawing pass that drew it
        // Where its labels looked for room on the cell when it was last drawn, a print of what
        // the cell held there then (AnnoCellPlacement::Print), and what it put there (its labels,
        // its texts that stay), which a paint from its pictures puts again. A change of the
        // drawing or of what the cell holds there counts a placing more, which its key holds.
        QByteArray lastFigure;
        quint64 placing = 0;
        QRectF looked;
        std::uint64_t lookedPrint = 0;
        std::vector<QRectF> placedBoxes;
        size_t hiddenLabels = 0; // its labels that found no room whole and clear
    };
    static constexpr quint64 kKeptPasses = 16; // passes the pictures of an undrawn annotation stay
    // By annotation. The pictures of an annotation not drawn for a few passes go, so the address
    // of a deleted annotation does not stay here long; were it used again by another, that
    // one's key would have to equal the old one's to draw from its pictures.
    std::unordered_map<const CAnno *, std::unique_ptr<Entry>> entries;
    // The pictures blended one after another, as one (the panels of analyses side by side).
    platform::KeptPictureGroups groups;
    quint64 pass = 0;

    // The pictures of a container, made on first use; forget drops them with the container.
    static AnnoKeptPictures &of(const CAnnoContainer *container);
    static void forget(const CAnnoContainer *container);
};
