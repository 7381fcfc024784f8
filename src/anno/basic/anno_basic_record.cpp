// Self
#include "anno/basic/anno_basic_record.h"

// Local
#include "anno/core/anno.h"

namespace annobasic {

// Parses stored record text into local variables and copies them out once the whole read has
// succeeded, so a failed read leaves the target as it was. A plain record passes through readHead,
// readPoints and applyHead in that order, sharing one Reader whose position moves on with each
// field. The shutter pair writes and reads a shorter layout of its own, with the point count ahead
// of the line colour.
bool readHead(annorecord::Reader &reader, bool withMode, RecordHead *head)
{
    RecordHead h;
    // The order of these calls is the field order of the record. Without withMode the mode call is
    // skipped, so no field is consumed for it and h.mode stays 0.
    if (!reader.readInt(&h.type) || (withMode && !reader.readInt(&h.mode)) || !reader.readDouble(&h.creationTime)
        || !reader.readText(&h.creator) || !reader.readInt(&h.pointCount) || !reader.readInt(&h.fontSize)
        || !reader.readText(&h.fontName) || !reader.readColor(&h.fontColor) || !reader.readInt(&h.thickness)
        || !reader.readColor(&h.lineColor))
        return false;
    *head = h;
    return true;
}

bool readPoints(annorecord::Reader &reader, int count, std::vector<QPoint> *points)
{
    constexpr int kMaxPoints = 100000;
    // Tested before the reserve, since a negative count would turn into a huge size_t. A point
    // takes two fields: with 5 left, 5 / 2 = 2, so a count of 3 is refused.
    if (count < 0 || count > kMaxPoints || count > reader.remaining() / 2)
        return false;
    std::vector<QPoint> read;
    read.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!reader.readInt(&x) || !reader.readInt(&y))
            return false;
        read.emplace_back(x, y);
    }
    *points = std::move(read);
    return true;
}

// The head's type, mode and point count are not applied; the number of points comes from the
// vector.
void applyHead(CAnno &annotation, const RecordHead &head, const std::vector<QPoint> &points)
{
    annotation.SetCreationTime(head.creationTime);
    annotation.SetCreator(head.creator);
    annotation.SetFont(head.fontName, head.fontSize, head.fontColor);
    annotation.SetLine(head.lineColor, head.thickness);
    annotation.CopyPoints(points);
}

bool readPlainRecord(const QString &record, CAnno &annotation)
{
    annorecord::Reader reader(record);
    RecordHead head;
    std::vector<QPoint> points;
    if (!readHead(reader, false, &head) || !readPoints(reader, head.pointCount, &points))
        return false;
    applyHead(annotation, head, points);
    return true;
}

QString formatShutterRecord(const CAnno &shutter)
{
    return annorecord::field(shutter.GetType()) + shutter.FormatStamp() + annorecord::field(shutter.GetPointCount())
        + annorecord::colorField(shutter.GetLineColor()) + shutter.FormatPoints();
}

bool readShutterRecord(const QString &record, CAnno &shutter, int minCount, int maxCount)
{
    annorecord::Reader reader(record);
    int type = 0, count = 0;
    double time = 0;
    QString creator;
    platform::ColorRef lineColor = 0;
    std::vector<QPoint> points;
    // The range test stands before readPoints, so an unwanted count ends the read before its
    // points are parsed.
    if (!reader.readInt(&type) || !reader.readDouble(&time) || !reader.readText(&creator) || !reader.readInt(&count)
        || !reader.readColor(&lineColor) || count < minCount || count > maxCount || !readPoints(reader, count, &points))
        return false;
    shutter.SetCreationTime(time);
    shutter.SetCreator(creator);
    shutter.SetLineColor(lineColor);
    shutter.CopyPoints(points);
    return true;
}

} // namespace annobasic
