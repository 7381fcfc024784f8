// Copying images of pydicom's medium into a folder: where they go, what is asked and
// told, a cancel and a full disk in the middle of a run, and a medium left as it was.
#include "frames/studylist/copy_selected_images.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// std
#include <cerrno>
// GoogleTest
#include <gtest/gtest.h>

#include "app/atomic_file.h"
#include "app/disk_object.h"
#include "dicomdir_media.h"
#include "frames/studylist/copy_progress_dlg.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "frames/studylist/image_copy_job.h"
#include "frames/studylist/study_list_files.h"
#include "platform/message_box_service.h"
#include "platform/volume_service.h"
#include "test_data.h"
#include "ui/my_flat_color_button.h"

namespace {

using platform::ScriptedMessageBoxService;

// The path comes without a closing slash, so the tests append u'/' both where they hand it over as
// a root and where a file's relative path follows.
QString medium()
{
    return testdata::pydicomFile(QStringLiteral("dicomdirtests"));
}

// A file that cannot be opened gives the same empty array as a file without content. Equal results
// therefore prove a copy only together with a check, such as filesUnder, that the file is there.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, hidden ones (temporaries) too, relative and sorted.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the tests compare the list as a whole with kCarotids,
    // which is written in sorted order.
    files.sort();
    return files;
}

// The entries of a medium with the study of that description selected.
DicomItemList readWithStudySelected(const QString &location, const QString &description)
{
    // The reader fills the list through a pointer, so the list has to exist before LoadDicomDir.
    // Only the study entry is marked, not its series or images. The entries are held by pointer,
    // so their parent links stay good when the list is returned and assigned to a fixture member.
    DicomItemList entries;
    DicomDirReader reader;
    reader.SetResultList(&entries);
    reader.SetLocation(location);
    reader.LoadDicomDir(nullptr);
    for (const auto &entry : entries)
        if (entry->level == CMyDicomItemEx::LevelStudy && entry->info.studyDescription == description)
            entry->selected = 1;
    return entries;
}

// A copy whose writes the test controls: it can wait at one file until released, and
// can fail one file's first write with a system error instead of writing.
class ControlledJob : public ImageCopyJob {
public:
    using ImageCopyJob::ImageCopyJob;

    // Both indexes count the items of the plan from 0. The default -1 matches no item, so an
    // untouched job copies like its base class.
    int holdAt = -1;
    int failAt = -1;
    int failWith = ENOSPC;
    // The two semaphores form a handshake: the worker posts reached when it arrives at the held
    // file, then blocks on release until the test's thread posts that one.
    QSemaphore reached;
    QSemaphore release;

protected:
    int writePiece(atomicfile::StreamWriter &writer, int index, const char *data, qint64 size) override
    {
        // Returning before the base call leaves the writer without any data for this piece, and
        // the nonzero value stands for the system error of the write.
        if (index == failAt)
            return failWith;
        // The wait applies to each piece of the held file, so one permit on release lets exactly
        // one piece through.
        if (index == holdAt) {
            reached.release();
            release.acquire();
        }
        return ImageCopyJob::writePiece(writer, index, data, size);
    }
};

// CopySelectedImages makes its job itself, so the settings wait here until the factory is called
// and are then handed to the new job. The job pointer does not own: it is null before the factory
// runs and is good only while the copy holds the job.
struct Controlled {
    ControlledJob *job = nullptr;
    int holdAt = -1;
    int failAt = -1;

    ImageCopyJobFactory factory()
    {
        // The lambda captures this, so the Controlled object must outlive the copy. The address is
        // taken before the unique_ptr is moved out, because made is null afterwards.
        return [this](std::vector<ImageCopyItem> items) {
            auto made = std::make_unique<ControlledJob>(std::move(items));
            made->holdAt = holdAt;
            made->failAt = failAt;
            job = made.get();
            return std::unique_ptr<ImageCopyJob>(std::move(made));
        };
    }
};

// Relative paths in the order they are copied and in the order filesUnder sorts them. Index 0 is
// the MR1 image and index 1 the MR2 image, which is what holdAt = 1 and failAt = 1 refer to.
const QStringList kCarotids {QStringLiteral("98892003/MR1/15820"), QStringLiteral("98892003/MR2/15970")};

class CopyToFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testdata::pydicomDir().isEmpty())
            GTEST_SKIP() << "pydicom test files not configured (ZAVRIX_PYDICOM_DIR)";
        ASSERT_TRUE(dir.isValid());
        // The temporary folder may lie behind a link. Resolving it first makes the paths in the
        // expected messages equal to the ones the copy reports. The folder "out" is appended
        // afterwards because canonicalFilePath gives an empty string for a path that does not
        // exist yet.
        out = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(out));
        // The snapshot is taken before the medium is read, so a change made by reading alone would
        // also show in TearDown.
        before = media::snapshot(medium());
        entries = readWithStudySelected(medium(), QStringLiteral("Carotids"));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. The list is still empty then, and
        // there is no medium to compare.
        if (!before.isEmpty()) {
            EXPECT_EQ(media::snapshot(medium()), before) << "the medium changed";
        }
    }

    // The lambda stands where the user would pick a folder. An empty factory leaves the making of
    // the job to CopySelectedImages. The result is 1 when all selected images are in place and 0
    // otherwise.
    int copy(const ImageCopyJobFactory &factory = {})
    {
        return CopySelectedImages(
            entries, medium() + u'/', nullptr, [this] { return out; }, factory);
    }

    QTemporaryDir dir;
    QString out;
    QStringList before;
    DicomItemList entries;
    // The service is not passed to the code under test: that it exists during the test is enough
    // for the boxes to be recorded in calls and answered from answers.
    ScriptedMessageBoxService boxes;
};

} // namespace

TEST_F(CopyToFolder, CopiesTheStudyUnderItsPathOnTheMedium)
{
    ASSERT_EQ(SelectedImageFiles(entries).size(), 2);
    EXPECT_EQ(copy(), 1);
    EXPECT_EQ(filesUnder(out), kCarotids);
    for (const QString &file : kCarotids)
        EXPECT_EQ(bytesOf(out + u'/' + file), bytesOf(medium() + u'/' + file)) << qPrintable(file);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("2 image(s) copied to %1.").arg(out));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);

    // Again: everything is there already, nothing is asked or written.
    const QStringList copied = media::snapshot(out);
    boxes.calls.clear();
    EXPECT_EQ(copy(), 1);
    EXPECT_EQ(media::snapshot(out), copied);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("2 image(s) copied to %1.").arg(out));
}

TEST_F(CopyToFolder, NothingWithoutSelectionOrFolder)
{
    // The first call has a folder but no selection, the second a selection but an empty folder
    // name, as from a cancelled choice. Each must end with 0 and without a message.
    for (auto &entry : entries)
        entry->selected = 0;
    EXPECT_EQ(CopySelectedImages(entries, medium() + u'/', nullptr, [this] { return out; }), 0);
    entries = readWithStudySelected(medium(), QStringLiteral("Carotids"));
    EXPECT_EQ(CopySelectedImages(entries, medium() + u'/', nullptr, [] { return QString(); }), 0);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(filesUnder(out).isEmpty());
}

TEST_F(CopyToFolder, RefusesTheRunningPath)
{
    QTemporaryDir other;
    const QString base = QFileInfo(other.path()).canonicalFilePath();
    QDir().mkpath(base + QStringLiteral("/med/DCM"));
    QDir().mkpath(base + QStringLiteral("/med2"));
    // The plans get an empty file list, so an accepted folder yields Nothing, not Ok. That also
    // shows the folder check comes before the check for files. In the last case "/med2" begins
    // with the letters of "/med" without lying in it, so comparing bare prefixes would refuse it
    // wrongly.
    struct Case {
        const char *name;
        QString root, folder;
        ImageCopyPlan::Status status;
    } cases[] = {
        {"the root", base + QStringLiteral("/med"), base + QStringLiteral("/med/"), ImageCopyPlan::Status::RunningPath},
        {"inside", base + QStringLiteral("/med/"), base + QStringLiteral("/med/DCM"),
         ImageCopyPlan::Status::RunningPath},
        {"above", base + QStringLiteral("/med/"), base, ImageCopyPlan::Status::RunningPath},
        {"the file system's root", base + QStringLiteral("/med/"), QStringLiteral("/"),
         ImageCopyPlan::Status::RunningPath},
        {"a name that starts the same", base + QStringLiteral("/med"), base + QStringLiteral("/med2"),
         ImageCopyPlan::Status::Nothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanImageCopy({}, c.root, c.folder).status, c.status);
    }

    // On the real medium: a folder of the medium is refused before anything happens.
    const QString inside = medium() + QStringLiteral("/98892003");
    EXPECT_EQ(CopySelectedImages(entries, medium() + u'/', nullptr, [&inside] { return inside; }), 0);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Do not select the running path."));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST_F(CopyToFolder, AsksOnceAboutDifferingFiles)
{
    const QString first = out + u'/' + kCarotids[0];
    const QByteArray mine = "not the image";
    struct Case {
        int answer;
        int result;
        bool replaced;
        const char *closing; // empty: no closing message
    } cases[] = {
        {platform::IDNO, 0, false, "1 of 2 image(s) copied."},
        {platform::IDCANCEL, 0, false, ""},
        {platform::IDYES, 1, true, "2 image(s) copied to %1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Each round starts from an empty folder, since the previous answer may have left the
        // second image behind. The mkpath below makes "out" again along with the subfolder.
        QDir(out).removeRecursively();
        QDir().mkpath(QFileInfo(first).path());
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mine);
        file.close();
        boxes.calls.clear();
        boxes.answers = {c.answer};

        EXPECT_EQ(copy(), c.result);
        ASSERT_GE(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text,
                  QStringLiteral("1 file(s) already exist in the destination folder.\r\nReplace them?"));
        EXPECT_EQ(boxes.calls[0].type, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        EXPECT_EQ(bytesOf(first), c.replaced ? bytesOf(medium() + u'/' + kCarotids[0]) : mine);
        // An empty closing text marks the cancelled round: one box, and only the file that was
        // there before. With No, one image is kept back and one copied, hence "1 of 2" and result
        // 0.
        if (*c.closing) {
            ASSERT_EQ(boxes.calls.size(), 2u);
            EXPECT_EQ(boxes.calls[1].text, QString::fromLatin1(c.closing).replace(QStringLiteral("%1"), out));
            // The file that was not there is copied whatever the answer about the other.
            EXPECT_EQ(bytesOf(out + u'/' + kCarotids[1]), bytesOf(medium() + u'/' + kCarotids[1]));
        } else {
            EXPECT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(filesUnder(out), QStringList {kCarotids[0]});
        }
    }
}

TEST_F(CopyToFolder, CancelKeepsWholeFilesOnly)
{
    Controlled controlled;
    controlled.holdAt = 1;
    QString shown;
    bool clicked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        // The timer fires in the event loop that runs during the copy. Until the factory has run
        // there is no job, and tryAcquire is used because blocking here would stop that very loop.
        if (clicked || !controlled.job || !controlled.job->reached.tryAcquire())
            return;
        CCopyProgressDlg *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<CCopyProgressDlg *>(widget); found && found->isVisible())
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        // The worker's progress reaches the dialog's thread as posted events. Delivering them now
        // makes the text that of the second file before it is read.
        QCoreApplication::sendPostedEvents(dialog);
        QCoreApplication::sendPostedEvents();
        shown = dialog->Text();
        // The click comes before the worker is let go, otherwise the second file could be finished
        // before the cancel is noticed.
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        clicked = true;
        // The worker holds the second file's temporary until now.
        controlled.job->release.release();
    });
    poll.start();

    EXPECT_EQ(copy(controlled.factory()), 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(shown, QStringLiteral("Copying 2 of 2"));
    // filesUnder lists hidden files as well, so this also shows that the second file's temporary
    // was removed.
    EXPECT_EQ(filesUnder(out), QStringList {kCarotids[0]});
    EXPECT_EQ(bytesOf(out + u'/' + kCarotids[0]), bytesOf(medium() + u'/' + kCarotids[0]));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("1 of 2 image(s) copied."));
}

TEST_F(CopyToFolder, FullDiskStopsWithItsReason)
{
    Controlled controlled;
    // The first image is written whole, the second gets ENOSPC at its first piece. The job's
    // default failWith supplies that code.
    controlled.failAt = 1;
    EXPECT_EQ(copy(controlled.factory()), 0);
    EXPECT_EQ(filesUnder(out), QStringList {kCarotids[0]});
    EXPECT_EQ(bytesOf(out + u'/' + kCarotids[0]), bytesOf(medium() + u'/' + kCarotids[0]));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("1 of 2 image(s) copied.\r\ncannot write %1/%2: %3")
                  .arg(out, kCarotids[1], QString::fromStdString(std::generic_category().message(ENOSPC))));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST_F(CopyToFolder, NotEnoughFreeSpaceIsRefusedFirst)
{
    platform::ScriptedVolumeService volumes;
    platform::VolumeInfo destination;
    destination.rootPath = out;
    // Exactly the size of the first image, so the space is short by the size of the second. Raised
    // by that size below, the free space equals the need, and equal is enough.
    destination.bytesAvailable = QFileInfo(medium() + u'/' + kCarotids[0]).size();
    volumes.volumes = {destination};
    EXPECT_EQ(copy(), 0);
    EXPECT_TRUE(filesUnder(out).isEmpty());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Not enough free space in the destination folder."));

    // Room for both: the copy goes ahead.
    volumes.volumes[0].bytesAvailable += QFileInfo(medium() + u'/' + kCarotids[1]).size();
    boxes.calls.clear();
    EXPECT_EQ(copy(), 1);
    EXPECT_EQ(filesUnder(out), kCarotids);
}

TEST_F(CopyToFolder, ABadSourceIsSkippedAndABadDestinationStops)
{
    // A medium of our own, so that a source can go missing.
    QTemporaryDir own;
    const QString root = QFileInfo(own.path()).canonicalFilePath() + QStringLiteral("/medium/");
    CDiskObject disk;
    ASSERT_TRUE(disk.CopyFolderTree(medium() + u'/', root)) << qPrintable(disk.GetErrorMessage());
    DicomItemList mine = readWithStudySelected(root, QStringLiteral("Brain-MRA"));
    const QStringList files = SelectedImageFiles(mine);
    ASSERT_EQ(files.size(), 11);

    ImageCopyPlan plan = PlanImageCopy(files, root, out);
    ASSERT_EQ(plan.status, ImageCopyPlan::Status::Ok);
    // The source goes missing after the plan was made, so the plan still lists it and the failure
    // arises inside the job.
    ASSERT_TRUE(QFile::remove(files[1]));
    ControlledJob skipping(plan.items);
    skipping.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return skipping.isFinished(); }, 10000));
    ImageCopyResult result = skipping.result();
    // 10 copied and 1 failed add up to the 11 planned. One unreadable source leaves stopped false,
    // and the files after it are still copied.
    EXPECT_EQ(result.copied, 10);
    EXPECT_EQ(result.failed, 1);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.firstFailure.contains(files[1])) << qPrintable(result.firstFailure);
    EXPECT_EQ(filesUnder(out).size(), 10);

    // A quota or a read-only destination at the first file: nothing more is tried.
    QDir(out).removeRecursively();
    plan = PlanImageCopy(files, root, out);
    ControlledJob stopping(plan.items);
    stopping.failAt = 0;
    stopping.failWith = EROFS;
    stopping.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopping.isFinished(); }, 10000));
    result = stopping.result();
    EXPECT_EQ(result.copied, 0);
    // Only the first file was tried, yet all 11 count as failed: files not reached after a stop
    // are included.
    EXPECT_EQ(result.failed, 11);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(filesUnder(out).isEmpty());
}

TEST_F(CopyToFolder, ProgressDialogNamesTheFileUnderWay)
{
    const ImageCopyPlan plan = PlanImageCopy(SelectedImageFiles(entries), medium(), out);
    ImageCopyJob job(plan.items);
    CCopyProgressDlg dialog(&job);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The job is not started; the signal is emitted by hand, so the dialog is seen in a known
    // state. While file 2 of 2 is under way one file is finished, hence the value 1 below.
    emit job.progress(2, 2);
    EXPECT_EQ(dialog.Text(), QStringLiteral("Copying 2 of 2"));
    EXPECT_EQ(dialog.Value(), 1);
    EXPECT_EQ(dialog.Maximum(), 2);
    EXPECT_TRUE(dialog.CancelButton()->isVisible());
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    const QString shots = qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/copy_progress_dialog.png"));
    dialog.hide();
}

TEST_F(CopyToFolder, EachFileOnceByWhatItResolvesTo)
{
    // A study selected with one of its own series gives each image once.
    for (const auto &entry : entries)
        if (entry->level == CMyDicomItemEx::LevelSeries && entry->parent && entry->parent->selected)
            entry->selected = 1;
    EXPECT_EQ(SelectedImageFiles(entries),
              (QStringList {medium() + u'/' + kCarotids[0], medium() + u'/' + kCarotids[1]}));

    // Links and ".." lead to the same file; a name in other letters is another file here.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    // The folder "sub" has to exist for "sub/../IMG" to resolve on disk.
    QDir().mkpath(base + QStringLiteral("/m/sub"));
    for (const char *name : {"/m/IMG", "/m/img"}) {
        QFile file(base + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/m/IMG"), base + QStringLiteral("/m/LINK")));
    const QStringList paths {base + QStringLiteral("/m/IMG"), base + QStringLiteral("/m/sub/../IMG"),
                             base + QStringLiteral("/m/LINK"), base + QStringLiteral("/m/img"),
                             base + QStringLiteral("/m/IMG")};
    // Of the five paths, those at 0, 1, 2 and 4 resolve to IMG. The first spelling given is kept,
    // and the input order stays.
    EXPECT_EQ(UniqueFilePaths(paths), (QStringList {paths[0], paths[3]}));
}
