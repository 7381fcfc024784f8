// Self
#include "anno/spine/sagittal_outline_record.h"

// std
#include <cmath>
// Qt
#include <QLocale>
// Local
#include "anno/core/anno_record.h"

namespace sagittal {

namespace {

// Beyond any image: a corner farther out is damage, and drawing it would only overflow.
constexpr double kReach = 1e6;

QString number(double value)
{
    // QString::number is the C locale's whatever the user's is.
    return QString::number(value, 'g', QLocale::FloatingPointShortest) + annorecord::kFieldSeparator;
}

} // namespace

QString FormatOutline(const Boxes &boxes)
{
    QString text;
    int count = 0;
    for (int k = 0; k < kBoxCount; ++k) {
        const std::optional<Box> &box = boxes[size_t(k)];
        if (!box)
            continue;
        ++count;
        text += annorecord::field(k);
        for (const QPointF &corner : *box)
            text += number(corner.x()) + number(corner.y());
    }
    return count ? annorecord::field(count) + text : QString();
}

bool ReadOutline(annorecord::Reader &reader, Boxes *boxes)
{
    int count = 0;
    if (!reader.readInt(&count) || count < 1 || count > kBoxCount || reader.remaining() != 9 * count)
        return false;
    Boxes read;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        int k = -1;
        if (!reader.readInt(&k) || k <= last || k >= kBoxCount)
            return false;
        last = k;
        Box box;
        for (QPointF &corner : box) {
            double x = 0, y = 0;
            if (!reader.readDouble(&x) || !reader.readDouble(&y) || std::abs(x) > kReach || std::abs(y) > kReach)
                return false;
            corner = QPointF(x, y);
        }
        read[size_t(k)] = box;
    }
    *boxes = read;
    return true;
}

} // namespace sagittal
