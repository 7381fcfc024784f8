// Reading the DICOMDIRs of pydicom's test medium and its variants, the search patterns and
// date ranges, and where the reader looks.
#include "frames/studylist/dicom_dir_reader.h"

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>

#include "app/date_time_format.h"
#include "app/path_utils.h"
#include "dicomdir_media.h"
#include "test_data.h"

namespace {

// With no name this gives the medium's folder, with a name the path of a file in it. SetLocation
// takes both forms, so the tests use this one helper for the whole medium and for a single
// DICOMDIR variant.
QString medium(const QString &name = QString())
{
    const QString folder = testdata::pydicomFile(QStringLiteral("dicomdirtests"));
    return name.isEmpty() ? folder : folder + u'/' + name;
}

// The parent links inside entries point to objects that entries owns, so a Read must stay alive as
// long as a pointer taken from it is used. Tests that keep such pointers therefore hold the Read
// in a named variable.
struct Read {
    DicomItemList entries;
    DicomDirReadCounts counts;
};

// A fresh reader is built on each call, so no counts or location carry over between readings. A
// null search asks for everything.
Read read(const QString &location, const CMyDicomItemEx *search = nullptr)
{
    Read result;
    DicomDirReader reader;
    reader.SetResultList(&result.entries);
    reader.SetLocation(location);
    // 1 doesn't prove that something was listed: LocationNamesMatchWithoutRegardToCase expects it
    // for three unreadable files too. Callers have to check the counts and entries themselves.
    EXPECT_EQ(reader.LoadDicomDir(search), 1);
    result.counts = reader.GetCounts();
    return result;
}

// One line per entry: the level, the key fields and the parent's UID, so two readings of
// the same medium compare as texts. Checks on the way that every series follows its study
// and every image its series, as the list expects.
QStringList outline(const DicomItemList &entries)
{
    QStringList lines;
    // The list is flat, so the latest study and series seen stand for the current branch, and the
    // parent pointers are compared with them by address.
    const CMyDicomItemEx *study = nullptr;
    const CMyDicomItemEx *series = nullptr;
    for (const auto &entry : entries) {
        const DicomItemFields &info = entry->info;
        switch (entry->level) {
        case CMyDicomItemEx::LevelStudy:
            study = entry.get();
            // Without this reset, an image that came straight after a new study could still match
            // the last series of the study before it.
            series = nullptr;
            EXPECT_EQ(entry->parent, nullptr);
            lines << QStringList {QStringLiteral("study"), info.patientName,       info.patientId,
                                  info.studyInstanceUid,   info.studyDateTimeText, info.relatedInstances}
                         .join(u'|');
            break;
        case CMyDicomItemEx::LevelSeries:
            series = entry.get();
            EXPECT_EQ(entry->parent, study);
            lines << QStringList {QStringLiteral("series"), info.seriesInstanceUid, QString::number(info.seriesNumber),
                                  info.modality}
                         .join(u'|');
            break;
        case CMyDicomItemEx::LevelImage:
            EXPECT_EQ(entry->parent, series);
            lines << QStringList {QStringLiteral("image"), info.sopInstanceUid, QString::number(info.instanceNumber),
                                  info.filePath}
                         .join(u'|');
            break;
        default:
            // The failure doesn't stop the walk. The entry adds no line, so positions in the
            // outline would no longer match those in entries.
            ADD_FAILURE() << "entry of level " << entry->level;
        }
    }
    return lines;
}

// Gives one number per study in list order, adding each image to the study listed last. Study,
// series, image, image, study gives {2, 0}: a study without images keeps its 0, and images ahead
// of the first study are not counted.
QList<int> imagesPerStudy(const DicomItemList &entries)
{
    QList<int> counts;
    for (const auto &entry : entries) {
        if (entry->level == CMyDicomItemEx::LevelStudy)
            counts << 0;
        else if (entry->level == CMyDicomItemEx::LevelImage && !counts.isEmpty())
            ++counts.back();
    }
    return counts;
}

// The suite has a name of its own because GoogleTest doesn't allow TEST and TEST_F under one suite
// name. The plain DicomDirReader tests below run without this setup; a new test that compares
// study date texts belongs here.
class DicomDirReaderTest : public ::testing::Test {
protected:
    void SetUp() override { InitDateTimeFormats(); }
};

} // namespace

TEST_F(DicomDirReaderTest, ListsThePydicomMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    DicomDirReader reader;
    reader.SetLocation(medium());
    // The variants beside DICOMDIR are other files, not the medium's DICOMDIR.
    EXPECT_EQ(reader.GetDicomDirFiles(), QStringList {medium(QStringLiteral("DICOMDIR"))});

    const Read r = read(medium());
    EXPECT_EQ(r.counts.filesRead, 1);
    EXPECT_EQ(r.counts.studies, 6);
    EXPECT_EQ(r.counts.series, 13);
    EXPECT_EQ(r.counts.images, 31);
    // One sum covers four counters: a problem of any of these kinds makes it non-zero, though the
    // message won't tell which one it was.
    EXPECT_EQ(r.counts.refused + r.counts.strays + r.counts.brokenChains + r.counts.unreached, 0);
    // The numbers add up to the 31 images above, so this also pins down how they are spread over
    // the six studies.
    EXPECT_EQ(imagesPerStudy(r.entries), (QList<int> {3, 4, 7, 2, 4, 11}));

    const QStringList lines = outline(r.entries);
    // Fatal on purpose: the lines below index into lines and entries, which a short list would not
    // allow.
    ASSERT_EQ(lines.size(), 6 + 13 + 31);
    // Patient fields come from the patient record above the study; the image count is
    // counted, not read.
    EXPECT_EQ(lines[0],
              QStringLiteral("study|Doe Archibald|77654033|1.3.6.1.4.1.5962.1.1.0.0.0.1196527414.5534.0.1|"
                             "2001-01-01 (00:00:00)|3"));
    EXPECT_EQ(lines[1], QStringLiteral("series|1.3.6.1.4.1.5962.1.1.0.0.0.1196527414.5534.0.10|1|CR"));
    EXPECT_EQ(lines[2],
              QStringLiteral("image|1.3.6.1.4.1.5962.1.1.0.0.0.1196527414.5534.0.11|1|")
                  + medium(QStringLiteral("77654033/CR1/6154")));
    // Entry 0 is the study and entry 1 its series, so entry 2 is the first image, the same one as
    // lines[2].
    const auto &firstImage = r.entries[2]->info;
    EXPECT_EQ(firstImage.sopClassUid, QStringLiteral("1.2.840.10008.5.1.4.1.1.1"));
    EXPECT_EQ(firstImage.transferSyntax, QStringLiteral("1.2.840.10008.1.2.1"));
    for (const auto &entry : r.entries) {
        if (entry->level == CMyDicomItemEx::LevelImage) {
            // A path that merely looks right is not enough; the file ID from the record has to
            // lead to a file on the disk.
            EXPECT_TRUE(QFileInfo(entry->info.filePath).isFile()) << qPrintable(entry->info.filePath);
        }
    }
}

// Byte order, implicit VR, records in another file order, offsets of 0 left out: the
// records link the same tree.
TEST_F(DicomDirReaderTest, VariantsGiveTheSameTree)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QStringList expected = outline(read(medium(QStringLiteral("DICOMDIR"))).entries);
    // Guards the comparison below: if the reference reading came back empty, variants that also
    // gave nothing would count as equal.
    ASSERT_EQ(expected.size(), 50);
    for (const char *variant : {"DICOMDIR-bigEnd", "DICOMDIR-implicit", "DICOMDIR-reordered", "DICOMDIR-nooffset"}) {
        SCOPED_TRACE(variant);
        // The variants lie in the same folder as DICOMDIR and so share its root. That is why even
        // the image paths in the outline can be compared as they are.
        const Read r = read(medium(QLatin1String(variant)));
        EXPECT_EQ(outline(r.entries), expected);
        EXPECT_EQ(r.counts.brokenChains + r.counts.unreached + r.counts.strays, 0);
    }
}

TEST_F(DicomDirReaderTest, RecordsOfOtherTypesPassTheirStudiesOn)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The patient records' type is not one the list knows: their studies stand alone. The
    // file also names an image record as the first of the top level, which the series
    // above it points to: the links hold over that.
    const Read r = read(medium(QStringLiteral("DICOMDIR-nopatient")));
    EXPECT_EQ(r.counts.studies, 6);
    EXPECT_EQ(r.counts.images, 31);
    // The image record named at the top level must not count as a stray, nor be listed twice: the
    // total above stays at 31.
    EXPECT_EQ(r.counts.strays, 0);
    EXPECT_EQ(imagesPerStudy(r.entries), (QList<int> {3, 4, 7, 2, 4, 11}));
    for (const auto &entry : r.entries) {
        EXPECT_TRUE(entry->info.patientName.isEmpty());
        EXPECT_TRUE(entry->info.patientId.isEmpty());
    }
}

TEST_F(DicomDirReaderTest, EmptyAndLargerMedia)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const Read empty = read(medium(QStringLiteral("DICOMDIR-empty.dcm")));
    // A DICOMDIR that yields no entries still counts as read. A file of zero bytes is different:
    // it goes to filesUnreadable, as the test of location names shows.
    EXPECT_EQ(empty.counts.filesRead, 1);
    EXPECT_TRUE(empty.entries.empty());

    const Read tiny = read(medium(QStringLiteral("TINY_ALPHA")));
    EXPECT_EQ(tiny.counts.filesRead, 1);
    EXPECT_EQ(tiny.counts.images, 50);
    EXPECT_EQ(tiny.counts.refused, 0);
    // The returned lines are dropped; the call is made for the parent and order checks inside
    // outline.
    outline(tiny.entries);
}

TEST_F(DicomDirReaderTest, SearchKeepsMatchingStudiesWithTheirSeriesAndImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The three date cases split the six studies without overlap: 2001-01-01 takes the first and
    // third {3, 7}, the later days the last three {2, 4, 11}, and the range from 1995-09-03 the
    // second {4}. An empty images list means that no study is listed at all.
    struct Case {
        const char *name;
        const char *patientName, *patientId, *accession;
        QDate from, to;
        QList<int> images; // per listed study
    } cases[] = {
        {"nothing asked", "", "", "", {}, {}, {3, 4, 7, 2, 4, 11}},
        {"ends with", "*peter", "", "", {}, {}, {7, 2, 4, 11}},
        {"starts with, any case", "DOE A*", "", "", {}, {}, {3, 4}},
        {"equal id", "", "98890234", "", {}, {}, {7, 2, 4, 11}},
        {"accession", "", "", "428", {}, {}, {2}},
        {"no match", "smith*", "", "", {}, {}, {}},
        {"one day", "", "", "", QDate(2001, 1, 1), QDate(2001, 1, 1), {3, 7}},
        {"later days", "", "", "", QDate(2001, 1, 2), QDate(2030, 1, 1), {2, 4, 11}},
        {"the first day of a range", "", "", "", QDate(1995, 9, 3), QDate(2000, 12, 31), {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMyDicomItemEx search;
        search.info.patientName = QString::fromUtf8(c.patientName);
        search.info.patientId = QString::fromUtf8(c.patientId);
        search.info.accessionNumber = QString::fromUtf8(c.accession);
        // Without a from date, both bounds stay as CMyDicomItemEx sets them up, and those cases
        // expect no study to be dropped for its date.
        if (c.from.isValid()) {
            search.startDate = QDateTime(c.from, QTime(0, 0));
            search.endDate = QDateTime(c.to, QTime(23, 59, 59));
        }
        const Read r = read(medium(), &search);
        EXPECT_EQ(imagesPerStudy(r.entries), c.images);
        // Run again on the filtered list, since dropping a study must take its series and images
        // along and leave no entry under the wrong parent.
        outline(r.entries);
    }
}

// A star at the start asks for a matching end, one at the end for a matching start, both for a
// match anywhere, and none for equality. Case is ignored and an empty pattern accepts anything.
// "a*b" loses its inner star and becomes "ab", so it equals "ab" but not "axb".
TEST(DicomDirReader, MatchPattern)
{
    struct Case {
        const char *pattern, *value;
        bool match;
    } cases[] = {
        {"", "anything", true},
        {"*ab", "ab", true}, // ends with, also at the first character
        {"*ab", "xab", true},
        {"*ab", "xaby", false},
        {"*ab", "abx", false},
        {"ab*", "AB", true},
        {"ab*", "abc", true},
        {"ab*", "xab", false},
        {"*ab*", "xaby", true},
        {"*ab*", "xy", false},
        {"ab", "Ab", true},
        {"ab", "abc", false},
        {"a%b", "ab", true}, // '%' and inner stars are dropped, never
                             // wildcards
        {"a*b", "ab", true},
        {"a*b", "axb", false},
        {"*", "", true},
        {"*", "x", true},
        {"Ä*", "äbc", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.value);
        // The literals are UTF-8. Read as Latin-1, "Ä" and "ä" would each turn into two characters
        // that case folding can't bring together, and the last case would fail.
        EXPECT_EQ(DicomDirReader::MatchPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.match);
    }
}

// Bounds are compared by day and both days are included: noon on 10 March lies within a range that
// ends on 10 March at 00:00. A missing study date passes, and a missing bound limits nothing on
// its side.
TEST(DicomDirReader, IsInDateRange)
{
    const QDateTime noon(QDate(2024, 3, 10), QTime(12, 0));
    struct Case {
        const char *name;
        QDateTime date, start, end;
        bool in;
    } cases[] = {
        {"inside", noon, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0)), true},
        {"the day of start and end, whatever the time", noon, QDateTime(QDate(2024, 3, 10), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 10), QTime(0, 0)), true},
        {"day before start", noon, QDateTime(QDate(2024, 3, 11), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 31), QTime(0, 0)), false},
        {"day after end", noon, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 9), QTime(23, 59)),
         false},
        {"no study date", QDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
         QDateTime(QDate(2024, 3, 2), QTime(0, 0)), true},
        // An open side leaves the other bound in force.
        {"no start, after the end", noon, QDateTime(), QDateTime(QDate(2024, 3, 2), QTime(0, 0)), false},
        {"no start, before the end", noon, QDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)), true},
        {"no end, before the start", noon, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(), false},
        {"no end, after the start", noon, QDateTime(QDate(2024, 3, 10), QTime(0, 0)), QDateTime(), true},
        {"neither", noon, QDateTime(), QDateTime(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DicomDirReader::IsInDateRange(c.date, c.start, c.end), c.in);
    }
}

// The root is one folder up and ends in a slash, whether or not the program folder was given with
// one.
TEST(DicomDirReader, MediaRootIsTheProgramFoldersParent)
{
    struct Case {
        const char *program, *root;
    } cases[] = {
        {"/media/cdrom/Viewer/", "/media/cdrom/"},
        {"/media/cdrom/Viewer", "/media/cdrom/"},
        {"/Viewer/", "/"},
        {"/", "/"}, // no parent: the folder itself, never the current folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(MediaRootOfProgramFolder(QLatin1String(c.program)), QLatin1String(c.root)) << c.program;

    DicomDirReader reader;
    // No location has been set here, so this checks the default place that a new reader looks in.
    EXPECT_EQ(reader.GetMediaRoot(), MediaRootOfProgramFolder(GetModuleFolder()));
}

TEST(DicomDirReader, LocationNamesMatchWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    // Folder b is made before A, yet A is expected first below, so the result can't depend on the
    // order of creation.
    QDir().mkpath(root + QStringLiteral("dcm/b"));
    QDir().mkpath(root + QStringLiteral("dcm/A"));
    QDir().mkpath(root + QStringLiteral("dcm/c")); // without DICOMDIR
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. The file stays empty, which the load at the end of this test relies on.
    QFile(root + QStringLiteral("dicomdir")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("dcm/b/DicomDir")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("dcm/A/DICOMDIR")).open(QIODevice::WriteOnly);

    DicomDirReader reader;
    reader.SetLocation(dir.path());
    EXPECT_EQ(reader.GetMediaRoot(), root);
    EXPECT_EQ(reader.GetDicomDirFiles(),
              (QStringList {root + QStringLiteral("dicomdir"), root + QStringLiteral("dcm/A/DICOMDIR"),
                            root + QStringLiteral("dcm/b/DicomDir")}));

    // A DICOMDIR file is read under its own name; its folder is the root.
    QFile(root + QStringLiteral("OTHER")).open(QIODevice::WriteOnly);
    reader.SetLocation(root + QStringLiteral("OTHER"));
    EXPECT_EQ(reader.GetMediaRoot(), root);
    EXPECT_EQ(reader.GetDicomDirFiles().value(0), root + QStringLiteral("OTHER"));
    // Naming a file doesn't just add it to the folder's three DICOMDIRs, which would make four.
    // The search still goes beyond the named file, though.
    EXPECT_EQ(reader.GetDicomDirFiles().size(), 3);

    // Empty DICOMDIRs are skipped, not fatal; without a result list nothing is walked.
    DicomItemList entries;
    reader.SetResultList(&entries);
    reader.SetLocation(dir.path());
    EXPECT_EQ(reader.LoadDicomDir(nullptr), 1);
    // These are the three zero-byte files made above. Each is counted here, while LoadDicomDir
    // still returns 1.
    EXPECT_EQ(reader.GetCounts().filesUnreadable, 3);
    EXPECT_TRUE(entries.empty());
}

// The record keeps one text for a value that repeats: a patient's fields in each of its
// studies, the SOP class and transfer syntax of the images. Empty fields hold nothing.
TEST_F(DicomDirReaderTest, RepeatedTextsAreShared)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const Read r = read(medium(QStringLiteral("DICOMDIR")));
    const CMyDicomItemEx *firstPeter = nullptr;
    const CMyDicomItemEx *firstImage = nullptr;
    int sharedStudies = 0, sharedImages = 0;
    for (const auto &entry : r.entries) {
        const DicomItemFields &info = entry->info;
        if (entry->level == CMyDicomItemEx::LevelStudy && info.patientName == QStringLiteral("Doe Peter")) {
            // The first study is only the reference for the others and isn't counted, so four
            // studies give three shared ones.
            if (!firstPeter)
                firstPeter = entry.get();
            else if (info.patientName.sharesWith(firstPeter->info.patientName)
                     && info.patientId.sharesWith(firstPeter->info.patientId))
                ++sharedStudies;
        }
        if (entry->level == CMyDicomItemEx::LevelImage) {
            // Images don't repeat the patient's name; it is held by the study above them, reached
            // through the parent links.
            EXPECT_TRUE(info.patientName.isEmpty());
            if (!firstImage)
                firstImage = entry.get();
            else if (info.sopClassUid == firstImage->info.sopClassUid
                     && info.sopClassUid.sharesWith(firstImage->info.sopClassUid))
                ++sharedImages;
        }
    }
    EXPECT_EQ(sharedStudies, 3) << "four studies of Doe Peter, one name";
    // Only a lower bound, as the number of images with the first image's SOP class isn't fixed by
    // this test.
    EXPECT_GT(sharedImages, 0);
}

TEST(DicomText, ReadsBackAsItsText)
{
    // The samples run from empty and plain ASCII through Latin-1 to text beyond it. U+0100 is the
    // first character past Latin-1 and its low byte is zero, so storage that kept one byte per
    // character, or stopped at a zero, would lose it.
    for (const QString &text : {QString(), QStringLiteral("1.2.840.10008.1.2.1"), QStringLiteral("Müller Anna"),
                                QStringLiteral("山田^太郎"), QStringLiteral("a\u0100b")}) {
        const DicomText stored(text);
        EXPECT_EQ(stored.toString(), text);
        EXPECT_EQ(stored.size(), text.size());
        EXPECT_EQ(stored.isEmpty(), text.isEmpty());
        const DicomText copy = stored;
        EXPECT_TRUE(copy.sharesWith(stored));
        EXPECT_TRUE(copy == DicomText(text));
        // A text that merely begins with the stored one must not compare equal.
        EXPECT_FALSE(DicomText(text + u'x') == stored);
    }
    DicomTextPool pool;
    const DicomText a = pool.intern(QStringLiteral("CT"));
    EXPECT_TRUE(pool.intern(QStringLiteral("CT")).sharesWith(a));
    EXPECT_FALSE(pool.intern(QStringLiteral("MR")).sharesWith(a));
    // Three calls of intern leave two texts, since the second "CT" reuses the first.
    EXPECT_EQ(pool.size(), 2);
}

// A crafted DICOMDIR of many image records under one series, written byte by byte.
TEST_F(DicomDirReaderTest, ACraftedDicomDirOfManyRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_GT(media::writeFlatDicomDir(path, 5000), 0);
    const Read r = read(path);
    EXPECT_EQ(r.counts.studies, 1);
    EXPECT_EQ(r.counts.series, 1);
    EXPECT_EQ(r.counts.images, 5000);
    EXPECT_EQ(r.counts.brokenChains + r.counts.unreached + r.counts.filesCut, 0);
    // One study, one series and 5000 images make 5002. The check is fatal because front(), back()
    // and index 2 are used below.
    ASSERT_EQ(r.entries.size(), 5002u);
    EXPECT_EQ(r.entries.front()->info.relatedInstances, QStringLiteral("5000"));
    EXPECT_EQ(r.entries.front()->info.patientName, QStringLiteral("CRAFTED PATIENT"));
    // Image records keep their file order, so the last entry carries the highest instance number
    // and the file name IM0005000.
    const CMyDicomItemEx &last = *r.entries.back();
    EXPECT_EQ(last.info.instanceNumber, 5000);
    EXPECT_EQ(last.info.filePath, dir.path() + QStringLiteral("/IMAGES/IM0005000"));
    // Entry 2 is the first image, so sharing has to hold from one end of the 5000 records to the
    // other.
    EXPECT_TRUE(last.info.sopClassUid.sharesWith(r.entries[2]->info.sopClassUid));
}
