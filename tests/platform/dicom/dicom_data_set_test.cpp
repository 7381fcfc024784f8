/*
 * Builds small DICOM files with DCMTK, loads them through DicomDataSet and checks what its
 * navigation, searches, typed getters and editing give back. A written file goes into a temporary
 * folder, is read with load() and is then explored through Element pointers, where null stands for
 * "not there" and an empty optional for "cannot be read as this type". The tree from writeTree()
 * serves the walk, search and round-trip tests, while values and enhanced geometry have files of
 * their own. Two further tests run over pydicom's sample files, and there touchEverything() calls
 * the getters on every node to provoke crashes.
 */
#include "platform/dicom/dicom_data_set.h"

#include "dcm_fixture.h"
#include "test_data.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace platform::dicom;

namespace {

// Reads every value of every node as every type: a damaged file must not make any getter
// crash or read out of bounds.
int touchEverything(const DicomDataSet &ds)
{
    // The count lets a caller check that the walk reached something, since the values themselves
    // are thrown away.
    int nodes = 0;
    // nextElement() goes down into sequences and items, so this one loop covers nested nodes as
    // well as the top level.
    for (Element *e = ds.firstElement(); e; e = ds.nextElement(e)) {
        ++nodes;
        (void)ds.level(e);
        (void)DicomDataSet::vr(e);
        (void)DicomDataSet::valueLength(e);
        (void)ds.valueCount(e);
        (void)ds.stringValues(e);
        (void)ds.shortValues(e);
        (void)ds.longValues(e);
        (void)ds.floatValues(e);
        (void)ds.doubleValues(e);
        (void)ds.dateValues(e);
        (void)ds.timeValues(e);
        (void)ds.ageValues(e);
        (void)ds.dateTimeValues(e);
        // Only values shorter than 1 MiB (1 << 20 = 1048576 bytes) are also fetched as bytes and
        // raw; the getters above run whatever the length.
        if (DicomDataSet::valueLength(e) < 1 << 20) {
            (void)ds.byteValues(e);
            (void)ds.rawValue(e);
        }
    }
    return nodes;
}

// Writes a tree with a sequence inside a sequence and returns its path, which is empty when saving
// failed, so that the load() in the calling test then reports the failure. The tests rely on its
// exact shape: two items in 0x00081140, of which only the first holds a nested sequence.
QString writeTree(const QTemporaryDir &dir)
{
    DcmFileFormat file;
    // The data set belongs to `file`, so the reference is good only as long as `file` lives.
    DcmDataset &ds = *file.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    // Added before the sequence although its tag is higher: DCMTK keeps a data set sorted by tag,
    // so the walk still meets 0x00081140 before 0x00100010.
    ds.putAndInsertString(DCM_PatientName, "Top^Level");
    DcmItem *a = fixture::addItem(ds, DCM_ReferencedImageSequence);
    a->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3");
    DcmItem *nested = fixture::addItem(*a, DCM_PurposeOfReferenceCodeSequence);
    nested->putAndInsertString(DCM_CodeValue, "121311");
    // Each addItem() call appends, so this makes a second item in the same sequence instead of
    // returning the first.
    DcmItem *b = fixture::addItem(ds, DCM_ReferencedImageSequence);
    b->putAndInsertString(DCM_ReferencedSOPInstanceUID, "4.5.6");
    ds.putAndInsertString(DCM_StudyInstanceUID, "9.8.7");
    return fixture::save(file, dir, QStringLiteral("tree.dcm"));
}

} // namespace

TEST(DicomDataSet, WalksEveryNodeInPreOrderWithLevels)
{
    // Declared before the data set, so that the folder is removed only after the data set has been
    // destroyed.
    QTemporaryDir dir;
    DicomDataSet ds;
    ASSERT_EQ(ds.load(writeTree(dir)), DicomDataSet::Ok) << ds.errorText().toStdString();

    struct Node {
        Tag tag;
        int level;
    };
    // Pre-order: a sequence, then each item followed by its content. An item is one level below
    // its sequence and its elements share the item's level, so 0x00081140 is at 0, its item and
    // 0x00081155 at 1, and the code value in the nested item at 2.
    const Node expected[] = {
        {0x00080016, 0}, {0x00081140, 0}, {kItemTag, 1},   {0x00081155, 1}, {0x0040A170, 1},
        {kItemTag, 2},   {0x00080100, 2}, {kItemTag, 1},   {0x00081155, 1}, {0x00100010, 0},
        {0x0020000D, 0},
    };
    std::vector<Node> walked;
    for (Element *e = ds.firstElement(); e; e = ds.nextElement(e))
        walked.push_back({DicomDataSet::tag(e), ds.level(e)});
    // Must stop the test on a mismatch, because the loop below indexes `expected` by the walked
    // size.
    ASSERT_EQ(walked.size(), std::size(expected));
    for (size_t i = 0; i < walked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walked[i].tag, expected[i].tag);
        EXPECT_EQ(walked[i].level, expected[i].level);
    }

    // Siblings and children stay on one level; the top level has no parent.
    Element *seq = ds.findFirst(nullptr, 0x00081140, true);
    ASSERT_TRUE(seq);
    EXPECT_TRUE(DicomDataSet::isSequence(seq));
    EXPECT_EQ(ds.valueCount(seq), 2u);
    // The sibling step passes over both items and all they hold, where nextElement() would enter
    // the first item.
    EXPECT_EQ(DicomDataSet::tag(ds.nextSibling(seq)), 0x00100010u);
    Element *item1 = ds.firstChild(seq);
    Element *item2 = ds.nextSibling(item1);
    ASSERT_TRUE(item2);
    EXPECT_TRUE(DicomDataSet::isItem(item2));
    EXPECT_EQ(ds.nextSibling(item2), nullptr);
    EXPECT_EQ(ds.parent(item1), seq);
    EXPECT_EQ(ds.parent(seq), nullptr);
    // The first element is the SOP Class UID, a plain value, so it has no children.
    EXPECT_EQ(ds.firstChild(ds.firstElement()), nullptr);
}

TEST(DicomDataSet, FindsByLevelOrThroughTheTree)
{
    QTemporaryDir dir;
    DicomDataSet ds;
    ASSERT_EQ(ds.load(writeTree(dir)), DicomDataSet::Ok);

    // Not at the top level, but in the items.
    EXPECT_EQ(ds.findFirst(nullptr, 0x00081155, true), nullptr);
    // With the last argument false the search goes through the whole tree; with true it stays on
    // the level of the starting element, or on the top level when that is null.
    Element *first = ds.findFirst(nullptr, 0x00081155, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(ds.stringValues(first)->front(), QByteArray("1.2.3"));
    // findNext() starts after the given element, so it crosses from the first item into the second
    // and finds the other UID there.
    Element *second = ds.findNext(first, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(ds.stringValues(second)->front(), QByteArray("4.5.6"));
    EXPECT_EQ(ds.findNext(second, false), nullptr);
    // On one level: within the first item only.
    EXPECT_EQ(ds.findNext(first, true), nullptr);
    // A level search can start in the middle of an item: 0x0040A170 directly follows the UID
    // there.
    EXPECT_EQ(ds.findFirst(first, 0x0040A170, true), ds.nextSibling(first));
    // From an element inside an item, a level search does not climb out.
    EXPECT_EQ(ds.findFirst(first, 0x00100010, true), nullptr);
    EXPECT_EQ(DicomDataSet::tag(ds.findLast(0x0020000D)), 0x0020000Du);
}

TEST(DicomDataSet, TypedGettersGiveNullWhenTheValueCannotBeRead)
{
    QTemporaryDir dir;
    DcmFileFormat file;
    DcmDataset &d = *file.getDataset();
    // The blank at the end pads the value to an even length and must not keep 0.3 from being read.
    d.putAndInsertOFStringArray(DCM_PixelSpacing, "0.0002527\\0.3 ");
    d.putAndInsertString(DCM_InstanceNumber, "-5");
    d.putAndInsertUint16(DCM_Rows, 65535);
    d.putAndInsertSint16(DCM_TagAngleSecondAxis, -1);
    // A tag value is stored as two 16-bit numbers, group then element, so the count of 1 below
    // covers both array entries. Read back as a long they form 0x00280010.
    const Uint16 at[] = {0x0028, 0x0010};
    d.putAndInsertUint16Array(DCM_FrameIncrementPointer, at, 1); // one tag
    const Uint8 bytes[] = {0x01, 0xA0};
    d.putAndInsertUint8Array(DCM_ICCProfile, bytes, 2);
    d.putAndInsertString(DCM_PatientAge, "045Y");
    d.putAndInsertString(DCM_StudyDate, "20240229");
    d.putAndInsertString(DCM_StudyTime, "235959.5");
    d.putAndInsertFloat32(DCM_RecommendedDisplayFrameRateInFloat, 12.5f);
    d.putAndInsertString(DCM_AcquisitionDateTime, "20231231235958.25+0100");
    DicomDataSet ds;
    ASSERT_EQ(ds.load(fixture::save(file, dir, QStringLiteral("values.dcm"))), DicomDataSet::Ok);
    // Gives null for a tag that is not at the top level, and the getters must accept that null.
    auto at_ = [&](Tag t) { return ds.findFirst(nullptr, t, true); };

    // Full precision, both values.
    EXPECT_EQ(ds.doubleValues(at_(0x00280030)), (std::vector<double>{0.0002527, 0.3}));
    // The arguments after the element are the first index and the number of values: from index 1,
    // one value, which is 0.3.
    EXPECT_EQ(ds.doubleValues(at_(0x00280030), 1, 1), (std::vector<double>{0.3}));
    EXPECT_EQ(ds.longValues(at_(0x00200013)), (std::vector<std::int64_t>{-5}));
    EXPECT_EQ(ds.shortValues(at_(0x00280010)), (std::vector<std::uint16_t>{65535}));
    // The signed -1 comes back with its bits unchanged in an unsigned type, hence 0xFFFF.
    EXPECT_EQ(ds.shortValues(at_(0x00189219)), (std::vector<std::uint16_t>{0xFFFF}));
    EXPECT_EQ(ds.longValues(at_(0x00280009)), (std::vector<std::int64_t>{0x00280010}));
    EXPECT_EQ(ds.byteValues(at_(0x00282000)), (std::vector<std::uint8_t>{0x01, 0xA0}));
    const auto age = ds.ageValues(at_(0x00101010));
    ASSERT_TRUE(age);
    EXPECT_EQ(age->front().number, 45);
    EXPECT_EQ(age->front().unit, 'Y');
    const auto date = ds.dateValues(at_(0x00080020));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->front().day, 29);
    const auto time = ds.timeValues(at_(0x00080030));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->front().seconds, 59);
    // Fractions are in millionths of a second, so ".5" gives 500000 and ".25" below gives 250000.
    EXPECT_EQ(time->front().fraction, 500000);
    EXPECT_EQ(ds.floatValues(at_(0x00089459)), (std::vector<float>{12.5f}));
    const auto dt = ds.dateTimeValues(at_(0x0008002A));
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->front().date.year, 2023);
    // The hour stays as written; the offset +0100 is not applied, which would have made it 22.
    EXPECT_EQ(dt->front().time.hours, 23);
    EXPECT_EQ(dt->front().time.seconds, 58);
    EXPECT_EQ(dt->front().time.fraction, 250000);

    // Wrong type, out of range, missing element: null, never a guess.
    struct Case {
        const char *name;
        bool readable;
    };
    // The getters run while this table is built, so the loop only reports which one wrongly gave a
    // value. Pixel Spacing holds two values, at indexes 0 and 1, so index 2 is already past the
    // end.
    const Case cases[] = {
        {"float of DS", ds.floatValues(at_(0x00280030)).has_value()},
        {"double past the end", ds.doubleValues(at_(0x00280030), 2).has_value()},
        {"negative index", ds.doubleValues(at_(0x00280030), -1).has_value()},
        {"short of IS", ds.shortValues(at_(0x00200013)).has_value()},
        {"age of DA", ds.ageValues(at_(0x00080020)).has_value()},
        {"date of a missing element", ds.dateValues(at_(0x00100030)).has_value()},
        {"strings of US", ds.stringValues(at_(0x00280010)).has_value()},
        {"null element", ds.doubleValues(nullptr).has_value()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.readable);
    }
}

TEST(DicomDataSet, FunctionalGroupLookupFallsBackToSharedGroups)
{
    QTemporaryDir dir;
    DcmFileFormat file;
    fixture::addEnhancedGeometry(*file.getDataset(), 3);
    DicomDataSet ds;
    ASSERT_EQ(ds.load(fixture::save(file, dir, QStringLiteral("enhanced.dcm"))), DicomDataSet::Ok);

    struct Case {
        int frame;
        bool hasPosition;
        double z;
    };
    // Three frames are written, with z = 0, 10 and 20. Frame 3 has no item of its own, and the
    // shared groups hold no position to fall back to.
    const Case cases[] = {{0, true, 0}, {1, true, 10}, {2, true, 20}, {3, false, 0}, {-1, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        Element *pos = ds.findFunctionalGroupElement(c.frame, 0x00209113, 0x00200032);
        EXPECT_EQ(pos != nullptr, c.hasPosition);
        if (pos) {
            EXPECT_EQ(ds.doubleValues(pos)->at(2), c.z);
        }
        // Orientation lives only in the shared groups, for every frame.
        Element *orient = ds.findFunctionalGroupElement(c.frame, 0x00209116, 0x00200037);
        // The shared groups answer for frame 3 too, although no such frame was written; only a
        // negative frame finds nothing.
        EXPECT_EQ(orient != nullptr, c.frame >= 0);
    }
}

TEST(DicomDataSet, ReadsFilesWithoutMetaHeaderAndInEveryByteOrder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case {
        const char *file;
        const char *patientName;
    };
    // A null name means that only loading and walking are checked for that file.
    const Case cases[] = {
        {"CT_small.dcm", "CompressedSamples^CT1"},
        {"ExplVR_LitEndNoMeta.dcm", nullptr},
        {"ExplVR_BigEndNoMeta.dcm", nullptr},
        {"MR_small_bigendian.dcm", "CompressedSamples^MR1"},
        {"MR_small_implicit.dcm", "CompressedSamples^MR1"},
        {"image_dfl.dcm", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        DicomDataSet ds;
        ASSERT_EQ(ds.load(testdata::pydicomFile(QString::fromLatin1(c.file))), DicomDataSet::Ok)
            << ds.errorText().toStdString();
        if (c.patientName) {
            const auto name = ds.stringValues(ds.findFirst(nullptr, 0x00100010, true));
            ASSERT_TRUE(name);
            EXPECT_EQ(name->front(), QByteArray(c.patientName));
        }
        EXPECT_GT(touchEverything(ds), 10);
    }
}

TEST(DicomDataSet, EveryPydicomFileOpensOrFailsCleanly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Files that are not DICOM data sets at all, or damaged beyond reading.
    const QSet<QString> unreadable = {
        QStringLiteral("zipMR.gz"), QStringLiteral("README.txt"), QStringLiteral("rtplan.dump"),
        QStringLiteral("rtstruct.dump"), QStringLiteral("test1.json"), QStringLiteral("test_PN.json"),
        QStringLiteral("FileInfo.txt"),
    };
    // Both folders are searched with their subfolders, and files are matched against the list
    // above by bare name.
    QStringList roots = {testdata::pydicomDir(), testdata::pydicomDir() + QStringLiteral("/../charset_files")};
    int opened = 0;
    int failed = 0;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileInfo().fileName();
            SCOPED_TRACE(path.toStdString());
            DicomDataSet ds;
            const int status = ds.load(path);
            if (status == DicomDataSet::Ok) {
                ++opened;
                touchEverything(ds);
            } else {
                ++failed;
                EXPECT_FALSE(ds.errorText().isEmpty());
                // A failed load must leave the data set empty, so that no half-read tree can be
                // walked.
                EXPECT_EQ(ds.firstElement(), nullptr);
            }
            if (unreadable.contains(name)) {
                EXPECT_NE(status, DicomDataSet::Ok);
            }
        }
    }
    // Keeps the test from passing on an empty or wrong folder. Files outside the list may fail
    // too, hence "at least" for the failures.
    EXPECT_GT(opened, 80);
    EXPECT_GE(failed, unreadable.size());
}

TEST(DicomDataSet, MissingFileAndRoundTripThroughSave)
{
    DicomDataSet ds;
    EXPECT_EQ(ds.load(QStringLiteral("/nonexistent/file.dcm")), DicomDataSet::FileNotFound);
    EXPECT_FALSE(ds.errorText().isEmpty());

    QTemporaryDir dir;
    // The same object is loaded again after a failure, which must not linger.
    ASSERT_EQ(ds.load(writeTree(dir)), DicomDataSet::Ok);
    Element *seq = ds.findFirst(nullptr, 0x00081140, true);
    // The new item goes to the end of the sequence, as its third, and takes no VR, hence the 0.
    Element *item = ds.insertElement(seq, kItemTag, 0);
    ASSERT_TRUE(item);
    Element *uid = ds.insertElement(item, 0x00081155, makeVr('U', 'I'));
    ASSERT_TRUE(uid);
    EXPECT_TRUE(ds.setStringValue(uid, "7.7.7"));
    const QString copy = dir.filePath(QStringLiteral("copy.dcm"));
    ASSERT_EQ(ds.save(copy), DicomDataSet::Ok);

    DicomDataSet again;
    ASSERT_EQ(again.load(copy), DicomDataSet::Ok);
    Element *seq2 = again.findFirst(nullptr, 0x00081140, true);
    EXPECT_EQ(again.valueCount(seq2), 3u);
    // From the first item two sibling steps lead to the third, the one inserted above. The search
    // includes its starting element, which here is the UID itself.
    Element *last = again.findFirst(again.firstChild(again.nextSibling(again.nextSibling(again.firstChild(seq2)))),
                                    0x00081155, true);
    ASSERT_TRUE(last);
    EXPECT_EQ(again.stringValues(last)->front(), QByteArray("7.7.7"));
}
