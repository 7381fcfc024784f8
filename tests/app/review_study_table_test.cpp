#include "app/review_study_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "app/review_document.h"
#include "app/review_study_file.h"

#include "review_fixture.h"

namespace {

_REVIEW_IMAGE_INFO_ imageRecord(int key, const QString &annotation = QString())
{
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = key;
    image.SeriesKey = 3;
    image.StudyKey = 7;
    image.UserID = QStringLiteral("viewer");
    image.ImageState = QStringLiteral("0|0|1|0|1.000000|");
    image.Annotation = annotation;
    return image;
}

} // namespace

TEST(ReviewImageRecord, EncodesKeysAndTextsEachClosedBySeparator)
{
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = 12;
    image.SeriesKey = 3;
    image.StudyKey = 7;
    EXPECT_EQ(image.Encode(), QStringLiteral("12@%#$3@%#$7@%#$@%#$@%#$@%#$@%#$"));
}

TEST(ReviewImageRecord, DecodeAcceptsOnlySevenTerminatedFieldsWithNumericKeys)
{
    const _REVIEW_IMAGE_INFO_ before = imageRecord(55, QStringLiteral("keep me"));
    struct Case {
        const char *name;
        QString text;
        int result;
        _REVIEW_IMAGE_INFO_ expected;
    };
    _REVIEW_IMAGE_INFO_ plain;
    plain.InstanceKey = 12;
    plain.SeriesKey = 3;
    plain.StudyKey = 7;
    plain.UserID = QStringLiteral("u");
    plain.ImageState = QStringLiteral("s");
    plain.Shutter = QStringLiteral("sh;");
    plain.Annotation = QStringLiteral("50% a;");
    const Case cases[] = {
        {"written without escapes", QStringLiteral("12@%#$3@%#$7@%#$u@%#$s@%#$sh;@%#$50% a;@%#$"), 1, plain},
        {"blanks around keys", QStringLiteral(" 12@%#$+3@%#$7 @%#$u@%#$s@%#$sh;@%#$50% a;@%#$"), 1, plain},
        {"empty", QString(), 0, before},
        {"six separators and a tail", QStringLiteral("12@%#$3@%#$7@%#$u@%#$s@%#$sh;@%#$tail"), 0, before},
        {"eight separators", QStringLiteral("12@%#$3@%#$7@%#$u@%#$s@%#$sh;@%#$a@%#$b@%#$"), 0, before},
        {"seven and a tail", QStringLiteral("12@%#$3@%#$7@%#$u@%#$s@%#$sh;@%#$a@%#$tail"), 0, before},
        {"key not a number", QStringLiteral("12x@%#$3@%#$7@%#$u@%#$s@%#$sh;@%#$a@%#$"), 0, before},
        {"empty key", QStringLiteral("12@%#$@%#$7@%#$u@%#$s@%#$sh;@%#$a@%#$"), 0, before},
        {"key out of range", QStringLiteral("12@%#$3@%#$99999999999@%#$u@%#$s@%#$sh;@%#$a@%#$"), 0, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _REVIEW_IMAGE_INFO_ image = before;
        EXPECT_EQ(image.Decode(c.text), c.result);
        EXPECT_EQ(image, c.expected);
    }
}

TEST(ReviewImageRecord, RoundTripsEveryTextExactly)
{
    const _REVIEW_STUDY_TABLE_ table = sampleReviewTable();
    for (const auto &[studyKey, study] : table.studies()) {
        for (const auto &[imageKey, image] : study->Images) {
            SCOPED_TRACE(imageKey);
            const QString encoded = image->Encode();
            EXPECT_FALSE(encoded.contains(u'\n'));
            EXPECT_EQ(encoded.count(QStringLiteral("@%#$")), 7);
            _REVIEW_IMAGE_INFO_ back;
            ASSERT_EQ(back.Decode(encoded), 1);
            EXPECT_EQ(back, *image);
        }
    }
}

TEST(ReviewStudyTable, AddingNeverReplacesAndRefusesKeyMinusOne)
{
    _REVIEW_STUDY_TABLE_ table;
    _REVIEW_STUDY_INFO_ none;
    EXPECT_FALSE(AddReviewStudyInfo(&table, &none));
    EXPECT_FALSE(AddReviewStudyInfo(&table, nullptr));
    EXPECT_TRUE(table.IsEmpty());

    _REVIEW_STUDY_INFO_ first;
    first.StudyKey = 5;
    first.StudyStatus = QStringLiteral("first");
    _REVIEW_STUDY_INFO_ second = first;
    second.StudyStatus = QStringLiteral("second");
    EXPECT_TRUE(AddReviewStudyInfo(&table, &first));
    EXPECT_FALSE(AddReviewStudyInfo(&table, &second));
    ASSERT_NE(FindReviewStudyInfo(&table, 5), nullptr);
    EXPECT_EQ(FindReviewStudyInfo(&table, 5)->StudyStatus, QStringLiteral("first"));
    EXPECT_NE(FindReviewStudyInfo(&table, 5), &first) << "the table keeps its own copy";

    _REVIEW_IMAGE_INFO_ image = imageRecord(-1);
    EXPECT_FALSE(AddReviewImageInfo(FindReviewStudyInfo(&table, 5), &image));
    image = imageRecord(9, QStringLiteral("a"));
    EXPECT_TRUE(AddReviewImageInfo(FindReviewStudyInfo(&table, 5), &image));
    image.Annotation = QStringLiteral("b");
    EXPECT_FALSE(AddReviewImageInfo(FindReviewStudyInfo(&table, 5), &image));
    EXPECT_EQ(FindReviewStudyInfo(&table, 5)->Images.at(9)->Annotation, QStringLiteral("a"));

    EXPECT_TRUE(RemoveReviewStudyInfo(&table, 5));
    EXPECT_FALSE(RemoveReviewStudyInfo(&table, 5));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(ReviewStudyTable, AssignmentRecreatesIndependentImageRecords)
{
    _REVIEW_STUDY_INFO_ three;
    three.StudyKey = 1;
    for (int key : {1, 2, 3}) {
        const _REVIEW_IMAGE_INFO_ image = imageRecord(key);
        AddReviewImageInfo(&three, &image);
    }
    _REVIEW_STUDY_INFO_ two;
    two.StudyKey = 2;
    for (int key : {8, 9}) {
        const _REVIEW_IMAGE_INFO_ image = imageRecord(key);
        AddReviewImageInfo(&two, &image);
    }
    two = three;
    EXPECT_EQ(two, three);
    ASSERT_EQ(two.Images.size(), 3u);
    two.Images.at(1)->Annotation = QStringLiteral("changed");
    EXPECT_TRUE(three.Images.at(1)->Annotation.isEmpty());

    const _REVIEW_STUDY_TABLE_ original = sampleReviewTable();
    _REVIEW_STUDY_TABLE_ copy = original;
    EXPECT_EQ(copy, original);
    FindReviewStudyInfo(&copy, 7)->Images.begin()->second->Shutter = QStringLiteral("x");
    EXPECT_FALSE(copy == original);
}

// The viewer adds and removes studies on its thread while the idle-time collector walks
// the table and rebuilds records on another: the operations lock on their own, and the
// collector holds the lock for its walk.
TEST(ReviewStudyTable, ChangesFromTwoThreadsKeepEveryRecordWhole)
{
    _REVIEW_STUDY_TABLE_ table;
    std::atomic<bool> viewerDone {false};
    std::thread viewer([&table, &viewerDone] {
        for (int i = 0; i < 50000; ++i) {
            _REVIEW_STUDY_INFO_ study;
            study.StudyKey = i % 40;
            AddReviewStudyInfo(&table, &study);
            if (i % 3 == 0)
                RemoveReviewStudyInfo(&table, (i * 7) % 40);
        }
        viewerDone = true;
    });
    // A bounded number of rounds: an unfair mutex may let this loop hold the table for most of
    // the time, so the loop, not the other thread, decides when the overlap ends.
    for (int round = 0; round < 3000 && !viewerDone.load(); ++round) {
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            for (auto &[key, study] : table.studies()) {
                study->DeleteImages();
                for (int k = 0; k < 3; ++k) {
                    const _REVIEW_IMAGE_INFO_ image = imageRecord(k);
                    AddReviewImageInfo(study.get(), &image);
                }
            }
        }
        std::this_thread::yield();
    }
    viewer.join();
    for (const auto &[key, study] : table.studies())
        EXPECT_TRUE(study->Images.empty() || study->Images.size() == 3u) << key;
}

// Records read on a thread of their own, as a start reads the review file: a lookup, an edit with
// a save, and a copy, each on another thread meanwhile, wait for the read and find its records;
// the save writes them with the edit. Fixture: the sample table's file, read behind a gate the
// test opens.
TEST(ReviewStudyTable, WhatUsesTheTableWhileItIsReadInTheBackgroundWaitsForItsRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const _REVIEW_STUDY_TABLE_ sample = sampleReviewTable();
    ASSERT_TRUE(saveReviewStudyFile(path, sample));
    const auto annotation = [](const _REVIEW_STUDY_TABLE_ &table, qint32 study, qint32 image) {
        const auto held = table.lock();
        const _REVIEW_STUDY_INFO_ *record = FindReviewStudyInfo(&table, study);
        const auto it = record ? record->Images.find(image) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
        return !record                   ? QStringLiteral("no study")
            : it == record->Images.end() ? QStringLiteral("no image")
                                         : it->second->Annotation;
    };

    _REVIEW_STUDY_TABLE_ table;
    std::promise<void> gate;
    table.ReadInBackground([path, opened = gate.get_future().share()](_REVIEW_STUDY_TABLE_ &read) {
        opened.wait();
        readReviewStudyFile(path, read);
    });
    std::atomic<int> done {0};
    QString found;
    bool saved = false;
    int copied = 0;
    std::thread lookup([&] {
        found = annotation(table, 7, 0);
        ++done;
    });
    std::thread editAndSave([&] {
        {
            const auto held = table.lock();
            if (_REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 107))
                study->Images.at(1000)->Annotation = QStringLiteral("edited;");
        }
        saved = saveReviewStudyFile(path, table);
        ++done;
    });
    std::thread copy([&] {
        const _REVIEW_STUDY_TABLE_ taken(table);
        copied = taken.count();
        ++done;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(done.load(), 0) << "the table was used before its records were in";
    gate.set_value();
    for (std::thread *t : {&lookup, &editAndSave, &copy})
        t->join();

    EXPECT_EQ(found.toStdString(), annotation(sample, 7, 0).toStdString());
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(saved);
    _REVIEW_STUDY_TABLE_ expected = sampleReviewTable();
    {
        const auto held = expected.lock();
        FindReviewStudyInfo(&expected, 107)->Images.at(1000)->Annotation = QStringLiteral("edited;");
    }
    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_TRUE(file == expected) << "every record read, and the edit";
}

namespace {

QByteArray imageLineOf(int instance, int study, const char *annotation)
{
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = instance;
    image.SeriesKey = 1;
    image.StudyKey = study;
    image.Annotation = QLatin1String(annotation);
    return QByteArray::number(instance) + '=' + image.Encode().toUtf8() + '\n';
}

void addStudyOf(_REVIEW_STUDY_TABLE_ &table, int key, const char *status,
                std::initializer_list<std::pair<int, const char *>> images)
{
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = key;
    study.StudyStatus = QLatin1String(status);
    for (const auto &[instance, annotation] : images) {
        _REVIEW_IMAGE_INFO_ image;
        image.InstanceKey = instance;
        image.SeriesKey = 1;
        image.StudyKey = key;
        image.Annotation = QLatin1String(annotation);
        AddReviewImageInfo(&study, &image);
    }
    AddReviewStudyInfo(&table, &study);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Another viewer on the same file, as a second process runs it: it reads the file, makes its
// change and saves. The file's text after its save.
QByteArray anotherViewer(const QString &path, const std::function<void(_REVIEW_STUDY_TABLE_ &)> &change)
{
    _REVIEW_STUDY_TABLE_ other;
    EXPECT_TRUE(readReviewStudyFile(path, other));
    {
        const auto held = other.lock();
        change(other);
    }
    EXPECT_TRUE(saveReviewStudyFile(path, other));
    return fileBytes(path);
}

void setStatus(_REVIEW_STUDY_TABLE_ &table, int key, const char *status)
{
    FindReviewStudyInfo(&table, key)->StudyStatus = QLatin1String(status);
}

} // namespace

// A study this viewer shows for the first time while another viewer saves it with a status of
// its own: how the study first showed here is no change of this viewer's, so the file keeps the
// other's status, and this viewer's image record goes onto the other's study.
TEST(ReviewStudyTable, AStudyFirstShownHereKeepsTheStatusAnotherViewerSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    writeFile(path, "[8]\nStudyStatus=s8\n" + imageLineOf(1, 8, "c;"));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    anotherViewer(path, [](_REVIEW_STUDY_TABLE_ &t) { addStudyOf(t, 7, "theirs", {{1, "a;"}}); });
    {
        const auto held = table.lock();
        addStudyOf(table, 7, "first shown here", {{2, "b;"}});
    }
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    _REVIEW_STUDY_TABLE_ expected;
    addStudyOf(expected, 7, "theirs", {{1, "a;"}, {2, "b;"}});
    addStudyOf(expected, 8, "s8", {{1, "c;"}});
    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_TRUE(file == expected) << fileBytes(path).constData();
    EXPECT_TRUE(table == expected) << "the table holds what the file holds";
}

// What one viewer deleted stays deleted through the merge of its table with the file, while
// another viewer changes the file too: a study deleted and made again keeps none of its old image
// records, a deleted image does not come back from an older line of its key, and a section
// without a status line is no change of this viewer (a save with none writes nothing over the
// other's deletion or status). Fixture: a file of studies 7 and 8 (7 in a second folder's file
// as well where the case says), this viewer's steps, the other's change among them.
TEST(ReviewStudyTable, WhatWasDeletedStaysDeletedWhateverAnotherViewerChanges)
{
    const QByteArray twoStudies = "[7]\nStudyStatus=old\n" + imageLineOf(1, 7, "a;") + imageLineOf(2, 7, "b;")
        + "\n[8]\nStudyStatus=s8\n" + imageLineOf(1, 8, "c;");
    const QByteArray noStatus = "[7]\n" + imageLineOf(1, 7, "a;") + "\n[8]\nStudyStatus=s8\n" + imageLineOf(1, 8, "c;");
    const auto remade = [](_REVIEW_STUDY_TABLE_ &table) {
        RemoveReviewStudyInfo(&table, 7);
        addStudyOf(table, 7, "new", {{3, "n;"}});
    };
    const auto statusOf8 = [](_REVIEW_STUDY_TABLE_ &t) { setStatus(t, 8, "theirs"); };
    const auto expectRemade = [](_REVIEW_STUDY_TABLE_ &t) {
        addStudyOf(t, 7, "new", {{3, "n;"}});
        addStudyOf(t, 8, "theirs", {{1, "c;"}});
    };
    struct Case {
        const char *name;
        QByteArray file;
        QByteArray secondFile; // read after the file, as a start reads another folder's; empty: none
        // This viewer's steps, the other's change among them, then a save. The file's text the
        // save must leave as it stands (nothing changed here), or empty.
        std::function<QByteArray(_REVIEW_STUDY_TABLE_ &, const QString &)> steps;
        std::function<void(_REVIEW_STUDY_TABLE_ &)> expected;
        // What the table shows beyond the file: the second file's records, which each start
        // reads again beneath it.
        std::function<void(_REVIEW_STUDY_TABLE_ &)> beneath = {};
    };
    const Case cases[] = {
        {"a study deleted before it was looked up and made again", twoStudies, {},
         [&](_REVIEW_STUDY_TABLE_ &table, const QString &path) {
             remade(table);
             anotherViewer(path, statusOf8);
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             return QByteArray();
         },
         expectRemade},
        {"a study deleted while a save ran and made again before the next", twoStudies, {},
         [&](_REVIEW_STUDY_TABLE_ &table, const QString &path) {
             {
                 const auto held = table.lock();
                 FindReviewStudyInfo(&table, 7)->Images.at(1)->Annotation = QStringLiteral("a2;");
             }
             setReviewSaveStepForTesting([&table] { RemoveReviewStudyInfo(&table, 7); });
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             setReviewSaveStepForTesting({});
             anotherViewer(path, statusOf8);
             addStudyOf(table, 7, "new", {{3, "n;"}});
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             return QByteArray();
         },
         expectRemade},
        {"an image deleted where an older line holds its key",
         "[7]\nStudyStatus=s\n" + imageLineOf(4, 7, "new;") + imageLineOf(1, 7, "a;") + imageLineOf(4, 7, "old;"), {},
         [&](_REVIEW_STUDY_TABLE_ &table, const QString &path) {
             {
                 const auto held = table.lock();
                 FindReviewStudyInfo(&table, 7)->Images.erase(4);
             }
             anotherViewer(path, [](_REVIEW_STUDY_TABLE_ &t) {
                 _REVIEW_IMAGE_INFO_ image;
                 image.InstanceKey = 5;
                 image.SeriesKey = 1;
                 image.StudyKey = 7;
                 image.Annotation = QStringLiteral("theirs;");
                 AddReviewImageInfo(FindReviewStudyInfo(&t, 7), &image);
             });
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             return QByteArray();
         },
         [](_REVIEW_STUDY_TABLE_ &t) { addStudyOf(t, 7, "s", {{1, "a;"}, {5, "theirs;"}}); }},
        {"a section without status, which another viewer deletes", noStatus, "[7]\n" + imageLineOf(1, 7, "a;"),
         [&](_REVIEW_STUDY_TABLE_ &table, const QString &path) {
             const QByteArray left = anotherViewer(path, [](_REVIEW_STUDY_TABLE_ &t) { RemoveReviewStudyInfo(&t, 7); });
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             return left;
         },
         [](_REVIEW_STUDY_TABLE_ &t) { addStudyOf(t, 8, "s8", {{1, "c;"}}); },
         [](_REVIEW_STUDY_TABLE_ &t) { addStudyOf(t, 7, "", {{1, "a;"}}); }},
        {"a section without status, to which another viewer gives one", noStatus, "[7]\n" + imageLineOf(1, 7, "a;"),
         [&](_REVIEW_STUDY_TABLE_ &table, const QString &path) {
             const QByteArray left = anotherViewer(path, [](_REVIEW_STUDY_TABLE_ &t) { setStatus(t, 7, "theirs"); });
             EXPECT_TRUE(saveReviewStudyFile(path, table));
             return left;
         },
         [](_REVIEW_STUDY_TABLE_ &t) {
             addStudyOf(t, 7, "theirs", {{1, "a;"}});
             addStudyOf(t, 8, "s8", {{1, "c;"}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
        writeFile(path, c.file);
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(readReviewStudyFile(path, table));
        if (!c.secondFile.isEmpty()) {
            const QString second = dir.filePath(QStringLiteral("second.ini"));
            writeFile(second, c.secondFile);
            ASSERT_TRUE(addReviewStudyFile(second, table));
        }
        const QByteArray kept = c.steps(table, path);
        _REVIEW_STUDY_TABLE_ expected;
        c.expected(expected);
        _REVIEW_STUDY_TABLE_ file;
        ASSERT_TRUE(readReviewStudyFile(path, file));
        EXPECT_TRUE(file == expected) << fileBytes(path).constData();
        if (c.beneath)
            c.beneath(expected);
        EXPECT_TRUE(table == expected) << "the table holds what the file holds";
        if (!kept.isEmpty()) {
            EXPECT_EQ(fileBytes(path).toStdString(), kept.toStdString()) << "nothing changed here";
        }
    }
}

namespace {

// A distance record as the annotation classes write it: its creation time tells it apart, its
// second point where a move puts it.
QString distanceRecord(int made, int x)
{
    return QStringLiteral("2|0|45000.%1|admin|2|60|Segoe UI|16777215|1|16777215|10|10|%2|40|")
        .arg(made, 6, 10, QLatin1Char('0'))
        .arg(x);
}

QStringList sortedRecords(const QString &list)
{
    QStringList records = list.split(u';');
    records.removeAll(QString());
    records.sort();
    return records;
}

} // namespace

// Two viewers read one file; B changes an image or the study's status and saves, then A changes
// the same and saves. A's save wrote its whole record of the image (and its whole status), so
// what B had saved in between was lost. Each save now carries its own change onto the record as
// the file holds it: records each placed are kept, a record edited by one and deleted by the other
// is the later save's version (or gone), a record both edited is there once, and each keeps the
// status fields it changed. Fixture: study 7 with the status of one viewer and image 1 with two
// distances.
TEST(ReviewStudyTable, ASaveCarriesItsOwnChangeOntoWhatAnotherViewerSavedMeanwhile)
{
    const QString r1 = distanceRecord(1, 40), r2 = distanceRecord(2, 40);
    const QString r1ByB = distanceRecord(1, 41), r1ByA = distanceRecord(1, 42);
    const QString newByB = distanceRecord(3, 40), newByA = distanceRecord(4, 40);
    const QString status = QStringLiteral("1|1|0|1|-1|0|0|0|1.2.3|");
    const auto annotationOf = [](_REVIEW_STUDY_TABLE_ &table) -> QString & {
        return FindReviewStudyInfo(&table, 7)->Images.at(1)->Annotation;
    };
    const auto replace = [&](const QString &from, const QString &to) {
        return [&, from, to](_REVIEW_STUDY_TABLE_ &table) { annotationOf(table).replace(from, to); };
    };
    const auto field = [](int index, const QString &value) {
        return [index, value](_REVIEW_STUDY_TABLE_ &table) {
            QStringList fields = FindReviewStudyInfo(&table, 7)->StudyStatus.split(u'|');
            fields[index] = value;
            FindReviewStudyInfo(&table, 7)->StudyStatus = fields.join(u'|');
        };
    };
    struct Case {
        const char *name;
        std::function<void(_REVIEW_STUDY_TABLE_ &)> byB, byA;
        QStringList annotations; // in any order
        QString status;
    };
    const Case cases[] = {
        {"each places a distance", [&](auto &t) { annotationOf(t) += newByB + u';'; },
         [&](auto &t) { annotationOf(t) += newByA + u';'; }, {r1, r2, newByB, newByA}, status},
        {"B moves a distance and places one, A deletes that distance",
         [&](auto &t) { annotationOf(t) = r1ByB + u';' + r2 + u';' + newByB + u';'; }, replace(r1 + u';', QString()),
         {r2, newByB}, status},
        {"B deletes a distance, A moves it", replace(r1 + u';', QString()), replace(r1, r1ByA), {r1ByA, r2}, status},
        {"both move one distance", replace(r1, r1ByB), replace(r1, r1ByA), {r1ByA, r2}, status},
        {"each changes a field of the status", field(6, QStringLiteral("1")), field(2, QStringLiteral("10")), {r1, r2},
         QStringLiteral("1|1|10|1|-1|0|1|0|1.2.3|")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
        _REVIEW_STUDY_TABLE_ written;
        addStudyOf(written, 7, "", {{1, ""}});
        FindReviewStudyInfo(&written, 7)->StudyStatus = status;
        annotationOf(written) = r1 + u';' + r2 + u';';
        writeFile(path, writeReviewStudyText(written));
        _REVIEW_STUDY_TABLE_ a;
        ASSERT_TRUE(readReviewStudyFile(path, a));
        anotherViewer(path, c.byB);
        {
            const auto held = a.lock();
            c.byA(a);
        }
        ASSERT_TRUE(saveReviewStudyFile(path, a));
        _REVIEW_STUDY_TABLE_ file;
        ASSERT_TRUE(readReviewStudyFile(path, file));
        EXPECT_EQ(sortedRecords(annotationOf(file)), [&] {
            QStringList expected = c.annotations;
            expected.sort();
            return expected;
        }()) << fileBytes(path).constData();
        EXPECT_EQ(FindReviewStudyInfo(&file, 7)->StudyStatus, c.status);
        EXPECT_TRUE(a == file) << "the table holds what the file holds";
    }
}

// Two viewers saving in turn, each a change of its own: every save finds the file changed by
// the other since it read or wrote it, reads it again against the text it knew (in runs of a few
// hundred bytes, header lines cut among them) and keeps what the other saved; the text it knew
// stays shared where the other left it as it was.
TEST(ReviewStudyTable, SavesInTurnOfTwoViewersReadingEachOthersChangesKeepBoth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    _REVIEW_STUDY_TABLE_ written;
    for (int key = 1; key <= 40; ++key)
        addStudyOf(written, key, "s", {{1, "a;"}, {2, "b;"}, {3, "c;"}});
    writeFile(path, writeReviewStudyText(written));
    setReviewFileReadPieceForTesting(301);
    _REVIEW_STUDY_TABLE_ a, b;
    ASSERT_TRUE(readReviewStudyFile(path, a));
    ASSERT_TRUE(readReviewStudyFile(path, b));
    _REVIEW_STUDY_TABLE_ expected = written;
    const auto change = [&](_REVIEW_STUDY_TABLE_ &table, int key, int image, const QString &annotation) {
        for (_REVIEW_STUDY_TABLE_ *t : {&table, &expected}) {
            const auto held = t->lock();
            FindReviewStudyInfo(t, key)->Images.at(image)->Annotation = annotation;
        }
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        change(b, 30, 1 + round % 3, QStringLiteral("by b %1;").arg(round));
        {
            const auto held = b.lock();
            addStudyOf(b, 100 + round, "new by b", {{1, "n;"}});
        }
        addStudyOf(expected, 100 + round, "new by b", {{1, "n;"}});
        ASSERT_TRUE(saveReviewStudyFile(path, b));
        change(a, 5, 2, QStringLiteral("by a %1;").arg(round));
        const std::shared_ptr<const QByteArray> knownText = [&] {
            const auto held = a.lock();
            return ReviewTableAccess::fileDocument(a)->texts().front();
        }();
        ASSERT_TRUE(saveReviewStudyFile(path, a));
        _REVIEW_STUDY_TABLE_ file;
        ASSERT_TRUE(readReviewStudyFile(path, file));
        EXPECT_TRUE(file == expected) << fileBytes(path).constData();
        EXPECT_TRUE(a == file) << "the table holds what the file holds";
        const auto held = a.lock();
        const auto &texts = ReviewTableAccess::fileDocument(a)->texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), knownText), texts.end())
            << "the text read before is shared";
    }
    setReviewFileReadPieceForTesting(0);
}
