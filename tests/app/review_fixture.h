#pragma once

#include <QString>

#include "app/review_study_table.h"

// A review table of the kind users build: two studies, images with annotation and
// shutter records whose texts hold every separator, line breaks and non-Latin text.
inline _REVIEW_STUDY_TABLE_ sampleReviewTable(int variant = 0)
{
    _REVIEW_STUDY_TABLE_ table;
    const QString texts[] = {
        QStringLiteral("Text|1|10|20|note: a;b @%#$ c\nsecond line\r\n50% Ø 肺結節;"),
        QStringLiteral("Line|2|1.5|2.5|;Angle|3|x|;"),
        QString(),
        QStringLiteral("Rect|0|0|8|8|;"),
    };
    for (int s = 0; s < 2; ++s) {
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = 7 + s * 100 + variant;
        study.StudyStatus = QStringLiteral("1|1|%1|1|-1|0|0|0|").arg(10 * s);
        for (int i = 0; i < 3; ++i) {
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = 1000 * s + i;
            image.SeriesKey = s + 1;
            image.StudyKey = study.StudyKey;
            image.UserID = QStringLiteral("Zavrix Viewer");
            image.ImageState = QStringLiteral("-100|300|1|0|1.500000|4|-6|0|0|999999.000000|*|-1|3,5,|0.000000|");
            image.Shutter = texts[(i + 3) % 4];
            image.Annotation = texts[(i + s) % 4];
            AddReviewImageInfo(&study, &image);
        }
        AddReviewStudyInfo(&table, &study);
    }
    return table;
}
