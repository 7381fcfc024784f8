// The rows of the DICOM Tag Information dialog, without its window: filling from real files,
// filtering, sorting and copying.
#include "dicom/dicom_header_rows.h"
#include "dicom/dicom_header_snapshot.h"

#include "platform/dicom/dcm_fixture.h"
#include "platform/dicom/header_walk.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <dcmtk/dcmdata/dcstack.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Elements and items of the file as DCMTK walks it, meta header included. Encapsulated pixel
// data is one node of the list, not a sequence of fragments. -1 when DCMTK cannot read the file.
int dcmtkNodeCount(const QString &path)
{
    DcmFileFormat file;
    // DCMTK takes the path as bytes in the local 8-bit encoding, so the Qt string is converted
    // first. A failed load returns -1, which can't be mistaken for a count, since a readable file
    // gives 0 or more.
    if (file.loadFile(path.toLocal8Bit().constData()).bad())
        return -1;
    DcmStack stack;
    int count = 0;
    // With OFTrue the walk goes into sequences and items, depth first, and the top of the stack is
    // the node just reached.
    while (file.nextObject(stack, OFTrue).good()) {
        const DcmEVR evr = stack.top()->ident();
        // Containers that have no row of their own are left out, while ordinary items count like
        // elements: a sequence with two items of two elements each adds 1 + 2 + 4 = 7.
        if (evr != EVR_metainfo && evr != EVR_dataset && evr != EVR_pixelSQ && evr != EVR_pixelItem)
            ++count;
    }
    return count;
}

const CMyDicomHeaderInfoItem *rowOf(const std::vector<CMyDicomHeaderInfoItem> &rows, std::uint32_t tag)
{
    // The first row in file order wins when a tag occurs again inside an item. The result points
    // into the vector passed in, so it lasts only as long as that vector stays alive and
    // unchanged.
    for (const CMyDicomHeaderInfoItem &row : rows) {
        if (row.TagCode == tag)
            return &row;
    }
    return nullptr;
}

QString charsetFile(const char *name)
{
    return testdata::pydicomFile(QStringLiteral("../charset_files/") + QLatin1String(name));
}

int sign(int v)
{
    // Reduces a comparison result to -1, 0 or 1, so that two results can be compared by direction
    // alone: 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

} // namespace

TEST(DicomTagDialog, CtSmallRowsMatchDcmtkAndShowItsValues)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString path = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    DicomHeaderRows rows;
    ASSERT_TRUE(rows.FillFromFile(path));
    // One row is expected for each element and each item, so a row left out or listed twice shows
    // up here even if the values checked below are right.
    EXPECT_EQ(int(rows.Rows().size()), dcmtkNodeCount(path));
    EXPECT_EQ(rows.GetSizeText(), QStringLiteral("128 Widths x 128 Heights x 16 Bits"));
    EXPECT_EQ(rows.GetStudyInstanceUid(), QStringLiteral("1.3.6.1.4.1.5962.1.2.1.20040119072730.12322"));

    struct Case {
        std::uint32_t tag;
        QString name;
        QString value;
    };
    const Case cases[] = {
        {0x00020010, "Transfer Syntax UID", "1.2.840.10008.1.2.1 (Explicit VR Little Endian)"},
        {0x00080020, "Study Date", "2004-01-19"},
        {0x00080030, "Study Time", "07:27:30"},
        {0x00091001, "Private Tag", "GE_GENESIS_FF"},
        {0x00101010, "Patient's Age", "0Years"},
        {0x00180050, "Slice Thickness", "5"},
        {0x00201041, "Slice Location", "-77.2040634155"},
        {0x00231070, "Private Tag", "862399761.111079"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const CMyDicomHeaderInfoItem *row = rowOf(rows.Rows(), c.tag);
        // An ASSERT, because the lines below read through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->AttributeName, c.name);
        EXPECT_EQ(row->Value, c.value);
    }

    // The sequence holds two items of two elements each, nested under it.
    const auto &all = rows.Rows();
    const CMyDicomHeaderInfoItem *sequence = rowOf(all, 0x00101002);
    ASSERT_NE(sequence, nullptr);
    // rowOf returned a pointer into this same vector, so the difference from its start is the
    // row's index, the number that Parent refers to.
    const int sequenceIndex = int(sequence - all.data());
    EXPECT_EQ(sequence->VR, QStringLiteral("SQ"));
    EXPECT_EQ(sequence->Leaf, 0);
    // The rows lie in file order. With the sequence at index s, the first item is at s + 1, its
    // two elements at s + 2 and s + 3, and the second item at s + 4.
    const CMyDicomHeaderInfoItem &item = all[sequenceIndex + 1];
    EXPECT_EQ(item.Tag, QStringLiteral("(FFFE,E000)"));
    EXPECT_EQ(item.Parent, sequenceIndex);
    EXPECT_EQ(all[sequenceIndex + 2].Parent, sequenceIndex + 1);
    EXPECT_EQ(all[sequenceIndex + 2].Value, QStringLiteral("ABCD1234"));
    EXPECT_EQ(all[sequenceIndex + 4].Parent, sequenceIndex);
    // Each level indents by two blanks, so an element two levels down starts with four. The fields
    // follow in the order tag, name, VR, VM, length and value, and a tab stands before the line
    // end as well.
    EXPECT_EQ(CopyLine(all[sequenceIndex + 2]),
              QStringLiteral("    - (0010,0020)\tPatient ID\tLO\t1\t8\tABCD1234\t\n"));
}

TEST(DicomTagDialog, PixelDataIsNeverLoaded)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The data set is opened here instead of through FillFromFile, so that the pixel element can
    // still be examined once the rows are made.
    platform::dicom::DicomDataSet dataSet;
    ASSERT_EQ(dataSet.load(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), 0);
    const platform::dicom::Element *pixels = dataSet.findFirst(nullptr, 0x7FE00010, true);
    ASSERT_NE(pixels, nullptr);
    // Checked before the walk too: only if loading left the value unread does the same check
    // afterwards say anything about the walk.
    ASSERT_FALSE(platform::dicom::isValueLoaded(pixels));

    DicomHeaderRows rows;
    rows.WalkDataSet(dataSet, platform::dicom::firstHeaderElement(dataSet));
    EXPECT_FALSE(platform::dicom::isValueLoaded(pixels));
    const CMyDicomHeaderInfoItem *row = rowOf(rows.Rows(), 0x7FE00010);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->VR, QStringLiteral("OW"));
    // OW is counted in 16-bit words and the length in bytes: 128 x 128 = 16384 words, which take
    // 32768 bytes. Both figures are shown although the value itself stays empty.
    EXPECT_EQ(row->VM, QStringLiteral("16384"));
    EXPECT_EQ(row->Length, QStringLiteral("32768"));
    EXPECT_TRUE(row->Value.isEmpty());
}

TEST(DicomTagDialog, PatientNamesDecodeUnderEachFilesCharacterSet)
{
    ZAVRIX_REQUIRE_PYDICOM();
    for (const testdata::CharsetSample &c : testdata::charsetSamples()) {
        SCOPED_TRACE(c.file.toStdString());
        DicomHeaderRows rows;
        ASSERT_TRUE(rows.FillFromFile(testdata::pydicomFile(c.file)));
        const CMyDicomHeaderInfoItem *row = rowOf(rows.Rows(), 0x00100010);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Value, c.patientName);
    }
    // An item may declare a character set of its own for its elements (chrSQEncoding), or
    // inherit the data set's (chrSQEncoding1).
    for (const char *file : {"chrSQEncoding.dcm", "chrSQEncoding1.dcm"}) {
        SCOPED_TRACE(file);
        DicomHeaderRows rows;
        ASSERT_TRUE(rows.FillFromFile(charsetFile(file)));
        // Counts the names found inside items, so that a file whose items yield no such row fails
        // below instead of passing with nothing compared.
        int nested = 0;
        for (const CMyDicomHeaderInfoItem &row : rows.Rows()) {
            // A negative Parent marks a top-level row. The data set's own patient name is passed
            // over here, and only names within an item are compared.
            if (row.TagCode == 0x00100010 && row.Parent >= 0) {
                EXPECT_EQ(row.Value, QStringLiteral("ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"));
                ++nested;
            }
        }
        EXPECT_GT(nested, 0);
    }
}

TEST(DicomTagDialog, DamagedTextAndUnknownCharacterSetStillShow)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        // Null leaves the character set element out of the file altogether.
        const char *charset;
        QByteArray patientName;
        QString shown;
    };
    const Case cases[] = {
        // An unknown term: the bytes are read as ISO 8859-1, as most such files mean.
        {"unknown set", "ISO_IR 999", QByteArray("J\xE9r\xF4me"), QStringLiteral("Jérôme")},
        // No declaration at all, Latin-1 bytes.
        {"none declared", nullptr, QByteArray("J\xE9r\xF4me"), QStringLiteral("Jérôme")},
        // An escape sequence cut short and a lone lead byte of a two-byte set.
        {"broken escapes", "\\ISO 2022 IR 87", QByteArray("A\x1B$B\x30"), QStringLiteral("A\uFFFD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DcmFileFormat file;
        if (c.charset)
            file.getDataset()->putAndInsertString(DCM_SpecificCharacterSet, c.charset);
        // The name goes in as a zero-terminated string of raw bytes, and DCMTK stores them without
        // converting: E9 and F4 reach the file unchanged, and the reader has to make é and ô of
        // them.
        file.getDataset()->putAndInsertString(DCM_PatientName, c.patientName.constData());
        // The file is named after the case, so the cases share one folder without overwriting each
        // other.
        const QString path = fixture::save(file, dir, QString::fromLatin1(c.name) + QStringLiteral(".dcm"));
        DicomHeaderRows rows;
        ASSERT_TRUE(rows.FillFromFile(path));
        EXPECT_EQ(rowOf(rows.Rows(), 0x00100010)->Value, c.shown);
    }
}

TEST(DicomTagDialog, UnSequenceFilteredByReferencedUidShowsTheWholeChain)
{
    ZAVRIX_REQUIRE_PYDICOM();
    DicomHeaderRows rows;
    ASSERT_TRUE(rows.FillFromFile(testdata::pydicomFile(QStringLiteral("UN_sequence.dcm"))));
    // The rows pass from the filler to the snapshot, so from here on indices and texts refer to
    // snapshot.Rows().
    const DicomHeaderSnapshot snapshot(rows.TakeRows());
    const auto shown
        = FilterHeaderRows(snapshot, QStringLiteral("1.2.840.113619.2.327.3.185221411.476.1398588726.278.80"));
    ASSERT_TRUE(shown);
    // One row holds the UID, and its six ancestors come with it: three sequences, each with an
    // item. The ASSERT also keeps the indexing in the loop below within range.
    ASSERT_EQ(shown->size(), 7u);
    const std::vector<QString> tags
        = {"(4453,100C)", "(FFFE,E000)", "(0008,1115)", "(FFFE,E000)", "(0008,1199)", "(FFFE,E000)", "(0008,1155)"};
    for (std::size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(snapshot.Rows()[std::size_t((*shown)[i])].Tag, tags[i]) << i;
    const QString last = CopyLine(snapshot.Rows()[std::size_t(shown->back())]);
    // The matching row lies six levels down, and 6 x 2 blanks make the indent of 12.
    EXPECT_TRUE(last.startsWith(QString(12, u' ') + QStringLiteral("- (0008,1155)\tReferenced SOP Instance UID\tUI\t")))
        << last.toStdString();
    const QString text = CopyLines(snapshot.Rows(), *shown);
    // One line end per row, so the copied values bring in no line breaks of their own. The
    // sequence at the top has no indent and no dash, and its length and value fields are empty.
    EXPECT_EQ(text.count(u'\n'), 7);
    EXPECT_TRUE(text.startsWith(QStringLiteral("(4453,100C)\tPrivate Tag\tSQ\t1\t\t\t\n"))) << text.toStdString();
}

TEST(DicomTagDialog, FilterMatchesTagNameAndValueIgnoringCaseAndKeepsAncestors)
{
    ZAVRIX_REQUIRE_PYDICOM();
    DicomHeaderRows rows;
    ASSERT_TRUE(rows.FillFromFile(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))));
    const DicomHeaderSnapshot snapshot(rows.TakeRows());
    const auto &all = snapshot.Rows();

    // An empty filter text matches every row, so the result is the full list and not an empty one.
    const auto everything = FilterHeaderRows(snapshot, QString());
    ASSERT_TRUE(everything);
    EXPECT_EQ(int(everything->size()), snapshot.Count());

    struct Case {
        QString text;
        std::uint32_t mustShow;
        std::uint32_t mustNotShow;
    };
    const Case cases[] = {
        {"PATIENT ID", 0x00100020, 0x00100010},  // attribute name, any case
        {"(0028,0010)", 0x00280010, 0x00280011}, // tag text
        {"jfk imaging", 0x00080080, 0x00080070}, // value
        {"abcd1234", 0x00100022, 0x00100010},    // hit inside an item brings its sequence and item, not siblings
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto shown = FilterHeaderRows(snapshot, c.text);
        ASSERT_TRUE(shown);
        // One mark per row of the snapshot, set as the shown indices are visited. A child listed
        // before its parent, or without it, finds the parent's mark still 0.
        std::vector<char> isShown(all.size(), 0);
        for (int i : *shown) {
            // File order, and every row's parent before it.
            if (all[std::size_t(i)].Parent >= 0) {
                EXPECT_TRUE(isShown[std::size_t(all[std::size_t(i)].Parent)]) << i;
            }
            isShown[std::size_t(i)] = 1;
        }
        EXPECT_TRUE(std::is_sorted(shown->begin(), shown->end()));
        bool sawMust = false, sawMustNot = false;
        for (int i : *shown) {
            sawMust |= all[std::size_t(i)].TagCode == c.mustShow;
            // Only a top-level row counts as wrongly shown, because the same tag may also occur
            // inside an item. The row that must show is accepted at any depth.
            sawMustNot |= all[std::size_t(i)].TagCode == c.mustNotShow && all[std::size_t(i)].Parent < 0;
        }
        // The three rows are the sequence (0010,1002), its first item and that item's Patient ID.
        // The tag in mustShow is not among them, so this case leaves the loop before the general
        // checks.
        if (c.text == QStringLiteral("abcd1234")) {
            // The sequence and the first item come along; the item's own Type of Patient ID does not match.
            EXPECT_EQ(shown->size(), 3u);
            EXPECT_EQ(all[std::size_t((*shown)[0])].TagCode, 0x00101002u);
            continue;
        }
        EXPECT_TRUE(sawMust);
        EXPECT_FALSE(sawMustNot);
    }

    // The flag is set before the call, so the filter gives up and returns an empty result object,
    // unlike the calls above, whose result holds a list.
    std::atomic<bool> cancel {true};
    EXPECT_FALSE(FilterHeaderRows(snapshot, QStringLiteral("a"), &cancel));
}

TEST(DicomTagDialog, SortIsAStableStrictWeakOrder)
{
    // Sets only the three fields that the sorted columns read and leaves the others at their
    // defaults.
    auto row = [](const char *tag, const char *name, const char *length) {
        CMyDicomHeaderInfoItem r;
        r.Tag = QLatin1String(tag);
        r.AttributeName = QLatin1String(name);
        r.Length = QLatin1String(length);
        return r;
    };
    const std::vector<CMyDicomHeaderInfoItem> rows = {
        row("(0010,0010)", "b", "12"), row("(0008,0020)", "B", "8"),   row("(0008,0030)", "a", "12"),
        row("(0020,0013)", "c", ""),   row("(0028,0010)", "A", "100"),
    };
    struct Case {
        const char *name;
        int column;
        bool descending;
        std::vector<int> order;
    };
    // Each order lists indices into rows. Descending turns the comparison round, not the finished
    // list: names ascending give 2, 4, 0, 1, 3, whose reverse would be 3, 1, 0, 4, 2, but ties
    // keep file order and the result is 3, 0, 1, 2, 4.
    const Case cases[] = {
        {"tag ascending", 0, false, {1, 2, 0, 3, 4}},
        {"tag descending", 0, true, {4, 3, 0, 2, 1}},
        // Equal names in other case keep their file order, both ways.
        {"name ascending", 1, false, {2, 4, 0, 1, 3}},
        {"name descending", 1, true, {3, 0, 1, 2, 4}},
        // Numbers, not texts: 8 < 12 < 100; the empty length counts as 0.
        {"length ascending", 4, false, {3, 1, 0, 2, 4}},
        {"length descending", 4, true, {4, 0, 2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from file order. Sorting the previous result further would make
        // the order of equal rows depend on the case before.
        std::vector<int> siblings = {0, 1, 2, 3, 4};
        SortSiblingRows(siblings, rows, c.column, c.descending);
        EXPECT_EQ(siblings, c.order);
    }

    // Over a real file, for every column and direction: a row equals itself and swapping two
    // rows flips the result, which a comparison that never answers "equal" breaks.
    ZAVRIX_REQUIRE_PYDICOM();
    // Only this second half needs a sample file. The table above works on rows made by hand, so
    // the requirement is stated here and not at the start of the test.
    DicomHeaderRows filled;
    ASSERT_TRUE(filled.FillFromFile(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))));
    const auto &all = filled.Rows();
    for (int column = 0; column < CMyDicomHeaderInfoItem::ColumnCount; ++column) {
        for (bool descending : {false, true}) {
            for (const auto &a : all) {
                ASSERT_EQ(CompareRows(a, a, column, descending), 0);
                // Every ordered pair is compared, and only the signs are held against each other,
                // since the size of a result carries no meaning. ASSERT stops at the first bad
                // pair instead of reporting thousands.
                for (const auto &b : all)
                    ASSERT_EQ(sign(CompareRows(a, b, column, descending)),
                              -sign(CompareRows(b, a, column, descending)));
            }
        }
    }
}

TEST(DicomTagDialog, EveryPydicomFileFillsOrFailsCleanly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QStringList files;
    for (const QString &folder : {testdata::pydicomDir(), testdata::pydicomFile(QStringLiteral("../charset_files"))}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // A missing or nearly empty sample folder would let the loop below pass with little or nothing
    // checked. The count of loaded files after the loop guards the same way against a reader that
    // refuses everything.
    ASSERT_GT(files.size(), 60);
    int loaded = 0;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        DicomHeaderRows rows;
        if (!rows.FillFromFile(path)) {
            // A failed fill has to leave the object empty, with no rows from the part that was
            // read before the error.
            EXPECT_TRUE(rows.Rows().empty());
            EXPECT_TRUE(rows.GetSizeText().isEmpty());
            continue;
        }
        ++loaded;
        // Parents come before their children, so code that goes through the rows once has already
        // met each parent. Row 0 can only pass with a negative Parent.
        for (std::size_t i = 0; i < rows.Rows().size(); ++i)
            EXPECT_LT(rows.Rows()[i].Parent, int(i));
        // Files DCMTK reads on its own are listed node for node.
        const int expected = dcmtkNodeCount(path);
        // A file that DCMTK refuses may still be read by FillFromFile. It has no reference count
        // then, and only the order of parents is checked.
        if (expected >= 0) {
            EXPECT_EQ(int(rows.Rows().size()), expected);
        }
    }
    EXPECT_GT(loaded, 60);

    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("empty.dcm")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A folder, a file of zero bytes, a path that does not exist and a null string all have to be
    // refused without leaving rows.
    for (const QString &path :
         {dir.path(), empty.fileName(), dir.filePath(QStringLiteral("vanished.dcm")), QString()}) {
        SCOPED_TRACE(path.toStdString());
        DicomHeaderRows rows;
        EXPECT_FALSE(rows.FillFromFile(path));
        EXPECT_TRUE(rows.Rows().empty());
    }
}
