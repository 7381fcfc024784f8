// Value, VM and Length columns of the tag list, for every VR, on files made with DCMTK here.
#include "dicom/dicom_header_rows.h"
#include "dicom/element_value_format.h"

#include "platform/dicom/dcm_fixture.h"

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcvrat.h>

#include <QTemporaryDir>

namespace {

const CMyDicomHeaderInfoItem *rowOf(const DicomHeaderRows &rows, std::uint32_t tag)
{
    // Returns the first row with the tag in file order, or null. The pointer leads into the rows
    // object, so it must not outlive it.
    for (const CMyDicomHeaderInfoItem &row : rows.Rows()) {
        if (row.TagCode == tag)
            return &row;
    }
    return nullptr;
}

// An element of the given VR whatever the dictionary says, so private tags can carry any VR.
DcmElement *put(DcmItem &item, std::uint32_t tag, const char *vr, const OFString &value)
{
    DcmElement *element = nullptr;
    // The upper 16 bits are the group and the lower 16 the element: 0x00191002 becomes
    // (0019,1002). The explicit VR overrides whatever the dictionary holds for the tag.
    const DcmTag key(std::uint16_t(tag >> 16), std::uint16_t(tag & 0xFFFF), DcmVR(vr));
    EXPECT_TRUE(DcmItem::newDicomElementWithVR(element, key).good());
    // An empty text leaves the element without a value, for callers that fill it afterwards
    // through a typed call, as for AT, OW and raw bytes.
    if (!value.empty()) {
        EXPECT_TRUE(element->putOFStringArray(value).good()) << vr;
    }
    // The item owns the element from here on, and an earlier element with the same tag is
    // replaced. The returned pointer serves to fill the element in place and must not be deleted.
    EXPECT_TRUE(item.insert(element, OFTrue).good());
    return element;
}

DcmElement *putBytes(DcmItem &item, std::uint32_t tag, const char *vr, const std::vector<Uint8> &bytes)
{
    // The element is already in the item when its bytes are set, so the item needs no second
    // insert.
    DcmElement *element = put(item, tag, vr, OFString());
    EXPECT_TRUE(element->putUint8Array(bytes.data(), Uint32(bytes.size())).good());
    return element;
}

} // namespace

TEST(DicomValueFormat, EveryVrOfAFileMadeWithDcmtk)
{
    QTemporaryDir dir;
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    put(ds, 0x00080016, "UI", "1.2.840.10008.5.1.4.1.1.2");
    // This is the UID of a transfer syntax, placed on purpose in an instance UID tag: a lookup by
    // value alone would add a name, and the expected text has none.
    put(ds, 0x00080018, "UI", "1.2.840.10008.1.2");
    // The second date is too short to show and comes out empty, but its backslash stays, so the
    // number of values can still be seen: 2004-01-19 followed by a bare separator.
    put(ds, 0x00080020, "DA", "20040119\\2004");
    put(ds, 0x00080021, "DA", "notadate");
    // The offset from UTC is dropped from the shown text. It still counts in the length: 21
    // characters, padded to 22.
    put(ds, 0x0008002A, "DT", "20040119072730.5+0100");
    put(ds, 0x00080030, "TM", "072730.05");
    put(ds, 0x00080031, "TM", "1205");
    put(ds, 0x00080050, "SH", "ACC1");
    put(ds, 0x00080054, "AE", "STORESCP");
    put(ds, 0x00080060, "CS", "CT");
    put(ds, 0x00080070, "LO", "Zavrix");
    put(ds, 0x00080081, "ST", "Street 1");
    put(ds, 0x00080119, "UC", "long code");
    put(ds, 0x00080120, "UR", "http://example.org/");
    put(ds, 0x00100010, "PN", "Doe^John");
    put(ds, 0x00101010, "AS", "045Y");
    put(ds, 0x00109431, "FL", "0.5");
    // Twelve characters go in. The tab, the CR LF pair, the vertical tab and the form feed are
    // removed from the shown text, which leaves abcde, the lone CR and f.
    put(ds, 0x001021B0, "LT", "a\tb\r\nc\vd\fe\rf");
    put(ds, 0x00186020, "SL", "-7");
    put(ds, 0x00189087, "FD", "0.1");
    put(ds, 0x00189219, "SS", "-2\\3");
    put(ds, 0x00181638, "OF", "1.5");
    // The private creator reserves the elements (0019,1000) to (0019,10FF), which is where the
    // private test elements below lie.
    put(ds, 0x00190010, "LO", "ZAVRIX TEST");
    put(ds, 0x00191001, "AS", "045X");
    putBytes(ds, 0x00191002, "UN", {0x01, 0xAB});
    // DCMTK pads the odd 1,025 bytes to 1,026 when writing.
    putBytes(ds, 0x00191003, "OB", std::vector<Uint8>(1025, 0x5A));
    // Exactly 1,024 bytes are still shown, while the element before this one, with 1,026 bytes
    // after padding, shows only its count and length.
    putBytes(ds, 0x00191004, "OB", std::vector<Uint8>(1024, 0x0F));
    put(ds, 0x00200013, "IS", "5");
    put(ds, 0x00200032, "DS", "2.5\\3.0\\1e-20\\12345678901");
    // The value of an AT element is itself a tag, so it is set by a typed call. The cast holds
    // because put was asked for VR AT.
    static_cast<DcmAttributeTag *>(put(ds, 0x00280009, "AT", OFString()))->putTagVal(DcmTagKey(0x0010, 0x0010));
    put(ds, 0x00280010, "US", "1\\65535");
    put(ds, 0x00289001, "UL", "4000000000");
    const Uint16 words[] = {1, 65535};
    put(ds, 0x00281201, "OW", OFString())->putUint16Array(words, 2);
    put(ds, 0x0040A160, "UT", "  free text");
    put(ds, 0x00660022, "OD", "2.5");
    put(ds, 0x00660040, "OL", "7");
    const QString path = fixture::save(file, dir, QStringLiteral("every_vr.dcm"));
    // Saving gives an empty path when it fails, and reading on would only hide the cause.
    ASSERT_FALSE(path.isEmpty());

    DicomHeaderRows rows;
    ASSERT_TRUE(rows.FillFromFile(path));
    struct Case {
        std::uint32_t tag;
        const char *vr;
        QString vm;
        QString length;
        QString value;
    };
    // 1,024 bytes of two digits each with 1,023 separators between them and none at the end, 3,071
    // characters in all.
    const QString oneByteRun = QString(QStringLiteral("0F\\")).repeated(1023) + QStringLiteral("0F");
    // Length is the stored length with its padding to an even number: the class UID has 25
    // characters and shows 26, the four DS values with their separators make 25 and show 26. The
    // padding itself does not show in the value.
    const Case cases[] = {
        {0x00020001, "OB", "2", "2", "00\\01"}, // meta header, counted in bytes
        {0x00080016, "UI", "1", "26", "1.2.840.10008.5.1.4.1.1.2 (CT Image Storage)"},
        {0x00080018, "UI", "1", "18", "1.2.840.10008.1.2"}, // instance UID tag: no name
        {0x00080020, "DA", "2", "14", "2004-01-19\\"},
        {0x00080021, "DA", "1", "8", "Invalid Data"},
        {0x0008002A, "DT", "1", "22", "2004-01-19 07:27:30.5"},
        {0x00080030, "TM", "1", "10", "07:27:30.05"},
        {0x00080031, "TM", "1", "4", "12:05:00"},
        {0x00080050, "SH", "1", "4", "ACC1"},
        {0x00080054, "AE", "1", "8", "STORESCP"},
        {0x00080060, "CS", "1", "2", "CT"},
        {0x00080070, "LO", "1", "6", "Zavrix"},
        {0x00080081, "ST", "1", "8", "Street 1"},
        {0x00080119, "Unknown", "1", "10", ""},
        {0x00080120, "Unknown", "1", "20", ""},
        {0x00100010, "PN", "1", "8", "Doe^John"},
        {0x00101010, "AS", "1", "4", "45Years"},
        {0x00109431, "FL", "1", "4", "0.500000"},
        {0x001021B0, "LT", "1", "12", "abcde\rf"}, // a lone CR stays
        {0x00186020, "SL", "1", "4", "-7"},
        {0x00189087, "FD", "1", "8", "0.1"},
        {0x00189219, "SS", "2", "4", "-2\\3"},
        {0x00181638, "OF", "1", "4", ""},
        {0x00191001, "AS", "1", "4", "45"},
        {0x00191002, "UN", "2", "2", "01\\AB"},
        {0x00191003, "OB", "1026", "1026", ""}, // over 1,024 bytes: not read
        {0x00191004, "OB", "1024", "1024", oneByteRun},
        {0x00200013, "IS", "1", "2", "5"},
        {0x00200032, "DS", "4", "26", "2.5\\3\\1e-20\\12345678901"},
        {0x00280009, "AT", "1", "4", "0010:0010"},
        {0x00280010, "US", "2", "4", "1\\65535"},
        {0x00289001, "UL", "1", "4", "4000000000"},
        {0x00281201, "OW", "2", "4", "1\\65535"}, // counted in words
        {0x0040A160, "UT", "1", "12", "  free text"},
        {0x00660022, "Unknown", "1", "8", ""},
        {0x00660040, "Unknown", "1", "4", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::asprintf("(%04X,%04X)", c.tag >> 16, c.tag & 0xFFFF).toStdString());
        const CMyDicomHeaderInfoItem *row = rowOf(rows, c.tag);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->VR, QLatin1String(c.vr));
        EXPECT_EQ(row->VM, c.vm);
        EXPECT_EQ(row->Length, c.length);
        EXPECT_EQ(row->Value, c.value);
    }
    EXPECT_EQ(rowOf(rows, 0x00191001)->AttributeName, QStringLiteral("Private Tag"));
}

TEST(DicomValueFormat, TransferSyntaxNamedButInstanceUidBare)
{
    QTemporaryDir dir;
    DcmFileFormat file;
    file.getDataset()->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "1.2.840.10008.1.2");
    // An implicit VR file stores no VRs in its data set, so the reader has to find them by tag.
    // The meta header is explicit in every file.
    const QString path = fixture::save(file, dir, QStringLiteral("implicit.dcm"), EXS_LittleEndianImplicit);
    ASSERT_FALSE(path.isEmpty());
    DicomHeaderRows rows;
    ASSERT_TRUE(rows.FillFromFile(path));
    // The same UID text appears under three tags, and only the transfer syntax gets a name. The
    // name therefore depends on the tag as well as on the value. DCMTK fills (0002,0003) from the
    // SOP Instance UID when it writes the file.
    EXPECT_EQ(rowOf(rows, 0x00020010)->Value, QStringLiteral("1.2.840.10008.1.2 (Implicit VR Little Endian)"));
    EXPECT_EQ(rowOf(rows, 0x00020003)->Value, QStringLiteral("1.2.840.10008.1.2"));
    EXPECT_EQ(rowOf(rows, 0x00080018)->Value, QStringLiteral("1.2.840.10008.1.2"));
}

TEST(DicomValueFormat, ParsedTextsOfOneValue)
{
    // What each VR makes of one stored text, including what a damaged value shows.
    struct Case {
        const char *vr;
        QByteArray raw;
        QString shown;
    };
    // A value that can't be parsed shows Invalid Data, but a date with month 00 shows nothing. A
    // year alone fills the rest with zeros, and a fraction is kept digit for digit unless it is
    // all zeros, when it is dropped with its point.
    const Case cases[] = {
        {"DS", "3.0", "3"},
        {"DS", "-0.0", "0"},
        {"DS", "2147483648", "2147483648"},
        {"DS", "0.1\\", "0.1\\"},
        {"DS", "1,5", "Invalid Data"},
        {"IS", "+12", "12"},
        {"IS", "x", "Invalid Data"},
        {"AS", "003D\\010W\\006M", "3Days\\10Weeks\\6Months"},
        {"AS", "Y", "Invalid Data"},
        {"DA", "2004.01.19", "2004-01-19"},
        {"DA", "20040019", ""},
        {"TM", "07:27:30.5", "07:27:30.5"},
        {"TM", "0727301", "Invalid Data"},
        {"TM", "072730.000001", "07:27:30.000001"},
        {"TM", "072730.000000", "07:27:30"},
        {"DT", "2004", "2004-00-00 00:00:00"},
        {"DT", "20040119-0500", "2004-01-19 00:00:00"},
        {"DT", "200401190727.5", "Invalid Data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.vr) + " " + c.raw.toStdString());
        // The value is made up directly, without a file, so texts can be tried that a writer might
        // pad or alter.
        ElementValue value;
        value.vr = platform::dicom::makeVr(c.vr[0], c.vr[1]);
        value.raw = c.raw;
        value.length = std::uint32_t(c.raw.size());
        // The count stays 1 even for the text with three ages, which still comes out as three
        // values: the split follows the backslashes in the raw text.
        value.count = 1;
        EXPECT_EQ(FormatElementValue(value, nullptr), c.shown);
    }
}
