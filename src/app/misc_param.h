#pragma once

#include "app/font_style.h"
#include "app/user_item_lists.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <vector>

// What misc.ini holds: the study list's pick lists, recent studies, the user's marks, line styles
// and clock faces, the DICOM information dialog geometry, last folders and report values.

struct _RECENT_STUDY_INFO_ {
    double OpenDttm = 0.0; // OLE date: days since 30 December 1899
    int StudyKey = -1;
    QString StudyKeyText;
    int Read = 0;
    QString Texts[3];
    QDateTime StudyDateTime;

    bool operator==(const _RECENT_STUDY_INFO_ &) const = default;
};

struct _RECENT_STUDY_LIST_ {
    int MaxCount = 15;
    std::vector<_RECENT_STUDY_INFO_> Studies; // oldest first
    std::vector<std::uint32_t> ColumnWidth;

    // Moves a study already in the list to the end; drops the oldest past MaxCount.
    void AddRecent(const _RECENT_STUDY_INFO_ &study);
    // Sets the read flag of every entry whose key text equals the key.
    void MarkRead(const QString &studyKeyText, bool read);

    bool operator==(const _RECENT_STUDY_LIST_ &) const = default;
};

struct _DICOM_INFO_PARAM_ {
    int DialogWidth = 615;
    int DialogHeight = 700;
    int ColumnLength1 = 110;
    int ColumnLength2 = 150;
    int ColumnLength3 = 50;
    int ColumnLength4 = 50;
    int ColumnLength5 = 60;
    int ColumnLength6 = 220;
    int SortType = 0;

    bool operator==(const _DICOM_INFO_PARAM_ &) const = default;
};

struct _MISC_PARAM_ {
    QStringList ModalityList;
    QStringList SourceAETitleList;
    int SelectedAETitleIndex = 0;
    QStringList ModalityListInQR;
    _RECENT_STUDY_LIST_ RecentStudies;
    QStringList UserMarks;
    _USER_FREE_LINE_DATA_ UserFreeLines;
    _USER_CURVE_LINE_DATA_ UserCurveLines;
    _USER_CLOCK_FACE_DATA_ UserClockFaces;
    _DICOM_INFO_PARAM_ DicomInfo;
    int LastSpecifiedImageHeight = 900;
    QString LastOpenFolder = QStringLiteral("C:\\");
    QString LastImportFolder = QStringLiteral("C:\\");
    COLORREF RecentHighlightColor = 0xFFFFFF;
    COLORREF RecentTextColor = 0;
    std::vector<std::uint32_t> RecentTextColorList;
    int AlwaysOnTop = 1;

    void Reset() { *this = _MISC_PARAM_(); }
    // SelectedAETitleIndex comes from a file: -1 when it names no entry of the list.
    int ClampedSelectedAETitleIndex() const;
    bool operator==(const _MISC_PARAM_ &) const = default;
};

// Extra information the study list keeps per study.
class KSTUDYEXInfo
{
public:
    virtual ~KSTUDYEXInfo() = default;
    virtual void Reset() { *this = KSTUDYEXInfo(); }

    int Key = -1;
    QString Text1;
    QDateTime DateTime1;
    QString Text2, Text3;
    QDateTime DateTime2;
    QString Texts[5];
    QDateTime DateTime3;
};
