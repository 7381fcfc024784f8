#pragma once

// Qt
#include <QPoint>
#include <QString>
// Local
#include "anno/core/anno.h"
#include "platform/graphics.h"

// A finished annotation of the tests and benchmarks that paint: it draws the same at rest,
// dragged and moved (its Draw, which the class gives), is never hit, and reads and writes the
// base record. `Base` is CAnnoEx or a class of its own, such as the result panel's.
template<class Base> class DrawnTestAnno : public Base {
public:
    using Base::Base;
    bool DrawTrackingPoint(platform::Graphics &g, int, int, const platform::Rect &d, const platform::Rect &i) override
    {
        return this->Draw(g, d, i);
    }
    bool DrawTrackingMove(platform::Graphics &g, int, int, const platform::Rect &d, const platform::Rect &i) override
    {
        return this->Draw(g, d, i);
    }
    int HitTest(QPoint, const platform::Rect &, const platform::Rect &) override { return CAnno::StateIdle; }
    QString ToString() const override { return this->FormatRecord(); }
    bool FromString(const QString &record) override { return this->ParseRecord(record); }
    bool IsComplete() const override { return true; }
};
