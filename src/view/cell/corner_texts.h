#pragma once

// The corner texts of CUIInstanceBase as they are taken down and kept between paints
// (ui_instance_base_texts.cpp), and the placement of what is written on the cell. Private to
// the cell's sources.
// Qt
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
// std
#include <array>
#include <optional>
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

struct CUIInstanceBase::CornerPictures {
    platform::KeptPicture corners[4];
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
