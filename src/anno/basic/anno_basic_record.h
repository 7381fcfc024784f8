#pragma once

// std
#include <vector>
// Qt
#include <QPoint>
#include <QString>
// Local
#include "anno/core/anno_record.h"
#include "platform/color_ref.h"

class CAnno;

// The pieces the records of the basic annotations share, read strictly: a missing field, a
// number that does not parse or a point count the record cannot hold makes the read fail, and
// the caller then changes nothing (the container keeps such a record as written).
namespace annobasic {

struct RecordHead {
    int type = 0;
    int mode = 0;
    double creationTime = 0;
    QString creator;
    int pointCount = 0;
    int fontSize = 0; // tenths of a point
    QString fontName;
    platform::ColorRef fontColor = 0;
    int thickness = 0;
    platform::ColorRef lineColor = 0;
};

// Type (and mode when withMode), stamp and style, in that order.
bool readHead(annorecord::Reader &reader, bool withMode, RecordHead *head);
// count x, y pairs of whole numbers; false for a count below 0, above 100000 or above what
// the record still holds.
bool readPoints(annorecord::Reader &reader, int count, std::vector<QPoint> *points);
// Stamp, style and points of the head into the annotation.
void applyHead(CAnno &annotation, const RecordHead &head, const std::vector<QPoint> &points);
// A record of type, stamp, style and points, without mode or extras, into the annotation;
// false, nothing changed, for one that does not read.
bool readPlainRecord(const QString &record, CAnno &annotation);
// A shutter's record: type, stamp, point count, line colour and points (no style).
QString formatShutterRecord(const CAnno &shutter);
// Such a record into the shutter when its point count lies in minCount .. maxCount; false,
// nothing changed, otherwise or for one that does not read.
bool readShutterRecord(const QString &record, CAnno &shutter, int minCount, int maxCount);

} // namespace annobasic
