#pragma once

// Local
#include "platform/graphics.h"
#include "platform/text_measurer.h"

// A drawing surface that keeps nothing, with the program's text metrics: the placing code of a
// measurement runs on it where a label must be laid out and no paint is at hand. User-interface
// thread only, after the application object exists.
class MeasuringGraphics : public platform::Graphics {
public:
    MeasuringGraphics()
        : Graphics(platform::QtTextMeasurer::instance())
    { }

protected:
    void render(const platform::Primitive &) override { }
};
