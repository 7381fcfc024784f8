// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
// DCMTK (fixtures only)
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
// Local
#include "app/date_time_format.h"
#include "app/image_layouts.h"
#include "app/tag_label_table.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "test_data.h"
#include "view/cell/image_info_texts.h"

namespace {

// Keeps a data set and the record read from it together, because the formatter takes both and they
// must describe the same file.
struct Loaded {
    CMyDicomDS ds;
    _INSTANCE_ATTRIBUTE_INFO_ record;
    bool ok = false;
    explicit Loaded(const QString &path)
    {
        // The steps run left to right and stop at the first failure. An empty path, as a failed
        // fixture write returns, is never handed to the loader, and ok stays false.
        ok = !path.isEmpty() && ds.LoadFile(path) == 0 && record.ReadFromDataSet(&ds);
    }
};

// Formats one tag and returns its text. Any count other than one comes back as "<0 items>" or the
// like, so a failed comparison shows the count instead of reading past an empty list.
QString textOf(CMyDicomDS *ds, const _INSTANCE_ATTRIBUTE_INFO_ &record, std::uint32_t tag, int prefix)
{
    std::vector<IMAGE_TEXT> out;
    FormatCornerTags(ds, record, {tag}, prefix, &out);
    return out.size() == 1 ? out.front().Value : QStringLiteral("<%1 items>").arg(out.size());
}

class ImageTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The label table is shared by the whole process. Clearing it before registering removes
        // what an earlier test may have left there.
        TagLabelTable::instance().RemoveAll();
        RegisterTagAbbreviations();
        InitDateTimeFormats();
        // The expected "1997-04-30" and "11:30:08" below depend on option 1 for both date and
        // time.
        SetDateFormatOption(1); // ISO
        SetTimeFormatOption(1);
    }
};

// A file with just the elements a case needs.
QString writeFixture(const QTemporaryDir &dir, const QString &name, const std::function<void(DcmDataset &)> &fill)
{
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    // DCMTK builds the file header from the SOP class and instance UIDs, so both must be set
    // before saving. The callback runs last and can overwrite any of these three values.
    ds.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.999.25.1");
    ds.putAndInsertString(DCM_Modality, "OT");
    fill(ds);
    const QString path = dir.filePath(name);
    return file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good() ? path : QString();
}

} // namespace

// Expected values read with dcmdump +U8 from the pydicom files.
TEST_F(ImageTexts, ValuesOfRealFilesWithTheirPrefixes)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Prefix 0 gives the bare value, 1 puts the attribute name before it and 2 the registered
    // abbreviation: slice thickness with 2 reads "SL 5.00". Decimals come out with two places, and
    // each part of a multiple value is formatted by itself.
    const struct {
        const char *file;
        std::uint32_t tag;
        int prefix;
        const char *expected;
    } rows[] = {
        {"CT_small.dcm", 0x00100010, 0, "CompressedSamples CT1"},
        {"CT_small.dcm", 0x00180050, 2, "SL 5.00"},
        {"CT_small.dcm", 0x00180060, 2, "KVP 120.00"},
        {"CT_small.dcm", 0x00201041, 2, "SP -77.20"},
        // The top-level ID, not the two IDs nested in sequences further on.
        {"CT_small.dcm", 0x00100020, 1, "Patient ID 1CT1"},
        {"CT_small.dcm", 0x00100020, 2, "1CT1"}, // no abbreviation for this tag
        {"CT_small.dcm", 0x00080023, 0, "1997-04-30"},
        {"CT_small.dcm", 0x00080033, 0, "11:30:08"},
        {"CT_small.dcm", 0x00280030, 0, "0.66\\0.66"},
        {"CT_small.dcm", 0x00181314, 0, " "},            // missing: one blank keeps the line
        {"CT_small.dcm", 0x00181314, 1, " "},            // no label without a value
        {"CT_small.dcm", 0x00180087, 2, " "},            // "FS" alone would say nothing
        {"CT_small.dcm", 0x00181314, 7, " "},            // an unknown prefix type means none
        {"MR_small.dcm", 0x00180080, 2, "TR 4000.00"},
        {"MR_small.dcm", 0x00180081, 2, "TE 240.00"},
        {"../charset_files/chrGerm.dcm", 0x00100010, 0, "Äneas Rüdiger"},
        {"../charset_files/chrX2.dcm", 0x00100010, 0, "Wang XiaoDong=王 小东="},
        {"../charset_files/chrI2.dcm", 0x00100010, 0, "Hong Gildong=洪 吉洞=홍 길동"},
    };
    for (const auto &row : rows) {
        // Names the failing row with the tag as eight hex digits, such as 00180050, since many
        // rows share a file.
        SCOPED_TRACE(QStringLiteral("%1 %2 prefix %3")
                         .arg(row.file)
                         .arg(row.tag, 8, 16, QLatin1Char('0'))
                         .arg(row.prefix)
                         .toStdString());
        Loaded file(testdata::pydicomFile(QString::fromLatin1(row.file)));
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(textOf(&file.ds, file.record, row.tag, row.prefix), QString::fromUtf8(row.expected));
    }
}

TEST_F(ImageTexts, FormattingOfStoredValues)
{
    QTemporaryDir dir;
    // Ten thousand characters exceed what a corner line may hold, and the result is a blank, not a
    // shortened text.
    const QString longText(10000, QLatin1Char('x'));
    const QString path = writeFixture(dir, "values.dcm", [&](DcmDataset &ds) {
        // Only the two sizes that are not zero are shown, in stored order: 256, 0, 0, 192 reads
        // "256 x 192".
        const Uint16 matrix[4] = {256, 0, 0, 192};
        ds.putAndInsertUint16Array(DCM_AcquisitionMatrix, matrix, 4);
        // After C++ escaping the stored text is 1.5\\2, three pieces with an empty one in the
        // middle. That piece is dropped, which leaves "1.50\2.00".
        ds.putAndInsertString(DCM_PixelSpacing, "1.5\\\\2");
        ds.putAndInsertString(DCM_SliceThickness, "abc");
        // The same digits as the placeholder for 0x11110001. As an ordinary study description they
        // must come through unchanged.
        ds.putAndInsertString(DCM_StudyDescription, "286326785");
        ds.putAndInsertString(DCM_InstitutionName, longText.toLatin1().constData());
        ds.putAndInsertString(DCM_ReferringPhysicianName, "DOE^JOHN");
        DcmItem *item = nullptr;
        // Item number -2 appends a new item. This one stays empty, as the case only needs the
        // sequence to exist.
        ds.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2);
        // Only inside sequences, the first in data-set order wins.
        DcmItem *first = nullptr, *second = nullptr;
        // The data set is ordered by tag, and the anatomic region sequence (group 0008) precedes
        // the request attributes (group 0040). So 80 is met before 100, and no top-level KVP
        // exists to take precedence.
        ds.findOrCreateSequenceItem(DCM_AnatomicRegionSequence, first, -2);
        first->putAndInsertString(DCM_KVP, "80");
        ds.findOrCreateSequenceItem(DCM_RequestAttributesSequence, second, -2);
        second->putAndInsertString(DCM_KVP, "100");
    });
    ASSERT_FALSE(path.isEmpty());
    Loaded file(path);
    ASSERT_TRUE(file.ok);
    const struct {
        const char *name;
        std::uint32_t tag;
        int prefix;
        const char *expected;
    } rows[] = {
        {"acquisition matrix", 0x00181310, 2, "Mat 256 x 192"},
        {"empty decimal piece skipped", 0x00280030, 0, "1.50\\2.00"},
        {"decimal that is no number stays", 0x00180050, 0, "abc"},
        {"placeholder number in a value stays", 0x00081030, 0, "286326785"},
        {"value too long to show", 0x00080080, 0, " "},
        {"person name", 0x00080090, 0, "DOE JOHN"},
        {"sequence tag", 0x00081140, 0, " "},
        {"nested only: first in data-set order", 0x00180060, 2, "KVP 80.00"},
        {"unknown private tag", 0x00091001, 1, " "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textOf(&file.ds, file.record, row.tag, row.prefix), QString::fromUtf8(row.expected));
    }

    QTemporaryDir dir2;
    // Here the zeros stand outside: 0, 256, 192, 0. Dropping them leaves the same 256 and 192 in
    // the same order.
    const Uint16 other[4] = {0, 256, 192, 0};
    const QString path2 = writeFixture(dir2, "matrix.dcm", [&](DcmDataset &ds) {
        ds.putAndInsertUint16Array(DCM_AcquisitionMatrix, other, 4);
    });
    Loaded file2(path2);
    ASSERT_TRUE(file2.ok);
    // The other order of the four sizes reads the same.
    EXPECT_EQ(textOf(&file2.ds, file2.record, 0x00181310, 2), QStringLiteral("Mat 256 x 192"));
}

TEST_F(ImageTexts, PseudoTagsStoreTheirPlaceholders)
{
    // A default record and, below, no data set at all: pseudo tags need neither, since only a
    // placeholder is written for them.
    const _INSTANCE_ATTRIBUTE_INFO_ record;
    // A placeholder is a code in the 0x1111xxxx range written in decimal: 0x11110001 is 286326785
    // and 0x11110019 is 286326809. The combined tag 0x11110006 writes two others, 0x11110007 and
    // 0x11110008, that is 286326791 and 286326792.
    const struct {
        std::uint32_t tag;
        int prefix;
        const char *expected;
    } rows[] = {
        {0x11110001, 0, "286326785"},
        {0x11110001, 1, "Window Center 286326785"},
        {0x11110002, 2, "W 286326786"},
        {0x11110003, 2, "Z 286326787"},
        {0x11110004, 2, "Height = 286326788 mm"},
        {0x11110005, 2, "RS 286326789"},
        {0x11110006, 0, "286326791 286326792"},
        {0x11110006, 1, "Window Width 286326791 Window Center 286326792"},
        {0x11110006, 2, "W 286326791 L 286326792"},
        {0x11110006, 5, "286326791 286326792"}, // unknown prefix type: as none
        {0x11110009, 1, "286326793"},
        {0x11110019, 2, "IF 286326809"},
        {0x11110010, 2, " "}, // no pseudo tag of its own: looked up like a DICOM tag
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected);
        std::vector<IMAGE_TEXT> out;
        FormatCornerTags(nullptr, record, {row.tag}, row.prefix, &out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].Value, QString::fromLatin1(row.expected));
        // For pseudo tags the prefix is part of the value alone. An ordinary tag also reports it
        // as the label, as "SL" in the layout test below.
        EXPECT_TRUE(out[0].Label.isEmpty());
        EXPECT_EQ(out[0].Tag, row.tag);
    }
}

TEST_F(ImageTexts, LayoutChoiceGeneratedImagesAndTheLoadingHook)
{
    ZAVRIX_REQUIRE_PYDICOM();
    CImageInfoLayoutList layouts;
    _IMAGE_INFO_LAYOUT_ fallback;
    // Stands first in the list and so serves modalities without a layout of their own, as the MR
    // file shows below.
    fallback.Modality = QStringLiteral("Default");
    fallback.LeftTop = {0x00100010};
    _IMAGE_INFO_LAYOUT_ ct;
    // Lower case on purpose of the check: the file's modality is "CT" and must still find this
    // layout.
    ct.Modality = QStringLiteral("ct");
    ct.PrefixType = 2;
    ct.LeftTop = {0x00100010, 0x00180050};
    ct.RightBottom = {0x11110006};
    layouts.AddTail(fallback);
    layouts.AddTail(ct);

    Loaded ctFile(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
    Loaded mrFile(testdata::pydicomFile(QStringLiteral("MR_small.dcm")));
    ASSERT_TRUE(ctFile.ok && mrFile.ok);
    // The last argument selects the set to fill, true for display and false for print. Corner 0 is
    // left top, 1 left bottom and 3 right bottom.
    ASSERT_TRUE(BuildImageTexts(layouts, &ctFile.ds, &ctFile.record, true));
    ASSERT_EQ(ctFile.record.displayTexts(0).size(), 2u);
    EXPECT_EQ(ctFile.record.displayTexts(0)[1].Value, QStringLiteral("SL 5.00"));
    EXPECT_EQ(ctFile.record.displayTexts(0)[1].Label, QStringLiteral("SL"));
    EXPECT_TRUE(ctFile.record.displayTexts(1).empty());
    EXPECT_EQ(ctFile.record.displayTexts(3)[0].Value, QStringLiteral("W 286326791 L 286326792"));
    EXPECT_TRUE(ctFile.record.printTexts(0).empty());
    // The copy carries every corner list.
    _INSTANCE_ATTRIBUTE_INFO_ copy;
    copy.CopyFrom(ctFile.record);
    EXPECT_EQ(copy.displayTexts(3), ctFile.record.displayTexts(3));

    ASSERT_TRUE(BuildImageTexts(layouts, &mrFile.ds, &mrFile.record, false));
    ASSERT_EQ(mrFile.record.printTexts(0).size(), 1u); // the default layout
    EXPECT_TRUE(mrFile.record.displayTexts(0).empty());

    // A generated image shows the record's own patient texts.
    _INSTANCE_ATTRIBUTE_INFO_ generated(2);
    // The modality leads to the "ct" layout, whose first left top tag is the patient name. The CT
    // data set holds another name, so "Given Name" can only come from the record.
    generated.modality = QStringLiteral("CT");
    generated.patientName = QStringLiteral("Given Name");
    ASSERT_TRUE(BuildImageTexts(layouts, &ctFile.ds, &generated, true));
    EXPECT_EQ(generated.displayTexts(0)[0].Value, QStringLiteral("Given Name"));

    // No layout, no data set: nothing built.
    _INSTANCE_ATTRIBUTE_INFO_ untouched;
    EXPECT_FALSE(BuildImageTexts(CImageInfoLayoutList(), &ctFile.ds, &untouched, true));
    EXPECT_FALSE(BuildImageTexts(layouts, nullptr, &untouched, true));
    EXPECT_TRUE(untouched.displayTexts(0).empty());

    // Installed, every record read builds its display set once, also when read again.
    InstallImageTextBuilder(&layouts);
    _INSTANCE_ATTRIBUTE_INFO_ record;
    ASSERT_TRUE(record.ReadFromDataSet(&ctFile.ds));
    // The second read must replace the first set: if texts were appended, the left top corner
    // would hold four items instead of two.
    ASSERT_TRUE(record.ReadFromDataSet(&ctFile.ds));
    InstallImageTextBuilder(nullptr);
    EXPECT_EQ(record.displayTexts(0).size(), 2u);
    EXPECT_EQ(record.displayTexts(3).size(), 1u);
    _INSTANCE_ATTRIBUTE_INFO_ plain;
    // With the builder removed, reading the same data set leaves the corners empty, so the hook
    // does not carry over into other tests.
    ASSERT_TRUE(plain.ReadFromDataSet(&ctFile.ds));
    EXPECT_TRUE(plain.displayTexts(0).empty());
}
