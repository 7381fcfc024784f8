/*
 * Checks the lookups from SOP class UID to object kind, from kind and VR code to names, the two
 * fixed maps, and the search for a frame's position and orientation. Most checks run over small
 * arrays of cases, with SCOPED_TRACE naming the one that failed. The maps are filled by a load
 * function and then read through a separate accessor, so loading comes first. The geometry test
 * builds a multi-frame data set with DCMTK, saves it to a temporary folder and loads it again
 * through DicomDataSet, so the search works on a parsed file.
 */
#include "dicom/dicom_tables.h"

#include "platform/dicom/dicom_data_set.h"

#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <gtest/gtest.h>

using platform::dicom::DicomDataSet;
using platform::dicom::makeVr;

TEST(DicomTables, ObjectKindFollowsTheSopClassName)
{
    struct Case {
        const char *uid;
        int kind;
    };
    // The number's prefix alone does not decide: 88.11 and 88.67 are reports (2), while 88.59 is a
    // key object (16). The whole UID must match, so a known one with ".9" appended gives 0.
    const Case cases[] = {
        {"1.2.840.10008.5.1.4.1.1.2", 1},         // CT Image Storage
        {"1.2.840.10008.5.1.4.1.1.4.1", 1},       // Enhanced MR Image Storage
        {"1.2.840.10008.5.1.4.1.1.88.11", 2},     // Basic Text SR
        {"1.2.840.10008.5.1.4.1.1.88.67", 2},     // X-Ray Radiation Dose SR
        {"1.2.840.10008.5.1.4.1.1.104.1", 8},     // Encapsulated PDF
        {"1.2.840.10008.5.1.4.1.1.88.59", 16},    // Key Object Selection Document
        {"1.2.840.10008.5.1.4.1.1.11.1", 32},     // Grayscale Softcopy Presentation State
        {"1.2.840.10008.5.1.4.1.1.9.1.1", 64},    // 12-lead ECG Waveform
        {"1.2.840.10008.1.2.1", 1},               // known, though a transfer syntax
        {"1.2.840.10008.5.1.4.1.1.88.59.9", 0},   // unknown
        {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(GetObjectKindFromSopClass(QString::fromLatin1(c.uid)), c.kind);
    }
}

TEST(DicomTables, KindAndVrNames)
{
    struct Kind {
        int kind;
        const char *shortName;
        const char *longName;
    };
    // Kinds are compared as whole values, not as sets of bits: 3 is neither 1 nor 2 and gets the
    // unknown names, as does -1.
    const Kind kinds[] = {
        {0, "Unknown", "Unknown Object"}, {1, "Unknown", "Unknown Object"},
        {2, "SR", "Structured Report"},   {4, "MOVIE", "MPEG 2/4 Video"},
        {8, "PDF", "Portable Document Format"}, {16, "KO", "Key Object"},
        {32, "PS", "Presentation State"}, {64, "Unknown", "Echocardiography"},
        {3, "Unknown", "Unknown Object"}, {-1, "Unknown", "Unknown Object"},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(GetObjectKindShortName(k.kind).toStdString(), k.shortName);
        EXPECT_EQ(GetObjectKindLongName(k.kind).toStdString(), k.longName);
    }
    struct Vr {
        std::uint16_t code;
        const char *name;
    };
    // The first letter sits in the high byte: 0x41 'A' and 0x45 'E' make 0x4145. The same bytes
    // swapped, 0x4541, name no VR. A code without a name gives "Unknown", not an empty string.
    const Vr vrs[] = {
        {0x4145, "AE"}, {0x5351, "SQ"}, {makeVr('U', 'T'), "UT"}, {makeVr('O', 'F'), "OF"},
        {makeVr('U', 'C'), "Unknown"}, {makeVr('U', 'R'), "Unknown"}, {makeVr('O', 'D'), "Unknown"},
        {0, "Unknown"}, {0x4541, "Unknown"},
    };
    for (const Vr &v : vrs) {
        SCOPED_TRACE(v.code);
        EXPECT_EQ(GetVrName(v.code).toStdString(), v.name);
    }
}

TEST(DicomTables, FixedMapsFillOnce)
{
    // Loaded twice on purpose: the count below must hold after a repeated call.
    LoadSopClassModalityMap();
    LoadSopClassModalityMap();
    const QHash<QString, QString> &map = SopClassModalityMap();
    EXPECT_EQ(map.size(), 80);
    for (auto it = map.begin(); it != map.end(); ++it)
        EXPECT_TRUE(it.key().startsWith(QLatin1String("1.2.840.10008.5.1.4.1.1."))) << it.key().toStdString();
    EXPECT_EQ(map.value(QStringLiteral("1.2.840.10008.5.1.4.1.1.13.1.3")), QStringLiteral("MG"));
    EXPECT_TRUE(map.contains(QStringLiteral("1.2.840.10008.5.1.4.1.1.131")));
    // The default "absent" tells a missing key from an empty value. Getting an empty string back
    // shows that the UID is in the map without a modality.
    EXPECT_EQ(map.value(QStringLiteral("1.2.840.10008.5.1.4.1.1.88.40"), QStringLiteral("absent")), QString());

    LoadDicomNetworkLogTexts();
    LoadDicomNetworkLogTexts();
    const std::map<int, QString> &texts = DicomNetworkLogTexts();
    // 1001 to 1039 would be 39 numbers; 1027 has no text, which leaves 38.
    EXPECT_EQ(texts.size(), 38u);
    EXPECT_EQ(texts.count(1027), 0u);
    EXPECT_EQ(texts.at(1001), QStringLiteral("DICOM Object Created."));
    EXPECT_EQ(texts.at(1039), QStringLiteral("Film Box Print has Failed."));
}

TEST(DicomTables, PerFrameGeometryFallsBackToSharedGroupsForEveryFrame)
{
    QTemporaryDir dir;
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    for (int f = 0; f < 2; ++f) {
        DcmItem *group = nullptr;
        // Item number -2 makes DCMTK append a new item, so each pass adds one frame. The data set
        // owns the items; the pointers only refer to them.
        ds.findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, -2);
        DcmItem *plane = nullptr;
        group->findOrCreateSequenceItem(DCM_PlanePositionSequence, plane, -2);
        plane->putAndInsertOFStringArray(DCM_ImagePositionPatient, f == 0 ? "0\\0\\0" : "0\\0\\5");
    }
    // A third frame whose Plane Position Sequence has no item.
    DcmItem *third = nullptr;
    ds.findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, third, -2);
    // The sequence is present but has no items, so a search that took its first item without
    // checking would fail on this frame.
    third->insertEmptyElement(DCM_PlanePositionSequence);
    DcmItem *shared = nullptr;
    // The shared group holds an orientation but no position. Orientation is therefore found for
    // every frame, while a frame without a position of its own has none to fall back on.
    ds.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, -2);
    DcmItem *orient = nullptr;
    shared->findOrCreateSequenceItem(DCM_PlaneOrientationSequence, orient, -2);
    orient->putAndInsertOFStringArray(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    const QString path = dir.filePath(QStringLiteral("mf.dcm"));
    ASSERT_TRUE(file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good());

    DicomDataSet data;
    ASSERT_EQ(data.load(path), DicomDataSet::Ok);
    struct Case {
        int frame;
        bool position;
        double z;
        bool orientation;
    };
    // Frames 0 and 1 have their own positions, with z 0 and 5. Frame 2 has the empty sequence, and
    // frame 3 lies past the last per-frame item yet still gets the shared orientation.
    const Case cases[] = {
        {0, true, 0, true}, {1, true, 5, true}, {2, false, 0, true}, {3, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        platform::dicom::Element *pos = FindPerFrameImagePosition(&data, c.frame);
        EXPECT_EQ(pos != nullptr, c.position);
        if (pos) {
            EXPECT_EQ(data.doubleValues(pos)->at(2), c.z);
        }
        platform::dicom::Element *o = FindPerFrameImageOrientation(&data, c.frame);
        EXPECT_EQ(o != nullptr, c.orientation);
        if (o) {
            EXPECT_EQ(data.doubleValues(o)->size(), 6u);
        }
    }
    // A null data set is allowed and finds nothing.
    EXPECT_EQ(FindPerFrameImagePosition(nullptr, 0), nullptr);
}
