#include "app/review_document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "../bench/review_file_maker.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "platform/regular_file.h"

namespace {

QByteArray record(qint32 image, qint32 study, const QString &annotation)
{
    _REVIEW_IMAGE_INFO_ info;
    info.InstanceKey = image;
    info.SeriesKey = 1;
    info.StudyKey = study;
    info.UserID = QStringLiteral("Zavrix Viewer");
    info.Annotation = annotation;
    return QByteArray::number(image) + '=' + info.Encode().toUtf8();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<qint32> sortedKeys(const ReviewDocument &doc)
{
    std::vector<qint32> keys = doc.studyKeys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// A study's records read from its sections before the file's lines are indexed (what a start's
// first lookup does) are those the index gives, in every layout a file may have: the section
// headers found by their '[' alone must be exactly the lines the index takes for headers.
TEST(ReviewDocument, AStudyReadBeforeTheLinesAreIndexedHasTheRecordsTheIndexGives)
{
    const QByteArray a1 = record(1, 3, QStringLiteral("Text|1|[not a section]|;"));
    const QByteArray a2 = record(2, 3, QStringLiteral("Line|2|;"));
    const QByteArray later = record(1, 3, QStringLiteral("a later record of key 1;"));
    const QByteArray b1 = record(5, 4, QStringLiteral("Rect|0|;"));
    const QByteArray damaged = "1=1@%#$1@%#$3@%#$only four fields@%#$";
    const struct {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"two sections", "[3]\nStudyStatus=a|\n" + a1 + "\n" + a2 + "\n[4]\n" + b1 + "\n"},
        {"CRLF lines, no final newline", "[3]\r\nStudyStatus=a|\r\n" + a1 + "\r\n[4]\r\n" + b1},
        {"byte-order mark before the first header", "\xEF\xBB\xBF[3]\n" + a1 + "\n"},
        {"blanks around a header and its key", "  [ 3 ]  \n" + a1 + "\n\t[4]\n" + b1 + "\n"},
        {"Latin-1 no-break space before a header", "[4]\n" + b1 + "\n\xA0[3]\n" + a1 + "\n"},
        {"UTF-8 ideographic space before a header", "[4]\n" + b1 + "\n\xE3\x80\x80[3]\n" + a1 + "\n"},
        {"brackets inside records and lines", "[3]\n" + a1 + "\nx=[4]\nnote [4]\n" + a2 + "\n"},
        {"a header without its bracket", "[3]\n" + a1 + "\n[4\n" + a2 + "\n"},
        {"a header that is no key ends the section", "[3]\n" + a1 + "\n[abc]\n" + a2 + "\n[-1]\n" + b1 + "\n"},
        {"lines before the first section", a2 + "\nStudyStatus=x\n[3]\n" + a1 + "\n"},
        {"a key in two sections: first status and record win",
         "[3]\nStudyStatus=first\n" + a1 + "\n[4]\n" + b1 + "\n[3]\nStudyStatus=second\n" + later + "\n" + a2 + "\n"},
        {"a damaged first line of a key", "[3]\n" + damaged + "\n" + a1 + "\n" + later + "\n"},
        {"empty sections, the last without a newline", "[3]\n\n[4]\n   \n[5]"},
        {"UTF-16 with its mark",
         QByteArray("\xFF\xFE", 2)
             + QByteArray::fromRawData(reinterpret_cast<const char *>(u"[3]\nStudyStatus=s\n[4]\n"), 2 * 22)},
        {"nothing", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = ReviewDocument::parse(c.text);
        const auto indexed = ReviewDocument::parse(c.text);
        indexed->index();
        ASSERT_FALSE(read->indexed());
        const std::vector<qint32> keys = sortedKeys(*indexed);
        EXPECT_EQ(sortedKeys(*read), keys);
        for (const qint32 key : keys) {
            for (const bool withStatus : {true, false}) {
                _REVIEW_STUDY_INFO_ fromSections, fromIndex;
                fromSections.StudyKey = fromIndex.StudyKey = key;
                read->addRecords(key, fromSections, withStatus);
                indexed->addRecords(key, fromIndex, withStatus);
                EXPECT_TRUE(fromSections == fromIndex) << "study " << key;
            }
        }
        EXPECT_FALSE(read->indexed()) << "a study was read through the index";
    }
    // What both give, for the cases that say which record wins.
    const auto doc = ReviewDocument::parse(cases[10].text);
    _REVIEW_STUDY_INFO_ study;
    doc->addRecords(3, study, true);
    EXPECT_EQ(study.StudyStatus.toStdString(), "first");
    ASSERT_EQ(study.Images.size(), 2u);
    EXPECT_EQ(study.Images.at(1)->Annotation.toStdString(), "Text|1|[not a section]|;");
}

// A start reads years of records and its first image's study is looked up at once: the lookup
// finds its records without the file's lines being split and indexed, which only a save needs,
// and an edit saved then writes every record with the edit. Fixture: a file of 200 studies.
TEST(ReviewDocument, AStartLooksUpAStudyWithoutIndexingTheLinesOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    reviewfilemaker::Shape shape;
    shape.studies = 200;
    shape.imagesPerStudy = 20;
    ASSERT_TRUE(reviewfilemaker::write(path, shape));
    const qint32 study = ReviewKeyFromUid(reviewfilemaker::studyUid(150));
    const qint32 image = ReviewKeyFromUid(reviewfilemaker::imageUid(150, 3));
    QString distance;
    for (int n = 0; n < shape.distancesPerImage; ++n)
        distance += reviewfilemaker::distanceRecord(150, 3, n);

    std::atomic<int> indexed {0};
    ReviewDocument::setIndexStepForTesting([&indexed] { ++indexed; });
    _REVIEW_STUDY_TABLE_ table;
    table.ReadInBackground([path](_REVIEW_STUDY_TABLE_ &read) { readReviewStudyFile(path, read); });
    QString found;
    {
        const auto lock = table.lock();
        const _REVIEW_STUDY_INFO_ *record = FindReviewStudyInfo(&table, study);
        const auto it = record ? record->Images.find(image) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
        found = record && it != record->Images.end() ? it->second->Annotation : QStringLiteral("not found");
        EXPECT_EQ(FindReviewStudyInfo(&table, -5), nullptr);
    }
    EXPECT_EQ(found.toStdString(), distance.toStdString());
    EXPECT_EQ(indexed.load(), 0) << "the start split and indexed every line of the file";
    {
        const auto lock = table.lock();
        FindReviewStudyInfo(&table, study)->Images.at(image)->Annotation = QStringLiteral("edited;");
    }
    EXPECT_TRUE(saveReviewStudyFile(path, table));
    ReviewDocument::setIndexStepForTesting(nullptr);

    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_EQ(file.count(), shape.studies);
    const auto lock = file.lock();
    EXPECT_EQ(FindReviewStudyInfo(&file, study)->Images.at(image)->Annotation.toStdString(), "edited;");
    const qint32 other = ReviewKeyFromUid(reviewfilemaker::studyUid(7));
    EXPECT_EQ(FindReviewStudyInfo(&file, other)->Images.size(), size_t(shape.imagesPerStudy));
}

// A save that adds a study the file lacks (what a start that opens a new study saves first) puts
// its section after the text as it was, and the saves after it find the study's lines there: a
// record changed in it replaces its line, and one changed in an older study too. A file without a
// final line break takes the new section all the same. Fixture: 30 studies of 10 images.
TEST(ReviewDocument, AStudyAddedAtTheEndIsFoundByTheSavesAfterIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    reviewfilemaker::Shape shape;
    shape.studies = 30;
    shape.imagesPerStudy = 10;
    const QByteArray years = reviewfilemaker::text(shape);
    const qint32 old = ReviewKeyFromUid(reviewfilemaker::studyUid(4));
    const qint32 oldImage = ReviewKeyFromUid(reviewfilemaker::imageUid(4, 2));
    for (const bool finalNewline : {true, false}) {
        SCOPED_TRACE(finalNewline ? "final line break" : "no final line break");
        const QByteArray before = finalNewline ? years : years.chopped(2);
        ASSERT_TRUE(writeAll(path, before));
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(readReviewStudyFile(path, table));
        _REVIEW_STUDY_INFO_ added;
        added.StudyKey = 4242;
        added.StudyStatus = QStringLiteral("1|1|0|1|-1|0|0|0|");
        for (const qint32 key : {1, 2}) {
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = key;
            image.StudyKey = added.StudyKey;
            image.Annotation = QStringLiteral("Line|%1|;").arg(key);
            AddReviewImageInfo(&added, &image);
        }
        ASSERT_TRUE(AddReviewStudyInfo(&table, &added));
        ASSERT_TRUE(saveReviewStudyFile(path, table));
        const QByteArray once = readAll(path);
        EXPECT_TRUE(once.startsWith(before)) << "the text before the new study changed";
        EXPECT_TRUE(once.mid(before.size()).contains("\n[4242]\n") || once.mid(before.size()).startsWith("[4242]\n"));
        EXPECT_TRUE(once.endsWith(finalNewline ? "\n\n" : "\n"));

        QString older;
        {
            const auto lock = table.lock();
            older = FindReviewStudyInfo(&table, old)->Images.at(oldImage)->Annotation;
            FindReviewStudyInfo(&table, 4242)->Images.at(2)->Annotation = QStringLiteral("moved;");
            FindReviewStudyInfo(&table, old)->Images.at(oldImage)->Annotation = QStringLiteral("older moved;");
        }
        ASSERT_TRUE(saveReviewStudyFile(path, table));
        const QByteArray twice = readAll(path);
        EXPECT_EQ(twice.count("[4242]"), 1) << "the study was added again";
        EXPECT_EQ(twice.size() - once.size(),
                  QByteArray("moved;").size() - QByteArray("Line|2|;").size() + QByteArray("older moved;").size()
                      - older.toUtf8().size());
        _REVIEW_STUDY_TABLE_ file;
        ASSERT_TRUE(readReviewStudyFile(path, file));
        EXPECT_TRUE(file == table) << "a record was lost or not saved";
    }
}

// A save of a file read indexes none of its lines, also one with nothing to write, and one that
// reads the file again because another viewer saved it meanwhile: it reads the sections of the
// studies it changes alone, and the other viewer's record stays. Nothing indexes the lines while
// the save holds the table, which the interface then waits for.
TEST(ReviewDocument, ASaveIndexesTheLinesReadWithTheTableFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    reviewfilemaker::Shape shape;
    shape.studies = 20;
    shape.imagesPerStudy = 5;
    const auto move = [](_REVIEW_STUDY_TABLE_ &table, int study, const QString &annotation) {
        const auto lock = table.lock();
        FindReviewStudyInfo(&table, ReviewKeyFromUid(reviewfilemaker::studyUid(study)))
            ->Images.begin()
            ->second->Annotation
            = annotation;
    };
    enum Case { Nothing, Edited, OntoAnotherViewers };
    for (const Case kase : {Nothing, Edited, OntoAnotherViewers}) {
        SCOPED_TRACE(kase == Nothing ? "nothing changed"
                     : kase == Edited ? "a record changed"
                                      : "a record changed after another viewer saved one");
        ASSERT_TRUE(reviewfilemaker::write(path, shape));
        _REVIEW_STUDY_TABLE_ table, other;
        ASSERT_TRUE(readReviewStudyFile(path, table));
        ASSERT_TRUE(readReviewStudyFile(path, other));
        if (kase == OntoAnotherViewers) {
            move(other, 7, QStringLiteral("theirs;"));
            ASSERT_TRUE(saveReviewStudyFile(path, other));
        }
        if (kase != Nothing)
            move(table, 3, QStringLiteral("moved;"));
        int indexed = 0, underLock = 0;
        ReviewDocument::setIndexStepForTesting([&] {
            ++indexed;
            underLock += table.HeldByThisThread() ? 1 : 0;
        });
        EXPECT_TRUE(saveReviewStudyFile(path, table));
        ReviewDocument::setIndexStepForTesting(nullptr);
        EXPECT_EQ(indexed, 0) << "the save indexed every line of the file";
        EXPECT_EQ(underLock, 0) << "the lines were indexed under the table's lock";
        _REVIEW_STUDY_TABLE_ file;
        ASSERT_TRUE(readReviewStudyFile(path, file));
        EXPECT_TRUE(file == table) << "the file and the table saved differ";
        if (kase == OntoAnotherViewers) {
            const auto lock = file.lock();
            EXPECT_EQ(FindReviewStudyInfo(&file, ReviewKeyFromUid(reviewfilemaker::studyUid(7)))
                          ->Images.begin()
                          ->second->Annotation.toStdString(),
                      "theirs;")
                << "the other viewer's record was lost";
        }
    }
}

// A key given twice in a study (in one section or in two of the same key) has one record, its
// first line: a save of that record replaces the first line and leaves the later ones as they
// were, whether the record was edited here or comes from another folder's file, whose first
// line of the key wins there too.
TEST(ReviewDocument, OnlyTheFirstLineOfARepeatedImageKeyIsItsRecordWhenSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const auto text = [](const QString &first, const QString &second, const QString &nine) {
        return "[3]\nStudyStatus=s|\n" + record(9, 3, nine) + "\n" + record(1, 3, first) + "\n"
            + record(2, 3, QStringLiteral("two;")) + "\n" + record(1, 3, second) + "\n[4]\nStudyStatus=f|\n"
            + record(5, 4, QStringLiteral("five;")) + "\n[3]\n" + record(1, 3, QStringLiteral("third;")) + "\n"
            + record(9, 3, QStringLiteral("nine again;")) + "\n";
    };
    const QByteArray onDisk = text(QStringLiteral("first;"), QStringLiteral("second;"), QStringLiteral("nine;"));

    const auto doc = ReviewDocument::parse(onDisk);
    ASSERT_GE(doc->imageLine(3, 1), 0);
    EXPECT_EQ(doc->raw(doc->imageLine(3, 1)), record(1, 3, QStringLiteral("first;")));
    EXPECT_EQ(doc->raw(doc->imageLine(3, 9)), record(9, 3, QStringLiteral("nine;")));
    EXPECT_EQ(doc->imageLine(3, 5), -1);
    EXPECT_EQ(doc->study(3)->records.size(), 4u) << "status, 9, 1 and 2";
    EXPECT_EQ(doc->study(3)->images.size(), 3u);

    {
        SCOPED_TRACE("edited here");
        ASSERT_TRUE(writeAll(path, onDisk));
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(readReviewStudyFile(path, table));
        {
            const auto lock = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 3);
            ASSERT_EQ(study->Images.size(), 3u);
            study->Images.at(1)->Annotation = QStringLiteral("edited;");
            study->Images.at(9)->Annotation = QStringLiteral("nine edited;");
        }
        ASSERT_TRUE(saveReviewStudyFile(path, table));
        EXPECT_EQ(readAll(path),
                  text(QStringLiteral("edited;"), QStringLiteral("second;"), QStringLiteral("nine edited;")));
    }
    {
        SCOPED_TRACE("from another file");
        ASSERT_TRUE(writeAll(path, onDisk));
        ASSERT_TRUE(
            writeAll(other, text(QStringLiteral("theirs;"), QStringLiteral("their second;"), QStringLiteral("nine;"))));
        // Read as a start reads the file shipped beside the settings, whose records the first
        // save copies where saves go.
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(readReviewStudyFile(other, table));
        ASSERT_TRUE(saveReviewStudyFile(path, table));
        EXPECT_EQ(readAll(path), text(QStringLiteral("theirs;"), QStringLiteral("second;"), QStringLiteral("nine;")));
    }
}

// A file of megabytes is read into memory of its own, which the document frees with its last
// holder: its text handed out is a copy that stays readable after the document is gone, and a
// save from it writes the file back as it was read.
TEST(ReviewDocument, ALargeTextReadOutlivesItsDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    reviewfilemaker::Shape shape;
    shape.studies = 120; // about 6 MB, past what the allocator gives
    ASSERT_TRUE(reviewfilemaker::write(path, shape));
    const QByteArray expected = reviewfilemaker::text(shape);
    ASSERT_GT(expected.size(), 4 << 20);
    std::shared_ptr<const QByteArray> text;
    ASSERT_TRUE(platform::readRegularFileText(path, qint64(1) << 30, &text));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, expected);
    auto doc = ReviewDocument::parse(std::move(text));
    const QByteArray bytes = doc->bytes();
    doc.reset();
    EXPECT_EQ(bytes, expected);

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(addReviewStudyFile(path, table));
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    EXPECT_EQ(readAll(path), expected);
}

// The first save after a start that read another file (the one shipped beside the settings),
// which changes every record, shares that file's text instead of copying it: the file written is the one the lines give,
// those the other file's text ends without a line break and with "\r\n" among them, a study only
// the other has (at the end), and a save of one edit after it.
TEST(ReviewDocument, ASaveOfEveryRecordFromAnotherFileWritesWhatItsLinesGive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const auto mine = [](int image, int study) { return record(image, study, QStringLiteral("mine %1;").arg(image)); };
    const auto theirs = [](int image, int study) {
        return record(image, study, QStringLiteral("theirs %1 %2;").arg(image).arg(QString(200, u'x')));
    };
    const QByteArray onDisk = "[3]\nStudyStatus=mine|\n" + mine(1, 3) + "\n" + mine(2, 3) + "\n\n[4]\nStudyStatus=mine4|\n"
        + mine(5, 4) + "\n" + mine(6, 4) + "\n";
    const QByteArray theirText = "[4]\r\nStudyStatus=theirs4|\r\n" + theirs(6, 4) + "\r\n" + theirs(5, 4) + "\r\n[3]\n"
        + "StudyStatus=theirs|\n" + theirs(2, 3) + "\n" + theirs(1, 3) + "\n[7]\nStudyStatus=seven|\n" + theirs(8, 7);
    ASSERT_TRUE(writeAll(path, onDisk));
    ASSERT_TRUE(writeAll(other, theirText));

    _REVIEW_STUDY_TABLE_ fromOther;
    ASSERT_TRUE(readReviewStudyFile(other, fromOther));
    ASSERT_TRUE(saveReviewStudyFile(path, fromOther));
    const QByteArray expected = "[3]\nStudyStatus=theirs|\n" + theirs(1, 3) + "\n" + theirs(2, 3)
        + "\n\n[4]\nStudyStatus=theirs4|\r\n" + theirs(5, 4) + "\r\n" + theirs(6, 4) + "\r\n"
        + "[7]\nStudyStatus=seven|\n" + theirs(8, 7) + "\n\n";
    EXPECT_EQ(readAll(path), expected);

    {
        const auto lock = fromOther.lock();
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&fromOther, 4);
        ASSERT_NE(study, nullptr);
        study->Images.at(6)->Annotation = QStringLiteral("edited;");
    }
    ASSERT_TRUE(saveReviewStudyFile(path, fromOther));
    QByteArray edited = expected;
    // A record written anew ends its line as the program does.
    edited.replace(theirs(6, 4) + "\r\n", record(6, 4, QStringLiteral("edited;")) + "\n");
    EXPECT_EQ(readAll(path), edited);

    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(path, back));
    const auto lock = back.lock();
    EXPECT_EQ(FindReviewStudyInfo(&back, 7)->Images.at(8)->Annotation,
              QStringLiteral("theirs 8 %1;").arg(QString(200, u'x')));
}

// A new record goes after its study's last line without the text written anew: the lines after
// it move on, and the saves after it still find each record where the file has it (an edit of
// a record after the new one replaces that record's own line).
TEST(ReviewDocument, NewRecordsGoAfterTheirStudysLastLineAndLaterEditsFindTheirLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const auto rec = [](int image, int study, const char *text) {
        return record(image, study, QString::fromLatin1(text));
    };
    ASSERT_TRUE(writeAll(path, "[3]\nStudyStatus=three|\n" + rec(1, 3, "a;") + "\n\n[4]\nStudyStatus=four|\n"
                                   + rec(5, 4, "b;") + "\n[6]\nStudyStatus=six|\n" + rec(7, 6, "c;") + "\n"));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    const auto edit = [&table](qint32 study, qint32 image, const char *text) {
        const auto lock = table.lock();
        _REVIEW_STUDY_INFO_ *info = FindReviewStudyInfo(&table, study);
        ASSERT_NE(info, nullptr);
        if (const auto it = info->Images.find(image); it != info->Images.end()) {
            it->second->Annotation = QString::fromLatin1(text);
            return;
        }
        _REVIEW_IMAGE_INFO_ added;
        added.InstanceKey = image;
        added.SeriesKey = 1;
        added.StudyKey = study;
        added.UserID = QStringLiteral("Zavrix Viewer");
        added.Annotation = QString::fromLatin1(text);
        AddReviewImageInfo(info, &added);
    };
    edit(3, 2, "new in three;");
    edit(4, 9, "new in four;");
    edit(4, 8, "another in four;");
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    const QByteArray first = "[3]\nStudyStatus=three|\n" + rec(1, 3, "a;") + "\n" + rec(2, 3, "new in three;")
        + "\n\n[4]\nStudyStatus=four|\n" + rec(5, 4, "b;") + "\n" + rec(8, 4, "another in four;") + "\n"
        + rec(9, 4, "new in four;") + "\n[6]\nStudyStatus=six|\n" + rec(7, 6, "c;") + "\n";
    EXPECT_EQ(readAll(path), first);

    edit(6, 7, "c edited;");
    edit(4, 9, "four edited;");
    edit(3, 4, "last in three;");
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    EXPECT_EQ(readAll(path), "[3]\nStudyStatus=three|\n" + rec(1, 3, "a;") + "\n" + rec(2, 3, "new in three;") + "\n"
                                 + rec(4, 3, "last in three;") + "\n\n[4]\nStudyStatus=four|\n" + rec(5, 4, "b;") + "\n"
                                 + rec(8, 4, "another in four;") + "\n" + rec(9, 4, "four edited;")
                                 + "\n[6]\nStudyStatus=six|\n" + rec(7, 6, "c edited;") + "\n");
}

namespace {

// A study section of a few records, `tag` telling its records apart from another version's.
QByteArray section(qint32 key, int records, const QString &tag = QString())
{
    QByteArray text = '[' + QByteArray::number(key) + "]\nStudyStatus=1|0|2|" + QByteArray::number(key) + "|\n";
    for (int i = 1; i <= records; ++i)
        text += record(i, key, QStringLiteral("Line|%1|%2;").arg(i).arg(tag)) + '\n';
    return text;
}

// A text read in runs of lines of at most `piece` bytes (a longer line is one run) against
// `known`, as a save reads the file another process saved; null when the reading refused it.
std::shared_ptr<const ReviewDocument> readAgainst(const std::shared_ptr<const ReviewDocument> &known,
                                                  const QByteArray &text, qsizetype piece)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    if (!writeAll(path, text))
        return nullptr;
    ReviewDocumentReader reader(known, text.size());
    bool refused = false;
    if (!platform::readRegularFileLines(path, qint64(1) << 30, piece, [&](QByteArrayView lines) {
            refused = !reader.add(lines);
            return !refused;
        }))
        return nullptr;
    return refused ? nullptr : reader.finish({});
}

// Everything a document gives is what the whole text read at once gives: its bytes, the
// studies' records read from the sections and from the lines, the lines and their index, and
// the bytes of its sections written anew unchanged.
void expectAsParsed(const std::shared_ptr<const ReviewDocument> &doc, const QByteArray &text)
{
    const auto parsed = ReviewDocument::parse(text);
    EXPECT_EQ(doc->bytes(), text);
    EXPECT_EQ(doc->size(), text.size());
    QByteArray written;
    doc->writeStretches([&](QByteArrayView stretch) {
        written += stretch;
        return true;
    });
    EXPECT_EQ(written, text);
    EXPECT_EQ(doc->finalNewline(), parsed->finalNewline());
    EXPECT_EQ(doc->converted(), parsed->converted());
    ASSERT_EQ(sortedKeys(*doc), sortedKeys(*parsed));
    for (const qint32 key : sortedKeys(*parsed)) {
        EXPECT_TRUE(doc->hasStudy(key));
        _REVIEW_STUDY_INFO_ fromDoc, fromParsed;
        doc->addRecords(key, fromDoc, true);
        parsed->addRecords(key, fromParsed, true);
        EXPECT_TRUE(fromDoc == fromParsed) << "study " << key;
    }
    const std::vector<qint32> keys = sortedKeys(*parsed);
    const auto docSections = ReviewDocument::sectionsOf(doc, keys);
    const auto parsedSections = ReviewDocument::sectionsOf(parsed, keys);
    ASSERT_EQ(bool(docSections), bool(parsedSections));
    if (docSections) {
        ASSERT_EQ(docSections->regions.size(), parsedSections->regions.size());
        EXPECT_EQ(ReviewDocument::withSectionsRewritten(doc, *docSections, {}, {}, {}, {})->bytes(), text);
        const ReviewDocument &a = *docSections->lines, &b = *parsedSections->lines;
        ASSERT_EQ(a.lines().size(), b.lines().size());
        for (size_t i = 0; i < a.lines().size(); ++i)
            EXPECT_EQ(a.raw(a.lines()[i]), b.raw(b.lines()[i]));
    }
    ASSERT_EQ(doc->lines().size(), parsed->lines().size());
    for (size_t i = 0; i < parsed->lines().size(); ++i) {
        const ReviewDocument::Line &a = doc->lines()[i], &b = parsed->lines()[i];
        EXPECT_EQ(doc->raw(a), parsed->raw(b)) << "line " << i;
        EXPECT_EQ(a.kind, b.kind) << "line " << i;
        EXPECT_EQ(a.study, b.study) << "line " << i;
        EXPECT_EQ(a.image, b.image) << "line " << i;
    }
    for (const auto &[key, study] : parsed->studies()) {
        const ReviewDocument::Study *other = doc->study(key);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->records, study.records);
        EXPECT_EQ(other->status, study.status);
        EXPECT_EQ(other->last, study.last);
        EXPECT_EQ(other->images, study.images);
    }
}

bool holdsText(const ReviewDocument &doc, const std::shared_ptr<const QByteArray> &text)
{
    return std::find(doc.texts().begin(), doc.texts().end(), text) != doc.texts().end();
}

} // namespace

// A file another process saved is read against the text this one read or wrote before: the
// sections that are as they were stay in that text, the rest is copied, and the document is the
// one the whole text read at once gives, in every change a writer makes and for every run of
// lines the file comes in (a header line cut by the read's pieces among them).
TEST(ReviewDocument, AFileChangedByAnotherWriterReadAgainstTheTextBeforeIsTheWholeTextRead)
{
    const QByteArray s1 = section(1, 3), s2 = section(2, 2), s3 = section(3, 2), s4 = section(4, 1);
    const QByteArray known = s1 + s2 + s3 + s4;
    const QByteArray bom = "\xEF\xBB\xBF";
    QByteArray edited = s2;
    edited.replace("Line|2|", "Line|7|");
    const struct {
        const char *what;
        QByteArray before, now;
        bool shares; // the text before is kept and shared
    } cases[] = {
        {"unchanged", known, known, true},
        {"a record edited", known, s1 + edited + s3 + s4, true},
        {"a section's header edited", known, s1 + "[2] \n" + s2.mid(4) + s3 + s4, true},
        {"a section grown by a record at its end", known, s1 + s2 + record(9, 2, "new;") + '\n' + s3 + s4, true},
        {"the last section grown", known, known + record(9, 4, "new;") + '\n', true},
        {"a section shrunk", known, s1 + s2.left(s2.lastIndexOf('\n', s2.size() - 2) + 1) + s3 + s4, true},
        {"a section added in the middle and at the end", known, s1 + s2 + section(9, 2) + s3 + s4 + section(10, 1),
         true},
        {"a section removed", known, s1 + s3 + s4, true},
        {"sections reordered", known, s4 + s3 + s1 + s2, true},
        {"a section header put inside a section", known, s1 + s2.left(40) + "\n[11]\n" + s2.mid(40) + s3 + s4, true},
        {"a section cut into a section of no study", known, s1 + "[abc]\n" + s2.mid(4) + s3 + s4, true},
        {"text before the first section, a section of no study, a key twice", known,
         "; comment\n\n" + s1 + "[x]\nfoo=1\n" + s2 + s3 + s2 + s4, true},
        {"a key twice before, once now", s1 + s2 + s3 + s2 + s4, s1 + s2 + s3 + s4, true},
        {"no final line break now", known, known.chopped(1), true},
        {"no final line break before, one now", known.chopped(1), known, true},
        {"the file cut inside its last section's records", known, known.chopped(30), true},
        {"the file cut in its last section's header", known, s1 + s2 + s3 + "[4", true},
        {"the file cut after its last section's header", known, s1 + s2 + s3 + "[4]", true},
        {"a byte-order mark now", known, bom + known, true},
        {"a byte-order mark before and now", bom + known, bom + s1 + edited + s3 + s4, true},
        {"a byte-order mark before, none now", bom + known, known, true},
        {"blanks and a wide blank before a header", known, s1 + "  \t[2]\n" + s2.mid(4) + "\xC2\xA0[3]\n" + s3.mid(4) + s4,
         true},
        {"\\r\\n line breaks now", known, QByteArray(known).replace("\n", "\r\n"), false},
        {"a file that became empty", known, QByteArray(), false},
        {"a file replaced by unrelated text", known, "nothing\nof [the sort]\n[but] this\nand=that\n", false},
        {"a file that kept one small section of many", known + section(20, 400), s1 + section(21, 3), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = ReviewDocument::parse(c.before);
        // Known as read, and as written by a save of a few sections (the text in pieces).
        std::vector<std::shared_ptr<const ReviewDocument>> knowns;
        knowns.push_back(parsed);
        if (const auto sections = ReviewDocument::sectionsOf(parsed, {2}))
            knowns.push_back(ReviewDocument::withSectionsRewritten(parsed, *sections, {}, {}, {}, {}));
        for (const auto &before : knowns) {
            ASSERT_TRUE(ReviewDocumentReader::canReadAgainst(*before));
            for (const qsizetype piece : {2, 7, 33, 64 << 10}) {
                SCOPED_TRACE(piece);
                const auto doc = readAgainst(before, c.now, piece);
                ASSERT_TRUE(doc);
                expectAsParsed(doc, c.now);
                // (A text in pieces shares less of each of its texts, which the rule of half a
                // text kept alive then decides for a text this small.)
                if (before == parsed) {
                    EXPECT_EQ(holdsText(*doc, before->texts().front()), c.shares);
                }
            }
        }
    }
}

// A text in UTF-16 is not read against the text before (it is held as UTF-8 once read whole),
// nor are runs that do not end with line breaks.
TEST(ReviewDocument, AFileInUtf16IsLeftToTheWholeRead)
{
    const auto known = ReviewDocument::parse(section(1, 2));
    ReviewDocumentReader utf16(known, 0);
    EXPECT_FALSE(utf16.add(QByteArrayView("\xFF\xFE[\0001\0]\0\n\0", 10)));
    EXPECT_FALSE(utf16.finish({}));
    ReviewDocumentReader cut(known, 0);
    EXPECT_TRUE(cut.add("[1]"));
    EXPECT_FALSE(cut.add("\nStudyStatus=1\n"));
}
