/*
 * Drives the study list window: it reads a DICOMDIR from a drive or folder, shows the matching
 * entries as rows, and hands the files of chosen studies to the viewer through the host. Ribbon
 * inputs are pulled into m_search, which fills a search record; a worker job reads entries for it,
 * and insertEntries moves them in short slices into m_results, which owns them while the list only
 * points at them. So the list has to be cleared before entries are freed, and a running job ended
 * before a new search, a clear or a close. Commands arrive through onCommand and window messages
 * through onMessage, both reaching the same open, copy and search methods. Create has to succeed
 * before the bar, view and list can be used; several methods return quietly while those are still
 * null.
 */
#include "frames/studylist/main_frame_worklist.h"

// Qt
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>
// std
#include <algorithm>
#include <new>
#include <utility>
// Local
#include "app/frame_params.h"
#include "app/font_style.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/review_study_table.h"
#include "app/utilities.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_files.h"
#include "frames/studylist/study_list_host.h"
#include "frames/studylist/dicom_dir_search_job.h"
#include "frames/studylist/study_list_search.h"
#include "frames/studylist/studylist_log.h"
#include "model/my_viewer_manager.h"
#include "platform/clock.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/menu_spec.h"
#include "ui/my_calendar_dlg.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"
#include "ui/my_global_data.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ribbon/my_ribbon_rich_dttm_edit_ctrl.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/ribbon/ribbon_progress_host.h"
#include "ui/ui_text.h"

namespace {

// A second id for the viewer window command: OnCommandRange treats it like kViewerWindowId, and
// recordViewerButtonRect looks for it when the ribbon has no button with the first id.
constexpr int kViewerWindowAltId = 11020;

// The text is both the English message and the key given to Translate, so changing a literal at a
// call also changes what is looked up.
void showMessage(const char *text, unsigned type, QWidget *parent)
{
    platform::messageBox(Translate(QString::fromUtf8(text)), type, parent);
}

// Null when the process objects do not exist, so each caller tests the result and then skips its
// busy checks or records nothing.
_APP_BUSY_STATE_ *busyState()
{
    return ProcessObjectsExist() ? theGlobal().GetBusyState() : nullptr;
}

// The caller's settings win, then the user's configuration, then built-in defaults. The result is
// a reference that the frame keeps as a pointer, so settings passed in must outlive the frame. The
// static defaults are shared by all frames that fall through to them.
_WORKLIST_PARAM_ &settingsOrConfig(_WORKLIST_PARAM_ *settings)
{
    if (settings)
        return *settings;
    if (ProcessObjectsExist())
        return theConfigManager().GetUserParam()->Config.Worklist;
    static _WORKLIST_PARAM_ defaults;
    return defaults;
}

// The wait cursor over the program while a command runs.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs its restore. Pairing them in one
    // object keeps the stack balanced on an early return or an exception too.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// A null settings, clock or device manager is replaced by a default. Only a device manager made
// here is owned through m_ownDevices; one passed in stays the caller's and must outlive the frame.
CMainFrameWorklist::CMainFrameWorklist(StudyListHost *host, _WORKLIST_PARAM_ *settings, platform::Clock *clock,
                                       CDeviceManager *devices)
    : m_host(host)
    , m_settings(&settingsOrConfig(settings))
    , m_clock(clock ? clock : &platform::Clock::system())
    , m_ownDevices(devices ? nullptr : std::make_unique<CDeviceManager>())
    , m_devices(devices ? devices : m_ownDevices.get())
{
    setWindowTitle(FillPlaceholders(QStringLiteral("%s"), {Translate(QStringLiteral("Study List"))}));
    setObjectName(QStringLiteral("StudyListFrame"));
    // The ribbon draws the caption with its buttons: the window manager adds none of its own.
    setWindowFlag(Qt::FramelessWindowHint);
    // The rim where the frame can be sized; none while maximised.
    setContentsMargins(kSizingRim, kSizingRim, kSizingRim, kSizingRim);
    // Without tracking, Qt sends mouse moves only while a button is held, and mouseMoveEvent could
    // not change the cursor as the pointer crosses the sizing rim.
    setMouseTracking(true);
    m_search = std::make_unique<StudyListSearch>(m_settings->SearchCond, *m_clock);
    m_search->SetMessageOwner(this);
    m_countsRepaint.setSingleShot(true);
    m_countsRepaint.setInterval(kCountsRepaintMs);
    // Fires once after a run of insert slices. If new rows are to be shown, inserting is held for
    // kPaintFirstMs so that the paint gets its turn before more entries take the event loop.
    connect(&m_countsRepaint, &QTimer::timeout, this, [this] {
        CMyDcmDirListCtrl *list = GetListCtrl();
        if (!list || !list->ShowNewRows() || m_paintFirst)
            return;
        m_paintFirst = true;
        // insertEntries returns at once while m_paintFirst is set, so the flag is cleared first
        // and the call made here takes up the inserting again.
        QTimer::singleShot(kPaintFirstMs, this, [this] {
            m_paintFirst = false;
            insertEntries();
        });
    });
}

// Teardown goes from the producer to the storage: the worker ends first, then the list and the
// drive control drop their pointers, and only then are the entries freed.
CMainFrameWorklist::~CMainFrameWorklist()
{
    endSearchJob();
    storeSelectors();
    // The list lets go of the entries before they are freed.
    if (CMyDcmDirListCtrl *list = GetListCtrl())
        list->Clear();
    // The control was given the address of m_results in Create and must not keep it past this
    // point.
    if (CMyDicomDirCtrl *control = GetDicomDirCtrl())
        control->SetResultList(nullptr);
    m_results.clear();
}

// Builds the window's contents once; a repeated call after success returns true and does nothing.
// It returns false when the ribbon cannot be built, and then there is no view, so GetDicomDirCtrl
// and GetListCtrl go on returning null.
bool CMainFrameWorklist::Create()
{
    if (m_created)
        return true;
    // Tooltips are on unless a configuration exists and turns them off.
    const bool tooltips = !ProcessObjectsExist() || theConfigManager().GetUserParam()->Config.EnableTooltips != 0;
    m_bar = new CMyRibbonBar(this, true, this);
    m_bar->setObjectName(QStringLiteral("ribbonBar"));
    m_bar->SetToolTipsEnabled(tooltips);
    m_bar->SetCaptionText(windowTitle());
    setMenuWidget(m_bar);
    m_builder.SetRibbonBar(m_bar);
    // The builder gets the addresses of the frame's own four image lists, the application button
    // and the status bar before Build, which works with them.
    m_builder.SetPanelImagesA(&m_images[0]);
    m_builder.SetPanelImagesB(&m_images[1]);
    m_builder.SetPanelImagesC(&m_images[2]);
    m_builder.SetSmallImages(&m_images[3]);
    m_builder.SetApplicationButton(&m_bar->GetApplicationButton());
    m_statusBar = new CMyRibbonStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->SetCommandTarget(this);
    m_builder.SetStatusBar(m_statusBar);
    if (!m_builder.Build()) {
        qCWarning(lcStudyList) << "the study list's ribbon could not be built";
        return false;
    }
    m_view = new CViewWorklist(&m_document, this);
    m_view->setObjectName(QStringLiteral("worklistView"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_statusBar);
    setCentralWidget(central);
    m_view->OnInitialUpdate();
    CMyDicomDirCtrl *control = GetDicomDirCtrl();
    control->SetResultList(&m_results);
    // Rereads the devices each time the control asks, so a medium put in later is seen. Records
    // with a drive number of zero or less are left out.
    control->SetDriveSurvey([this] {
        refreshDrives();
        std::vector<CMyDicomDirCtrl::DriveRecord> drives;
        for (const DriveRecord &drive : m_devices->GetDriveInfoArray())
            if (drive.number > 0)
                drives.push_back({drive.root, drive.label});
        return drives;
    });
    // Sent only after the survey is installed, so that this first refresh of the drive list can
    // already call it.
    control->onCommand(CMyDicomDirCtrl::kRefreshDriveListId);
    // A drive or folder chosen in the drive list is searched at once.
    control->SetLocationChosenHandler([this] { SearchDicomDir(); });
    applyMinimumSize();
    // The dates start as the study-list options' search period gives them ("All": "*").
    const _STUDY_LIST_OPTIONS_ &options = m_settings->StudyListOptions;
    // An index outside the list of periods gives value()'s default instead of an access out of
    // range.
    m_search->ApplySearchPeriod(options.SearchPeriods.value(options.SearchPeriodIndex));
    // The dates were set in m_search only; this brings them, the selectors and the value boxes to
    // the ribbon.
    pushInputs();
    m_created = true;
    // Posted rather than sent, so the source is set once control is back in the event loop and
    // Create has returned. The 1 tells onMessage to switch the view, where 0 would switch the
    // ribbon category.
    platform::postMessage(this, {kMsgActivateSource, quintptr(m_activeSource), 1});
    return true;
}

void CMainFrameWorklist::refreshDrives()
{
    m_devices->Refresh();
}

// 640 by 480 applies only without process objects; otherwise the configured size is taken as it
// is.
void CMainFrameWorklist::applyMinimumSize()
{
    QSize minimum(640, 480);
    if (ProcessObjectsExist()) {
        const auto &size = theConfigManager().GetUserParam()->Config.MinTrackSize;
        minimum = QSize(size.Width, size.Height);
    }
    setMinimumSize(minimum);
}

// Null until Create has made the view, so callers that may run earlier test it. GetListCtrl passes
// the same null on.
CMyDicomDirCtrl *CMainFrameWorklist::GetDicomDirCtrl() const
{
    return m_view ? m_view->GetDicomDirCtrl() : nullptr;
}

CMyDcmDirListCtrl *CMainFrameWorklist::GetListCtrl() const
{
    CMyDicomDirCtrl *control = GetDicomDirCtrl();
    return control ? control->GetListCtrl() : nullptr;
}

// Turns a program argument into a place to read. A folder gives itself and a file named DICOMDIR,
// in any letter case, gives its folder; another existing file goes to dicomFile. A path that does
// not exist gives nothing and is treated like no argument.
StudyListStart ResolveStudyListStart(const QString &argument, const CDeviceManager &drives)
{
    StudyListStart start;
    if (!argument.isEmpty()) {
        const QFileInfo info(argument);
        if (info.isDir())
            start.userFolder = info.absoluteFilePath();
        else if (info.isFile() && info.fileName().compare(QStringLiteral("DICOMDIR"), Qt::CaseInsensitive) == 0)
            start.userFolder = info.absolutePath();
        else if (info.isFile())
            start.dicomFile = info.absoluteFilePath();
        // Only a folder settles the start. A plain file goes on to the lookup below, so one result
        // can hold both a file to open and a medium to list.
        if (!start.userFolder.isEmpty())
            return start;
    }
    // A removable medium is looked for only when a reader in its default state finds no DICOMDIR
    // files, so those take precedence.
    DicomDirReader programParent;
    if (programParent.GetDicomDirFiles().isEmpty())
        start.location = FindRemovableDicomDirRoot(drives);
    return start;
}

// A user folder wins over a location when both are set. The file path is passed back for the
// caller to open, and this method makes no search call itself.
QString CMainFrameWorklist::ApplyStart(const StudyListStart &start)
{
    if (CMyDicomDirCtrl *control = GetDicomDirCtrl()) {
        if (!start.userFolder.isEmpty())
            control->AddUserFolder(start.userFolder);
        else if (!start.location.isEmpty())
            control->SetLocation(start.location);
    }
    return start.dicomFile;
}

// ---------------------------------------------------------------------------------------
// Search inputs

void CMainFrameWorklist::pullInputs()
{
    // The ribbon holds what the user typed and m_search holds what a search uses. Methods that
    // change m_search and then call pushInputs pull first, or the push would overwrite unsaved
    // typing with older text.
    if (!m_bar)
        return;
    for (int row = 0; row < StudyListSearch::kRowCount; ++row)
        if (auto *box = dynamic_cast<CMyRibbonComboBox *>(m_bar->FindByID(StudyListSearch::kValueBoxIds[row], false)))
            m_search->SetValueText(row, box->GetEditText());
    // An edit that has a window is read from that window, so text still being typed counts; the
    // element's own text is used only without one.
    for (int id : {StudyListSearch::kStartDateId, StudyListSearch::kEndDateId})
        if (auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(id, false)))
            m_search->SetDateText(id, edit->EditWindow() ? edit->EditWindow()->text() : edit->GetEditText());
}

// Copies m_search to the ribbon, the reverse of pullInputs. Each control is compared first and
// left alone when it already agrees.
void CMainFrameWorklist::pushInputs()
{
    if (!m_bar)
        return;
    // Only what changed: a repaint of the whole ribbon on every search is a stall of its own.
    bool changed = false;
    for (int row = 0; row < StudyListSearch::kRowCount; ++row) {
        if (auto *selector
            = dynamic_cast<CMyRibbonComboBox *>(m_bar->FindByID(StudyListSearch::kSelectorIds[row], false)))
            if (selector->GetCurSel() != m_search->Selector(row)) {
                changed = true;
                if (!selector->SelectItem(m_search->Selector(row))) {
                    // No field: the selector shows none.
                    selector->RemoveAllItems();
                    for (const QString &name : m_builder.SearchFieldNames())
                        selector->AddItem(name);
                }
            }
        auto *box = dynamic_cast<CMyRibbonComboBox *>(m_bar->FindByID(StudyListSearch::kValueBoxIds[row], false));
        if (!box)
            continue;
        const StudyListSearch::ValueBox &values = m_search->ValueBoxOf(row);
        // The counts are compared before the items, and the loop stops at the first difference, so
        // it never reads past the shorter list.
        bool sameItems = box->GetCount() == values.items.size();
        for (int i = 0; sameItems && i < box->GetCount(); ++i)
            sameItems = box->GetItem(i) == values.items[i];
        if (!sameItems) {
            box->RemoveAllItems();
            for (const QString &item : values.items)
                box->AddItem(item);
        }
        if (box->IsReadOnly() != values.readOnly)
            box->SetReadOnly(values.readOnly);
        // The text is set again whenever the items were rebuilt, even if it reads the same,
        // because emptying the box may have touched it.
        if (!sameItems || box->GetEditText() != values.text) {
            box->SetEditText(values.text);
            changed = true;
        }
    }
    for (int id : {StudyListSearch::kStartDateId, StudyListSearch::kEndDateId})
        if (auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(id, false)))
            if (edit->GetEditText() != m_search->DateText(id)) {
                edit->SetEditText(m_search->DateText(id));
                changed = true;
            }
    if (changed)
        m_bar->update();
}

// Gives the search what it needs from the window without knowing the window. The hooks capture
// this, so they must not be kept longer than the frame.
StudyListSearch::Hooks CMainFrameWorklist::searchHooks()
{
    StudyListSearch::Hooks hooks;
    hooks.clearList = [this] {
        if (CMyDcmDirListCtrl *list = GetListCtrl())
            list->Clear();
    };
    // Without a host no study counts as loaded.
    hooks.isStudyLoaded
        = [this](const QString &uid) { return m_host && m_host->ViewerManager().IsStudyLoaded(uid) != 0; };
    hooks.focusDateEdit = [this](int id) {
        if (auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(id, false)))
            edit->SetEditFocus();
    };
    return hooks;
}

// Starts a search and returns 1 once the worker is started, or 0 when there is no drive control or
// BeginSearch declines. The results come later through insertEntries, so the list is still empty
// when this returns.
int CMainFrameWorklist::SearchDicomDir()
{
    // Any search meets the wait for the first paint.
    m_searchAfterPaint = false;
    // Cleared for every search; startFirstSearch sets it again after this method has returned, so
    // only that search can be quiet.
    m_searchQuiet = false;
    CMyDicomDirCtrl *control = GetDicomDirCtrl();
    if (!control)
        return 0;
    pullInputs();
    const StudyListSearch::Hooks hooks = searchHooks();
    CMyDicomItemEx record;
    const int begun = m_search->BeginSearch(record, hooks);
    // Done before the result is looked at, so changes BeginSearch made to the inputs show even
    // when no search follows.
    pushInputs();
    if (!begun)
        return 0;
    // A new search ends the one running; the list starts again. The entries of the last
    // search (a million on a large medium) and the list's rows of them go with the new search's
    // worker, which frees them before it reads: freed here they would hold the window.
    endSearchJob();
    // Holds whatever the list released without naming its type; the job becomes its last holder
    // and can free it off the window's thread.
    std::shared_ptr<void> rows;
    if (CMyDcmDirListCtrl *list = GetListCtrl())
        rows = list->Clear();
    DicomItemList previous = std::move(m_results);
    // A moved-from container is valid but its contents are not specified, so it is cleared before
    // new entries are added.
    m_results.clear();
    m_search->ClearStudyList(0, m_results, hooks);
    const DicomDirReader &reader = control->GetReader();
    // The chosen location is read if there is one, otherwise the root of the medium.
    const QString location = reader.GetLocation().isEmpty() ? reader.GetMediaRoot() : reader.GetLocation();
    m_job = std::make_unique<DicomDirSearchJob>(location, &record, std::move(previous), std::move(rows));
    // Both signals lead to insertEntries, because finished means only that reading is over:
    // entries may still be queued, and the search ends once they are taken. The connections and
    // the progress bar are in place before Start, so no early signal is lost.
    connect(m_job.get(), &DicomDirSearchJob::entriesReady, this, &CMainFrameWorklist::insertEntries);
    connect(m_job.get(), &DicomDirSearchJob::finished, this, &CMainFrameWorklist::insertEntries);
    connect(m_job.get(), &DicomDirSearchJob::progressed, this, &CMainFrameWorklist::setSearchProgress);
    showSearchProgress(true);
    m_job->Start();
    return 1;
}

// Puts the first search off until the window has painted, so the user sees the window before the
// reading starts. A window already painted, or not visible at all, searches at once.
void CMainFrameWorklist::SearchAfterFirstPaint(bool quietWhenNothingFound)
{
    m_firstSearchQuiet = quietWhenNothingFound;
    if (m_painted || !isVisible()) {
        startFirstSearch();
        return;
    }
    m_searchAfterPaint = true;
    // A window the desktop never lets paint (kept covered) still reads its medium.
    QTimer::singleShot(kFirstPaintWaitMs, this, &CMainFrameWorklist::searchAwaitingPaint);
}

// Reached from both notePaint and the timeout. The first to come starts the search, which clears
// the flag, and the later one then does nothing.
void CMainFrameWorklist::searchAwaitingPaint()
{
    if (m_searchAfterPaint)
        startFirstSearch();
}

// The quiet wish is taken and reset in one step, so it cannot leak into a later search when this
// one does not start.
void CMainFrameWorklist::startFirstSearch()
{
    const bool quiet = std::exchange(m_firstSearchQuiet, false);
    if (SearchDicomDir())
        m_searchQuiet = quiet;
}

// Only asks the worker to stop. The job stays, entries it has already queued are still inserted,
// and finishSearch then skips the closing step of a complete search.
void CMainFrameWorklist::StopSearch()
{
    if (m_job)
        m_job->Stop();
}

// Moves entries from the worker's queue to m_results and the list for up to kInsertSliceNs, then
// lets the event loop run. It is called by the job's signals, by its own timer and at the end of
// the paint pause, so it has to cope with calls when nothing is waiting.
void CMainFrameWorklist::insertEntries()
{
    m_insertPending = false;
    // The wait ends with a call of its own.
    if (!m_job || m_paintFirst)
        return;
    CMyDcmDirListCtrl *list = GetListCtrl();
    QElapsedTimer slice;
    slice.start();
    std::vector<std::unique_ptr<CMyDicomItemEx>> taken;
    bool busy = false;
    bool emptied = false;
    // A slice of a few milliseconds, then the events that came meanwhile.
    do {
        taken.clear();
        // The time is checked between chunks, so a slice can overrun by at most the work of 64
        // entries.
        constexpr std::size_t chunk = 64;
        const std::size_t moved = m_job->TakeEntries(taken, chunk, &busy);
        for (auto &entry : taken) {
            CMyDicomItemEx *kept = entry.get();
            // Only study rows carry the read mark here. It starts as 1 if the viewer already holds
            // the study, and as 0 for an empty UID or without a host.
            if (kept->level == CMyDicomItemEx::LevelStudy) {
                const QString uid = kept->info.studyInstanceUid;
                kept->readMark = !uid.isEmpty() && m_host && m_host->ViewerManager().IsStudyLoaded(uid) != 0 ? 1 : 0;
            }
            // The raw pointer was taken before the move and stays good because m_results now owns
            // the entry. The list must get it only after that.
            AppendDicomItem(m_results, std::move(entry));
            if (list)
                list->AddItem(kept, true);
        }
        // A short chunk means the queue ran dry: 40 of 64 with the queue not busy is empty, a full
        // 64 may have more behind it. When busy, a short count proves nothing.
        emptied = !busy && moved < chunk;
        if (busy || emptied)
            break;
    } while (slice.nsecsElapsed() < kInsertSliceNs);
    // The rows shown count the images that came under them: repainted once a frame, not after
    // every slice, which would spend as long painting as inserting.
    if (list && !m_countsRepaint.isActive())
        m_countsRepaint.start();
    // HasEntries is asked after IsDone because the worker may have queued its last entries after
    // the take above. Without it those entries would be lost when the job is let go.
    if (emptied && m_job->IsDone() && !m_job->HasEntries()) {
        finishSearch();
        return;
    }
    // What gets past this is a busy queue, a slice that used up its time, or a finished job with
    // entries left. None of these is sure to bring another signal, so a timer is needed.
    if (m_insertPending || (emptied && !m_job->IsDone()))
        return; // entriesReady (or finished) tells of the next ones
    // One timer at a time: further signals before it fires do not stack up more calls.
    m_insertPending = true;
    // The worker is handing entries over: look again a moment later rather than spin.
    QTimer::singleShot(busy ? 1 : 0, this, &CMainFrameWorklist::insertEntries);
}

// Needs a job and is called only by insertEntries after the queue is drained. It takes what it
// needs from the job, lets it go, and leaves the closing step to run when the list is sorted.
void CMainFrameWorklist::finishSearch()
{
    DicomDirSearchJob *job = m_job.release();
    // No late signal of this job may call insertEntries, which could by then be working for a
    // newer job.
    job->disconnect(this);
    const QStringList errors = job->ReadErrors();
    const bool stopped = job->IsStopRequested();
    // Its signal may be on the way up the stack: the job goes once it has returned.
    job->deleteLater();
    showSearchProgress(false);
    // Marks that the closing step is still due. endSearchJob clears it, which cancels the step
    // even though the job itself is already gone.
    m_ending = true;
    const bool quiet = std::exchange(m_searchQuiet, false);
    // Errors and flags are captured by value, because the job may be deleted and m_searchQuiet
    // changed before the list calls this.
    const auto end = [this, errors, stopped, quiet] {
        // A search, Clear or close since has ended this one.
        if (!m_ending)
            return;
        m_ending = false;
        // Read errors are reported even after a stop. Without errors, a stopped search and a quiet
        // one that found nothing end without EndSearch. searchFinished is emitted in each of these
        // cases.
        if (!errors.isEmpty())
            platform::messageBox(Translate(QStringLiteral("The DICOMDIR could not be read to its end.")) + u'\n'
                                     + errors.join(u'\n'),
                                 platform::MB_OK | platform::MB_ICONWARNING, this);
        else if (!stopped && !(quiet && m_results.empty()))
            m_search->EndSearch(m_results);
        emit searchFinished();
    };
    CMyDcmDirListCtrl *list = GetListCtrl();
    // With no list there is nothing to sort, so the closing step runs directly.
    if (!list) {
        end();
        return;
    }
    // Sorted and fitted a few milliseconds at a time: on a list of thousands of studies that
    // work in one piece would hold the window for several frames.
    list->SelectTopItem();
    list->FinishFill(end);
}

// Drops the running search without reporting it; unlike StopSearch, entries still queued are
// discarded. It may be called at any time, and with no job it still cancels a closing step that
// waits on the list.
void CMainFrameWorklist::endSearchJob()
{
    m_ending = false;
    if (!m_job)
        return;
    // Disconnected before the wait, so nothing the worker signals while ending is acted upon.
    m_job->disconnect(this);
    // Stops the worker and waits for it: it ends at its next record.
    m_job.reset();
    m_insertPending = false;
    showSearchProgress(false);
}

// The bar's presence in the status bar is the state itself, so repeated calls with the same value
// change nothing and cannot add a second bar.
void CMainFrameWorklist::showSearchProgress(bool shown)
{
    if (!m_statusBar)
        return;
    const bool present = m_statusBar->FindElement(RibbonProgressHost::kListProgressId) != nullptr;
    if (shown == present)
        return;
    if (shown) {
        auto progress = std::make_unique<CMyRibbonProgressBar>(RibbonProgressHost::kListProgressId, 150, 16);
        progress->SetRange(0, 100);
        m_statusBar->AddDynamicElement(std::move(progress));
        m_statusBar->AddDynamicElement(
            std::make_unique<CMyRibbonStatusBarPane>(RibbonProgressHost::kListStopId,
                                                     TranslateUiText(QStringLiteral("Stop"))));
    } else {
        m_statusBar->RemoveElement(RibbonProgressHost::kListStopId);
        m_statusBar->RemoveElement(RibbonProgressHost::kListProgressId);
    }
    m_statusBar->RecalcLayout();
    m_statusBar->update();
}

// Rounds to the nearest whole percent and clamps: 0.426 gives int(43.1), so 43, and a fraction of
// 1.2 gives 100. With the bar already removed the call has no effect.
void CMainFrameWorklist::setSearchProgress(double fraction)
{
    if (!m_statusBar)
        return;
    if (auto *progress
        = dynamic_cast<CMyRibbonProgressBar *>(m_statusBar->FindElement(RibbonProgressHost::kListProgressId)))
        progress->SetPos(std::clamp(int(fraction * 100.0 + 0.5), 0, 100), true);
}

// The job ends first, or its next slice would put rows back into the list just cleared. The inputs
// are pulled so that the push afterwards keeps what was typed.
void CMainFrameWorklist::ClearStudyList(int flag)
{
    endSearchJob();
    pullInputs();
    m_search->ClearStudyList(flag, m_results, searchHooks());
    pushInputs();
}

// Nothing is pulled here: typed text is meant to go, and the push replaces it with the reset
// conditions.
void CMainFrameWorklist::ResetSearchConditions()
{
    m_search->ResetSearchConditions();
    pushInputs();
}

// Called when a field selector changes. Typed values are saved before the boxes are refilled for
// the new field; an id that is no combo box of the ribbon returns 0.
int CMainFrameWorklist::UpdateConditionValueBox(int selectorId)
{
    auto *selector = m_bar ? dynamic_cast<CMyRibbonComboBox *>(m_bar->FindByID(selectorId, false)) : nullptr;
    if (!selector)
        return 0;
    pullInputs();
    const int result = m_search->UpdateConditionValueBox(selectorId, selector->GetCurSel());
    pushInputs();
    return result;
}

void CMainFrameWorklist::storeSelectors()
{
    if (m_search)
        m_search->StoreSelectors();
}

// ---------------------------------------------------------------------------------------
// Opening and marks

bool CMainFrameWorklist::openingRefused(bool checkPreviews)
{
    // The checks run in a fixed order and the first that fails shows its message and refuses, so
    // the user gets one message at a time. Without process objects the two busy checks are left
    // out.
    if (!CMemoryStatus::IsEnough(m_search->ProbeMemory())) {
        showMessage("Not enough memory.\r\nPlease close some open exams or reselect fewer images and try again.",
                    platform::MB_OK | platform::MB_ICONWARNING, this);
        return true;
    }
    if (checkPreviews && m_host && m_host->IsPreviewLoading()) {
        showMessage("Please wait while preview images are loading.", platform::MB_OK | platform::MB_ICONWARNING, this);
        return true;
    }
    const _APP_BUSY_STATE_ *busy = busyState();
    if (busy && !busy->IsNoModalOpen()) {
        showMessage("Can't continue. Please close window first.", platform::MB_OK | platform::MB_ICONWARNING, this);
        return true;
    }
    if (busy && busy->IsLoading()) {
        showMessage("Now Loading...\r\nStop loading or Try later.", platform::MB_OK | platform::MB_ICONWARNING, this);
        return true;
    }
    return false;
}

// Opens what is selected in the list, reached by double click and by the view command. It returns
// 1 when the files were handed over and 0 when refused, with nothing selected or on an exception.
int CMainFrameWorklist::OpenSelectedStudies()
{
    if (openingRefused(false))
        return 0;
    // Collecting paths for a large selection can run out of memory. Exceptions are stopped here
    // because Qt does not support them passing through its event loop.
    try {
        CMyDcmDirListCtrl *list = GetListCtrl();
        if (!list || !list->HasSelection()) {
            showMessage("No selected item.", platform::MB_OK | platform::MB_ICONWARNING, this);
            return 0;
        }
        // Files of the selected entries, each once by what its path resolves to.
        return handOverFiles(SelectedImageFiles(m_results));
    } catch (const std::bad_alloc &) {
        showMessage("Not enough memory.\r\nPlease close some open exams or reselect fewer images and try again.",
                    platform::MB_OK | platform::MB_ICONWARNING, this);
    } catch (...) {
        showMessage("An unknown error has occurred.", platform::MB_OK | platform::MB_ICONERROR, this);
    }
    return 0;
}

// The list is taken by value because missing files are removed from it. Files that remain are
// still opened when some are gone; only when none is left is the user told.
int CMainFrameWorklist::handOverFiles(QStringList files)
{
    if (files.isEmpty() || !m_host)
        return 0;
    // A medium taken out since the search leaves nothing to open.
    files.removeIf([](const QString &file) { return !QFileInfo::exists(file); });
    if (files.isEmpty()) {
        showMessage("Study not found.", platform::MB_OK | platform::MB_ICONINFORMATION, this);
        return 0;
    }
    // The host is asked to open only if the viewer manager reports a nonzero result for the list.
    // The method returns 1 either way, meaning that files were handed over.
    if (m_host->ViewerManager().SetFileList(files))
        m_host->RequestOpenPendingFiles();
    if (_APP_BUSY_STATE_ *busy = busyState())
        busy->LoadingOpenedFiles = 0;
    return 1;
}

// Rebuilds the list of studies from m_results in their order there. It refers to a member that the
// next call clears, so callers must not hold the reference or its elements across another call.
const std::vector<KSTUDYInfo> &CMainFrameWorklist::GetOpenStudyList()
{
    m_openStudies.clear();
    for (const auto &entry : m_results) {
        // The same filter as in studyNumbered, so every number given out here can be found again
        // there.
        if (entry->level != CMyDicomItemEx::LevelStudy || entry->info.studyInstanceUid.toString().isEmpty())
            continue;
        KSTUDYInfo study;
        study.Keys[0] = ReviewKeyFromUid(entry->info.studyInstanceUid);
        study.Names = {entry->info.patientName, entry->info.patientId};
        study.Texts1[3] = entry->info.studyInstanceUid;
        study.StudyDateTime = entry->info.studyDateTime;
        // The modality comes from the first series whose parent is this very entry. Each study
        // scans all results again, so the cost grows with studies times entries.
        const auto series = std::find_if(m_results.begin(), m_results.end(), [&](const auto &other) {
            return other->level == CMyDicomItemEx::LevelSeries && other->parent == entry.get();
        });
        if (series != m_results.end())
            study.Texts3[0] = (*series)->info.modality;
        m_openStudies.push_back(std::move(study));
    }
    return m_openStudies;
}

// Turns a number from GetOpenStudyList back into its entry by deriving the key from each UID
// again. The first match wins, and the pointer is good only while m_results keeps the entry.
const CMyDicomItemEx *CMainFrameWorklist::studyNumbered(int number) const
{
    for (const auto &entry : m_results)
        if (entry->level == CMyDicomItemEx::LevelStudy && !entry->info.studyInstanceUid.toString().isEmpty()
            && ReviewKeyFromUid(entry->info.studyInstanceUid) == number)
            return entry.get();
    return nullptr;
}

// Opens the study before (step -1) or after (step 1) the numbered one, in the order of the results
// rather than any order the list is sorted in.
int CMainFrameWorklist::openNeighbourStudy(int number, int step)
{
    const std::vector<KSTUDYInfo> &studies = GetOpenStudyList();
    const auto current
        = std::find_if(studies.begin(), studies.end(), [&](const KSTUDYInfo &s) { return s.Keys[0] == number; });
    // With three studies, step -1 from index 0 gives -1 and step 1 from index 2 gives 3; both end
    // in the message, as does a number that is not in the list. Signed arithmetic keeps -1 from
    // wrapping.
    const long at = current == studies.end() ? -1 : long(current - studies.begin()) + step;
    if (current == studies.end() || at < 0 || at >= long(studies.size())) {
        // The viewer asked: the answer shows over the window the user works in, not over this
        // list behind it.
        showMessage("No more study.", platform::MB_OK | platform::MB_ICONINFORMATION, nullptr);
        return 0;
    }
    return openStudyNumbers({studies[std::size_t(at)].Keys[0]});
}

// Marks the first study entry with this UID and stops. An unknown or empty UID changes nothing.
void CMainFrameWorklist::setReadMark(const QString &studyInstanceUid, int mark)
{
    if (studyInstanceUid.isEmpty())
        return;
    for (const auto &entry : m_results) {
        if (entry->level == CMyDicomItemEx::LevelStudy && entry->info.studyInstanceUid == studyInstanceUid) {
            entry->readMark = mark;
            // The mark is set on the entry directly, which the tree does not notice, so its
            // viewport is told to repaint.
            if (CMyDcmDirListCtrl *list = GetListCtrl(); list && list->GetTreeCtrl())
                list->GetTreeCtrl()->viewport()->update();
            return;
        }
    }
}

void CMainFrameWorklist::NotifyStudyRead(const QString &studyInstanceUid)
{
    setReadMark(studyInstanceUid, 1);
}

void CMainFrameWorklist::NotifyStudyUnread(const QString &studyInstanceUid)
{
    setReadMark(studyInstanceUid, 0);
}

// The queued call runs in the frame's thread with its own copy of the UID. The frame is also the
// context object, so Qt drops the call if the frame is destroyed before it is delivered.
void CMainFrameWorklist::PostStudyMark(CMainFrameWorklist *frame, const QString &studyInstanceUid, bool read)
{
    if (!frame)
        return;
    QMetaObject::invokeMethod(
        frame, [frame, uid = studyInstanceUid, read] { frame->setReadMark(uid, read ? 1 : 0); }, Qt::QueuedConnection);
}

// Unlike OpenSelectedStudies, this also refuses while previews load. Unknown numbers are skipped
// and the message comes only if no files are found at all; a number given twice adds its files
// twice, which UniqueFilePaths reduces again.
int CMainFrameWorklist::openStudyNumbers(const std::vector<int> &numbers)
{
    if (numbers.empty())
        return 0;
    if (openingRefused(true))
        return 0;
    QStringList files;
    for (const int number : numbers)
        if (const CMyDicomItemEx *study = studyNumbered(number))
            files += FilesOfEntry(m_results, *study);
    if (files.isEmpty()) {
        showMessage("No selected study.", platform::MB_OK | platform::MB_ICONWARNING, this);
        return 0;
    }
    return handOverFiles(UniqueFilePaths(files));
}

// ---------------------------------------------------------------------------------------
// Commands

int CMainFrameWorklist::CopySelectedImages()
{
    CMyDicomDirCtrl *control = GetDicomDirCtrl();
    if (!control)
        return 0;
    // The leading :: is needed: without it the name would find this member instead of the free
    // function that does the copying.
    return ::CopySelectedImages(m_results, control->GetMediaRoot(), this, m_chooseCopyFolder, m_copyJobFactory);
}

// Shows nothing and returns false when no entry is selected, since the menu's one command works on
// the selection. The position is in screen coordinates.
bool CMainFrameWorklist::ShowStudyListMenu(QPoint global)
{
    const bool anySelected
        = std::any_of(m_results.begin(), m_results.end(), [](const auto &entry) { return entry->selected != 0; });
    if (!anySelected)
        return false;
    MenuSpec menu;
    menu.AppendItem(CStudyListRibbonBuilder::kCopyId, Translate(QStringLiteral("Copy Selected Image(s) to ...")));
    return GetMyContextMenuManager().ShowPopupMenu(menu, global.x(), global.y(), this) != nullptr;
}

// Carries out a command by its id, whether it came through onCommand or from the F2 key. An id
// with no case here is ignored.
void CMainFrameWorklist::OnCommandRange(int id)
{
    switch (id) {
    case CStudyListRibbonBuilder::kPresetsId:
        if (m_host)
            m_host->ShowPresets(this);
        break;
    case CStudyListRibbonBuilder::kExitId:
        // Queued so that the ribbon code that sent the command has returned before the window
        // starts to close.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    case CStudyListRibbonBuilder::kViewerWindowId:
    case kViewerWindowAltId:
        ShowViewerWindow();
        break;
    case StudyListSearch::kSelectorIds[0]:
    case StudyListSearch::kSelectorIds[1]:
    case StudyListSearch::kSelectorIds[2]:
        UpdateConditionValueBox(id);
        break;
    case StudyListSearch::kStartCalendarId:
    case StudyListSearch::kEndCalendarId: {
        const int dateId
            = id == StudyListSearch::kStartCalendarId ? StudyListSearch::kStartDateId : StudyListSearch::kEndDateId;
        // The push after the dialog rewrites every input, so what was typed in the others is saved
        // first.
        pullInputs();
        auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(dateId, false));
        CMyCalendarDlg calendar(edit && edit->EditWindow() ? static_cast<QWidget *>(edit->EditWindow()) : this);
        calendar.SetDate(m_search->CalendarDate(dateId));
        // Any other way of leaving the dialog keeps the date as it was.
        if (calendar.DoModal() == platform::IDOK) {
            m_search->SetDateText(dateId, calendar.GetDateText());
            pushInputs();
        }
        break;
    }
    case StudyListSearch::kTodayId:
    case StudyListSearch::kWeekId:
    case StudyListSearch::kMonthId:
        pullInputs();
        m_search->ApplyQuickRange(id);
        // The push must come before the search: SearchDicomDir reads the ribbon back first, and
        // would otherwise replace the new range with the old dates.
        pushInputs();
        SearchDicomDir();
        break;
    case StudyListSearch::kSearchId:
        SearchDicomDir();
        break;
    case RibbonProgressHost::kListStopId:
        StopSearch();
        break;
    case StudyListSearch::kClearId: {
        WaitCursor wait;
        ClearStudyList(1);
        break;
    }
    case StudyListSearch::kResetId: {
        WaitCursor wait;
        ResetSearchConditions();
        break;
    }
    case CStudyListRibbonBuilder::kViewId:
        OpenSelectedStudies();
        break;
    case CStudyListRibbonBuilder::kCopyId:
        CopySelectedImages();
        break;
    default:
        break;
    }
}

// Returns true when the frame has dealt with the id. Value boxes and date edits count as commands
// only while the DICOMDIR source is active.
bool CMainFrameWorklist::onCommand(int id)
{
    // Typing into a value box or a date edit ends in its command: a search, unless the box is
    // the read-only Patient Sex choice.
    if (m_activeSource == CViewWorklist::kDicomDirSource) {
        for (int row = 0; row < StudyListSearch::kRowCount; ++row)
            if (id == StudyListSearch::kValueBoxIds[row]) {
                pullInputs();
                if (m_search->ValueBoxOf(row).searchOnCommand && !m_search->ValueBoxOf(row).readOnly)
                    SearchDicomDir();
                // The id counts as handled even when the box asks for no search, so it does not go
                // on to OnCommandRange.
                return true;
            }
        if (id == StudyListSearch::kStartDateId || id == StudyListSearch::kEndDateId) {
            SearchDicomDir();
            return true;
        }
    }
    // The frame claims 10000 to 30000, both included: 9999 is passed over, while 11020 goes to
    // OnCommandRange. An id in the range is reported as handled even if no case matches it.
    if (id < 10000 || id > 30000)
        return false;
    OnCommandRange(id);
    return true;
}

// Uses the same id range as onCommand, so each command claimed there is enabled here, apart from
// presets when the host has none.
bool CMainFrameWorklist::updateCommand(int id, platform::CommandState &state)
{
    if (id < 10000 || id > 30000)
        return false;
    state.enabled = true;
    if (id == CStudyListRibbonBuilder::kPresetsId && !(m_host && m_host->HasPresets())) {
        state.enabled = false;
        state.disabledReason = Translate(QStringLiteral("This dialog is not available in this version."));
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Frame behaviour

void CMainFrameWorklist::ShowViewerWindow()
{
    if (m_host)
        m_host->ShowViewerWindow();
    const _APP_BUSY_STATE_ *busy = busyState();
    int x = 0, y = 0;
    // Moves the pointer to the place SwitchCursorTarget works out from the two recorded
    // rectangles. StudyListRect is kept current by recordViewerButtonRect; if no target results,
    // the pointer stays.
    if (busy && _APP_BUSY_STATE_::SwitchCursorTarget(busy->StudyListRect, busy->ViewerRect, &x, &y))
        CursorService::instance().moveTo(QPoint(x, y));
}

// A window is maximised on the screen it is on, so one whose centre lies off the monitor found for
// it is first moved to that monitor's corner.
void CMainFrameWorklist::ShowMaximizedOnNearestMonitor(bool activate)
{
    const QRect monitor = CursorService::instance().monitorAt(frameGeometry().center());
    if (!monitor.isEmpty() && !monitor.contains(frameGeometry().center()))
        move(monitor.topLeft());
    if (!activate) {
        // An activation asked for before the window is on the screen is carried out once it is
        // there, which can be after the window meant to be in front has been raised.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        showMaximized();
        // Reset at once, so a later show of the window activates it as usual.
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        return;
    }
    showMaximized();
    raise();
    activateWindow();
}

// Keeps the screen rectangle of the viewer window button in the busy state, where ShowViewerWindow
// uses it. It has to run again after each move, resize or ribbon layout, because the rectangle is
// in screen coordinates.
void CMainFrameWorklist::recordViewerButtonRect()
{
    _APP_BUSY_STATE_ *busy = busyState();
    if (!busy || !m_bar)
        return;
    CMyRibbonBaseElement *button = m_bar->FindByID(CStudyListRibbonBuilder::kViewerWindowId, true, true);
    if (!button)
        button = m_bar->FindByID(kViewerWindowAltId, true, true);
    if (!button || !dynamic_cast<CMyRibbonButton *>(button))
        return;
    const QPoint origin = m_bar->mapToGlobal(QPoint(0, 0));
    const QRect rect = button->GetRect().translated(origin);
    // A bar that starts left of x = 0, or a button with no area, is recorded as an empty rectangle
    // rather than leaving the last one in place.
    if (origin.x() < 0 || rect.isEmpty()) {
        busy->StudyListRect = {};
        return;
    }
    // QRect's right() and bottom() name the last pixel inside, while the record holds the edge
    // after it: a button at 100 that is 40 wide has right() 139 and is stored as 140.
    busy->StudyListRect = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Moves from the focused search input to the next in the builder's order. It returns false when
// another category is active or none of the inputs has the focus, and the caller then uses Qt's
// own order.
bool CMainFrameWorklist::MoveFocusToNextInput()
{
    if (!m_bar || !m_bar->GetActiveCategory())
        return false;
    const int key = m_bar->GetActiveCategory()->GetKey();
    if (key != 10800 && key != 10801 && key != CStudyListRibbonBuilder::kCategoryKey)
        return false;
    const std::vector<CMyRibbonBaseElement *> &order = m_builder.InputFocusList();
    const auto focused = [](CMyRibbonBaseElement *element) {
        if (auto *box = dynamic_cast<CMyRibbonComboBox *>(element))
            return box->HasEditFocus();
        if (auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(element))
            return edit->EditWindow() && edit->EditWindow()->hasFocus();
        return false;
    };
    const auto current = std::find_if(order.begin(), order.end(), focused);
    if (current == order.end())
        return false;
    // The last input is followed by the first, so the focus goes round. The order cannot be empty
    // here, since a focused element was found in it.
    CMyRibbonBaseElement *next = std::next(current) == order.end() ? order.front() : *std::next(current);
    if (auto *box = dynamic_cast<CMyRibbonComboBox *>(next)) {
        box->SetEditFocus();
        // A read-only box takes no typing, so its list is opened to choose from.
        if (box->IsReadOnly())
            box->DropDownList();
    } else if (auto *edit = dynamic_cast<CMyRibbonDttmEdit *>(next)) {
        edit->SetEditFocus();
    }
    return true;
}

int CMainFrameWorklist::ApplyListFont(const _FONT_STYLE_ *style)
{
    CMyDcmDirListCtrl *list = GetListCtrl();
    if (!style || !list)
        return 0;
    // A style without a face is the default: the list takes the interface's fonts again.
    if (style->FontName.trimmed().isEmpty())
        list->CreateFonts();
    else
        list->SetListFont(style->FontName, style->FontSize);
    // Headers that are as wide as their names are so in the new font too.
    list->ResetColumns(0, list->GetLevel());
    return 1;
}

void CMainFrameWorklist::ApplyListColor()
{
    if (CMyDcmDirListCtrl *list = GetListCtrl())
        list->SetListColor(GetGlobalData().clrBarFace);
}

// The toolbar is made anew, so the drive combo is filled again after it, and the layout is worked
// out last from the new sizes.
void CMainFrameWorklist::SetLargeImages(bool large)
{
    CMyDicomDirCtrl *control = GetDicomDirCtrl();
    if (!control)
        return;
    control->CreateToolBar(large);
    control->FillDriveCombo();
    control->RecalcLayout();
}

// The 0 marks a change that came from the ribbon, so onMessage records the source and compares the
// category, but leaves the view alone.
void CMainFrameWorklist::OnRibbonCategoryActivated(int key)
{
    platform::sendMessage(this, {kMsgActivateSource, quintptr(key), 0});
}

void CMainFrameWorklist::OnRibbonFontsApplied()
{
    platform::sendMessage(this, {kMsgRibbonReady, 0, 0});
}

// Points into the settings the frame uses, so whatever the ribbon writes there is written to those
// settings directly.
_RIBBON_PARAM_ *CMainFrameWorklist::RibbonListState()
{
    return &m_settings->Ribbon;
}

void CMainFrameWorklist::RecalcFrameLayout()
{
    if (QLayout *l = layout())
        l->invalidate();
}

// Handles messages sent or posted to the frame. The result is mostly 1 for dealt with and 0 for
// refused or nothing done; the study requests return what the opening gave, and unknown messages
// return 1.
qintptr CMainFrameWorklist::onMessage(const platform::Message &message)
{
    switch (message.id) {
    case kMsgActivateSource:
        m_activeSource = int(message.wParam);
        if (message.lParam == 1 && m_bar) {
            // Painting that is held (at the start, until the viewer's first image) stays held.
            const bool updates = updatesEnabled();
            setUpdatesEnabled(false);
            if (m_activeSource == CViewWorklist::kDicomDirSource && m_view) {
                RecalcFrameLayout();
                m_view->SetSource(m_activeSource);
            }
            setUpdatesEnabled(updates);
        } else if (message.lParam == 0 && m_bar) {
            // A category that is already active is not activated again, so a report from the
            // ribbon about its own change does not set off another one.
            if (!m_bar->GetActiveCategory() || m_bar->GetActiveCategory()->GetKey() != m_activeSource)
                m_bar->ActivateCategoryByKey(m_activeSource);
        }
        return 1;
    // Comes from the first show or from a font change of the ribbon. From here on resizeEvent may
    // fit the date row too.
    case kMsgRibbonReady:
        m_ribbonReady = true;
        m_builder.AdjustDateRowWidth();
        recordViewerButtonRect();
        return 1;
    case DcmDirListDoubleClicked:
        OpenSelectedStudies();
        return 1;
    case DcmDirListRightUp:
        platform::sendMessage(this, {kMsgShowMenu, quintptr(kStudyListMenu), 0});
        return 1;
    case kMsgShowMenu:
        if (message.wParam == quintptr(kStudyListMenu))
            ShowStudyListMenu(QCursor::pos());
        return 1;
    case kMsgStudyRead:
    case kMsgStudyUnread:
        // The record never travels as a pointer: PostStudyMark carries a copy of its UID.
        return 0;
    case kMsgPreviousStudy:
    case kMsgNextStudy:
        // wParam is unsigned and wider than int on 64-bit systems; a value above INT_MAX would
        // turn into another number in the cast, so it is turned away first.
        if (message.wParam > quintptr(INT_MAX))
            return 0;
        return openNeighbourStudy(int(message.wParam), message.id == kMsgPreviousStudy ? -1 : 1);
    case kMsgStudyAt:
        return message.wParam > quintptr(INT_MAX) ? 0 : 1;
    case kMsgStudyNumber:
        if (message.wParam > quintptr(INT_MAX))
            return 0;
        openStudyNumbers({int(message.wParam)});
        return 1;
    case kMsgOpenStudyNumbers:
        // lParam: how many numbers the request holds (the numbers themselves never travel
        // as a pointer); this list has none of them.
        return message.lParam > 0 ? openStudyNumbers(std::vector<int>(std::size_t(message.lParam), 0)) : 0;
    case WM_SYSCOMMAND:
        // The caption buttons of the ribbon: closing goes through closeEvent, as a close by
        // the window manager does.
        return ApplySystemCommand(this, int(message.wParam)) ? 1 : 0;
    case 0x0BFB:
    case 0x0C10:
        return 0;
    default:
        return 1;
    }
}

// The host may refuse the close before anything is taken down. While the whole application is
// closing it is not asked, so the list cannot hold that up.
void CMainFrameWorklist::closeEvent(QCloseEvent *event)
{
    const _APP_BUSY_STATE_ *busy = busyState();
    const bool closing = busy && busy->ClosingApplication;
    if (!closing && m_host && !m_host->CanClose()) {
        event->ignore();
        return;
    }
    // The read of a search that runs ends with the list.
    endSearchJob();
    if (m_host)
        m_host->CloseAllStudies();
    // Saved now, because a closed window need not be destroyed soon; the destructor stores them
    // again.
    storeSelectors();
    event->accept();
}

void CMainFrameWorklist::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The bar tells its frame only of later font changes; its first layout comes with the
    // first show, and the date row is fitted after it.
    if (!m_ribbonReady && !event->spontaneous())
        platform::postMessage(this, {kMsgRibbonReady, 0, 0});
    // The window paints first when the desktop has put it on the screen; update requests
    // before that paint nothing.
    if (!m_painted && windowHandle())
        windowHandle()->installEventFilter(this);
}

// Only watches: every event goes on to the base class. The check is put off with a zero timer so
// that it runs after the exposure has been handled.
bool CMainFrameWorklist::eventFilter(QObject *watched, QEvent *event)
{
    // The exposure paints the window as it is handled, after this.
    if (!m_painted && watched == windowHandle() && event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, &CMainFrameWorklist::notePaint);
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrameWorklist::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // Painting held back while the window showed (the viewer's first image first) comes as an
    // update request once it is let go.
    if (event->type() == QEvent::UpdateRequest)
        notePaint();
    return handled;
}

// Records the first real paint, once. It can be called too early or repeatedly: with painting held
// back or the window not exposed it leaves the state alone, and a later update request or exposure
// calls it again.
void CMainFrameWorklist::notePaint()
{
    if (m_painted || !updatesEnabled() || !windowHandle() || !windowHandle()->isExposed())
        return;
    m_painted = true;
    windowHandle()->removeEventFilter(this);
    // The search starts from the event loop rather than from within the paint or exposure event
    // that led here.
    if (m_searchAfterPaint)
        QTimer::singleShot(0, this, &CMainFrameWorklist::searchAwaitingPaint);
}

// Only forward moves follow the search inputs' own order; going backwards is left to Qt.
bool CMainFrameWorklist::focusNextPrevChild(bool next)
{
    if (next && MoveFocusToNextInput())
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

// F2 counts only without modifier keys; with one held it goes to the base class like the other
// keys.
void CMainFrameWorklist::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        OnCommandRange(CStudyListRibbonBuilder::kViewerWindowId);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrameWorklist::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Before the ribbon's first layout there is no width to fit the date row to; kMsgRibbonReady
    // does that first fit.
    if (m_ribbonReady && width() > 0 && height() > 0)
        m_builder.AdjustDateRowWidth();
    // A window maximised where it was created never moves: its button is placed by the size.
    recordViewerButtonRect();
}

void CMainFrameWorklist::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    recordViewerButtonRect();
}

// Tells which edge or corner of the rim a screen point is on, or HTNOWHERE for any other place. A
// maximised or full-screen window cannot be sized and always gives HTNOWHERE.
int CMainFrameWorklist::sizingHitTest(QPoint global) const
{
    if (isMaximized() || isFullScreen())
        return HTNOWHERE;
    FrameHitTest test;
    test.window = platform::Rect(mapToGlobal(QPoint(0, 0)), size());
    test.border = kSizingRim;
    test.captionHeight = 0; // the ribbon's caption moves the frame itself
    const int hit = HitTestFrame(test, global);
    return IsSizingHitTest(hit) ? hit : HTNOWHERE;
}

void CMainFrameWorklist::mousePressEvent(QMouseEvent *event)
{
    const int hit = event->button() == Qt::LeftButton ? sizingHitTest(event->globalPosition().toPoint()) : HTNOWHERE;
    // When the system takes over the sizing, the press is not passed on; if it does not, the press
    // is treated as an ordinary one.
    if (hit != HTNOWHERE && StartSystemMoveOrResize(this, hit))
        return;
    QMainWindow::mousePressEvent(event);
}

void CMainFrameWorklist::mouseMoveEvent(QMouseEvent *event)
{
    // Set on every move, so the sizing cursor does not stay behind once the pointer has left the
    // rim for the frame's inner part.
    setCursor(CursorForHitTest(sizingHitTest(event->globalPosition().toPoint())));
    QMainWindow::mouseMoveEvent(event);
}

void CMainFrameWorklist::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // The margins follow the window state: with the rim kept, a maximised window would show a
        // strip along the screen's edges that nothing can use.
        const int rim = isMaximized() || isFullScreen() ? 0 : kSizingRim;
        setContentsMargins(rim, rim, rim, rim);
    }
    // Change events can arrive before Create has made the bar.
    if (!m_bar)
        return;
    if (event->type() == QEvent::EnabledChange)
        m_bar->setEnabled(isEnabled());
    else if (event->type() == QEvent::ActivationChange)
        m_bar->SetCaptionActive(isActiveWindow());
}
