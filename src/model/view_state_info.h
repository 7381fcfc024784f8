#pragma once

#include <QList>
#include <QString>

#include "app/review_study_table.h"

// Saved view states of a study and of an image, and their "|"-joined state texts: the
// texts the review file stores as a study's StudyStatus and an image's ImageState, and
// that a DICOMDIR hand-over carries into the viewer.
//
// A state text holds each field followed by "|", numbers in the C locale, text fields
// escaped (record_fields.h). Empty fields keep their place. Parsing checks the whole
// text before it changes anything: a wrong field count or a number that does not parse
// leaves the record as it was, logs why and returns false.

struct KSTUDYSTATEInfo
{
    qint32 StudyKey = -1;
    QString Text;
    QString StateText; // stored in the review file as StudyStatus

    void Reset() { *this = KSTUDYSTATEInfo(); }
    bool operator==(const KSTUDYSTATEInfo &) const = default;
};

// The state fields come from the study cell's layout and display status.
struct KSTUDYSTATEInfoEx : KSTUDYSTATEInfo
{
    static constexpr int kFieldCount = 8;

    quint8 LayoutStatus1 = 1;  // 1
    quint8 LayoutStatus2 = 1;  // 2
    quint8 ViewMode = 0;       // 3: 0, 10, 20 ... 60
    qint32 DisplayFlag1 = 1;   // 4: a flag
    qint32 DisplayValue = -1;  // 5
    qint32 CollectorFlag = 1;  // 6: a flag, always collected as 0
    quint8 DisplayStatus = 0;  // 7
    qint32 LayoutValue = 0;    // 8

    KSTUDYSTATEInfoEx() = default;
    virtual ~KSTUDYSTATEInfoEx() = default;
    virtual void Reset();
    void CopyFrom(const KSTUDYSTATEInfoEx &other) { *this = other; }

    // StateText from fields 1..8; a reset record gives "1|1|0|1|-1|1|0|0|".
    void BuildStateString();
    // Fields back from StateText. Trailing fields may be missing (shorter texts of
    // older versions) and then keep their values. An empty text changes nothing.
    bool ParseStateString();

    bool operator==(const KSTUDYSTATEInfoEx &) const = default;
};

using KIMAGESTATEInfo = _REVIEW_IMAGE_INFO_;

struct KIMAGESTATEInfoEx : KIMAGESTATEInfo
{
    static constexpr int kFieldCount = 14;
    static constexpr float kNoMagnification = 999999.0f;

    qint32 WindowLow = 0;                           // 1: whole number
    qint32 WindowHigh = 0;                          // 2
    quint8 Orientation = 1;                         // 3: orientation state 1..8
    qint32 Invert = 0;                              // 4: a flag
    double Scale = 1.0;                             // 5: display scale
    qint32 OffsetX = 0;                             // 6: display offset
    qint32 OffsetY = 0;                             // 7
    qint32 SpecifiedHeight = 0;                     // 8
    qint32 Calibrated = 0;                          // 9: a flag
    float Magnification = kNoMagnification;         // 10: kNoMagnification = none
    QString ColorTable = QStringLiteral("*");       // 11: "*" or 24-bit colours joined by ","
    qint32 Reserved = -1;                           // 12
    QString FilterList = QStringLiteral("*");       // 13: "*" or numbers joined by ","
    float UserCalibration = 0.0f;                   // 14

    KIMAGESTATEInfoEx() = default;
    virtual ~KIMAGESTATEInfoEx() = default;
    virtual void Reset();
    void CopyFrom(const KIMAGESTATEInfoEx &other) { *this = other; }

    // ImageState from fields 1..14; a reset record gives
    // "0|0|1|0|1.000000|0|0|0|0|999999.000000|*|-1|*|0.000000|".
    void BuildStateString();
    // Fields back from ImageState. Fields 1..5 must be there; later ones may be missing
    // (older texts): then 6 and 7 keep their values unless 6 is there (7 becomes 0),
    // field 10 becomes "none" and field 14 0 when the text ends before them, and the
    // others keep their values. An empty text changes nothing and is no error.
    bool ParseStateString();

    bool HasKeys() const { return InstanceKey != -1 && SeriesKey != -1 && StudyKey != -1; }
    bool HasStateString() const { return !ImageState.isEmpty(); }
    bool HasShutterText() const { return !Shutter.isEmpty(); }
    bool HasAnnotationText() const { return !Annotation.isEmpty(); }
    bool HasColorTable() const { return !ColorTable.isEmpty() && ColorTable != u"*"; }
    bool HasFilterList() const { return !FilterList.isEmpty() && FilterList != u"*"; }

    // Fills `table` (256 entries of red, green, blue) from field 11, entry by entry up
    // to the first empty entry; entries past 256 are dropped. False (table untouched)
    // without a colour table or when an entry is not a number.
    bool ParseColorTable(unsigned char *table) const;
    // Replaces `filters` with the numbers of field 13 up to the first empty entry.
    // False for a null array or an entry that is not a number ("*" gives an empty list).
    bool ParseFilterList(QList<int> *filters) const;

    bool operator==(const KIMAGESTATEInfoEx &) const = default;
};

// An image state handed over from a DICOMDIR with two more texts.
struct KDcmDirImageStateInfo : KIMAGESTATEInfoEx
{
    QString Text1;
    QString FileName;

    void CopyFrom(const KDcmDirImageStateInfo &other) { *this = other; }
    bool operator==(const KDcmDirImageStateInfo &) const = default;
};
