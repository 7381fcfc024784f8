#pragma once

// Local
#include "anno/basic/anno_box_shape.h"

// The ellipse inscribed in the box (type 1): see CAnnoBoxShape. Its outline is hit along 50
// chords; the shutter of the same shape passes its own type.
class CAnnoEllipse : public CAnnoBoxShape {
public:
    CAnnoEllipse();
    explicit CAnnoEllipse(int type);
    void DrawShape(platform::Graphics &graphics, QPointF a, QPointF b) override;

protected:
    bool HitsOutline(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
};
