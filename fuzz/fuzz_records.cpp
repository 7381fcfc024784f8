// The record parsers of the review file and of the view states, on the input as one whole
// review file and as single records.

// std
#include <cstdlib>

// Local
#include "app/record_fields.h"
#include "app/review_document.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "model/view_state_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    _REVIEW_STUDY_TABLE_ table;
    readReviewStudyText(bytes, table);
    (void)writeReviewStudyText(table);

    // A study read from its sections alone has the records its lines' index gives.
    const auto sections = ReviewDocument::parse(bytes);
    const auto indexed = ReviewDocument::parse(bytes);
    indexed->index();
    for (const qint32 key : indexed->studyKeys()) {
        _REVIEW_STUDY_INFO_ fromSections, fromIndex;
        sections->addRecords(key, fromSections, true);
        indexed->addRecords(key, fromIndex, true);
        if (!(fromSections == fromIndex))
            std::abort();
    }
    if (sections->studyKeys().size() != indexed->studyKeys().size())
        std::abort();

    const QString text = QString::fromUtf8(bytes);
    _REVIEW_IMAGE_INFO_ image;
    if (image.Decode(text))
        (void)image.Encode();

    KIMAGESTATEInfoEx imageState;
    imageState.ImageState = text;
    if (imageState.ParseStateString()) {
        unsigned char colours[256 * 3];
        (void)imageState.ParseColorTable(colours);
        QList<int> filters;
        (void)imageState.ParseFilterList(&filters);
        imageState.BuildStateString();
    }
    KSTUDYSTATEInfoEx studyState;
    studyState.StateText = text;
    if (studyState.ParseStateString())
        studyState.BuildStateString();

    for (const QStringView separator : {recordfields::kBar, recordfields::kSemicolon, recordfields::kReviewSeparator})
        (void)recordfields::join(recordfields::split(text, separator), separator);
    int number = 0;
    double real = 0;
    (void)recordfields::parseInt(text, &number);
    (void)recordfields::parseDouble(text, &real);
    return 0;
}
