#include "app/review_study_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>

#include "app/atomic_file.h"
#include "app/review_document.h"
#include "app/review_study_table.h"
#include "german_locale_scope.h"
#include "link_chain.h"
#include "review_fixture.h"
#include "test_data.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString filePath(const QTemporaryDir &dir, const char *folder = nullptr)
{
    QString path = dir.path();
    if (folder) {
        QDir(path).mkpath(QLatin1String(folder));
        path += u'/' + QLatin1String(folder);
    }
    return path + u'/' + QLatin1String(kReviewStudyFileName);
}

// Everything in a folder, hidden files included: a failed save must leave no temporary.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

_REVIEW_IMAGE_INFO_ image(int instance, int series, int study, const QString &annotation)
{
    _REVIEW_IMAGE_INFO_ record;
    record.InstanceKey = instance;
    record.SeriesKey = series;
    record.StudyKey = study;
    record.Annotation = annotation;
    return record;
}

void addStudy(_REVIEW_STUDY_TABLE_ &table, int key, const QString &status,
              std::initializer_list<_REVIEW_IMAGE_INFO_> images)
{
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = key;
    study.StudyStatus = status;
    for (const _REVIEW_IMAGE_INFO_ &record : images)
        AddReviewImageInfo(&study, &record);
    ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
}

// Runs this test binary again as a fresh process doing one step of a test.
QProcess::ExitStatus runChild(const QString &action, const QString &saveFolder,
                              const QString &shippedFolder, QString *output, int *exitCode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZAVRIX_REVIEW_CHILD_ACTION"), action);
    env.insert(QStringLiteral("ZAVRIX_REVIEW_CHILD_SAVE_FOLDER"), saveFolder);
    env.insert(QStringLiteral("ZAVRIX_REVIEW_CHILD_SHIPPED_FOLDER"), shippedFolder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ReviewFileChild.DISABLED_Act"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    EXPECT_TRUE(child.waitForFinished(testdata::kPatienceMs));
    *output = QString::fromLocal8Bit(child.readAll());
    *exitCode = child.exitCode();
    return child.exitStatus();
}

struct ReadCase
{
    const char *name;
    QByteArray text;
    std::function<void(_REVIEW_STUDY_TABLE_ &)> expected;
};

} // namespace

// The other half of the two-process tests; does nothing unless a test started it.
TEST(ReviewFileChild, DISABLED_Act)
{
    const QString action = qEnvironmentVariable("ZAVRIX_REVIEW_CHILD_ACTION");
    const QString saveFolder = qEnvironmentVariable("ZAVRIX_REVIEW_CHILD_SAVE_FOLDER");
    const QString shippedFolder = qEnvironmentVariable("ZAVRIX_REVIEW_CHILD_SHIPPED_FOLDER");
    const QString saved = QDir(saveFolder).filePath(QLatin1String(kReviewStudyFileName));
    if (action == u"save") {
        ASSERT_TRUE(saveReviewStudyFile(saved, sampleReviewTable()));
    } else if (action == u"load") {
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(loadReviewStudyFile(saveFolder, shippedFolder, table));
        EXPECT_EQ(table, sampleReviewTable());
    } else if (action == u"killed-save" || action == u"killed-halfway") {
        atomicfile::setFaultForTesting(action == u"killed-save" ? atomicfile::Fault::KillBeforeRename
                                                                : atomicfile::Fault::KillWhileWriting);
        saveReviewStudyFile(saved, sampleReviewTable(1));
        ADD_FAILURE() << "the save should have ended the process";
    } else {
        GTEST_SKIP() << "started without an action";
    }
}

TEST(ReviewFile, WritesOneSectionPerStudyWithEncodedImages)
{
    _REVIEW_STUDY_TABLE_ table;
    addStudy(table, 7, QStringLiteral("1|1|0|1|-1|1|0|0|"),
             {image(12, 3, 7, QString()), image(13, 3, 7, QStringLiteral("Text|1|a;b\nc;"))});
    EXPECT_EQ(writeReviewStudyText(table),
              QByteArray("[7]\n"
                         "StudyStatus=1|1|0|1|-1|1|0|0|\n"
                         "12=12@%#$3@%#$7@%#$@%#$@%#$@%#$@%#$\n"
                         "13=13@%#$3@%#$7@%#$@%#$@%#$@%#$Text|1|a;b%0Ac;@%#$\n"
                         "\n"));
}

TEST(ReviewFile, ReadsRecordsAndSkipsOnlyTheDamagedOnes)
{
    const ReadCase cases[] = {
        {"image filed under its first item, not its key name",
         "[7]\nStudyStatus=s\n99=12@%#$3@%#$7@%#$u@%#$st@%#$sh@%#$an@%#$\n",
         [](_REVIEW_STUDY_TABLE_ &t) {
             _REVIEW_IMAGE_INFO_ i = image(12, 3, 7, QStringLiteral("an"));
             i.UserID = QStringLiteral("u");
             i.ImageState = QStringLiteral("st");
             i.Shutter = QStringLiteral("sh");
             addStudy(t, 7, QStringLiteral("s"), {i});
         }},
        {"study -1 ignored with its images",
         "[-1]\nStudyStatus=x\n1=1@%#$1@%#$-1@%#$@%#$@%#$@%#$@%#$\n[8]\nStudyStatus=y\n",
         [](_REVIEW_STUDY_TABLE_ &t) { addStudy(t, 8, QStringLiteral("y"), {}); }},
        {"7 and 07 merge, first status and first image win",
         "[7]\nStudyStatus=first\n1=1@%#$0@%#$7@%#$@%#$@%#$@%#$a@%#$\n"
         "[07]\nStudyStatus=second\n1=1@%#$0@%#$7@%#$@%#$@%#$@%#$b@%#$\n2=2@%#$0@%#$7@%#$@%#$@%#$@%#$c@%#$\n",
         [](_REVIEW_STUDY_TABLE_ &t) {
             addStudy(t, 7, QStringLiteral("first"),
                      {image(1, 0, 7, QStringLiteral("a")), image(2, 0, 7, QStringLiteral("c"))});
         }},
        {"section name that is no study key skipped",
         "[abc]\nStudyStatus=x\n1=1@%#$0@%#$0@%#$@%#$@%#$@%#$@%#$\n[9]\nStudyStatus=z\n",
         [](_REVIEW_STUDY_TABLE_ &t) { addStudy(t, 9, QStringLiteral("z"), {}); }},
        {"StudyStatus in another case is an image entry, and not one",
         "[7]\nstudystatus=1|1|0|\nStudyStatus=s\n",
         [](_REVIEW_STUDY_TABLE_ &t) { addStudy(t, 7, QStringLiteral("s"), {}); }},
        {"damaged records between good ones",
         "; saved by an older version\r\n[7]\r\nStudyStatus=s\r\n"
         "1=1@%#$0@%#$7@%#$@%#$@%#$@%#$a@%#$\r\n"
         "2=2@%#$0@%#$7@%#$@%#$@%#$@%#$\r\n"
         "3=x3@%#$0@%#$7@%#$@%#$@%#$@%#$a@%#$\r\n"
         "4=\r\n"
         "garbage line\r\n"
         "5=5@%#$0@%#$7@%#$@%#$@%#$@%#$e@%#$\r\n",
         [](_REVIEW_STUDY_TABLE_ &t) {
             addStudy(t, 7, QStringLiteral("s"),
                      {image(1, 0, 7, QStringLiteral("a")), image(5, 0, 7, QStringLiteral("e"))});
         }},
        {"empty file", "", [](_REVIEW_STUDY_TABLE_ &) {}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        _REVIEW_STUDY_TABLE_ expected;
        c.expected(expected);
        _REVIEW_STUDY_TABLE_ table;
        readReviewStudyText(c.text, table);
        EXPECT_EQ(table, expected);
    }
}

TEST(ReviewFile, ReadsTheFileInEachEncodingTheProgramMeets)
{
    const QString text = QStringLiteral("[7]\nStudyStatus=s\n1=1@%#$0@%#$7@%#$@%#$@%#$@%#$Größe Ø@%#$\n");
    _REVIEW_STUDY_TABLE_ expected;
    addStudy(expected, 7, QStringLiteral("s"), {image(1, 0, 7, QStringLiteral("Größe Ø"))});

    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE with mark", "\xFF\xFE" + QByteArray(utf16(text))},
        {"Latin-1", text.toLatin1()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _REVIEW_STUDY_TABLE_ table;
        readReviewStudyText(c.bytes, table);
        EXPECT_EQ(table, expected);
    }
}

TEST(ReviewFile, SavedTableReadsBackExactlyUnderAGermanLocale)
{
    QTemporaryDir dir;
    const QString path = filePath(dir);
    const _REVIEW_STUDY_TABLE_ table = sampleReviewTable();
    {
        GermanLocaleScope german;
        ASSERT_TRUE(saveReviewStudyFile(path, table));
    }
    _REVIEW_STUDY_TABLE_ back;
    {
        GermanLocaleScope german;
        ASSERT_TRUE(readReviewStudyFile(path, back));
    }
    EXPECT_EQ(back, table);
    // Three lines per study and one per image: no text broke a line.
    EXPECT_EQ(readAll(path).count('\n'), 2 * (3 + 3));
}

TEST(ReviewFile, AReviewFileThatIsNoRegularFileIsNotOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening it would block start-up until another process wrote to the FIFO.
    ASSERT_TRUE(QFile::link(fifo, filePath(dir)));
    _REVIEW_STUDY_TABLE_ table;
    EXPECT_FALSE(readReviewStudyFile(filePath(dir), table));
    EXPECT_TRUE(table.IsEmpty());

    // Whoever linked it there meant it: a save neither writes into it nor replaces the link,
    // and says why.
    EXPECT_FALSE(isReviewFileWritable(filePath(dir)));
    QString error;
    EXPECT_FALSE(saveReviewStudyFile(filePath(dir), sampleReviewTable(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(filePath(dir)).isSymLink());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A folder in its place is refused as well.
    const QString folder = filePath(dir, "sub") + QStringLiteral(".d");
    ASSERT_TRUE(QDir().mkpath(folder));
    error.clear();
    EXPECT_FALSE(saveReviewStudyFile(folder, sampleReviewTable(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("a folder"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The system follows each link from the folder it really lies in: a ".." in a link that lies in
// a linked folder leaves the folder the link leads to, not the one its text names. A save that
// followed the text wrote, with success, a file the next start never read.
TEST(ReviewFile, ASaveWritesWhereTheSystemReadsThroughLinkedFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : {"program", "real/a/b", "real/a/shared", "shared"})
        ASSERT_TRUE(root.mkpath(QLatin1String(folder)));
    const auto link = [&](const char *target, const char *at) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(root.filePath(QLatin1String(at))).constData()), 0);
    };
    link("../lnk/review.ini", "program/review_study.ini");
    link("real/a/b", "lnk");
    link("../shared/review.ini", "real/a/b/review.ini");
    const QString program = root.filePath(QStringLiteral("program/review_study.ini"));
    const QString real = root.filePath(QStringLiteral("real/a/shared/review.ini"));
    const QString byText = root.filePath(QStringLiteral("shared/review.ini"));

    EXPECT_EQ(reviewFileTarget(program),
              QFileInfo(root.filePath(QStringLiteral("real/a/shared"))).canonicalFilePath() + QStringLiteral("/review.ini"));
    EXPECT_TRUE(isReviewFileWritable(program));
    QString error;
    ASSERT_TRUE(saveReviewStudyFile(program, sampleReviewTable(), &error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(real));
    EXPECT_FALSE(QFile::exists(byText)) << "written where no start reads";
    // The next start reads what was saved.
    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(program, back));
    EXPECT_EQ(back, sampleReviewTable());
    for (const char *at : {"program/review_study.ini", "lnk", "real/a/b/review.ini"})
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(at))).isSymLink()) << at;

    // Where the folder the system reaches is missing, the save says so: the text's folder,
    // which exists, is never written instead.
    ASSERT_TRUE(QFile::remove(real));
    ASSERT_TRUE(root.rmdir(QStringLiteral("real/a/shared")));
    EXPECT_FALSE(isReviewFileWritable(program));
    error.clear();
    EXPECT_FALSE(saveReviewStudyFile(program, sampleReviewTable(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be reached"))) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(byText));

    // A loop of links is no file.
    link("loop2", "loop1");
    link("loop1", "loop2");
    error.clear();
    EXPECT_FALSE(saveReviewStudyFile(root.filePath(QStringLiteral("loop1")), sampleReviewTable(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The system follows at most forty links over a whole path. A review file reached through
// twenty-one links to its folder and twenty more to the file was followed by hand, each row
// within the limit, and saved through with success, while every start read the path as a missing
// file and showed none of its records. A path the system refuses is refused with its reason when
// read and when saved, and never written through; one of forty links is followed as the system
// follows it.
TEST(ReviewFile, APathTheSystemRefusesIsRefusedWhenReadAndWhenSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fortyOne = linkchain::make(dir.filePath(QStringLiteral("41")), 21, 20, QLatin1String(kReviewStudyFileName));
    const QString forty = linkchain::make(dir.filePath(QStringLiteral("40")), 20, 20, QLatin1String(kReviewStudyFileName));
    ASSERT_FALSE(fortyOne.isEmpty() || forty.isEmpty());
    const QString refused = dir.filePath(QStringLiteral("41/real/review_study.ini"));
    const QString followed = dir.filePath(QStringLiteral("40/real/review_study.ini"));
    ASSERT_TRUE(saveReviewStudyFile(refused, sampleReviewTable()));
    ASSERT_TRUE(saveReviewStudyFile(followed, sampleReviewTable()));
    const QByteArray before = readAll(refused);
    const QString reason = QStringLiteral("Too many levels of symbolic links");

    _REVIEW_STUDY_TABLE_ table;
    EXPECT_FALSE(readReviewStudyFile(fortyOne, table)) << "read as a file without records";
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(reviewFileRefusal(fortyOne).contains(reason)) << qPrintable(reviewFileRefusal(fortyOne));
    QString error;
    EXPECT_FALSE(saveReviewStudyFile(fortyOne, sampleReviewTable(1), &error));
    EXPECT_TRUE(error.contains(reason)) << qPrintable(error);
    EXPECT_EQ(readAll(refused), before) << "saved through a path the system refuses";

    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(forty, back));
    EXPECT_EQ(back, sampleReviewTable());
    EXPECT_EQ(reviewFileRefusal(forty), QString());
    ASSERT_TRUE(saveReviewStudyFile(forty, sampleReviewTable(1), &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("40/real/f0"))).isSymLink());
    _REVIEW_STUDY_TABLE_ again;
    ASSERT_TRUE(readReviewStudyFile(followed, again));
    EXPECT_NE(FindReviewStudyInfo(&again, 8), nullptr);
}

// A review file with two names (a hard link in another program folder shares it) was replaced at
// the first save under one name alone: the other name kept the old records, without a word. A
// save never replaces a file of several names; it says so, and both names keep their records.
TEST(ReviewFile, AFileWithSeveralNamesIsNeverReplacedUnderOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString one = filePath(dir, "one");
    const QString other = filePath(dir, "other");
    ASSERT_TRUE(saveReviewStudyFile(one, sampleReviewTable()));
    ASSERT_EQ(::link(QFile::encodeName(one).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = readAll(one);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(one).constData(), &st), 0);
    const ino_t inode = st.st_ino;

    EXPECT_FALSE(isReviewFileWritable(one));
    EXPECT_TRUE(reviewFileRefusal(one).contains(QStringLiteral("hard links"))) << qPrintable(reviewFileRefusal(one));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(one, table));
    _REVIEW_STUDY_INFO_ added;
    added.StudyKey = 77;
    ASSERT_TRUE(AddReviewStudyInfo(&table, &added));
    QString error;
    EXPECT_FALSE(saveReviewStudyFile(one, table, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("hard links"))) << qPrintable(error);
    for (const QString &name : {one, other}) {
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << name.toStdString();
        EXPECT_EQ(st.st_nlink, 2u) << name.toStdString();
        EXPECT_EQ(readAll(name), before) << name.toStdString();
    }
    EXPECT_TRUE(folderEntries(QFileInfo(one).absolutePath()).filter(QStringLiteral(".review_study.ini.")).isEmpty());
}

// A shared file replaced by a save keeps its owner and group: one that came back in the saver's
// own group was read-only for the next member of the group. Needs the right to give a file away.
TEST(ReviewFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner and group";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = filePath(dir, "shared");
    ASSERT_TRUE(saveReviewStudyFile(shared, sampleReviewTable()));
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 4322;
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0664), 0);
    const QString link = filePath(dir, "program");
    ASSERT_TRUE(QFile::remove(link) || !QFile::exists(link));
    ASSERT_EQ(::symlink("../shared/review_study.ini", QFile::encodeName(link).constData()), 0);

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(link, table));
    _REVIEW_STUDY_INFO_ added;
    added.StudyKey = 78;
    added.StudyStatus = QStringLiteral("by another member");
    ASSERT_TRUE(AddReviewStudyInfo(&table, &added));
    QString error;
    ASSERT_TRUE(saveReviewStudyFile(link, table, &error)) << qPrintable(error);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(shared, back));
    EXPECT_NE(FindReviewStudyInfo(&back, 78), nullptr);

    // A saver who may write the file but belongs to none of its group: the save says so and
    // leaves the file as it was, rather than taking it from its group.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(shared).absolutePath()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QByteArray before = readAll(shared);
    added.StudyKey = 79;
    ASSERT_TRUE(AddReviewStudyInfo(&table, &added));
    ASSERT_EQ(::seteuid(65534), 0);
    error.clear();
    const bool saved = saveReviewStudyFile(link, table, &error);
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QStringLiteral("group"))) << qPrintable(error);
    EXPECT_EQ(readAll(shared), before);
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_TRUE(folderEntries(QFileInfo(shared).absolutePath()).filter(QStringLiteral(".review_study.ini.")).isEmpty());
}

// A program folder whose review file is a link to a shared one: a save replaced the link with
// a file of its own, and its records stopped reaching the shared file without a word. A save
// writes what the link leads to, beside it (the link stays), and where that cannot be written
// it fails with the reason: never a copy in the link's place.
TEST(ReviewFile, ASaveWritesThroughALinkOrSaysWhyItCannot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("program")));
    const QString shared = dir.filePath(QStringLiteral("shared/review_study.ini"));
    const QString link = dir.filePath(QStringLiteral("program/review_study.ini"));
    ASSERT_TRUE(saveReviewStudyFile(shared, sampleReviewTable()));
    // A relative link, as one made in the program folder is.
    ASSERT_EQ(::symlink("../shared/review_study.ini", QFile::encodeName(link).constData()), 0);

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(link, table));
    _REVIEW_STUDY_INFO_ added;
    added.StudyKey = 77;
    added.StudyStatus = QStringLiteral("through the link");
    ASSERT_TRUE(AddReviewStudyInfo(&table, &added));
    QString error;
    ASSERT_TRUE(saveReviewStudyFile(link, table, &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(shared, back));
    ASSERT_NE(FindReviewStudyInfo(&back, 77), nullptr);
    EXPECT_EQ(FindReviewStudyInfo(&back, 77)->StudyStatus, QStringLiteral("through the link"));
    EXPECT_NE(FindReviewStudyInfo(&back, 7), nullptr) << "the shared file's records stay";
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("program"))).entryList(QDir::Files | QDir::Hidden).filter(
                    QStringLiteral(".review_study.ini.")).isEmpty());

    // A link to a folder that is gone: the save says so, and the link stays as it was.
    const QString dangling = dir.filePath(QStringLiteral("program/dangling.ini"));
    ASSERT_EQ(::symlink("../gone/review_study.ini", QFile::encodeName(dangling).constData()), 0);
    error.clear();
    EXPECT_FALSE(saveReviewStudyFile(dangling, sampleReviewTable(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone/review_study.ini"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST(ReviewFile, LoaderReadsTheSavedFileBeforeTheShippedOne)
{
    QTemporaryDir dir;
    const QString saveFolder = dir.path();
    const QString shippedFolder = dir.path() + QStringLiteral("/Config/");
    const QString saved = filePath(dir);
    const QString shipped = filePath(dir, "Config");

    _REVIEW_STUDY_TABLE_ table;
    EXPECT_TRUE(loadReviewStudyFile(saveFolder, shippedFolder, table)) << "no file at all";
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(reviewStudyFileToLoad(saveFolder, shippedFolder), shipped);

    ASSERT_TRUE(saveReviewStudyFile(shipped, sampleReviewTable(50)));
    ASSERT_TRUE(loadReviewStudyFile(saveFolder, shippedFolder, table));
    EXPECT_EQ(table, sampleReviewTable(50)) << "only the shipped file";

    ASSERT_TRUE(saveReviewStudyFile(saved, sampleReviewTable()));
    EXPECT_EQ(reviewStudyFileToLoad(saveFolder, shippedFolder), saved);
    table.RemoveAll();
    ASSERT_TRUE(loadReviewStudyFile(saveFolder, shippedFolder, table));
    EXPECT_EQ(table, sampleReviewTable());

    // Removing every record must not bring the shipped records back at the next start.
    table.RemoveAll();
    ASSERT_TRUE(saveReviewStudyFile(saved, table));
    EXPECT_TRUE(QFile::exists(saved));
    table.RemoveAll();
    ASSERT_TRUE(loadReviewStudyFile(saveFolder, shippedFolder, table));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(ReviewFile, FreshProcessFindsEveryRecordAnotherProcessSaved)
{
    QTemporaryDir dir;
    const QString shippedFolder = dir.path() + QStringLiteral("/Config");
    ASSERT_TRUE(saveReviewStudyFile(filePath(dir, "Config"), sampleReviewTable(50)));

    QString output;
    int code = -1;
    ASSERT_EQ(runChild(QStringLiteral("save"), dir.path(), shippedFolder, &output, &code), QProcess::NormalExit);
    ASSERT_EQ(code, 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();

    ASSERT_EQ(runChild(QStringLiteral("load"), dir.path(), shippedFolder, &output, &code), QProcess::NormalExit);
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(ReviewFile, KilledSaveLeavesThePreviousFileWholeAndTheNextSaveRemovesItsTemporary)
{
    for (const char *action : {"killed-save", "killed-halfway"}) {
        SCOPED_TRACE(action);
        QTemporaryDir dir;
        const QString path = filePath(dir);
        ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable()));
        const QByteArray before = readAll(path);

        QString output;
        int code = -1;
        EXPECT_EQ(runChild(QLatin1String(action), dir.path(), dir.path(), &output, &code), QProcess::CrashExit)
            << output.toStdString();

        EXPECT_EQ(readAll(path), before);
        _REVIEW_STUDY_TABLE_ table;
        ASSERT_TRUE(loadReviewStudyFile(dir.path(), dir.path(), table));
        EXPECT_EQ(table, sampleReviewTable());
        // The child died with its temporary written whole, or half of it (and its lock file,
        // which the next save takes over).
        const QStringList entries = folderEntries(dir.path()).filter(QStringLiteral(".ini."));
        ASSERT_EQ(entries.size(), 2) << entries.join(u' ').toStdString();

        // A table that was never read from the file adds its records to the file's.
        ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable(1)));
        table.RemoveAll();
        ASSERT_TRUE(readReviewStudyFile(path, table));
        _REVIEW_STUDY_TABLE_ both = sampleReviewTable();
        const _REVIEW_STUDY_TABLE_ added = sampleReviewTable(1);
        for (const auto &[key, study] : added.studies())
            AddReviewStudyInfo(&both, study.get());
        EXPECT_EQ(table, both);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QLatin1String(kReviewStudyFileName)})
            << "the next save removes the stale temporary";
    }
}

TEST(ReviewFile, SaveKeepsTemporariesInUseAndFilesOfOtherNames)
{
    QTemporaryDir dir;
    const QString path = filePath(dir);
    const QString inUse = dir.filePath(QStringLiteral(".review_study.ini.Ab3xYz"));
    const QStringList others = {QStringLiteral(".review_study.ini.bak"), QStringLiteral("review_study.ini.Ab3xYz"),
                                QStringLiteral(".other.ini.Ab3xYz")};
    writeAll(inUse, "being written");
    for (const QString &name : others)
        writeAll(dir.filePath(name), "x");
    // A writer at work holds the lock on its temporary until it renames it.
    QFile writer(inUse);
    ASSERT_TRUE(writer.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable()));
    EXPECT_TRUE(QFile::exists(inUse));
    for (const QString &name : others)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();

    writer.close(); // the writer is gone
    ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable(1)));
    EXPECT_FALSE(QFile::exists(inUse));
}

TEST(ReviewFile, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary)
{
    const struct
    {
        const char *name;
        atomicfile::Fault fault;
    } cases[] = {
        {"temporary cannot be created", atomicfile::Fault::CreateTemporary},
        {"disk full half way", atomicfile::Fault::DiskFullHalfway},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = filePath(dir);
        ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable()));
        const QByteArray before = readAll(path);

        atomicfile::setFaultForTesting(c.fault);
        QString error;
        const bool saved = saveReviewStudyFile(path, sampleReviewTable(1), &error);
        atomicfile::setFaultForTesting(atomicfile::Fault::None);

        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QLatin1String(kReviewStudyFileName)});
    }

    QTemporaryDir dir;
    const QString missingFolder = dir.path() + QStringLiteral("/gone/") + QLatin1String(kReviewStudyFileName);
    EXPECT_FALSE(saveReviewStudyFile(missingFolder, sampleReviewTable()));
}

TEST(ReviewFile, SaveKeepsTheModeOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString path = filePath(dir);
    writeAll(path, QByteArray());
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(saveReviewStudyFile(path, sampleReviewTable()));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, mode & 0x7077);
}

// The viewer saves after its changes on the user-interface thread and the idle-time
// collector after its refresh on a worker; a reader meanwhile only ever sees whole files.
TEST(ReviewFile, SavesFromTwoThreadsNeverShowAHalfFile)
{
    QTemporaryDir dir;
    const QString path = filePath(dir);
    _REVIEW_STUDY_TABLE_ table = sampleReviewTable();
    ASSERT_TRUE(saveReviewStudyFile(path, table));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            _REVIEW_STUDY_TABLE_ seen;
            readReviewStudyText(readAll(path), seen);
            if (seen.count() != 2)
                ++torn;
            for (const auto &[key, study] : seen.studies())
                torn += study->Images.size() != 3;
        }
    });
    auto saver = [&](int thread) {
        for (int i = 0; i < 60; ++i) {
            {
                _REVIEW_STUDY_TABLE_::Lock held = table.lock();
                for (auto &[key, study] : table.studies())
                    study->StudyStatus = QStringLiteral("%1-%2").arg(thread).arg(i);
            }
            // Never under the table's lock: the save takes it after its own.
            EXPECT_TRUE(saveReviewStudyFile(path, table));
        }
    };
    std::thread collector(saver, 1);
    saver(2);
    collector.join();
    done = true;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(path, back));
    EXPECT_EQ(back, table);
}

namespace {

// A file of `count` studies of three images each, as a viewer saves it.
_REVIEW_STUDY_TABLE_ manyStudies(int count)
{
    _REVIEW_STUDY_TABLE_ table;
    for (int s = 0; s < count; ++s)
        addStudy(table, 1000 + s, QStringLiteral("1|1|0|1|-1|0|0|0|1.2.%1|").arg(s),
                 {image(1, 2, 1000 + s, QStringLiteral("Line|2|1.5|2.5|;")),
                  image(2, 2, 1000 + s, QStringLiteral("Text|1|10|20|Dr. Ω;")), image(3, 2, 1000 + s, QString())});
    return table;
}

bool waitForFile(const QString &path, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (QFileInfo::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// The other half of the two-process test: a viewer's table that loads the file once, then at
// each of its turns adds a study and saves, as a second viewer does at the same time.
TEST(ReviewFileChild, DISABLED_Turns)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_REVIEW_TURNS_FOLDER");
    const QString name = qEnvironmentVariable("ZAVRIX_REVIEW_TURNS_NAME");
    if (folder.isEmpty())
        GTEST_SKIP() << "started without a folder";
    const QString saved = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(saved, table));
    writeAll(folder + u'/' + name + QStringLiteral(".ready"), "");
    for (const QString &key : qEnvironmentVariable("ZAVRIX_REVIEW_TURNS_KEYS").split(u',')) {
        ASSERT_TRUE(waitForFile(folder + QStringLiteral("/go.") + key, testdata::kPatienceMs));
        addStudy(table, key.toInt(), QStringLiteral("by ") + name, {image(1, 1, key.toInt(), name)});
        ASSERT_TRUE(saveReviewStudyFile(saved, table));
        writeAll(folder + QStringLiteral("/done.") + key, "");
    }
}

// Two viewers with different settings folders, or two users of one medium, each held
// the whole table and saved it whole, so the last save dropped the other's new records.
// Fixture: a file of 200 studies, and two processes of this binary that both read it first
// and then add studies 1 to 4 in turn, A, B, A, B.
TEST(ReviewFile, TwoProcessesAddingStudiesInTurnKeepEachOthers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = filePath(dir);
    ASSERT_TRUE(saveReviewStudyFile(saved, manyStudies(200)));
    const std::pair<QString, QString> children[]
        = {{QStringLiteral("A"), QStringLiteral("1,3")}, {QStringLiteral("B"), QStringLiteral("2,4")}};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto &[name, keys] : children) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAVRIX_REVIEW_TURNS_FOLDER"), dir.path());
        env.insert(QStringLiteral("ZAVRIX_REVIEW_TURNS_NAME"), name);
        env.insert(QStringLiteral("ZAVRIX_REVIEW_TURNS_KEYS"), keys);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=ReviewFileChild.DISABLED_Turns"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child->waitForStarted(testdata::kPatienceMs));
        processes.push_back(std::move(child));
    }
    for (const auto &[name, keys] : children)
        ASSERT_TRUE(waitForFile(dir.path() + u'/' + name + QStringLiteral(".ready"), testdata::kPatienceMs));
    for (const char *key : {"1", "2", "3", "4"}) {
        writeAll(dir.path() + QStringLiteral("/go.") + QLatin1String(key), "");
        ASSERT_TRUE(waitForFile(dir.path() + QStringLiteral("/done.") + QLatin1String(key), testdata::kPatienceMs)) << key;
    }
    for (const auto &child : processes) {
        ASSERT_TRUE(child->waitForFinished(testdata::kPatienceMs));
        const QString output = QString::fromLocal8Bit(child->readAll());
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    }
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(saved, table));
    EXPECT_EQ(table.count(), 204);
    for (int key = 1; key <= 4; ++key) {
        SCOPED_TRACE(key);
        const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, key);
        ASSERT_NE(study, nullptr);
        EXPECT_EQ(study->StudyStatus, key % 2 ? "by A" : "by B");
    }
}

// A file that could not be read gave an empty table, and the next save wrote over the
// records it had not read; one flipped byte dropped the damaged study's record at the next save,
// and a file with bytes that are not UTF-8 was written back re-encoded ("Dr. Ω" became "Dr. Î©").
// Fixture: the file of 200 studies, made unreadable in each way, or damaged, then read and
// saved with one study added.
TEST(ReviewFile, AFileThatCannotBeReadIsNeverWrittenOverAndDamageComesBackAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = filePath(dir);
    _REVIEW_STUDY_TABLE_ added;
    addStudy(added, 5, QStringLiteral("new"), {image(1, 1, 5, QStringLiteral("Line|1|2|3|;"))});

    const struct {
        const char *name;
        std::function<void()> spoil;
        bool rootReadsIt;
    } unreadable[] = {
        {"no permission to read", [&] { QFile(saved).setPermissions({}); }, true},
        {"over the size limit",
         [&] { ASSERT_EQ(::truncate(QFile::encodeName(saved).constData(), (qint64(1) << 30) + 1), 0); }, false},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.name);
        if (c.rootReadsIt && ::geteuid() == 0)
            continue; // root reads any file
        QFile::remove(saved);
        ASSERT_TRUE(saveReviewStudyFile(saved, manyStudies(200)));
        c.spoil();
        const QFileInfo before(saved);
        _REVIEW_STUDY_TABLE_ table;
        EXPECT_FALSE(readReviewStudyFile(saved, table));
        addStudy(table, 5, QStringLiteral("new"), {});
        QString why;
        EXPECT_FALSE(saveReviewStudyFile(saved, table, &why));
        EXPECT_FALSE(why.isEmpty());
        const QFileInfo after(saved);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        QFile(saved).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // One byte flipped in an image record of study 1100, and a record of another writer whose
    // text is Latin-1 beside one in UTF-8.
    QFile::remove(saved);
    ASSERT_TRUE(saveReviewStudyFile(saved, manyStudies(200)));
    QByteArray original = readAll(saved);
    const QByteArray damagedLine = ("2=" + image(2, 2, 1100, QStringLiteral("Text|1|10|20|Dr. Ω;")).Encode()).toUtf8();
    ASSERT_TRUE(damagedLine.contains("Dr. \xCE\xA9"));
    const qsizetype at = original.indexOf(damagedLine);
    ASSERT_GE(at, 0);
    original[at + 2] = 'X'; // "2=X@%#$..." no longer decodes
    original += "[77]\nStudyStatus=x\n1=1@%#$1@%#$77@%#$@%#$@%#$@%#$Dr. M\xFCller@%#$\n";
    writeAll(saved, original);

    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(saved, table));
    EXPECT_EQ(table.count(), 201);
    EXPECT_EQ(FindReviewStudyInfo(&table, 77)->Images.at(1)->Annotation, QStringLiteral("Dr. Müller"));
    EXPECT_EQ(FindReviewStudyInfo(&table, 1100)->Images.count(2), 0u);
    ASSERT_TRUE(AddReviewStudyInfo(&table, FindReviewStudyInfo(&added, 5)));
    ASSERT_TRUE(saveReviewStudyFile(saved, table));
    const QByteArray after = readAll(saved);
    // Everything as it was, the new study added at the end.
    EXPECT_TRUE(after.startsWith(original));
    EXPECT_EQ(after.mid(original.size()).toStdString(),
              ("[5]\nStudyStatus=new\n1=" + image(1, 1, 5, QStringLiteral("Line|1|2|3|;")).Encode() + "\n\n")
                  .toStdString());
    // Saved again with nothing changed: not written at all.
    const QDateTime stamp = QFileInfo(saved).lastModified();
    ASSERT_TRUE(saveReviewStudyFile(saved, table));
    EXPECT_EQ(readAll(saved), after);
    EXPECT_EQ(QFileInfo(saved).lastModified(), stamp);
}

// The other half of the contention test: a viewer that adds a study and saves, again and again,
// while others save the same file. A save that finds the file busy is no failure: its study
// stays in the table and goes with the next save.
TEST(ReviewFileChild, DISABLED_Contend)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_REVIEW_CONTEND_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "started without a folder";
    const int first = qEnvironmentVariableIntValue("ZAVRIX_REVIEW_CONTEND_FIRST");
    const int count = qEnvironmentVariableIntValue("ZAVRIX_REVIEW_CONTEND_COUNT");
    const QString saved = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(saved, table));
    ASSERT_TRUE(waitForFile(folder + QStringLiteral("/go"), testdata::kPatienceMs));
    int busyCount = 0;
    bool pending = false;
    for (int key = first; key < first + count; ++key) {
        addStudy(table, key, QStringLiteral("by %1").arg(first), {image(1, 1, key, QStringLiteral("Line|1|2|3|;"))});
        QString error;
        bool busy = false;
        pending = !saveReviewStudyFile(saved, table, &error, &busy);
        ASSERT_TRUE(!pending || busy) << error.toStdString();
        busyCount += busy ? 1 : 0;
    }
    for (int attempt = 0; pending && attempt < 10; ++attempt) {
        bool busy = false;
        pending = !saveReviewStudyFile(saved, table, nullptr, &busy);
        ASSERT_TRUE(!pending || busy);
    }
    EXPECT_FALSE(pending);
    std::printf("busy saves: %d of %d\n", busyCount, count);
}

// Four viewers saving one file 150 times each gave up on 3-8 of the 600 saves after the
// ten-second wait for the lock (the lock's own wait sleeps longer after each try and slept through
// the others' short gaps), and the viewer took that for a file it cannot write. Fixture: four
// processes of this binary, each adding and saving 150 studies of its own at the same moment.
// Every save succeeds or finds the file busy (never fails), and at the end the file holds all 600
// studies.
TEST(ReviewFile, SavesOfFourProcessesAtOnceAreNeverFailuresAndLoseNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = filePath(dir);
    ASSERT_TRUE(saveReviewStudyFile(saved, manyStudies(50)));
    constexpr int kProcesses = 4;
    constexpr int kSaves = 150;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAVRIX_REVIEW_CONTEND_FOLDER"), dir.path());
        env.insert(QStringLiteral("ZAVRIX_REVIEW_CONTEND_FIRST"), QString::number(10000 * (p + 1)));
        env.insert(QStringLiteral("ZAVRIX_REVIEW_CONTEND_COUNT"), QString::number(kSaves));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=ReviewFileChild.DISABLED_Contend"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child->waitForStarted(testdata::kPatienceMs));
        processes.push_back(std::move(child));
    }
    writeAll(dir.path() + QStringLiteral("/go"), "");
    for (const auto &child : processes) {
        ASSERT_TRUE(child->waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(child->readAll());
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        const qsizetype at = output.indexOf(QLatin1String("busy saves:"));
        if (at >= 0)
            std::printf("%s\n", qPrintable(output.mid(at, output.indexOf(u'\n', at) - at)));
    }
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(saved, table));
    EXPECT_EQ(table.count(), 50 + kProcesses * kSaves);
    for (int p = 0; p < kProcesses; ++p)
        for (int key = 10000 * (p + 1); key < 10000 * (p + 1) + kSaves; ++key)
            ASSERT_NE(FindReviewStudyInfo(&table, key), nullptr) << key;
}

// A save that waits in vain for the lock says the file is busy, keeps its changes, and the next
// save writes them.
TEST(ReviewFile, ABusyFileIsToldApartFromAFailureAndTheNextSaveWritesWhatWaited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = filePath(dir);
    _REVIEW_STUDY_TABLE_ table;
    addStudy(table, 7, QStringLiteral("first"), {image(1, 1, 7, QStringLiteral("Line|1|2|3|;"))});
    ASSERT_TRUE(saveReviewStudyFile(saved, table));
    addStudy(table, 8, QStringLiteral("waited"), {image(1, 1, 8, QString())});
    setReviewFileLockWaitForTesting(200);
    {
        QLockFile other(saved + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(0));
        QString error;
        bool busy = false;
        EXPECT_FALSE(saveReviewStudyFile(saved, table, &error, &busy));
        EXPECT_TRUE(busy);
        EXPECT_FALSE(error.isEmpty());
    }
    setReviewFileLockWaitForTesting(10000);
    _REVIEW_STUDY_TABLE_ onDisk;
    ASSERT_TRUE(readReviewStudyFile(saved, onDisk));
    EXPECT_EQ(FindReviewStudyInfo(&onDisk, 8), nullptr);
    bool busy = true;
    ASSERT_TRUE(saveReviewStudyFile(saved, table, nullptr, &busy));
    EXPECT_FALSE(busy);
    _REVIEW_STUDY_TABLE_ after;
    ASSERT_TRUE(readReviewStudyFile(saved, after));
    EXPECT_NE(FindReviewStudyInfo(&after, 8), nullptr);
    // A file that cannot be written is a failure, not a busy file.
    const QString folder = dir.path() + QStringLiteral("/folder/") + QLatin1String(kReviewStudyFileName);
    ASSERT_TRUE(QDir().mkpath(folder));
    busy = true;
    EXPECT_FALSE(saveReviewStudyFile(folder, table, nullptr, &busy));
    EXPECT_FALSE(busy);
}

// The end cuts the waits for another program's save then under way to its own short wait, and
// its own last save, begun right after (most often in the same millisecond), waits its whole
// time: it was cut with them, and a signal's end gave up on a file released in time.
TEST(ReviewFile, AWaitBegunAfterTheCutIsNotCutShort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = filePath(dir);
    _REVIEW_STUDY_TABLE_ table;
    addStudy(table, 7, QStringLiteral("first"), {image(1, 1, 7, QStringLiteral("Line|1|2|3|;"))});
    ASSERT_TRUE(saveReviewStudyFile(saved, table));
    addStudy(table, 8, QStringLiteral("waited"), {image(1, 1, 8, QString())});
    QLockFile other(saved + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.unlock();
    });
    limitReviewFileLockWaitsUnderWay(50);
    QString error;
    bool busy = false;
    const bool ok = saveReviewStudyFile(saved, table, 5000, &error, &busy);
    release.join();
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_FALSE(busy);
    _REVIEW_STUDY_TABLE_ after;
    ASSERT_TRUE(readReviewStudyFile(saved, after));
    EXPECT_NE(FindReviewStudyInfo(&after, 8), nullptr);
}

// A save holds the table only to take its changes and to take the file back: the interface
// changes records while the file is read, merged and written, and keeps those changes (the
// next save writes them) while the table takes what the file holds of every other record.
TEST(ReviewFile, ChangesMadeWhileASaveWritesStayAndGoWithTheNextSave)
{
    QTemporaryDir dir;
    const QString path = filePath(dir);
    _REVIEW_STUDY_TABLE_ table = sampleReviewTable();
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    const auto annotationOf = [&table](qint32 study, qint32 image) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const _REVIEW_STUDY_INFO_ *s = FindReviewStudyInfo(&table, study);
        const auto i = s ? s->Images.find(image) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
        return !s ? QStringLiteral("no study") : i == s->Images.end() ? QStringLiteral("no image") : i->second->Annotation;
    };
    const auto setAnnotation = [&table](qint32 study, qint32 image, const QString &text) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        FindReviewStudyInfo(&table, study)->Images.at(image)->Annotation = text;
    };
    setAnnotation(7, 0, QStringLiteral("taken;"));
    // The interface thread, while this save goes on: it would wait for the whole save were the
    // table held.
    std::atomic<bool> changed {false};
    std::thread interface;
    bool tableWasFree = false;
    setReviewSaveStepForTesting([&] {
        interface = std::thread([&] {
            setAnnotation(7, 1, QStringLiteral("changed meanwhile;"));
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            RemoveReviewStudyInfo(&table, 107);
            _REVIEW_STUDY_INFO_ added;
            added.StudyKey = 300;
            added.StudyStatus = QStringLiteral("added meanwhile");
            AddReviewStudyInfo(&table, &added);
            changed = true;
        });
        for (int waited = 0; !changed && waited < 30000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tableWasFree = changed;
    });
    const bool saved = saveReviewStudyFile(path, table);
    setReviewSaveStepForTesting({});
    interface.join();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(tableWasFree) << "the save held the table while it wrote";

    // The file holds what was taken, the table that and what changed meanwhile.
    _REVIEW_STUDY_TABLE_ file;
    ASSERT_TRUE(readReviewStudyFile(path, file));
    EXPECT_EQ(FindReviewStudyInfo(&file, 7)->Images.at(0)->Annotation, QStringLiteral("taken;"));
    EXPECT_NE(FindReviewStudyInfo(&file, 7)->Images.at(1)->Annotation, QStringLiteral("changed meanwhile;"));
    EXPECT_NE(FindReviewStudyInfo(&file, 107), nullptr);
    EXPECT_EQ(FindReviewStudyInfo(&file, 300), nullptr);
    EXPECT_EQ(annotationOf(7, 0), QStringLiteral("taken;"));
    EXPECT_EQ(annotationOf(7, 1), QStringLiteral("changed meanwhile;"));
    EXPECT_EQ(annotationOf(107, 1000), QStringLiteral("no study"));
    EXPECT_EQ(annotationOf(300, 1), QStringLiteral("no image"));

    ASSERT_TRUE(saveReviewStudyFile(path, table));
    _REVIEW_STUDY_TABLE_ next;
    ASSERT_TRUE(readReviewStudyFile(path, next));
    EXPECT_EQ(FindReviewStudyInfo(&next, 7)->Images.at(1)->Annotation, QStringLiteral("changed meanwhile;"));
    EXPECT_EQ(FindReviewStudyInfo(&next, 107), nullptr);
    ASSERT_NE(FindReviewStudyInfo(&next, 300), nullptr);
    EXPECT_EQ(FindReviewStudyInfo(&next, 300)->StudyStatus, QStringLiteral("added meanwhile"));
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    EXPECT_TRUE(table.studies().size() == next.studies().size());
}

// A line that is not UTF-8 holds records no class reads (bytes an older version or a damaged
// medium left), an empty one and a text of an older version in Latin-1. Its image record changed
// (the view state, a record added with characters Latin-1 lacks), the save writes each record it
// writes again as read with the bytes read, the new one in UTF-8, and the line reads back as the
// record the table held. Before, the whole line went out in UTF-8: every byte above 127 of the
// kept records became two.
TEST(ReviewFile, AChangedImageRecordKeepsTheBytesOfTheRecordsWrittenAgainAsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = filePath(dir);
    const QByteArray kept = "999|\xFC\xFF\x01|;;Text|1|Dr. M\xFCller|;";
    const QByteArray head = "1=1@%#$1@%#$7@%#$viewer@%#$";
    writeAll(path, "[7]\nStudyStatus=s\n" + head + "state@%#$@%#$" + kept + "@%#$\n");
    _REVIEW_STUDY_TABLE_ table;
    ASSERT_TRUE(readReviewStudyFile(path, table));
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        _REVIEW_IMAGE_INFO_ &record = *FindReviewStudyInfo(&table, 7)->Images.at(1);
        EXPECT_EQ(record.Annotation, QString::fromLatin1(kept));
        record.ImageState = QStringLiteral("state changed");
        record.Annotation += QStringLiteral("5|Zoë 肺|;");
    }
    ASSERT_TRUE(saveReviewStudyFile(path, table));
    EXPECT_EQ(readAll(path).toStdString(),
              ("[7]\nStudyStatus=s\n" + head + "state changed@%#$@%#$" + kept + "5|Zo\xC3\xAB \xE8\x82\xBA|;@%#$\n")
                  .toStdString());

    _REVIEW_STUDY_TABLE_ back;
    ASSERT_TRUE(readReviewStudyFile(path, back));
    EXPECT_TRUE(back == table);
    EXPECT_EQ(FindReviewStudyInfo(&back, 7)->Images.at(1)->Annotation,
              QString::fromLatin1(kept) + QStringLiteral("5|Zoë 肺|;"));
}

namespace {

// The bytes of a document's texts that `before` does not hold as well: what reading it took anew.
qsizetype bytesNotShared(const ReviewDocument &document, const ReviewDocument &before)
{
    qsizetype fresh = 0;
    for (const auto &text : document.texts())
        if (std::find(before.texts().begin(), before.texts().end(), text) == before.texts().end())
            fresh += text->size();
    return fresh;
}

} // namespace

// A save of a file another program changed since this one read it reads the file in runs against
// the text read before, sharing every section that is unchanged: years of records read whole
// again at each save cost their size in fresh memory each time. Runs of a few hundred bytes, so
// that lines straddle them.
TEST(ReviewFile, ASaveReadsAFileAnotherProgramChangedInRunsAgainstTheTextBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = filePath(dir);
    _REVIEW_STUDY_TABLE_ written;
    for (int key = 1; key <= 400; ++key) {
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = key;
        study.StudyStatus = QStringLiteral("1|0|%1").arg(key);
        for (int instance = 1; instance <= 3; ++instance) {
            const _REVIEW_IMAGE_INFO_ record = image(instance, 1, key, QStringLiteral("1|%1.000001|U|%2|;").arg(key).arg(instance));
            AddReviewImageInfo(&study, &record);
        }
        AddReviewStudyInfo(&written, &study);
    }
    writeAll(path, writeReviewStudyText(written));
    setReviewFileReadPieceForTesting(313);
    _REVIEW_STUDY_TABLE_ mine, other;
    ASSERT_TRUE(readReviewStudyFile(path, mine));
    ASSERT_TRUE(readReviewStudyFile(path, other));
    const auto edit = [](_REVIEW_STUDY_TABLE_ &table, int key, const QString &annotation) {
        const auto held = table.lock();
        FindReviewStudyInfo(&table, key)->Images.at(2)->Annotation = annotation;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        edit(other, 300 + round, QStringLiteral("1|9.000001|O|%1|;").arg(round));
        ASSERT_TRUE(saveReviewStudyFile(path, other));
        edit(mine, 10 + round, QStringLiteral("1|8.000001|M|%1|;").arg(round));
        const std::shared_ptr<const ReviewDocument> before = [&] {
            const auto held = mine.lock();
            return ReviewTableAccess::fileDocument(mine);
        }();
        ASSERT_TRUE(before);
        ASSERT_TRUE(saveReviewStudyFile(path, mine));
        const auto held = mine.lock();
        const std::shared_ptr<const ReviewDocument> after = ReviewTableAccess::fileDocument(mine);
        ASSERT_TRUE(after);
        const qsizetype size = QFileInfo(path).size();
        EXPECT_LT(bytesNotShared(*after, *before), size / 8)
            << "read whole: " << bytesNotShared(*after, *before) << " of " << size << " bytes anew";
        const QByteArray onDisk = readAll(path);
        EXPECT_EQ(after->bytes(), onDisk);
        EXPECT_TRUE(onDisk.contains(QStringLiteral("1|9.000001|O|%1|;").arg(round).toUtf8()));
        EXPECT_TRUE(onDisk.contains(QStringLiteral("1|8.000001|M|%1|;").arg(round).toUtf8()));
    }
    setReviewFileReadPieceForTesting(0);
}
