#pragma once

// A review file of years of daily use, for tests and benchmarks of the viewer at that size:
// by default 1,000 studies of 100 images with three distances each, about 50 MB, written as
// the viewer writes it (sections by study key, each with its status and image records keyed by
// their UIDs' hash, every record's owner and study status holding its UID).
//
// Header only, so that tests and benchmarks take it without another library:
//   #include "review_file_maker.h"          (benchmarks: bench/ is on their include path)
//   #include "../bench/review_file_maker.h" (tests)

#include <QByteArray>
#include <QFile>
#include <QString>

#include <set>

#include "app/review_study_table.h"

namespace reviewfilemaker {

struct Shape {
    int studies = 1000;
    int imagesPerStudy = 100;
    int distancesPerImage = 3;
    // Another variant moves every distance: the same records, each with other points.
    int variant = 0;
};

// The UIDs of the generated records: none is a UID of a real image.
inline QString studyUid(int study)
{
    return QStringLiteral("1.2.826.0.1.3680043.10.999.77.%1").arg(study + 1);
}

inline QString imageUid(int study, int image)
{
    return QStringLiteral("%1.%2.%3").arg(studyUid(study)).arg(study % 7 + 1).arg(image + 1);
}

// A distance as the distance tool saves it: type, time, author, six points, style, arrowheads.
inline QString distanceRecord(int study, int image, int n, int variant = 0)
{
    const int x = 40 + (image * 7 + n * 53 + variant * 11) % 400;
    const int y = 60 + (study * 3 + n * 31) % 380;
    // The two ends, the label's corner and the three points of its leader.
    const int points[12] = {x, y, x + 120, y + 45, x + 60, y + 22, x + 70, y + 30, x + 190, y + 80, x + 200, y + 90};
    QString record = QStringLiteral("2|%1|PortableViewer|6|60|Segoe UI|16777215|1|16777215|12|")
                         .arg(46370.5 + study + image / 1000.0, 0, 'f', 6);
    for (const int value : points)
        record += QString::number(value) + u'|';
    return record + u';';
}

// A key not yet taken in `taken`, starting at the UID's hash: what the viewer does on a collision.
inline qint32 freeKey(const QString &uid, std::set<qint32> &taken)
{
    qint32 key = ReviewKeyFromUid(uid);
    while (!taken.insert(key).second)
        key = key == 0x7FFFFFFF ? 0 : key + 1;
    return key;
}

// The file's text.
inline QByteArray text(const Shape &shape = {})
{
    QByteArray bytes;
    bytes.reserve(qsizetype(shape.studies) * shape.imagesPerStudy * (180 + 130 * shape.distancesPerImage));
    std::set<qint32> studyKeys;
    for (int s = 0; s < shape.studies; ++s) {
        const qint32 studyKey = freeKey(studyUid(s), studyKeys);
        bytes += '[' + QByteArray::number(studyKey) + "]\n";
        bytes += "StudyStatus=" + QStringLiteral("1|1|%1|1|-1|0|0|0|%2|").arg(s % 4).arg(studyUid(s)).toUtf8() + '\n';
        std::set<qint32> imageKeys;
        for (int i = 0; i < shape.imagesPerStudy; ++i) {
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = freeKey(imageUid(s, i), imageKeys);
            image.SeriesKey = ReviewKeyFromUid(studyUid(s) + QStringLiteral(".%1").arg(s % 7 + 1));
            image.StudyKey = studyKey;
            image.UserID = QStringLiteral("PortableViewer|%1|").arg(imageUid(s, i));
            image.ImageState = QStringLiteral("%1|%2|1|0|1.000000|0|0|0|0|0.000000|*|-1||0.000000|")
                                   .arg(40 + i % 300)
                                   .arg(400 + s % 1000);
            for (int n = 0; n < shape.distancesPerImage; ++n)
                image.Annotation += distanceRecord(s, i, n, shape.variant);
            bytes += QByteArray::number(image.InstanceKey) + '=' + image.Encode().toUtf8() + '\n';
        }
        bytes += '\n';
    }
    return bytes;
}

// Writes the file; false when it cannot be written.
inline bool write(const QString &path, const Shape &shape = {})
{
    QFile file(path);
    const QByteArray bytes = text(shape);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace reviewfilemaker
