#include "model/instance_attribute_info.h"

#include "model/my_dicom_ds.h"
#include "test_data.h"

#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcvrlo.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a data set filled by `fill` and loads it.
bool loadFixture(CMyDicomDS &ds, const QTemporaryDir &dir, const std::function<void(DcmDataset &)> &fill)
{
    DcmFileFormat file;
    fill(*file.getDataset());
    const QString path = dir.filePath(QStringLiteral("fixture.dcm"));
    if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
        return false;
    return ds.LoadFile(path) == 0;
}

DcmItem *newItem(DcmItem &parent, const DcmTagKey &seq)
{
    DcmItem *item = nullptr;
    parent.findOrCreateSequenceItem(seq, item, -2);
    return item;
}

} // namespace

TEST(InstanceAttributeInfo, ReadsThePydicomImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case {
        const char *file;
        const char *studyUid;
        const char *seriesUid;
        const char *sopUid;
        const char *modality;
        double spacing;
        double position[3];
        double orientation[6];
        int frames;
    };
    const Case cases[] = {
        {"CT_small.dcm", "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322",
         "1.3.6.1.4.1.5962.1.3.1.1.20040119072730.12322", "1.3.6.1.4.1.5962.1.1.1.1.1.20040119072730.12322",
         "CT", 0.661468, {-158.135803, -179.035797, -75.699997}, {1, 0, 0, 0, 1, 0}, 1},
        {"MR_small.dcm", "1.3.6.1.4.1.5962.1.2.4.20040826185059.5457",
         "1.3.6.1.4.1.5962.1.3.4.1.20040826185059.5457", "1.3.6.1.4.1.5962.1.1.4.1.1.20040826185059.5457",
         "MR", 0.3125, {-83.9063, -91.2, 6.6406}, {1, 0, 0, 0, 1, 0}, 1},
        {"dicomdirtests/98892003/MR700/4648", "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1",
         "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.118", "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.124",
         "MR", 0.390625, {1.112873, -96.2268, 98.64109},
         {-0.143447, 0.989657, 0.00627094, -0.00133901, 0.00614239, -1.0}, 1},
        // Enhanced multi-frame: geometry only in the functional groups.
        {"liver_1frame.dcm", "1.2.392.200103.20080913.113635.0.2009.6.22.21.43.10.22941.1", nullptr,
         "1.2.276.0.7230010.3.1.4.0.42154.1458337731.665796", "SEG", 0.810547, {-235.2, -226.8, -128.69},
         {1, 0, 0, 0, 1, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        CMyDicomDS ds;
        ASSERT_EQ(ds.LoadFile(testdata::pydicomFile(QString::fromLatin1(c.file))), 0);
        _INSTANCE_ATTRIBUTE_INFO_ info;
        ASSERT_EQ(info.ReadFromDataSet(&ds), 1);
        EXPECT_EQ(info.readFlag, 1);
        EXPECT_EQ(info.studyInstanceUid.toStdString(), c.studyUid);
        if (c.seriesUid) {
            EXPECT_EQ(info.seriesInstanceUid.toStdString(), c.seriesUid);
        }
        EXPECT_EQ(info.sopInstanceUid.toStdString(), c.sopUid);
        EXPECT_EQ(info.modality.toStdString(), c.modality);
        EXPECT_DOUBLE_EQ(info.pixelSpacing[0], c.spacing);
        EXPECT_DOUBLE_EQ(info.pixelSpacing[1], c.spacing);
        EXPECT_TRUE(info.HasPixelSpacing());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(info.imagePosition[i], c.position[i], 1e-9) << i;
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(info.imageOrientation[i], c.orientation[i], 1e-9) << i;
        // The normal is row x column, computed here another way: |n| = 1 for unit cosines.
        const double n2 = info.normal[0] * info.normal[0] + info.normal[1] * info.normal[1]
                          + info.normal[2] * info.normal[2];
        EXPECT_NEAR(n2, 1.0, 1e-4);
        EXPECT_EQ(info.numberOfFrames, c.frames);
    }
}

TEST(InstanceAttributeInfo, EnhancedFramesTakeTheirOwnPositionAndTheSharedOrientation)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CMyDicomDS ds;
    ASSERT_EQ(ds.LoadFile(testdata::pydicomFile(QStringLiteral("liver_1frame.dcm"))), 0);
    const double z[] = {-128.69, -127.69, -126.69};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        _INSTANCE_ATTRIBUTE_INFO_ info;
        info.frameIndex = frame;
        ASSERT_EQ(info.ReadFromDataSet(&ds), 1);
        EXPECT_DOUBLE_EQ(info.imagePosition[2], z[frame]);
        EXPECT_DOUBLE_EQ(info.imageOrientation[0], 1.0);
        EXPECT_DOUBLE_EQ(info.normal[2], 1.0);
    }
}

TEST(InstanceAttributeInfo, ReadingRulesOnSmallDataSets)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        std::function<void(DcmDataset &)> fill;
        std::function<void(_INSTANCE_ATTRIBUTE_INFO_ &)> before;
        std::function<void(const _INSTANCE_ATTRIBUTE_INFO_ &)> check;
    };
    auto none = [](_INSTANCE_ATTRIBUTE_INFO_ &) {};
    const Case cases[] = {
        {"carets become blanks",
         [](DcmDataset &d) { d.putAndInsertString(DCM_PatientName, "Doe^John^^"); }, none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.patientName, QStringLiteral("Doe John  ")); }},
        {"a name set by the caller is kept",
         [](DcmDataset &d) { d.putAndInsertString(DCM_PatientName, "Doe^John"); },
         [](_INSTANCE_ATTRIBUTE_INFO_ &i) { i.patientName = QStringLiteral("Kept"); },
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.patientName, QStringLiteral("Kept")); }},
        {"alternate study key",
         [](DcmDataset &d) { d.putAndInsertString(DCM_Modality, "CR"); },
         [](_INSTANCE_ATTRIBUTE_INFO_ &i) { i.alternateStudyKey = QStringLiteral("alt"); },
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.studyInstanceUid, QStringLiteral("alt")); }},
        {"frame time 33.3",
         [](DcmDataset &d) { d.putAndInsertString(DCM_FrameTime, "33.3"); }, none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.framesPerSecond, 30); }},
        {"frame time 40, recommended rate 15",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_FrameTime, "40");
             d.putAndInsertString(DCM_RecommendedDisplayFrameRate, "15");
         },
         none, [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.framesPerSecond, 15); }},
        {"negative spacing becomes 0",
         [](DcmDataset &d) { d.putAndInsertOFStringArray(DCM_PixelSpacing, "-0.1\\0.2"); }, none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.pixelSpacing[0], 0.0);
             EXPECT_EQ(i.pixelSpacing[1], 0.2);
             EXPECT_FALSE(i.HasPixelSpacing());
         }},
        {"single spacing value",
         [](DcmDataset &d) { d.putAndInsertOFStringArray(DCM_ImagerPixelSpacing, "0.3"); }, none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.imagerPixelSpacing[0], 0.3);
             EXPECT_EQ(i.imagerPixelSpacing[1], 0.0);
             EXPECT_FALSE(i.HasImagerPixelSpacing());
         }},
        {"spacing at full precision",
         [](DcmDataset &d) { d.putAndInsertOFStringArray(DCM_PixelSpacing, "0.0002527\\0.12345678901"); }, none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.pixelSpacing[0], 0.0002527);
             EXPECT_EQ(i.pixelSpacing[1], 0.12345678901);
         }},
        {"position of 2 values and orientation of 5 are ignored",
         [](DcmDataset &d) {
             d.putAndInsertOFStringArray(DCM_ImagePositionPatient, "1\\2");
             d.putAndInsertOFStringArray(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1");
         },
         none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.imagePosition[0], 0.0);
             EXPECT_EQ(i.imageOrientation[0], 0.0);
             EXPECT_EQ(i.normal[2], 0.0);
         }},
        {"dental position from the protocol name",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_Modality, "IO");
             d.putAndInsertString(DCM_ProtocolName, "LL Molar 2");
         },
         none, [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.dentalPosition, 16); }},
        {"dental position from the body part",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_Modality, "io");
             d.putAndInsertString(DCM_ProtocolName, "RL MOLAR");
             d.putAndInsertString(DCM_BodyPartExamined, "RL MOLAR");
         },
         none, [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.dentalPosition, 12); }},
        {"numbers, dates, texts",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_SeriesNumber, "12abc");
             d.putAndInsertString(DCM_InstanceNumber, "");
             d.putAndInsertString(DCM_StudyDate, "20240229");
             d.putAndInsertString(DCM_StudyTime, "101112");
             d.putAndInsertString(DCM_PatientBirthDate, "19700102");
             d.putAndInsertOFStringArray(DCM_ModalitiesInStudy, "CT\\PT");
             d.putAndInsertString(DCM_DistanceSourceToDetector, "1000.5");
             d.putAndInsertString(DCM_EstimatedRadiographicMagnificationFactor, "1.1");
         },
         [](_INSTANCE_ATTRIBUTE_INFO_ &i) { i.instanceNumber = 7; },
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.seriesNumber, 12);
             EXPECT_EQ(i.instanceNumber, 7);
             EXPECT_EQ(i.studyDateTime, QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12)));
             EXPECT_FALSE(i.studyDateTimeText.isEmpty());
             EXPECT_EQ(i.patientBirthDate, QStringLiteral("19700102"));
             EXPECT_EQ(i.modalitiesInStudy, QStringLiteral("CT,PT"));
             EXPECT_EQ(i.sourceToDetectorDistance, 1000.5);
             EXPECT_FALSE(i.seriesDateTime.isValid());
         }},
        {"referenced instance of a structured report",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_Modality, "SR");
             newItem(d, DCM_ReferencedStudySequence)->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.9\\3.4");
         },
         none, [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.referencedInstance, QStringLiteral("1.2.9")); }},
        {"referenced instance of a presentation state",
         [](DcmDataset &d) {
             d.putAndInsertString(DCM_Modality, "PR");
             DcmItem *series = newItem(d, DCM_ReferencedSeriesSequence);
             series->putAndInsertString(DCM_SeriesInstanceUID, "5.5");
             newItem(*series, DCM_ReferencedImageSequence)->putAndInsertString(DCM_ReferencedSOPInstanceUID, "6.6");
         },
         none, [](const _INSTANCE_ATTRIBUTE_INFO_ &i) { EXPECT_EQ(i.referencedInstance, QStringLiteral("6.6")); }},
        {"view code, overlays and marker",
         [](DcmDataset &d) {
             DcmItem *code = newItem(d, DCM_ViewCodeSequence);
             code->putAndInsertString(DCM_CodeValue, "R-10206");
             code->putAndInsertString(DCM_CodingSchemeDesignator, "SRT");
             code->putAndInsertString(DCM_CodeMeaning, "frontal");
             d.putAndInsertUint16(DcmTagKey(0x6002, 0x0010), 4);
             d.insert(new DcmLongString(DcmTag(0x9999, 0x7701, EVR_LO)));
             d.putAndInsertString(DCM_ViewPosition, "AP");
         },
         none,
         [](const _INSTANCE_ATTRIBUTE_INFO_ &i) {
             EXPECT_EQ(i.viewCode.codeValue, QStringLiteral("R-10206"));
             EXPECT_EQ(i.viewCode.codingSchemeDesignator, QStringLiteral("SRT"));
             EXPECT_EQ(i.viewCode.codeMeaning, QStringLiteral("frontal"));
             EXPECT_EQ(i.hasOverlays, 1);
             EXPECT_EQ(i.hasPrivateMarker, 1);
             EXPECT_EQ(i.viewPosition, QStringLiteral("AP"));
             EXPECT_EQ(i.value00181137, -10000.0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMyDicomDS ds;
        ASSERT_TRUE(loadFixture(ds, dir, c.fill));
        _INSTANCE_ATTRIBUTE_INFO_ info;
        c.before(info);
        ASSERT_EQ(info.ReadFromDataSet(&ds), 1);
        c.check(info);
    }
}

TEST(InstanceAttributeInfo, RefusesMissingDataAndCopiesWithoutTheDataSet)
{
    _INSTANCE_ATTRIBUTE_INFO_ info(2);
    EXPECT_EQ(info.ReadFromDataSet(nullptr), 0);
    CMyDicomDS empty;
    EXPECT_EQ(info.ReadFromDataSet(&empty), 0);
    EXPECT_EQ(info.readFlag, 0);

    info.objectKind = 1;
    info.originCode = 6;
    info.dataSet = &empty;
    info.patientName = QStringLiteral("A");
    info.pixelSpacing[0] = 0.5;
    info.instanceKey = 3;
    _INSTANCE_ATTRIBUTE_INFO_ copy;
    copy.CopyFrom(info);
    EXPECT_EQ(copy.dataSet, nullptr);
    EXPECT_EQ(copy.patientName, QStringLiteral("A"));
    EXPECT_EQ(copy.pixelSpacing[0], 0.5);
    EXPECT_EQ(copy.sourceKind, 2);
    const _INSTANCE_ATTRIBUTE_INFO_ constructed(info);
    EXPECT_EQ(constructed.dataSet, nullptr);

    info.Reset();
    EXPECT_EQ(info.dataSet, nullptr);
    EXPECT_TRUE(info.patientName.isEmpty());
    EXPECT_EQ(info.pixelSpacing[0], 0.0);
    EXPECT_EQ(info.instanceKey, -1);
    EXPECT_EQ(info.magnificationOverride, 999999.0);
    EXPECT_EQ(info.objectKind, 1);
    EXPECT_EQ(info.sourceKind, 2);
    EXPECT_EQ(info.originCode, 6);
    EXPECT_TRUE(info.IsImageObject());
    info.objectKind = 2;
    EXPECT_TRUE(info.IsNonImageObject());
}
