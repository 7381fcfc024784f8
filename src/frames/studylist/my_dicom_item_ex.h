#pragma once

#include "frames/studylist/dicom_text.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <vector>

// The attribute values a DICOMDIR record gives the study list, by the level they belong to,
// under the names of the per-image attribute record. Texts are shared where they repeat (the
// patient of every study, the SOP class of every image) and an empty one costs nothing.
struct DicomItemFields {
    // Patient (copied into each of its studies).
    DicomText patientName; // '^' read as ' '
    DicomText patientId;
    DicomText patientBirthDate; // as stored, YYYYMMDD
    QDateTime patientBirthDateTime;
    DicomText patientSex;
    // Study.
    QDateTime studyDateTime; // invalid without a Study Date
    DicomText studyDateTimeText;
    DicomText accessionNumber;
    DicomText studyDescription;
    DicomText studyInstanceUid;
    DicomText studyId;
    DicomText relatedInstances; // the study's images counted, as a decimal text
    // Series.
    QDateTime seriesDateTime;
    DicomText seriesDateTimeText;
    DicomText modality;
    DicomText seriesDescription;
    DicomText seriesInstanceUid;
    std::int32_t seriesNumber = 0;
    // Image.
    std::int32_t instanceNumber = 0;
    DicomText filePath;
    DicomText sopClassUid;
    DicomText sopInstanceUid;
    DicomText transferSyntax;
};

// One entry of the DICOMDIR study list: a study, series or image found in a DICOMDIR,
// or the search record that carries the conditions of a search (five patterns in its
// attribute record, the study-date range in startDate and endDate).
//
// The reader creates entries, the study-list frame owns them (DicomItemList) and the list
// control only points to them; parent pointers stay valid as long as the list that owns
// both entries.
class CMyDicomItemEx {
public:
    // Values of `level`.
    enum Level : std::int32_t {
        LevelOther = 0,
        LevelStudy = 1,
        LevelSeries = 2,
        LevelImage = 4,
        LevelPatient = 8,
    };

    CMyDicomItemEx();
    ~CMyDicomItemEx();
    CMyDicomItemEx(const CMyDicomItemEx &) = delete;
    CMyDicomItemEx &operator=(const CMyDicomItemEx &) = delete;

    DicomItemFields info;
    std::int32_t level = LevelOther;
    std::int32_t readMark = 0;      // the study is open in the viewer
    std::int32_t listed = 0;        // set by the list control once it shows the entry
    std::int32_t selected = 0;      // kept by the list control's selection
    std::int32_t rowNumber = 0;     // alternating row colours
    const void *treeItem = nullptr; // the list control's handle of the entry's row
    std::int32_t insertionNumber = 0;
    QDateTime startDate; // search record only: study-date range, null = no bound
    QDateTime endDate;
    CMyDicomItemEx *parent = nullptr; // image: its series; series: its study; else null
};

// The entries of one search, in the order the reader appended them: each study followed
// by its series, each series by its images.
using DicomItemList = std::vector<std::unique_ptr<CMyDicomItemEx>>;
