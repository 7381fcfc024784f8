#pragma once

#include "model/instance_attribute_info.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <vector>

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
    virtual ~CMyDicomItemEx();
    CMyDicomItemEx(const CMyDicomItemEx &) = delete;
    CMyDicomItemEx &operator=(const CMyDicomItemEx &) = delete;

    _INSTANCE_ATTRIBUTE_INFO_ info;
    std::int32_t level = LevelOther;
    std::int32_t readMark = 0;      // the study is open in the viewer
    std::int32_t listed = 0;        // set by the list control once it shows the entry
    std::int32_t selected = 0;      // kept by the list control's selection
    std::int32_t rowNumber = 0;     // alternating row colours
    const void *treeItem = nullptr; // the list control's handle of the entry's row
    std::int32_t reserved[4] = {0, 0, 0, 0};
    std::int32_t insertionNumber = 0;
    QDateTime startDate; // search record only: study-date range, null = no bound
    QDateTime endDate;
    CMyDicomItemEx *parent = nullptr; // image: its series; series: its study; else null
};

// The entries of one search, in the order the reader appended them: each study followed
// by its series, each series by its images.
using DicomItemList = std::vector<std::unique_ptr<CMyDicomItemEx>>;
