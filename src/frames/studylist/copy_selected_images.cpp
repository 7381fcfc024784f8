/*
 * Copies the image files of the selected study-list entries into a folder the user picks and
 * reports the outcome in message boxes. CopySelectedImages obtains the folder and the file list
 * and hands them to CopyImagesToFolder, which plans the copy, settles conflicts and free space,
 * and only then builds a job. The job runs behind a modal dialog, and its result decides the
 * closing message and the return value. The early exits return 0 before the job exists, so nothing
 * has been copied by then.
 */
#include "frames/studylist/copy_selected_images.h"

// Qt
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
// Local
#include "app/process_objects.h"
#include "app/utilities.h"
#include "frames/studylist/copy_progress_dlg.h"
#include "frames/studylist/image_copy_job.h"
#include "frames/studylist/study_list_files.h"
#include "platform/message_box_service.h"
#include "platform/volume_service.h"

namespace {

// Comparing many files can take a while; the user sees that the program works.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so this call needs exactly one matching restore. A
    // copied object would restore twice, which is why copying is deleted below.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

int say(const QString &text, unsigned type, QWidget *parent)
{
    return platform::messageBox(text, type, parent);
}

} // namespace

int CopyImagesToFolder(const QStringList &files, const QString &mediaRoot, const QString &folder, QWidget *parent,
                       const ImageCopyJobFactory &makeJob)
{
    ImageCopyPlan plan;
    {
        // The inner scope takes the wait cursor away before any message box opens, also when
        // planning throws.
        const WaitCursor wait;
        plan = PlanImageCopy(files, mediaRoot, folder);
    }
    if (plan.status == ImageCopyPlan::Status::RunningPath) {
        say(Translate(QStringLiteral("Do not select the running path.")), platform::MB_OK | platform::MB_ICONERROR,
            parent);
        return 0;
    }
    // Every other status ends the copy without a message.
    if (plan.status != ImageCopyPlan::Status::Ok)
        return 0;

    if (const int differing = plan.count(ImageCopyItem::Action::Replace); differing > 0) {
        const QString question
            = FillPlaceholders(Translate(QStringLiteral("%d file(s) already exist in the destination folder.\r\n"
                                                        "Replace them?")),
                               {QString::number(differing)});
        // No changes the plan and goes on; any answer but Yes or No stops. The question has to
        // come before the byte count below, which is taken from the plan as the answer left it.
        const int answer = say(question, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION, parent);
        if (answer == platform::IDNO)
            plan.keepExisting();
        else if (answer != platform::IDYES)
            return 0;
    }

    const qint64 needed = plan.bytesToWrite();
    if (needed > 0) {
        const std::optional<platform::VolumeInfo> volume = platform::VolumeService::instance().volumeFor(plan.folder);
        // An unknown volume or a negative figure skips the check and lets the copy try. An exact
        // fit passes: 500 bytes needed with 500 available goes ahead.
        if (volume && volume->bytesAvailable >= 0 && volume->bytesAvailable < needed) {
            say(Translate(QStringLiteral("Not enough free space in the destination folder.")),
                platform::MB_OK | platform::MB_ICONERROR, parent);
            return 0;
        }
    }

    // The items are moved out of the plan here; after this only plan.folder may be used.
    std::unique_ptr<ImageCopyJob> job
        = makeJob ? makeJob(std::move(plan.items)) : std::make_unique<ImageCopyJob>(std::move(plan.items));
    // A job whose file count is 0 is never started, so this first result is the one reported,
    // without a dialog.
    ImageCopyResult result = job->result();
    if (job->fileCount() > 0) {
        // Declared after the job, the dialog is destroyed before it and never holds a dangling job
        // pointer.
        CCopyProgressDlg dialog(job.get(), parent);
        job->start();
        dialog.DoModal();
        // The dialog ends only once the worker has finished.
        result = job->result();
    }

    // Files that were there already count as done: 7 copied and 3 present are reported as 10.
    const int done = result.copied + result.alreadyThere;
    if (result.isComplete()) {
        say(FillPlaceholders(Translate(QStringLiteral("%d image(s) copied to %s.")),
                             {QString::number(done), QDir::toNativeSeparators(plan.folder)}),
            platform::MB_OK | platform::MB_ICONINFORMATION, parent);
        return 1;
    }
    QString text = FillPlaceholders(Translate(QStringLiteral("%d of %d image(s) copied.\r\n%s")),
                                    {QString::number(done), QString::number(result.total), result.firstFailure});
    // Kept files and a cancel are the user's choice: no failure line to show then.
    if (result.firstFailure.isEmpty() && text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // The error icon is kept for real failures; files kept or a cancel give the information icon,
    // but still return 0.
    say(text, platform::MB_OK | (result.failed > 0 ? platform::MB_ICONERROR : platform::MB_ICONINFORMATION), parent);
    return 0;
}

QString ChooseCopyFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent,
                                             Translate(QStringLiteral("Choose or create new folder where you want "
                                                                      "to copy.")),
                                             QString(), QFileDialog::ShowDirsOnly);
}

int CopySelectedImages(const DicomItemList &entries, const QString &mediaRoot, QWidget *parent,
                       const std::function<QString()> &chooseFolder, const ImageCopyJobFactory &makeJob)
{
    // Asked first, so that no folder dialog opens when there is nothing to copy.
    const bool anySelected
        = std::any_of(entries.begin(), entries.end(), [](const auto &entry) { return entry->selected != 0; });
    if (!anySelected)
        return 0;
    const QString folder = chooseFolder ? chooseFolder() : ChooseCopyFolder(parent);
    if (folder.isEmpty())
        return 0;
    return CopyImagesToFolder(SelectedImageFiles(entries), mediaRoot, folder, parent, makeJob);
}
