// The review file of years of records: a save changes the lines of what changed and keeps every
// other byte, a start decodes a study only when it is looked up, the first file that holds a
// study gives its status, and a save never sets the process's umask.
#include "app/review_study_file.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../bench/review_file_maker.h"
#include "app/review_study_table.h"

namespace {

// Every umask the process sets while a test watches: the only call that reads the mask also sets
// it, and a file another thread creates in that instant takes the mask set. Defined here, it is
// the one the whole binary calls.
std::atomic<bool> g_watchUmask {false};
std::atomic<int> g_umaskChanges {0};
QByteArray g_madeMeanwhile; // a file made by another thread while the mask was changed

mode_t currentUmask()
{
    const mode_t mask = mode_t(::syscall(SYS_umask, 022));
    ::syscall(SYS_umask, mask);
    return mask;
}

} // namespace

extern "C" mode_t umask(mode_t mask) noexcept
{
    const mode_t previous = mode_t(::syscall(SYS_umask, mask));
    if (g_watchUmask.load() && mask != previous) {
        ++g_umaskChanges;
        std::thread([] {
            const int fd = ::open(g_madeMeanwhile.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0)
                ::close(fd);
        }).join();
    }
    return previous;
}

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

ino_t inodeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QString annotationOf(_REVIEW_STUDY_TABLE_ &table, qint32 study, qint32 image)
{
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    const _REVIEW_STUDY_INFO_ *s = FindReviewStudyInfo(&table, study);
    const auto i = s ? s->Images.find(image) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
    return !s ? QStringLiteral("no study") : i == s->Images.end() ? QStringLiteral("no image") : i->second->Annotation;
}

void setAnnotation(_REVIEW_STUDY_TABLE_ &table, qint32 study, qint32 image, const QString &text)
{
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    FindReviewStudyInfo(&table, study)->Images.at(image)->Annotation = text;
}

// A file of 30 studies of 10 images as the viewer writes them, with what another program or a
// damaged disk leaves in it: a comment, a record in Latin-1, a line no version reads, a second
// section of one key, no line break at the end.
struct Years {
    QByteArray text;
    qint32 firstStudy, firstImage, otherStudy;

    Years()
    {
        reviewfilemaker::Shape shape;
        shape.studies = 30;
        shape.imagesPerStudy = 10;
        text = reviewfilemaker::text(shape);
        firstStudy = ReviewKeyFromUid(reviewfilemaker::studyUid(0));
        firstImage = ReviewKeyFromUid(reviewfilemaker::imageUid(0, 0));
        otherStudy = ReviewKeyFromUid(reviewfilemaker::studyUid(7));
        const QByteArray other = '[' + QByteArray::number(otherStudy) + "]\n";
        text.replace(other,
                     other + "; kept by hand\n77=77@%#$1@%#$" + QByteArray::number(otherStudy)
                         + "@%#$x@%#$@%#$@%#$Text|1|caf\xE9 \xB3|;@%#$\nnot a record at all\n");
        text += "[0" + QByteArray::number(otherStudy) + "]\n78=78@%#$1@%#$1@%#$@%#$@%#$@%#$@%#$";
    }
    // The line of the first study's first image.
    QByteArray firstLine() const
    {
        const qsizetype at = text.indexOf('\n' + QByteArray::number(firstImage) + '=') + 1;
        return text.mid(at, text.indexOf('\n', at) - at);
    }
};

TEST(ReviewFileAtSize, ASaveWritesTheChangedRecordsLineAndKeepsEveryOtherByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const Years years;
    ASSERT_TRUE(writeAll(path, years.text));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    EXPECT_EQ(table.count(), 30);
    EXPECT_EQ(annotationOf(table, years.otherStudy, 77), QStringLiteral("Text|1|caf\u00e9 \u00b3|;"));
    EXPECT_EQ(annotationOf(table, years.otherStudy, 78), QString()) << "the second section's record is read";

    // Nothing changed: nothing written.
    const ino_t before = inodeOf(path);
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    EXPECT_EQ(inodeOf(path), before);

    setAnnotation(table, years.firstStudy, years.firstImage, QStringLiteral("moved;"));
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    _REVIEW_IMAGE_INFO_ changed;
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        changed = *FindReviewStudyInfo(&table, years.firstStudy)->Images.at(years.firstImage);
    }
    QByteArray expected = years.text;
    expected.replace(years.firstLine(), QByteArray::number(years.firstImage) + '=' + changed.Encode().toUtf8());
    EXPECT_TRUE(readAll(path) == expected);

    // The next save after the one that wrote starts from what it wrote.
    setAnnotation(table, years.otherStudy, 77, QStringLiteral("edited;"));
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    _REVIEW_STUDY_TABLE_ fresh;
    ASSERT_TRUE(readReviewStudyFile(path, fresh));
    EXPECT_EQ(annotationOf(fresh, years.otherStudy, 77), QStringLiteral("edited;"));
    EXPECT_EQ(annotationOf(fresh, years.firstStudy, years.firstImage), QStringLiteral("moved;"));
    EXPECT_TRUE(fresh == table);
}

// Save after save, each of one record or of many: the file holds exactly the text before with the
// changed records' lines replaced, however long the saves go on building on the text read.
TEST(ReviewFileAtSize, SaveAfterSaveTheFileIsTheTextBeforeWithTheChangedLinesReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const Years years;
    ASSERT_TRUE(writeAll(path, years.text));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    QByteArray expected = years.text;
    const auto change = [&](int study, int image, const QString &annotation) {
        const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(study));
        const qint32 imageKey = ReviewKeyFromUid(reviewfilemaker::imageUid(study, image));
        setAnnotation(table, studyKey, imageKey, annotation);
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const QByteArray key = '\n' + QByteArray::number(imageKey) + '=';
        const qsizetype at = expected.indexOf(key) + 1;
        ASSERT_GT(at, 0);
        const qsizetype end = expected.indexOf('\n', at);
        expected.replace(at, end - at,
                         QByteArray::number(imageKey) + '='
                             + FindReviewStudyInfo(&table, studyKey)->Images.at(imageKey)->Encode().toUtf8());
    };
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        if (round % 25 == 24) {
            // A third of the file at once.
            for (int study = 0; study < 10; ++study)
                for (int image = 0; image < 10; ++image)
                    change(study, image, QStringLiteral("all %1 %2;").arg(round).arg(image));
        } else {
            // Lines longer and shorter than before, the same line again now and then.
            change(round % 7, round % 10, QString(1 + round % 13, QLatin1Char('a' + round % 26)) + u';');
        }
        ASSERT_TRUE(saveReviewStudyFile(path, table));
        ASSERT_TRUE(readAll(path) == expected);
    }
    _REVIEW_STUDY_TABLE_ fresh;
    ASSERT_TRUE(readReviewStudyFile(path, fresh));
    EXPECT_TRUE(fresh == table);
}

// Another process saves between two saves of this one: its records, also those of studies this
// process never looked at, come into the table, and neither loses the other's.
TEST(ReviewFileAtSize, AnotherProcesssSaveComesIntoTheStudiesNobodyHereLookedAt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const Years years;
    ASSERT_TRUE(writeAll(path, years.text));
    _REVIEW_STUDY_TABLE_ mine, theirs;
    ASSERT_TRUE(readReviewStudyFile(path, mine));
    ASSERT_TRUE(readReviewStudyFile(path, theirs));
    setAnnotation(theirs, years.otherStudy, 77, QStringLiteral("theirs;"));
    _REVIEW_STUDY_INFO_ added;
    added.StudyKey = 5;
    added.StudyStatus = QStringLiteral("theirs");
    ASSERT_TRUE(AddReviewStudyInfo(&theirs, &added));
    ASSERT_TRUE(saveReviewStudyFile(path, theirs));

    setAnnotation(mine, years.firstStudy, years.firstImage, QStringLiteral("mine;"));
    ASSERT_TRUE(saveReviewStudyFile(path, mine));
    EXPECT_EQ(annotationOf(mine, years.otherStudy, 77), QStringLiteral("theirs;"));
    EXPECT_EQ(annotationOf(mine, 5, 1), QStringLiteral("no image"));
    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_EQ(annotationOf(file, years.firstStudy, years.firstImage), QStringLiteral("mine;"));
    EXPECT_EQ(annotationOf(file, years.otherStudy, 77), QStringLiteral("theirs;"));
    EXPECT_TRUE(file == mine);
}

// A study first looked up while a save writes: what the interface changes in it stays and goes
// with the next save; what it left takes what the file now holds.
TEST(ReviewFileAtSize, AStudyLookedUpWhileASaveWritesKeepsItsChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const Years years;
    ASSERT_TRUE(writeAll(path, years.text));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    setAnnotation(table, years.firstStudy, years.firstImage, QStringLiteral("taken;"));
    const qint32 secondImage = ReviewKeyFromUid(reviewfilemaker::imageUid(7, 1));
    std::thread interface;
    setReviewSaveStepForTesting([&] {
        interface = std::thread(
            [&] { setAnnotation(table, years.otherStudy, secondImage, QStringLiteral("meanwhile;")); });
        interface.join();
    });
    const bool saved = saveReviewStudyFile(path, table);
    setReviewSaveStepForTesting({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(annotationOf(table, years.otherStudy, secondImage), QStringLiteral("meanwhile;"));
    EXPECT_EQ(annotationOf(table, years.otherStudy, 77), QStringLiteral("Text|1|caf\u00e9 \u00b3|;"));

    ASSERT_TRUE(saveReviewStudyFile(path, table));
    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_EQ(annotationOf(file, years.otherStudy, secondImage), QStringLiteral("meanwhile;"));
    EXPECT_EQ(annotationOf(file, years.firstStudy, years.firstImage), QStringLiteral("taken;"));
}

// Two files hold one study: the data folder's (read first, where saves go) and the program
// folder's older one. The first file's layout is the study's, whether the study was looked up
// before the second file was read or after, and the next save keeps it.
TEST(ReviewFileAtSize, TheFirstFileThatHoldsAStudyGivesItsStatus)
{
    for (const bool lookedUpFirst : {false, true}) {
        SCOPED_TRACE(lookedUpFirst ? "looked up before the second file" : "looked up after");
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data.ini"));
        const QString program = dir.filePath(QStringLiteral("program.ini"));
        ASSERT_TRUE(writeAll(data, "[7]\nStudyStatus=new layout\n1=1@%#$0@%#$7@%#$@%#$@%#$@%#$mine;@%#$\n"));
        ASSERT_TRUE(writeAll(program,
                             "[7]\nStudyStatus=old layout\n1=1@%#$0@%#$7@%#$@%#$@%#$@%#$old;@%#$\n"
                             "2=2@%#$0@%#$7@%#$@%#$@%#$@%#$only there;@%#$\n"));
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(readReviewStudyFile(data, table));
        if (lookedUpFirst) {
            ASSERT_NE(FindReviewStudyInfo(&table, 7), nullptr);
        }
        ASSERT_TRUE(addReviewStudyFile(program, table));
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 7);
            ASSERT_NE(study, nullptr);
            EXPECT_EQ(study->StudyStatus, QStringLiteral("new layout"));
            EXPECT_EQ(study->Images.at(1)->Annotation, QStringLiteral("mine;"));
            EXPECT_EQ(study->Images.at(2)->Annotation, QStringLiteral("only there;"));
        }
        ASSERT_TRUE(saveReviewStudyFile(data, table));
        EXPECT_TRUE(readAll(data).contains("StudyStatus=new layout\n")) << readAll(data).constData();
        EXPECT_FALSE(readAll(data).contains("old")) << readAll(data).constData();
    }
}

// The first save after a start that read another file than the one saves go to (the one
// shipped beside the settings) writes its records, those of studies nobody looked at too, as
// that file has them.
TEST(ReviewFileAtSize, RecordsOfASecondFileAreSavedAsThatFileHasThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const Years years;
    ASSERT_TRUE(writeAll(other, years.text));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(other, table));
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    const QByteArray saved = readAll(path);
    EXPECT_TRUE(saved.contains("@%#$Text|1|caf\xE9 \xB3|;@%#$\n")) << "the Latin-1 record as it stood";
    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(path, back));
    _REVIEW_STUDY_TABLE_ read;
    ASSERT_TRUE(readReviewStudyFile(other, read));
    EXPECT_TRUE(back == read);
}

// A file another thread makes while a save runs gets the process's mask: the save never sets it.
TEST(ReviewFileAtSize, ASaveNeverChangesTheUmaskWhileOtherThreadsMakeFiles)
{
    const mode_t mask = currentUmask();
    if ((mask & 022) == 0)
        GTEST_SKIP() << "the process's umask lets everyone write; nothing to tell apart";
    QTemporaryDir dir;
    g_madeMeanwhile = QFile::encodeName(dir.filePath(QStringLiteral("settings.ini")));
    const QString path = dir.filePath(QLatin1String(kReviewStudyFileName));
    _REVIEW_STUDY_TABLE_ table;
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = 7;
    ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
    g_umaskChanges = 0;
    g_watchUmask = true;
    const bool saved = saveReviewStudyFile(path, table);
    g_watchUmask = false;
    ASSERT_TRUE(saved);
    EXPECT_EQ(g_umaskChanges.load(), 0);
    if (QFileInfo::exists(QFile::decodeName(g_madeMeanwhile))) {
        EXPECT_EQ(QFileInfo(QFile::decodeName(g_madeMeanwhile)).permissions() & (QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << "another thread's file was made writable by others";
    }
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
}

// A save waits for a save on another thread, which waits for the table: it must never be called
// while holding the table's lock, and the table tells whether this thread holds it.
TEST(ReviewFileAtSize, TheTableTellsWhetherThisThreadHoldsItsLock)
{
    _REVIEW_STUDY_TABLE_ table;
    EXPECT_FALSE(table.HeldByThisThread());
    {
        _REVIEW_STUDY_TABLE_::Lock outer = table.lock();
        _REVIEW_STUDY_TABLE_::Lock inner = table.lock();
        EXPECT_TRUE(table.HeldByThisThread());
        bool elsewhere = true;
        std::thread([&] { elsewhere = table.HeldByThisThread(); }).join();
        EXPECT_FALSE(elsewhere);
        inner.unlock();
        EXPECT_TRUE(table.HeldByThisThread()) << "still held once";
    }
    EXPECT_FALSE(table.HeldByThisThread());
}

} // namespace
