#pragma once

// The corner texts of CUIInstanceBase as they are taken down and kept between paints
// (ui_instance_base_texts.cpp). Private to the cell's sources.
// Qt
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
// Local
#include "platform/graphics.h"
#include "platform/kept_picture.h"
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
