/*
 * Checks how CMyDicomDS loads a DICOM file, renders its elements as text, edits them and saves
 * them again, along with the free functions that decode raw bytes by character set index. Two
 * writers build data sets with DCMTK and save them in a temporary directory; the tests read them
 * back through LoadFile, so the padding and tag sorting done by DCMTK take part in the results.
 * One test reads pydicom's sample files instead. Tags are 32-bit numbers with the group in the
 * upper half, so 0x00280030 is (0028,0030). The default character set outlives a single wrapper,
 * so tests that depend on it set it before loading.
 */
#include "model/my_dicom_ds.h"

#include "test_data.h"

#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <gtest/gtest.h>

namespace {

// Returns the full path, or an empty string when DCMTK cannot write the file. Nothing is asserted
// here, so noticing a failed write is left to the caller's check of LoadFile.
QString saveFile(DcmFileFormat &file, const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    return file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good() ? path : QString();
}

// A data set with one element per rendering rule.
QString writeRenderingFixture(const QTemporaryDir &dir)
{
    DcmFileFormat file;
    DcmDataset &d = *file.getDataset();
    d.putAndInsertOFStringArray(DCM_PixelSpacing, "0.2\\0.3");
    d.putAndInsertString(DCM_InstanceNumber, "-5");
    d.putAndInsertUint16(DCM_Rows, 65535);
    d.putAndInsertSint16(DCM_TagAngleSecondAxis, -1);
    // For an AT element DCMTK counts group and element pairs, so these two words with a count of 1
    // make the single tag (0028,0010).
    const Uint16 at[] = {0x0028, 0x0010};
    d.putAndInsertUint16Array(DCM_FrameIncrementPointer, at, 1);
    const Uint8 bytes[] = {0x01, 0xA0};
    d.putAndInsertUint8Array(DCM_ICCProfile, bytes, 2);
    d.putAndInsertString(DCM_PatientAge, "045Y");
    d.putAndInsertString(DCM_StudyDate, "20240229");
    d.putAndInsertString(DCM_PatientName, "Doe^John ");
    d.putAndInsertString(DCM_StudyDescription, " Chest ");
    d.putAndInsertString(DCM_ImageComments, std::string(1024, 'x').c_str());
    // One byte longer than the comment above, which still renders in full; this one is expected to
    // come back as empty text.
    d.putAndInsertString(DCM_AdditionalPatientHistory, std::string(1025, 'y').c_str());
    d.putAndInsertFloat32(DCM_RecommendedDisplayFrameRateInFloat, 12.5f);
    // Above 2147483647, so a rendering through a signed 32-bit integer would show -294967296
    // instead.
    d.putAndInsertUint32(DCM_SimpleFrameList, 4000000000u);
    DcmItem *item = nullptr;
    // Item number -2 tells DCMTK to append a new item, creating the sequence if it is absent.
    d.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2);
    // Five characters, so this UID gets a padding zero byte in the file, which the nested lookup
    // must drop.
    item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3");
    // Same tag as the top-level description but different text, which lets the cursor test tell
    // the two levels apart.
    item->putAndInsertString(DCM_StudyDescription, "Inside");
    // UI values are padded with a zero byte to an even length.
    d.putAndInsertString(DCM_SOPInstanceUID, "1.23");
    return saveFile(file, dir, "render.dcm");
}

// Stores the name bytes as given, without conversion, so the declared character set and the bytes
// can be chosen independently. A null charset leaves (0008,0005) out, while a leading backslash
// declares an empty first value.
QString writeCharsetFixture(const QTemporaryDir &dir, const char *name, const char *charset, const OFString &pnBytes)
{
    DcmFileFormat file;
    DcmDataset &d = *file.getDataset();
    if (charset)
        d.putAndInsertString(DCM_SpecificCharacterSet, charset);
    d.putAndInsertOFStringArray(DCM_PatientName, pnBytes);
    return saveFile(file, dir, name);
}

} // namespace

TEST(MyDicomDS, RendersEveryVrAsTheTagListShowsIt)
{
    SetDefaultCharacterSet(-1);
    QTemporaryDir dir;
    CMyDicomDS ds;
    ASSERT_EQ(ds.LoadFile(writeRenderingFixture(dir)), 0);
    ASSERT_TRUE(ds.IsLoaded());
    struct Case {
        const char *name;
        CMyDicomDS::Tag tag;
        QString text;
    };
    // US 65535 and SS -1 have the same 16 bits, so together they show that the VR decides the
    // sign. A sequence and an absent tag both give empty text. (0008,1155) exists only inside the
    // sequence item, so finding it requires a search below the top level.
    const Case cases[] = {
        {"DS multi-valued", 0x00280030, QStringLiteral("0.200000\\0.300000")},
        {"IS", 0x00200013, QStringLiteral("-5")},
        {"US", 0x00280010, QStringLiteral("65535")},
        {"SS", 0x00189219, QStringLiteral("-1")},
        {"AT", 0x00280009, QStringLiteral("0028:0010")},
        {"OB", 0x00282000, QStringLiteral("01\\A0")},
        {"AS", 0x00101010, QStringLiteral("45Y")},
        {"DA raw", 0x00080020, QStringLiteral("20240229")},
        {"FL", 0x00089459, QStringLiteral("12.500000")},
        {"UL", 0x00081161, QStringLiteral("4000000000")},
        {"PN padding dropped", 0x00100010, QStringLiteral("Doe^John")},
        {"LO trimmed both ends", 0x00081030, QStringLiteral("Chest")},
        {"UI zero pad dropped", 0x00080018, QStringLiteral("1.23")},
        {"LT of 1024 bytes", 0x00204000, QString(1024, QLatin1Char('x'))},
        {"LT of 1025 bytes", 0x001021B0, QString()},
        {"SQ", 0x00081140, QString()},
        {"absent", 0x00100020, QString()},
        {"nested, found through the tree", 0x00081155, QStringLiteral("1.2.3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ds.GetValueText(c.tag), c.text);
    }
}

TEST(MyDicomDS, CursorLooksOnItsOwnLevelFirstAndIsRestored)
{
    QTemporaryDir dir;
    CMyDicomDS ds;
    ASSERT_EQ(ds.LoadFile(writeRenderingFixture(dir)), 0);
    CMyDicomDS::Element *top = ds.GetCurrentElement();
    ASSERT_TRUE(top);
    EXPECT_EQ(ds.GetValueText(0x00081030), QStringLiteral("Chest"));

    CMyDicomDS::Element *seq = ds.findFirst(nullptr, 0x00081140, true);
    // The first step down goes from the sequence to its item, the second from the item to its
    // first element.
    CMyDicomDS::Element *inItem = ds.firstChild(ds.firstChild(seq));
    EXPECT_EQ(ds.GetValueTextUnder(0x00081030, inItem), QStringLiteral("Inside"));
    // With tag 0 the answer is the text of the given element itself. The description was inserted
    // after (0008,1155), but sorting by tag puts it first in the item.
    EXPECT_EQ(ds.GetValueTextUnder(0, inItem), QStringLiteral("Inside")); // items keep tag order
    EXPECT_EQ(ds.GetCurrentElement(), top);

    // With the cursor inside the item, the same tag that gave Chest above must now give the item's
    // own value.
    ds.SetCurrentElement(inItem);
    EXPECT_EQ(ds.GetValueText(0x00081030), QStringLiteral("Inside"));
    // Not in the item: found anywhere.
    EXPECT_EQ(ds.GetValueText(0x00200013), QStringLiteral("-5"));
    ds.SetCurrentElement(nullptr);
    ds.MoveToFirstElement();
    EXPECT_EQ(ds.GetValueText(0x00081030), QStringLiteral("Chest"));
}

TEST(MyDicomDS, CharacterSetIndexTakesTheBaseSetNotAnOrOfIndexes)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        const char *value; // nullptr: no (0008,0005)
        int defaultIndex;
        int index;
    };
    // The katakana row has base index 10 and an extension whose own index is 1; combining them
    // with OR would give 11, which is Thai. A base of IR 6 or an empty one leaves the choice to
    // the extension. The default counts when the element is absent, and an out-of-range default or
    // an unknown term falls back to 0.
    const Case cases[] = {
        {"IR 6 with IR 87", "ISO 2022 IR 6\\ISO 2022 IR 87", -1, 13},
        {"empty base with Korean", "\\ISO 2022 IR 149", -1, 15},
        {"UTF-8", "ISO_IR 192", -1, 16},
        {"GB18030", "GB18030", -1, 17},
        {"Thai", "ISO_IR 166", -1, 11},
        {"katakana base with Latin-1 extension", "ISO 2022 IR 13\\ISO 2022 IR 100", -1, 10},
        {"IR 138 is not IR 13", "ISO_IR 138", -1, 8},
        {"IR 148 is not IR 14", "ISO_IR 148", -1, 9},
        {"none, no default", nullptr, -1, 0},
        {"none, default Latin-5", nullptr, 9, 9},
        {"none, default out of range", nullptr, 42, 0},
        {"unknown term", "ISO_IR 999", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so the 9 or 42 of one row cannot leak into the next.
        SetDefaultCharacterSet(c.defaultIndex);
        CMyDicomDS ds;
        ASSERT_EQ(ds.LoadFile(writeCharsetFixture(dir, "cs.dcm", c.value, "X")), 0);
        EXPECT_EQ(ds.GetCharacterSet(), c.index);
    }
    SetDefaultCharacterSet(-1);
}

TEST(MyDicomDS, EveryPydicomCharacterSetSampleDecodes)
{
    ZAVRIX_REQUIRE_PYDICOM();
    SetDefaultCharacterSet(-1);
    for (const testdata::CharsetSample &c : testdata::charsetSamples()) {
        SCOPED_TRACE(c.file.toStdString());
        CMyDicomDS ds;
        ASSERT_EQ(ds.LoadFile(testdata::pydicomFile(c.file)), 0);
        EXPECT_EQ(ds.GetValueText(0x00100010), c.patientName);
    }
    // A sequence item may declare its own set, or inherit the data set's.
    for (const char *file : {"chrSQEncoding.dcm", "chrSQEncoding1.dcm"}) {
        SCOPED_TRACE(file);
        CMyDicomDS ds;
        ASSERT_EQ(ds.LoadFile(testdata::pydicomFile(QStringLiteral("../charset_files/") + QString::fromLatin1(file))), 0);
        CMyDicomDS::Element *seq = ds.findFirst(nullptr, 0x00321064, true);
        ASSERT_TRUE(seq);
        // Steps from the sequence to its first item and on to that item's first element, so the
        // lookup below starts on the item's level.
        CMyDicomDS::Element *first = ds.firstChild(ds.firstChild(seq));
        EXPECT_EQ(ds.GetValueTextUnder(0x00100010, first), QStringLiteral("ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"));
    }
}

TEST(MyDicomDS, DecodesEscapedTextByIndex)
{
    struct Case {
        const char *name;
        // Carries its own length, which the row with an embedded zero byte needs: without the
        // explicit 5, the literal would already end after AB.
        QByteArray bytes;
        int index;
        QString text;
    };
    // In the JIS row, ESC $ B switches to the two-byte set, 30 21 is the character and ESC ( B
    // switches back to ASCII. The Latin-5 row writes its letter a as \x61 because a plain a after
    // \xC7 would be read as another hex digit. Latin-1 loses blanks at both ends, UTF-8 just the
    // trailing one.
    const Case cases[] = {
        {"JIS X 0208 pair", QByteArray("\x1B\x24\x42\x30\x21\x1B\x28\x42"), 13, QStringLiteral("亜")},
        {"Latin-1 trimmed both ends", QByteArray(" J\xE9r\xF4me "), 1, QStringLiteral("Jérôme")},
        {"Latin-5", QByteArray("\xC7\x61vu\xFEo\xF0lu"), 9, QStringLiteral("Çavuşoğlu")},
        {"Thai", QByteArray("\xBB\xD2\xC2"), 11, QStringLiteral("ปาย")},
        {"UTF-8 keeps leading blank", QByteArray(" \xE7\x8E\x8B "), 16, QStringLiteral(" 王")},
        {"up to the first zero byte", QByteArray("AB\0CD", 5), 0, QStringLiteral("AB")},
        {"index out of range", QByteArray("plain"), 99, QStringLiteral("plain")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeDicomText(c.bytes, c.index), c.text);
    }
    const QList<QByteArray> escapes = BuildIso2022EscapeTable();
    // The table is indexed by character set, so sets without an escape sequence, such as UTF-8 at
    // 16, still need an empty entry to keep later positions right.
    ASSERT_EQ(escapes.size(), kCharacterSetCount);
    EXPECT_EQ(escapes.at(13), QByteArray("\x1B\x24\x42"));
    EXPECT_TRUE(escapes.at(16).isEmpty());
    // 28591 and 28599 are the Windows code pages for ISO 8859-1 and ISO 8859-9; -1 reports that an
    // index has no code page.
    EXPECT_EQ(CharacterSetToCodePage(1), 28591);
    EXPECT_EQ(CharacterSetToCodePage(9), 28599);
    EXPECT_EQ(CharacterSetToCodePage(10), -1);
}

TEST(MyDicomDS, SetValueTextWritesTextVrsOnly)
{
    QTemporaryDir dir;
    CMyDicomDS ds;
    ASSERT_EQ(ds.LoadFile(writeRenderingFixture(dir)), 0);
    const QString name = QStringLiteral("New^Name");
    const QString term = QStringLiteral("ISO_IR 192");
    EXPECT_EQ(ds.SetValueText(0x00100010, &name, 1, false), 0);
    EXPECT_EQ(ds.GetValueText(0x00100010), QStringLiteral("New^Name"));
    EXPECT_EQ(ds.SetValueText(0x00080005, &term, 1, false), 0);
    // The new term takes effect in the loaded wrapper at once, without saving or reloading.
    EXPECT_EQ(ds.GetCharacterSet(), 16);
    // Rows is present but holds a binary US value, so the refusal has its own code, 9, distinct
    // from the 214 for null text or an absent element.
    EXPECT_EQ(ds.SetValueText(0x00280010, &name, 1, false), 9);
    EXPECT_EQ(ds.SetValueText(0x00100010, nullptr, 1, false), 214);
    EXPECT_EQ(ds.SetValueText(0x00091234, &name, 1, false), 214);

    const QString copy = dir.filePath(QStringLiteral("copy.dcm"));
    // Reading the copy through a second wrapper proves that the edits reached the file and not
    // just the memory of the first.
    ASSERT_EQ(ds.save(copy), 0);
    CMyDicomDS again;
    ASSERT_EQ(again.LoadFile(copy), 0);
    EXPECT_EQ(again.GetValueText(0x00080005), term);
    EXPECT_EQ(again.GetValueText(0x00100010), name);
}

TEST(MyDicomDS, FailedLoadLeavesAnEmptyUnloadedWrapper)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.dcm")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 300 bytes go past the 128-byte preamble and the four-byte DICM marker, so the file is long
    // enough to have a header but carries the wrong bytes there.
    junk.write(QByteArray(300, '\x7F'));
    junk.close();
    for (const QString &path : {QStringLiteral("/nonexistent.dcm"), junk.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        CMyDicomDS ds;
        EXPECT_NE(ds.LoadFile(path), 0);
        EXPECT_FALSE(ds.IsLoaded());
        // The path is kept even though the load failed, while the element lookups below behave as
        // on an empty data set.
        EXPECT_EQ(ds.GetFilePath(), path);
        EXPECT_EQ(ds.GetValueText(0x00100010), QString());
        EXPECT_EQ(ds.GetCurrentElement(), nullptr);
    }
}
