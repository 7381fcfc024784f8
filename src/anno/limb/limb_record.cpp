// Self
#include "anno/limb/limb_record.h"

// Local
#include "anno/core/anno.h"
#include "anno/core/anno_record.h"

namespace limbrecord {

// Parses an annotation record field by field into a local Fields, which reaches the caller only
// after the last point has been read; Apply then hands the stamp, style and points to an
// annotation.
bool Read(const QString &record, const std::function<int(int mode)> &extraCount, Fields *out)
{
    constexpr int kMaxPoints = 100000;
    annorecord::Reader reader(record);
    Fields f;
    int count = 0;
    if (!reader.readInt(&f.type) || !reader.readInt(&f.mode) || !reader.readDouble(&f.time)
        || !reader.readText(&f.creator) || !reader.readInt(&count) || !reader.readInt(&f.fontSize)
        || !reader.readText(&f.fontName) || !reader.readColor(&f.fontColor) || !reader.readInt(&f.thickness)
        || !reader.readColor(&f.lineColor))
        return false;
    // The mode has been read by now and decides how many integers to take before the points.
    const int extras = extraCount ? extraCount(f.mode) : 0;
    for (int i = 0; i < extras; ++i) {
        int value = 0;
        if (!reader.readInt(&value))
            return false;
        f.extras.push_back(value);
    }
    // Checked before reserve so that a bad count cannot ask for a huge allocation. A point takes
    // two fields, so 7 remaining fields allow at most 3 points.
    if (count < 0 || count > kMaxPoints || count > reader.remaining() / 2)
        return false;
    f.points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        f.points.emplace_back(x, y);
    }
    if (out)
        *out = std::move(f);
    return true;
}

void Apply(const Fields &fields, CAnno &annotation)
{
    annotation.SetCreationTime(fields.time);
    annotation.SetCreator(fields.creator);
    annotation.SetFont(fields.fontName, fields.fontSize, fields.fontColor);
    annotation.SetLine(fields.lineColor, fields.thickness);
    annotation.CopyPoints(fields.points);
}

} // namespace limbrecord
