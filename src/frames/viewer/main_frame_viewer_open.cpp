// The open operations of the main viewer window: files, folders, media, chosen and dropped files,
// a study copied to another screen and the study list's records, each read on a worker behind
// the target screen's progress bar.
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QSet>
// std
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
// Local
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "dicom/dicom_read_failure.h"
#include "dicom/my_file_dialog.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/user_interface_thread.h"
#include "platform/dicom/directory_record_file.h"
#include "platform/message_box_service.h"
#include "platform/regular_file.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/ribbon_progress_host.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

// One run: what to read, where, and what came of it. The caller fills it before the run; the
// worker reads the items and writes the results; the caller reads them once the worker is done.
struct OpenTask : ProgressTaskData {
    int screen = 0;
    // 1 chosen or dropped files, 3 paths, 4 paths with DICOMDIR states.
    int sourceKind = 3;
    CMyViewerManager *viewerManager = nullptr;
    QPointer<CMainFrameViewer> main;
    // One step each; an item is the files of one path, record or image.
    std::vector<QStringList> items;
    bool withStates = false;
    std::list<KDcmDirImageStateInfo> states;
    std::function<bool()> memoryOk;
    // Run on the user-interface thread after each file that opened (its record filled).
    std::function<void(const _INSTANCE_ATTRIBUTE_INFO_ &)> opened;

    // 1 finished or stopped, -1 too little memory, -100 the items could not be had.
    int result = 1;
    bool stopped = false;
    int openedCount = 0;
    QStringList failed;
    // Why each failed file could not be read, beside it (None where the reading was not the cause).
    std::vector<platform::dicom::DicomDataSet::Failure> failedWhy;
};

namespace {

bool isDicomDir(const QFileInfo &info)
{
    return info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0;
}

// The existing files that the image records of a DICOMDIR name, in the order the study list
// walks them, without repeats; empty when the DICOMDIR cannot be read whole or names none. A
// medium's folder also holds what its DICOMDIR does not list (other DICOMDIRs, objects without
// pixels), which is not the medium's content. The study list's reader walks the records, one at
// a time, so a DICOMDIR of a million images never lies in memory whole.
QStringList referencedFiles(const QString &dicomDirPath, const QString &medium, const std::atomic<bool> *stop)
{
    QStringList files;
    try {
        platform::dicom::DirectoryRecordFile file;
        if (!file.open(dicomDirPath, stop))
            return {};
        // The entries above the images stay until the walk ends: each image names its series.
        std::vector<std::unique_ptr<CMyDicomItemEx>> above;
        DicomDirReader reader;
        reader.SetStopFlag(stop);
        reader.SetEntrySink([&](std::unique_ptr<CMyDicomItemEx> entry) {
            if (entry->level != CMyDicomItemEx::LevelImage) {
                above.push_back(std::move(entry));
                return;
            }
            // A regular file inside the medium, whatever links lie on the way.
            const QString &path = entry->info.filePath;
            if (!path.isEmpty() && platform::isRegularFileInside(path, medium))
                files.append(path);
        });
        reader.ReadRecords(file, dicomDirPath);
        // A DICOMDIR cut part way would hide the rest of the medium: the folder is walked instead.
        if (file.stopped() || (stop && stop->load()))
            return {};
        if (file.damaged()) {
            qCWarning(lcFramesViewer) << "reading" << dicomDirPath << "stopped:" << file.errorText();
            return {};
        }
    } catch (const std::exception &error) {
        qCWarning(lcFramesViewer) << "reading" << dicomDirPath << "stopped:" << error.what();
        return {};
    }
    files.removeDuplicates();
    return files;
}

const QString &memoryMessage()
{
    // language table: begin
    static const QString text = QStringLiteral(
        "Not enough memory.\r\nPlease close some open exams or reselect fewer images and try again.");
    // language table: end
    return text;
}

// Reads the run's files in order on a thread of its own, a couple ahead of the worker, which
// adds each to its screen: reading and filling a record is the larger half of opening a small
// file, and the adding waits for the user-interface thread at every change of the tree.
class ReadAhead {
public:
    explicit ReadAhead(const OpenTask &task)
        : m_task(task)
    {
        for (const QStringList &item : task.items)
            m_paths += item;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &error) {
            // Without a thread of its own the worker reads each file itself.
            qCWarning(lcFramesViewer) << "reading ahead not started:" << error.what();
        }
    }
    ~ReadAhead()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The next file of the run.
    CMyViewerManager::ReadDicomFile next()
    {
        if (!m_thread.joinable())
            return m_taken < m_paths.size() ? read(m_paths[m_taken++]) : CMyViewerManager::ReadDicomFile();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        CMyViewerManager::ReadDicomFile file = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return file;
    }

private:
    // Files read and not yet taken; each holds its whole data set.
    static constexpr size_t kAhead = 2;

    void run()
    {
        for (const QString &path : m_paths) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_quit || m_ready.size() < kAhead; });
                if (m_quit)
                    return;
            }
            CMyViewerManager::ReadDicomFile file = read(path);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_ready.push_back(std::move(file));
            }
            m_changed.notify_all();
        }
    }

    CMyViewerManager::ReadDicomFile read(const QString &path) const
    {
        try {
            return readWithState(path);
        } catch (const std::bad_alloc &) {
            CMyViewerManager::ReadDicomFile file;
            file.result = -1;
            return file;
        }
    }

    CMyViewerManager::ReadDicomFile readWithState(const QString &path) const
    {
        if (!m_task.withStates)
            return m_task.viewerManager->ReadFileForScreen(path, m_task.sourceKind);
        // The file's state from the DICOMDIR hand-over goes with it onto the run's screen only.
        const KDcmDirImageStateInfo *match = CMainFrameViewer::FindDicomDirState(m_task.states, path);
        KIMAGESTATEInfoEx state;
        if (match)
            state.CopyFrom(*match);
        const CViewerReviewRecords::BroughtState brought(match ? &state : nullptr);
        return m_task.viewerManager->ReadFileForScreen(path, m_task.sourceKind);
    }

    const OpenTask &m_task;
    QStringList m_paths;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CMyViewerManager::ReadDicomFile> m_ready;
    bool m_quit = false;
    qsizetype m_taken = 0;
    std::thread m_thread;
};

// The worker: the items in order, one step each, until the end, a stop or too little memory.
int loadItemsProc(_PROGRESS_TASK_CONTEXT_ &context, ProgressTask &progress)
{
    auto *task = dynamic_cast<OpenTask *>(context.Task.get());
    if (!task || !task->viewerManager)
        return 0;
    ReadAhead reader(*task);
    bool cut = false;
    for (const QStringList &item : task->items) {
        for (const QString &path : item) {
            if (task->memoryOk && !task->memoryOk()) {
                task->result = -1;
                cut = true;
                break;
            }
            if (progress.IsStopRequested()) {
                task->stopped = true;
                cut = true;
                break;
            }
            CMyViewerManager::ReadDicomFile file = reader.next();
            _INSTANCE_ATTRIBUTE_INFO_ record;
            record.filePath = path;
            const int read = task->viewerManager->AddReadFileToScreen(task->screen, file, &record);
            if (read == 1) {
                if (++task->openedCount == 1 && task->main)
                    QMetaObject::invokeMethod(task->main.data(), [main = task->main] {
                        if (main)
                            main->BringToFront(false);
                    }, Qt::QueuedConnection);
                // Nothing here waits for it: it runs with the interface's next events, before
                // the end of the run, which is posted after it.
                if (task->opened && task->main)
                    QMetaObject::invokeMethod(task->main.data(), [opened = task->opened, record] { opened(record); },
                                              Qt::QueuedConnection);
            } else if (read < 0) {
                task->result = -1;
                cut = true;
                break;
            } else {
                task->failed.append(path);
                task->failedWhy.push_back(file.failure);
            }
        }
        if (cut)
            break;
        progress.NotifyCompletion();
    }
    return task->result;
}

// Right-button presses and releases are lost while a run lasts: a context menu would act on
// studies that are still arriving.
class RightButtonDrop : public QObject {
public:
    RightButtonDrop() { QApplication::instance()->installEventFilter(this); }
    ~RightButtonDrop() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// A file as the screen's images record it, so that two spellings of one path meet.
QString pathKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The screen's images by the file each was read from.
QHash<QString, const CInstance *> imagesByFile(const CStudyManager *studies)
{
    QHash<QString, const CInstance *> images;
    if (!studies)
        return images;
    for (const CStudy *study : studies->GetStudyList())
        for (const CSeries *series : study->GetSeriesList())
            for (const CInstance *instance : series->GetInstanceList())
                if (!instance->GetAttributeInfo()->filePath.isEmpty())
                    images.insert(pathKey(instance->GetAttributeInfo()->filePath), instance);
    return images;
}

// Makes the study of the first of the files that is on the screen the current one and selects
// its first image that one of the files gave, which brings it onto the page. A series asked
// for from the study list shows its first image, an image itself, a study its first image.
bool showImageOf(const CStudyManager *studies, const QStringList &files)
{
    const QHash<QString, const CInstance *> shown = imagesByFile(studies);
    QSet<QString> wanted;
    const CStudy *study = nullptr;
    for (const QString &file : files) {
        const QString key = pathKey(file);
        wanted.insert(key);
        const CInstance *instance = shown.value(key);
        if (!study && instance && instance->GetSeries())
            study = instance->GetSeries()->GetStudy();
    }
    auto *view = study ? dynamic_cast<CUIStudyBase *>(study->GetStudyViewer()) : nullptr;
    if (!view)
        return false;
    for (CUISeriesBase *series : view->GetSeriesCells()) {
        if (!series || !series->IsLive())
            continue;
        for (int j = 0; j < series->GetCellCount(); ++j) {
            CUIInstanceBase *cell = series->GetCellAt(j);
            const CInstance *instance = cell && cell->IsLive() ? cell->GetInstance() : nullptr;
            if (!instance || !wanted.contains(pathKey(instance->GetAttributeInfo()->filePath)))
                continue;
            if (!view->SelectInstance(view->GetDisplayStatus().kindCode, series, cell))
                return false;
            // Where a page holds a series in each cell (cross-reference), the selection does not
            // page to its image: the first page that places it is shown, else the page stays.
            const int mode = view->GetViewMode();
            _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = view->GetLayoutStatus();
            if (cell->GetDisplayStatus().windowFlag || !layout || (mode != 0 && mode != 20 && mode != 30 && mode != 60))
                return true;
            const int was = layout->m_nPage;
            for (int page = 0; page <= layout->m_nLastPage && !cell->GetDisplayStatus().windowFlag; ++page)
                view->SetPage(unsigned(page));
            if (!cell->GetDisplayStatus().windowFlag)
                view->SetPage(unsigned(was));
            return true;
        }
    }
    return false;
}

// The program's own open dialog: every file at first (a medium's files have no extension), its
// DICOM type telling DICOM files by their first bytes.
QStringList defaultChooser(QWidget *owner, const QString &folder)
{
    // Centred over the viewer, as the program's other dialogs.
    CMyFileDialog dialog(owner);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    return dialog.DoModal() == platform::IDOK ? dialog.GetPathNames() : QStringList();
}

} // namespace

QStringList CMainFrameViewer::ExpandOpenPaths(const QStringList &paths, const std::atomic<bool> *stop)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir() && !(info.isFile() && isDicomDir(info))) {
            // A file, or a path that is gone: reading it tells which.
            files.append(info.isFile() ? info.absoluteFilePath() : path);
            continue;
        }
        // The medium is the folder as named, not where a link may lead.
        const QString medium = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (info.isFile()) {
            if (!platform::isRegularFileInside(info.absoluteFilePath(), medium)) {
                qCWarning(lcFramesViewer) << "DICOMDIR" << path << "leads outside its folder; not read";
                continue;
            }
            const QStringList named = referencedFiles(info.absoluteFilePath(), medium, stop);
            if (!named.isEmpty()) {
                files += named;
                continue;
            }
        }
        // Links are not listed, and each file is read only when it is a regular file inside
        // the medium, without waiting: a link to a FIFO would block the open for good.
        QStringList found;
        QDirIterator it(medium, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (stop && stop->load())
                break;
            const QString file = it.next();
            if (isDicomDir(QFileInfo(file)) || !platform::isRegularFileInside(file, medium))
                continue;
            // Media files carry the "DICM" mark after their preamble; other files are not read.
            QByteArray start;
            if (platform::readFilePrefix(file, 132, &start) && start.mid(128) == "DICM")
                found.append(file);
        }
        found.sort();
        files += found;
    }
    return files;
}

QStringList CMainFrameViewer::ExpandOpenPathsOffThread(const QStringList &paths, const std::atomic<bool> *stop)
{
    // One file that is no DICOMDIR names itself: nothing to walk, and no round of events here,
    // so that its reading can start before the windows' first paints rather than after them.
    if (paths.size() == 1) {
        const QFileInfo info(paths.first());
        if (info.isFile() && !isDicomDir(info))
            return {info.absoluteFilePath()};
    }
    struct Walk {
        QStringList files;
        std::atomic<bool> done {false};
    };
    auto walk = std::make_shared<Walk>();
    std::thread walker;
    try {
        walker = std::thread([walk, paths, stop] {
            try {
                walk->files = ExpandOpenPaths(paths, stop);
            } catch (const std::exception &error) {
                qCWarning(lcFramesViewer) << "walking" << paths << "stopped:" << error.what();
            }
            walk->done = true;
        });
    } catch (const std::system_error &) {
        return ExpandOpenPaths(paths, stop);
    }
    // This thread keeps painting and taking Stop and the end of the program meanwhile.
    RunUiStepsUntil([&walk] { return walk->done.load(); });
    walker.join();
    return walk->files;
}

void CMainFrameViewer::StopOpening()
{
    m_walkStop = true;
    for (const auto &frame : m_frames)
        if (frame)
            frame->StopProgress();
}

QStringList CMainFrameViewer::expandForRun(const QStringList &paths)
{
    m_walkStop = false;
    ++m_openRuns;
    const QStringList files = ExpandOpenPathsOffThread(paths, &m_walkStop);
    --m_openRuns;
    if (m_walkStop) {
        // Stopped while the medium was walked: nothing is opened, and a close asked for
        // meanwhile is honoured now.
        if (m_closeAfterOpen && m_openRuns == 0) {
            m_closeAfterOpen = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
        return {};
    }
    return files;
}

const KDcmDirImageStateInfo *CMainFrameViewer::FindDicomDirState(const std::list<KDcmDirImageStateInfo> &states,
                                                                 const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    for (const KDcmDirImageStateInfo &state : states) {
        if (state.FileName.compare(name, Qt::CaseInsensitive) == 0)
            return &state;
    }
    return nullptr;
}

void CMainFrameViewer::setOpenBusy(OpenKind kind, bool busy)
{
    if (!ProcessObjectsExist())
        return;
    _APP_BUSY_STATE_ *state = theGlobal().GetBusyState();
    const int value = busy ? 1 : 0;
    switch (kind) {
    case OpenKind::Studies:
        state->LoadingStudies = value;
        break;
    case OpenKind::Series:
        state->LoadingSeries = value;
        break;
    case OpenKind::Images:
        state->LoadingImages = value;
        break;
    case OpenKind::Paths:
        state->LoadingFileList = value;
        break;
    case OpenKind::SelectedFiles:
        state->LoadingOpenedFiles = value;
        break;
    case OpenKind::DroppedFiles:
        state->LoadingDroppedFiles = value;
        break;
    }
}

void CMainFrameViewer::selectShownImage(int screen)
{
    // While the images arrive the selection follows the newest one, which the page may not
    // show: the thumbnails would mark an image other than the one on the screen.
    CSubFrameViewer *frame = GetSubFrame(screen);
    CUIStudyBase *study = frame ? frame->GetActiveStudyView() : nullptr;
    if (!study)
        return;
    for (CUIInstanceBase *cell : study->GetLayoutCells()) {
        if (cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag) {
            study->SelectInstance(0, dynamic_cast<CUISeriesBase *>(cell->GetSeriesCell()), cell);
            return;
        }
    }
}

bool CMainFrameViewer::runOpen(const std::shared_ptr<OpenTask> &task, OpenKind kind)
{
    CSubFrameViewer *frame = GetSubFrame(task->screen);
    if (!frame || !m_viewerManager || task->items.empty())
        return false;
    if (frame->GetProgressElement()) {
        // One run per screen: the study list and the drop target wait for the busy flags.
        qCWarning(lcFramesViewer) << "screen" << task->screen << "is still loading; request refused";
        return false;
    }
    task->viewerManager = m_viewerManager;
    task->main = this;
    task->memoryOk = m_memoryCheck;
    if (!task->memoryOk)
        task->memoryOk = [] {
            return !ProcessObjectsExist() || theGlobal().GetMemoryStatus()->HasEnoughVirtualMemory();
        };
    // Each opened image: its further frames take their own records (the first frame had its
    // record before it was added), and the study list hears of each study read.
    // Each study once per run, however its files are ordered.
    auto announced = std::make_shared<QSet<QString>>();
    task->opened = [this, announced, kind, screen = task->screen](const _INSTANCE_ATTRIBUTE_INFO_ &record) {
        if (const CStudyManager *studies = m_viewerManager->GetStudyManager(screen)) {
            CInstance *instance = studies->FindInstance(record);
            m_reviewRecords.RestoreFrames(instance);
            NoteOpenedState(instance);
        }
        if (kind == OpenKind::Paths && m_studyRead && !record.studyInstanceUid.isEmpty()
            && !announced->contains(record.studyInstanceUid)) {
            announced->insert(record.studyInstanceUid);
            m_studyRead(record.studyInstanceUid);
        }
    };

    int total = 0;
    for (const QStringList &item : task->items)
        total += item.isEmpty() ? 0 : 1;
    auto element = std::make_unique<CMyRibbonProgressBar>(RibbonProgressHost::kViewerProgressId, 250, 22);
    element->SetRange(0, total);
    _PROGRESS_TASK_CONTEXT_ context;
    context.Task = task;
    context.NotifyWindow = frame->GetProgressReceiver();
    element->SetWork(loadItemsProc, context);
    QPointer<CMyRibbonProgressBar> progress(element.get());

    setOpenBusy(kind, true);
    ++m_openRuns;
    if (kind == OpenKind::Paths || kind == OpenKind::Studies || kind == OpenKind::Series || kind == OpenKind::Images) {
        RecordStudyCounts();
        SetViewerMode(kind == OpenKind::Paths ? task->screen : -1);
    }
    const RightButtonDrop drop;
    bool ran = false;
    if (frame->StartProgress(std::move(element))) {
        ran = true;
        // The tool in use ends: images are about to move under it.
        m_viewerManager->ForEachScreenStudy(task->screen);
        EnableFrameBars(false);
        SetStudyViewersEnabled(false);
        // The worker hands each change of the study tree over; they run here between events.
        // The end is the element's finished signal, which follows the worker's last step notice.
        bool over = false;
        const QMetaObject::Connection ended
            = connect(progress.data(), &CMyRibbonProgressBar::finished, this, [&over] { over = true; });
        RunUiStepsUntil([&] { return over || !progress; });
        disconnect(ended);
    } else {
        qCWarning(lcFramesViewer) << "the loading worker could not be started";
    }
    if (--m_openRuns == 0) {
        EnableFrameBars(true);
        SetStudyViewersEnabled(true);
    }
    // Pages and texts counted while the images arrived are counted again over all of them.
    if (GetSubFrame(task->screen))
        m_viewerManager->RefreshScreenStudies(task->screen);
    RefreshActiveStudies();
    selectShownImage(task->screen);
    if (CSubFrameViewer *still = GetSubFrame(task->screen)) {
        // The last step notice may still be on its way to the bar.
        QCoreApplication::sendPostedEvents(still->GetProgressReceiver(), 0);
        still->EndProgress();
    }
    setOpenBusy(kind, false);
    // A run cut short by the end of the program has nothing more to say: the windows are going.
    const bool ending = m_closeAfterOpen || (ProcessObjectsExist() && theGlobal().GetBusyState()->ClosingApplication);
    if (m_closeAfterOpen && m_openRuns == 0) {
        // The quit asked for during the run: honoured now that the run is over.
        m_closeAfterOpen = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    if (!ran)
        return false;
    if (ending && task->stopped)
        return task->openedCount > 0 && task->failed.isEmpty();

    for (const QString &path : task->failed)
        qCWarning(lcFramesViewer) << "not opened:" << path;
    if (task->result == -100) {
        platform::messageBox(Translate(QStringLiteral("Failed to get information.")), platform::MB_ICONWARNING, this);
        return false;
    }
    if (task->result == -1) {
        platform::messageBox(Translate(memoryMessage()), platform::MB_ICONWARNING, this);
        return false;
    }
    if (!task->failed.isEmpty()) {
        const auto why = task->failedWhy.empty() ? platform::dicom::DicomDataSet::Failure::None : task->failedWhy.front();
        platform::messageBox(DicomFileFailureMessage(task->failed.first(), why), platform::MB_ICONERROR, this);
    }
    if (task->openedCount == 0)
        return false;
    if (kind == OpenKind::SelectedFiles || kind == OpenKind::DroppedFiles) {
        // What was opened is what the screen shows, as a study opened from the list is: the
        // screen kept the study shown before, and the new one waited behind it.
        QStringList files;
        for (const QStringList &item : task->items)
            files += item;
        if (m_viewerManager)
            showImageOf(m_viewerManager->GetStudyManager(task->screen), files);
        if (CSubFrameViewer *target = GetSubFrame(task->screen)) {
            if (CUIStudyBase *study = target->GetActiveStudyView())
                study->setFocus();
            QMetaObject::invokeMethod(
                target, [target] { target->OnActivateCategory(viewermode::kFirstViewerCategory); },
                Qt::QueuedConnection);
        }
    }
    return task->failed.isEmpty();
}

bool CMainFrameViewer::OpenPathList(const QStringList &paths, int screen)
{
    if (paths.isEmpty())
        return false;
    const QStringList files = expandForRun(paths);
    if (files.isEmpty()) {
        qCWarning(lcFramesViewer) << "no DICOM file in" << paths;
        return false;
    }
    // What the screen shows already is not read again (the model would keep its image as it
    // is): a series of an open study asked for once more is only brought into view.
    auto task = std::make_shared<OpenTask>();
    task->screen = screen;
    task->sourceKind = 3;
    const QHash<QString, const CInstance *> open
        = imagesByFile(m_viewerManager ? m_viewerManager->GetStudyManager(screen) : nullptr);
    for (const QString &file : files)
        if (!open.contains(pathKey(file)))
            task->items.push_back({file});
    bool result = true;
    bool ran = false;
    if (!task->items.empty()) {
        result = runOpen(task, OpenKind::Paths);
        ran = true;
    } else if (GetSubFrame(screen)) {
        SetViewerMode(screen);
        BringToFront(false);
    }
    // A medium opened beside others shows itself: its first study becomes the current one.
    // Files of a study that was open already show the first image they gave.
    CSubFrameViewer *frame = GetSubFrame(screen);
    CUIStudyViewerManager *manager = frame ? frame->GetStudyViewerManager() : nullptr;
    const int first = GetStudyCountBeforeLoad(screen);
    if (ran && manager && first < manager->GetStudyCount()) {
        manager->SelectStudyAt(first);
        selectShownImage(screen);
    } else if (manager && m_viewerManager) {
        showImageOf(m_viewerManager->GetStudyManager(screen), files);
    }
    return result;
}

bool CMainFrameViewer::OpenDicomDirPathList(const QStringList &paths, const std::list<KDcmDirImageStateInfo> &states,
                                            int screen)
{
    if (paths.isEmpty())
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = screen;
    task->sourceKind = 4;
    task->withStates = true;
    task->states = states;
    for (const QString &file : expandForRun(paths))
        task->items.push_back({file});
    return runOpen(task, OpenKind::Paths);
}

bool CMainFrameViewer::OpenFiles()
{
    QString folder = m_config ? m_config->Config.Misc.LastOpenFolder : QString();
    if (!QFileInfo(folder).isDir())
        folder.clear();
    _APP_BUSY_STATE_ *busy = ProcessObjectsExist() ? theGlobal().GetBusyState() : nullptr;
    if (busy)
        busy->OpenDialogOpen = 1;
    const QStringList chosen = m_fileChooser ? m_fileChooser(this, folder) : defaultChooser(this, folder);
    if (busy)
        busy->OpenDialogOpen = 0;
    if (chosen.isEmpty())
        return true;
    if (m_config)
        m_config->Config.Misc.LastOpenFolder = QFileInfo(chosen.first()).absolutePath();
    auto task = std::make_shared<OpenTask>();
    task->screen = m_activeScreen;
    task->sourceKind = 1;
    for (const QString &file : chosen)
        task->items.push_back({file});
    return runOpen(task, OpenKind::SelectedFiles);
}

bool CMainFrameViewer::OpenDroppedFiles(const QStringList &paths, int screen)
{
    if (paths.isEmpty())
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = screen;
    task->sourceKind = 1;
    for (const QString &file : paths)
        task->items.push_back({file});
    return runOpen(task, OpenKind::DroppedFiles);
}

bool CMainFrameViewer::CopyStudyToScreen(const QString &studyInstanceUid, int screen)
{
    if (studyInstanceUid.isEmpty() || !m_viewerManager)
        return false;
    _INSTANCE_ATTRIBUTE_INFO_ probe;
    probe.studyInstanceUid = studyInstanceUid;
    const CStudy *source = nullptr;
    for (int s = 0; s < CStudyManager::kScreenCount && !source; ++s) {
        if (const CStudyManager *studies = m_viewerManager->GetStudyManager(s))
            source = studies->FindStudy(probe);
    }
    if (!source)
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = screen;
    task->sourceKind = 3;
    for (int j = 0; j < source->GetSeriesCount(); ++j) {
        const CSeries *series = source->GetSeriesAt(j);
        for (int k = 0; series && k < series->GetInstanceCount(); ++k) {
            const CInstance *instance = series->GetInstanceAt(k);
            if (instance && !instance->GetAttributeInfo()->filePath.isEmpty())
                task->items.push_back({instance->GetAttributeInfo()->filePath});
        }
    }
    return runOpen(task, OpenKind::Studies);
}

bool CMainFrameViewer::OpenStudies(const std::vector<KSTUDYInfoEx> &studies, const OpenRequest &request)
{
    if (studies.empty())
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = request.screen;
    task->sourceKind = 3;
    for (const KSTUDYInfoEx &study : studies) {
        const QStringList files = m_fileSource.studyFiles ? m_fileSource.studyFiles(study) : QStringList();
        if (!files.isEmpty())
            task->items.push_back(files);
    }
    if (task->items.empty()) {
        platform::messageBox(Translate(QStringLiteral("Failed to get information.")), platform::MB_ICONWARNING, this);
        return false;
    }
    return runOpen(task, OpenKind::Studies);
}

bool CMainFrameViewer::OpenSeries(const std::vector<KSERIESInfoEx> &series, int screen)
{
    if (series.empty())
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = screen;
    task->sourceKind = 3;
    for (const KSERIESInfoEx &one : series) {
        const QStringList files = m_fileSource.seriesFiles ? m_fileSource.seriesFiles(one) : QStringList();
        if (!files.isEmpty())
            task->items.push_back(files);
    }
    if (task->items.empty()) {
        platform::messageBox(Translate(QStringLiteral("Failed to get information.")), platform::MB_ICONWARNING, this);
        return false;
    }
    return runOpen(task, OpenKind::Series);
}

bool CMainFrameViewer::OpenImages(const QStringList &imageFiles, const OpenRequest &request)
{
    if (imageFiles.isEmpty())
        return false;
    auto task = std::make_shared<OpenTask>();
    task->screen = request.screen;
    task->sourceKind = 3;
    for (const QString &file : imageFiles)
        task->items.push_back({file});
    return runOpen(task, OpenKind::Images);
}
