#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

#include "app/image_layouts.h"
#include "model/view_state_info.h"

class CMyDicomDS;

// A pointer that a copy does not take over: the copy starts as null.
template <class T>
class UncopiedPointer
{
public:
    UncopiedPointer() = default;
    UncopiedPointer(T *pointer) : m_pointer(pointer) {}
    UncopiedPointer(const UncopiedPointer &) {}
    UncopiedPointer &operator=(const UncopiedPointer &)
    {
        m_pointer = nullptr;
        return *this;
    }
    UncopiedPointer &operator=(T *pointer)
    {
        m_pointer = pointer;
        return *this;
    }
    operator T *() const { return m_pointer; }
    T *operator->() const { return m_pointer; }

private:
    T *m_pointer = nullptr;
};

// Everything the viewer knows about one image (one instance, or one frame of a multi-frame
// object) apart from its pixels. Plain value record: copy it with CopyFrom, which never
// copies the data-set pointer. Date-times are null QDateTime when not set.
struct _INSTANCE_ATTRIBUTE_INFO_ {
    // Formats a date-time for the *DateTimeText fields; the configuration installs the
    // user's display format at start-up. Without one, the locale's short format is used.
    using DateTimeFormatter = QString (*)(const QDateTime &);
    static void SetDateTimeFormatter(DateTimeFormatter formatter);
    // Builds the display corner texts of a record from the data set it was just read from.
    // Called by ReadFromDataSet (on the thread that reads, usually the loading worker) after
    // it emptied the display set; the start-up installs it with the user's layouts. Null:
    // records get no corner texts.
    using ImageTextBuilder = void (*)(CMyDicomDS *dataSet, _INSTANCE_ATTRIBUTE_INFO_ *record);
    static void SetImageTextBuilder(ImageTextBuilder builder);

    // A reset record of the given source kind, object kind 0, origin code 1.
    explicit _INSTANCE_ATTRIBUTE_INFO_(int kind = 0) : sourceKind(kind) {}
    // Copies leave the data set null.
    _INSTANCE_ATTRIBUTE_INFO_(const _INSTANCE_ATTRIBUTE_INFO_ &other) = default;
    _INSTANCE_ATTRIBUTE_INFO_ &operator=(const _INSTANCE_ATTRIBUTE_INFO_ &other) = default;
    static _INSTANCE_ATTRIBUTE_INFO_ CopyConstruct(const _INSTANCE_ATTRIBUTE_INFO_ &other)
    {
        return _INSTANCE_ATTRIBUTE_INFO_(other);
    }

    // Back to the defaults; objectKind, sourceKind and originCode keep their values.
    void Reset();
    void CopyFrom(const _INSTANCE_ATTRIBUTE_INFO_ &other);
    // Fills the record from a loaded data set: 1 after reading, 0 (record untouched) when
    // the data set is null or not loaded. Patient name, ID, birth date, age, sex, comments,
    // orientation and study description already set by the caller are kept.
    int ReadFromDataSet(CMyDicomDS *dataSet);

    int HasPixelSpacing() const;
    int HasImagerPixelSpacing() const;
    int IsImageObject() const { return objectKind == 1; }
    int IsNonImageObject() const { return objectKind != 1; }

    int targetScreen = 0;
    UncopiedPointer<CMyDicomDS> dataSet; // not owned
    std::int32_t objectKind = 0;
    std::int32_t sourceKind = 0; // 2: pixels made from the generated image size below
    std::int32_t originCode = 1;
    std::int32_t readFlag = 0;
    std::int32_t reserved = 0;

    QString filePath;
    QString patientName;
    QString patientId;
    QDateTime patientBirthDateTime;
    QString patientBirthDate; // yyyyMMdd
    QString patientAge;
    QString patientSex;
    QString patientComments;
    QString patientOrientation;
    QString studyDateTimeText;
    QDateTime studyDateTime;
    QString accessionNumber;
    QString studyId;
    QString studyInstanceUid;
    QString alternateStudyKey; // taken as the study key when the data set has none
    QString referringPhysician;
    QString studyDescription;
    QString studyComments;
    QString studyStatusId;
    QString modality;
    std::int32_t seriesNumber = 0;
    QString seriesInstanceUid;
    QString bodyPartExamined;
    QString spareText1;
    QString seriesDescription;
    QString seriesDateTimeText;
    QDateTime seriesDateTime;
    QString modalitiesInStudy; // comma-separated
    std::int32_t instanceNumber = 0;
    QString sopInstanceUid;
    QString sopClassUid;
    QString transferSyntax;
    QString spareText2;
    QString relatedStudies;
    QString relatedSeries;
    // Number of Study Related Instances text; a DICOMDIR study entry counts its images in it.
    QString relatedInstances;
    QString manufacturer;
    QString referencedInstance; // of a structured report or presentation state
    QDateTime contentDateTime;
    QDateTime acquisitionDateTime;
    std::int32_t numberOfFrames = 0;
    std::int32_t framesPerSecond = 0;
    std::int32_t frameIndex = 0; // 0-based frame of a multi-frame object this record describes

    // Lengths in millimetres, never negative where they come from spacing attributes.
    double userCalibration = 0;            // mm per pixel set by the user; 0 = none
    double pixelSpacing[2] = {0, 0};       // row spacing, column spacing
    double imagerPixelSpacing[2] = {0, 0}; // row spacing, column spacing
    double magnificationFactor = 0;
    double magnificationOverride = 999999; // 999999 = not set
    double sourceToDetectorDistance = 0;
    double value00181137 = -10000; // -10000 = absent

    std::int32_t specifiedImageHeight = 0;
    std::int32_t calibrationFlag = 0;
    std::int32_t hasOverlays = 0;
    std::int32_t hasPrivateMarker = 0;
    std::int32_t dentalPosition = 0;
    QString viewPosition;
    struct ViewCode {
        QString codeValue;
        QString codingSchemeDesignator;
        QString codeMeaning;
    } viewCode;
    QString imageLaterality;

    // Patient space, millimetres.
    double imagePosition[3] = {0, 0, 0};
    double imageOrientation[6] = {0, 0, 0, 0, 0, 0}; // row direction, then column direction
    double normal[3] = {0, 0, 0};                    // row x column
    double cornerX[4] = {0, 0, 0, 0};                // top-left, top-right, bottom-right, bottom-left
    double cornerY[4] = {0, 0, 0, 0};
    double cornerZ[4] = {0, 0, 0, 0};

    std::int32_t instanceKey = -1;
    std::int32_t seriesKey = -1;
    std::int32_t studyKey = -1;

    std::int32_t generatedWidth = 0;
    std::int32_t generatedHeight = 0;
    std::int32_t generatedBitsPerSample = 0;
    std::int32_t generatedSamplesPerPixel = 0;

    // Saved view states of the image and of its study (review file, DICOMDIR hand-over).
    KIMAGESTATEInfoEx imageViewState;
    KSTUDYSTATEInfoEx studyViewState;
    // The image's review record as this viewer last had it (taken from the review table when the
    // image was read, moved on each time the viewer stores the image): what the viewer changed
    // since is told from it, and only that goes to the table. Unknown until the viewer sets it.
    KIMAGESTATEInfo reviewBase;
    bool reviewBaseKnown = false;
    // Of a study's record: its status in the review table as this viewer last had it, likewise.
    QString reviewStatusBase;
    bool reviewStatusBaseKnown = false;

    // Corner texts made from the image-information layouts: the display set (left top, left
    // bottom, right top, right bottom), then the print set in the same corner order.
    enum { kCornerCount = 4, kImageTextSets = 8 };
    std::vector<IMAGE_TEXT> imageTexts[kImageTextSets];
    std::vector<IMAGE_TEXT> &displayTexts(int corner) { return imageTexts[corner]; }
    std::vector<IMAGE_TEXT> &printTexts(int corner) { return imageTexts[kCornerCount + corner]; }

    // Screen pixels that one centimetre of the patient keeps at every zoom; 0 = none.
    std::int32_t fixedZoomScale = 0;
    std::int32_t keyImageFlag = 0;
    std::int32_t copiedImageFlag = 0;
    // Position of the image in a full-mouth X-ray layout (the dental position codes); 0 = none.
    std::int32_t fullMouthCode = 0;
    // Of a study's record, as the code that opens the study sets them: the study's file commands
    // stay enabled only with command access 2, and a restricted study has its study commands off.
    std::int32_t commandAccess = 2;
    std::int32_t restrictedStudy = 0;
};

// Dental position code of an intra-oral image from its protocol name or body part
// (1..16 teeth groups, 100..103 cameras; 0 when nothing matches).
int ReadDentalPosition(CMyDicomDS *dataSet);
