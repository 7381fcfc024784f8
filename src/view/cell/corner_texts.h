#pragma once

// The corner texts of CUIInstanceBase as they are taken down and kept between paints
// (ui_instance_base_texts.cpp), and the placement of what is written on the cell. Private to
// the cell's sources.
// Qt
#include <QColor>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
// std
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
// Local
#include "platform/graphics.h"
#include "platform/kept_picture.h"
#include "view/cell/cell_text_layout.h"
#include "view/cell/ui_instance_base.h"

struct CUIInstanceBase::ShadowText {
    QPoint at;
    QColor text;
    QColor outline;
    QString line;
    platform::Font font;
    unsigned align = 0;
    QRect hover; // a hovered overlay item's rectangle, filled with hoverColour under the text
    QColor hoverColour;
};

// The sizes of the texts the cells measured in their overlay font: a paint measures only what
// has not been measured in that font on that measurer (a changed value).
class CornerTextExtents {
public:
    QSize of(const platform::Graphics &g, const platform::Font &font, const QString &text);

private:
    // By font, the one used last first: a screen's cells share one, a cell of another size or
    // the real-size window has its own.
    struct Sizes {
        platform::Font font;
        QHash<QString, QSize> sizes;
    };
    const platform::TextMeasurer *m_measurer = nullptr;
    std::vector<Sizes> m_fonts;
};

// A layout of the corner lines with what it was made of: a paint takes it as it is while that
// stays the same (the lines' attributes and sizes, the cell's size, the markers and the bar).
struct KeptCornerLayout {
    platform::Rect area;
    std::array<celltext::Corner, 4> corners;
    std::vector<QRect> fixed;
    int side = 0;
    int closeWidth = 0;
    std::vector<std::vector<QRect>> bar;
    celltext::Layout layout;
};

// A picture of each corner line with its dark rim, by what it shows and where (its text, anchor,
// font and colours): blended over the image while the line stays, drawn anew where it changed.
class CornerLinePictures {
public:
    platform::KeptPicture &of(const QByteArray &key);

private:
    struct Entry {
        std::unique_ptr<platform::KeptPicture> picture;
        quint64 used = 0;
    };
    struct Hash {
        size_t operator()(const QByteArray &key) const { return qHash(key); }
    };
    std::unordered_map<QByteArray, Entry, Hash> m_entries;
    quint64 m_clock = 0;
};

// What the cells keep of their corner lines from one paint to the next. Shared by every cell: a
// wheel notch shows another cell, whose lines are those of the last one but its image number.
// User-interface thread only.
struct CornerTextMemory {
    CornerTextExtents extents;
    // The layouts of the cells painted last, the latest first (a page of a 4 x 4 grid).
    std::vector<KeptCornerLayout> layouts;
    CornerLinePictures pictures;

    static CornerTextMemory &instance();
};

// What the cell writes on itself where it stands, laid out once per paint before the
// annotations draw (LayoutCellTexts): the lines each corner shows, and the box of everything.
struct CUIInstanceBase::TextPlacement {
    // By corner slot (0..3): the list laid out, the position code it is drawn at and its lines.
    std::array<const std::vector<IMAGE_TEXT> *, 4> texts {};
    std::array<int, 4> codes {};
    std::array<std::vector<celltext::Shown>, 4> lines;
    std::vector<QRect> boxes; // every line, marker, mark, the scale bar and its text, the close button
    bool fresh = false;       // laid out for the paint in progress
    // Where the scale bar's text stands (below its lower end, beside it or close under it).
    std::optional<QPoint> scaleLabelAt;
    int barOffset = 0; // how far the bar stands lower than centred (higher where negative)
    int barCentimetres = -1;       // the scale bar's length; 0 where it gave way, -1 without one
    platform::Rect markerBarBox;   // the full bar's box, beside which the right marker stands
    // What a room made for the hidden values' note keeps off: the fixed boxes and the lines that
    // go last (firmLines of them); the scale bar's boxes apart, which give way to the note.
    std::vector<QRect> firm;
    int firmLines = 0;
    std::vector<QRect> bar;
};

// A key or copied image mark as DrawKeyImageMark draws it.
struct CUIInstanceBase::ImageMark {
    QString text;
    QPoint at;
    unsigned align = 0;
    QSize extent;
};
