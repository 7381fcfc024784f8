#pragma once

// Local
#include "anno/basic/anno_box_shape.h"

// The rectangle (type 0): see CAnnoBoxShape. The shutter of the same shape passes its own type.
class CAnnoRect : public CAnnoBoxShape {
public:
    CAnnoRect();
    explicit CAnnoRect(int type);
    void DrawShape(platform::Graphics &graphics, QPointF a, QPointF b) override;

protected:
    bool HitsOutline(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
};
