#pragma once

// std
#include <functional>
#include <vector>
// Qt
#include <QPoint>
#include <QString>
// Local
#include "platform/color_ref.h"

class CAnno;

// The common "|" record of an annotation (header, stamp, style, the class's extra integers,
// points) as the limb tools read it; the extras stand between the style and the points, their
// number set by the record's mode, which the tools use as the version of their extras.
namespace limbrecord {

struct Fields {
    int type = 0;
    int mode = 0;
    double time = 0;
    QString creator;
    int fontSize = 0;
    QString fontName;
    platform::ColorRef fontColor = 0;
    int thickness = 0;
    platform::ColorRef lineColor = 0;
    std::vector<int> extras;
    std::vector<QPoint> points;
};

// False, out unchanged, for a missing field or one that is not a number, a point count below 0,
// above 100000 or above the pairs present. extraCount(mode) extras are read (none when empty).
bool Read(const QString &record, const std::function<int(int mode)> &extraCount, Fields *out);
// The stamp, style and points into the annotation (its type and mode stay its own).
void Apply(const Fields &fields, CAnno &annotation);

} // namespace limbrecord
