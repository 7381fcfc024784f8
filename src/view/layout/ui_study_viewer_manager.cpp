/*
 * Runs the study windows of one screen, with their toolbar, the backdrop and logo shown while no
 * study is open, the closing of studies and the real-size window for a single image. Toolbar
 * events enter through onMessage, which handles the layout and exam list itself and hands the rest
 * to onCommand; in the other direction SyncToolbar copies m_status and m_exams into the buttons.
 * Closing from the toolbar asks the frame sink first and reports to it afterwards. The backdrop is
 * composed on a pool thread and taken over on the GUI thread by prepareBackdrop. The logo switch,
 * the background hold and the window factory are shared by all managers.
 */
#include "view/layout/ui_study_viewer_manager.h"

// std
#include <algorithm>
#include <chrono>
#include <memory>
// Qt
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QPainter>
#include <QThreadPool>
// Local
#include "app/date_time_format.h"
#include "app/option_records.h"
#include "app/process_objects.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/graphics.h"
#include "platform/message_box_service.h"
#include "view/layout/expansive_window.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_manager_geometry.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"
#include "view/layout/viewer_artwork.h"
#include "view/layout/study_viewer_artwork.h"
#include "app/style_info.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/ui_text.h"

namespace {

bool g_showLogo = true;
// While set, prepareLogo and prepareBackdrop return without making anything and DrawLogo paints
// nothing. HoldBackground(false) makes up for the skipped work.
bool g_backgroundHeld = false;

// A static inside the function exists from the first call on, so a factory can be registered at
// any point of start-up. Until then it is empty, which createExpansiveWindow checks.
CUIStudyViewerManager::ExpansiveWindowFactory &expansiveWindowFactory()
{
    static CUIStudyViewerManager::ExpansiveWindowFactory factory;
    return factory;
}

constexpr int kWmCommand = 0x0111;
// Code in the high word of wParam for which onMessage acts on the layout button and the exam list.
// Their other codes are answered without effect.
constexpr int kSelectionMade = 9;

// Shows the wait cursor for its lifetime.
struct WaitCursor {
    // Qt stacks override cursors, so a set must be matched by exactly one restore. The flag is
    // kept to let the destructor undo just what was done here.
    explicit WaitCursor(bool on)
        : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    bool m_on;
};

} // namespace

CUIStudyViewerManager::CUIStudyViewerManager(QWidget *parent)
    : CUIStudyBaseManager(parent)
{
    setObjectName(QStringLiteral("UIStudyViewerManager"));
    m_status.m_nStudyRows = 1;
    m_status.m_nStudyColumns = 1;
    m_status.m_bPageByScreen = 1;
    m_status.m_strActiveText = QStringLiteral("0/0");
}

CUIStudyViewerManager::~CUIStudyViewerManager()
{
    ClearAvailableExams();
}

// Stores the switch without a repaint: open windows follow when they next paint their background.
void CUIStudyViewerManager::SetLogoEnabled(bool enabled)
{
    g_showLogo = enabled;
}

bool CUIStudyViewerManager::IsLogoEnabled()
{
    return g_showLogo;
}

// Setting the hold just stores the flag. Ending it visits every manager in the application, since
// each of them may have skipped its logo and backdrop in the meantime.
void CUIStudyViewerManager::HoldBackground(bool held)
{
    if (g_backgroundHeld == held)
        return;
    g_backgroundHeld = held;
    if (held)
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        if (auto *manager = qobject_cast<CUIStudyViewerManager *>(widget)) {
            // Also where studies are open: the screen their close empties shows it at once.
            manager->prepareLogo();
            manager->prepareBackdrop();
            // With studies open DrawLogo paints nothing, so a repaint would show no difference.
            if (manager->m_studies.empty())
                manager->update();
        }
}

QString CUIStudyViewerManager::uiText(const char *text) const
{
    return TranslateText(Translate(QString::fromLatin1(text)));
}

bool CUIStudyViewerManager::Create(QWidget *parent)
{
    setWindowTitle(QStringLiteral("UIStudyViewerManager"));
    const bool created = CUIStudyBaseManager::Create(parent);
    // If the window has no area yet, this returns without work, and resizeEvent asks again once
    // there is one.
    prepareBackdrop();
    createExpansiveWindow();
    return created;
}

// Also serves to change the icon size: an existing toolbar is deleted and built anew, then the
// open study viewers are switched to the same size.
bool CUIStudyViewerManager::CreateToolbar(bool large)
{
    if (m_pToolbar)
        delete m_pToolbar.data();
    m_status.m_bUseLargeToolbar = large ? 1 : 0;
    const int size = large ? 32 : 16;
    CMyToolBar *bar = CreateViewerToolBar(this, ManagerToolbarStrip(size), size);
    m_pToolbar = bar;
    // The filter runs SyncToolbar whenever this bar paints. A bar built without it would show the
    // counter and list as they were at the last UpdateToolbar.
    bar->installEventFilter(this);
    const float s = m_pStyleInfo ? m_pStyleInfo->ScaleValue : 1.0f;
    {
        // The braces end the hold as soon as the last button is in, before the layout below is
        // calculated.
        const CMyToolBar::LayoutHold hold(bar);
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdCloseAllExams, 4, uiText("Close All Exams")));
        // The layout box gets what the button leaves of 70 scaled pixels, at least 1: at scale 1.0
        // and a button 24 wide that is 46.
        bar->InsertButton(
            std::make_unique<CMyToolBarLayoutButton>(kCmdStudyLayout, -1, uiText("Study Layout"),
                                                     CMyToolBarComboBoxButton::CBS_DROPDOWNLIST,
                                                     std::max(1, int(70 * s) - bar->GetButtonSize().width()),
                                                     m_status.m_nStudyRows, m_status.m_nStudyColumns, 4, 4));
        bar->InsertSeparator();
        auto exams
            = std::make_unique<CMyToolBarComboBoxButton>(kCmdAvailableExams, -1, uiText("Available Exams"),
                                                         CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, int(350 * s));
        exams->SetSynchronousNotify(true);
        // UpdateAvailableExams pads the names, IDs and modalities to columns, and these line up
        // only in a font of fixed pitch.
        exams->SetFixedPitchList(true);
        // The closed list writes in the interface's font, where the padded line is too long
        // for the box: the date stays whole and the name and ID give way.
        exams->SetBoxText([this](int index, const std::function<bool(const QString &)> &fits) {
            // The list's entries and m_exams can differ until SyncToolbar has run, so an index
            // past the end gives an empty text.
            return index >= 0 && index < int(m_exams.size()) ? FitAvailableExam(m_exams[size_t(index)], fits)
                                                             : QString();
        });
        bar->InsertButton(std::move(exams));
        bar->InsertSeparator();
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdPreviousStudy, 2, uiText("Previous Study")));
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdNextStudy, 3, uiText("Next Study")));
        bar->InsertSeparator();
        bar->InsertButton(std::make_unique<CMyToolBarTextButton>(kCmdStudyCounter, -1, counterText()));
        bar->EnableCustomizeButton(true, 0, QString());
        // The four generated commands form two pairs, offset 0 with its long press 1 and offset 2
        // with its long press 3. onCommand uses the offset as index into its message table, so
        // their order must not change.
        bar->SetLongPressCommand(kCmdGeneratedStudyFirst, kCmdGeneratedStudyFirst + 1);
        bar->SetLongPressCommand(kCmdGeneratedStudyFirst + 2, kCmdGeneratedStudyFirst + 3);
        // Held down, the arrows offer the study list's studies before and after the active one.
        bar->SetLongPressCommand(kCmdPreviousStudy, kCmdGeneratedStudyFirst + 1);
        bar->SetLongPressCommand(kCmdNextStudy, kCmdGeneratedStudyFirst + 3);
    }
    bar->setEnabled(true);
    for (CUIStudyBase *study : m_studies) {
        if (qobject_cast<CUIStudyViewer *>(study)) {
            study->SetLargeToolbarIcons(large);
            study->Relayout();
        }
    }
    RecalcLayoutFromStatus();
    UpdateToolbar();
    return true;
}

CMyToolBar *CUIStudyViewerManager::GetToolBar() const
{
    return qobject_cast<CMyToolBar *>(m_pToolbar.data());
}

// Used both to make the counter button and to compare its text in SyncToolbar, so an unchanged
// counter is recognised as such.
QString CUIStudyViewerManager::counterText() const
{
    return m_status.m_strActiveText + QLatin1Char(' ') + uiText("Study");
}

// Runs on every paint of the toolbar as well as from UpdateToolbar, so it compares first and
// writes what differs. Writing everything each time would ask for new paints from within a paint.
void CUIStudyViewerManager::SyncToolbar()
{
    CMyToolBar *bar = GetToolBar();
    if (!bar)
        return;
    bool changed = false;
    if (auto *layout = dynamic_cast<CMyToolBarLayoutButton *>(bar->FindButtonById(kCmdStudyLayout))) {
        int rows = 0;
        int columns = 0;
        layout->GetLayout(rows, columns);
        if (rows != m_status.m_nStudyRows || columns != m_status.m_nStudyColumns)
            layout->SetLayout(m_status.m_nStudyRows, m_status.m_nStudyColumns);
    }
    if (auto *list = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdAvailableExams))) {
        // Count and texts must both agree; at the first difference the list is filled again from
        // m_exams as a whole.
        bool same = list->GetCount() == int(m_exams.size());
        for (int i = 0; same && i < list->GetCount(); ++i)
            same = list->GetItem(i) == m_exams[size_t(i)].text;
        if (!same) {
            list->RemoveAllItems();
            for (const AvailableExam &exam : m_exams)
                list->AddItem(exam.text);
            changed = true;
        }
        // An active index outside the list falls back to entry 0, which without open studies is
        // the "No Open Study" line. An empty list gets -1.
        const int active = m_status.m_nActiveIndex;
        if (list->GetCurSel() != active || (active < 0 && list->GetCount() > 0))
            list->SelectItem(active >= 0 && active < list->GetCount() ? active : (list->GetCount() > 0 ? 0 : -1));
    }
    if (auto *counter = dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCmdStudyCounter))) {
        if (counter->Text() != counterText()) {
            counter->SetButtonText(counterText());
            changed = true;
        }
    }
    if (changed)
        bar->AdjustLayout();
}

bool CUIStudyViewerManager::eventFilter(QObject *watched, QEvent *event)
{
    // The counter and the list follow the manager's state whenever the toolbar paints.
    if (watched == m_pToolbar.data() && event->type() == QEvent::Paint)
        SyncToolbar();
    // The paint is not consumed here: the base class still decides what happens to the event.
    return CUIStudyBaseManager::eventFilter(watched, event);
}

// The new window takes over the manager's kindCode, which the study viewer passes along when it
// selects an image.
CUIStudyBase *CUIStudyViewerManager::CreateStudyWindow()
{
    auto *study = new CUIStudyViewer(this);
    study->GetDisplayStatus().kindCode = m_status.kindCode;
    return study;
}

// --- background ---

void CUIStudyViewerManager::resizeEvent(QResizeEvent *event)
{
    CUIStudyBaseManager::resizeEvent(event);
    // A window without width or height gives no usable area, so the real-size window and the
    // pictures keep their last state until a real size arrives.
    if (width() > 0 && height() > 0) {
        KeepExpansiveWindowOnArea();
        prepareLogo();
        prepareBackdrop();
    }
}

// In the movable modes the window stays where the user put it; just the fixed modes follow this
// window's area.
void CUIStudyViewerManager::KeepExpansiveWindowOnArea()
{
    if (width() > 0 && height() > 0 && IsExpansiveWindowVisible() && IsFixedWindowMode())
        m_expansiveWidget->setGeometry(globalRect());
}

bool CUIStudyViewerManager::DrawBackground(platform::Graphics &g)
{
    CUIStudyBaseManager::DrawBackground(g);
    if (g_showLogo)
        DrawLogo(g);
    return true;
}

// The client area less the height of the toolbar: 1920 by 1080 with a bar of 40 leaves 1920 by
// 1040. The result can be empty, which prepareBackdrop checks.
QSize CUIStudyViewerManager::backdropArea() const
{
    return {m_status.m_rcClient.width(), m_status.m_rcClient.height() - m_status.m_rcToolbar.height()};
}

void CUIStudyViewerManager::prepareLogo()
{
    // A start on a path shows its image first: the logo waits, as the background does, until
    // the hold ends, and a resize within the same size class keeps the one made.
    if (g_backgroundHeld || width() <= 0 || height() <= 0)
        return;
    // Two logos cover all sizes, so a resize from 1600 to 1900 wide keeps the one made, and one to
    // 2560 fetches the large one.
    const bool large = width() > 1920;
    if (!m_logo.isNull() && m_logoLarge == large)
        return;
    m_logo = ViewerLogo(large);
    m_logoLarge = large;
}

// Can be called as often as needed. It returns if the backdrop at hand fits or one is still being
// made, takes over a finished one, and otherwise starts a new one for the present size. m_backdrop
// and m_backdropDrawn are touched here on the GUI thread; the task works on copies.
void CUIStudyViewerManager::prepareBackdrop()
{
    const QSize area = backdropArea();
    const QSize bounds = size();
    const int screen = m_status.baseWord;
    if (g_backgroundHeld || !g_showLogo || area.isEmpty())
        return;
    // A composed picture is valid for one combination of area, window size and screen number. If
    // any of them changes it has to be made again.
    const auto fits
        = [&](const Backdrop &made) { return made.area == area && made.bounds == bounds && made.screen == screen; };
    if (fits(m_backdrop) && !m_backdrop.composed.isNull())
        return;
    if (m_backdropDrawn.valid()) {
        // A wait of zero seconds just asks whether the result is there, so a paint or resize never
        // blocks on the pool thread.
        const bool ready = m_backdropDrawn.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ready)
            return; // its end asks again, for the size of then
        // Taken over even if the window has changed size since, because its source picture goes
        // into the next task and need not be fetched again.
        m_backdrop = m_backdropDrawn.get();
        m_backdropDrawn = {};
        if (fits(m_backdrop))
            return;
    }
    // A promise can be moved but not copied, while the task may be held in a std::function, which
    // needs a copyable callable. The shared pointer makes the capture copyable.
    auto made = std::make_shared<std::promise<Backdrop>>();
    m_backdropDrawn = made->get_future().share();
    // The manager may be destroyed while the task runs. The pool thread just carries this pointer
    // along; it is tested on the GUI thread, where widgets are destroyed.
    QPointer<CUIStudyViewerManager> self(this);
    QThreadPool::globalInstance()->start([made, self, picture = m_backdrop.picture, area, bounds, screen] {
        Backdrop out;
        out.picture = picture.isNull() ? ViewerBackgroundPicture() : picture;
        out.area = area;
        out.bounds = bounds;
        out.screen = screen;
        const studymanager::LogoPlacement place = studymanager::PlaceLogo(area, out.picture.size(), QSize(), screen);
        // Just the part inside the window is composed. A background of 2120 by 1180 placed at
        // -100, -50 in a window of 1920 by 1080 gives an image of 1920 by 1080 at 0, 0.
        out.at = place.background.toAlignedRect().intersected(QRect(QPoint(), bounds));
        if (!out.picture.isNull() && !out.at.isEmpty()) {
            out.composed = QImage(out.at.size(), QImage::Format_RGB32);
            QPainter p(&out.composed);
            // Moves the origin so that the picture and the dimming can be drawn in window
            // coordinates, although the image begins at out.at.
            p.translate(-out.at.topLeft());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(place.background, out.picture, QRectF(out.picture.rect()));
            // Black at alpha 160 of 255 leaves about 37 percent of the brightness: a white pixel
            // of 255 ends up at 95.
            p.fillRect(place.background, QColor(0, 0, 0, 160));
        }
        // The result must be set before the call below is posted, or the posted prepareBackdrop
        // could find the future not ready and return without it.
        made->set_value(std::move(out));
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application object, which runs the function on the GUI thread and does not
        // depend on the manager still being there.
        QMetaObject::invokeMethod(
            app,
            [self] {
                if (self) {
                    self->prepareBackdrop(); // takes it, or makes it again for a size changed since
                    if (self->m_studies.empty())
                        self->update();
                }
            },
            Qt::QueuedConnection);
    });
}

void CUIStudyViewerManager::DrawLogo(platform::Graphics &g)
{
    if (g_backgroundHeld || !m_studies.empty() || m_logo.isNull())
        return;
    // Until it is made for this size, the screen shows its plain ground, and the logo.
    prepareBackdrop();
    const QSize area = backdropArea();
    // A backdrop made for another size is not stretched to fit; it is left out until the right one
    // arrives.
    if (m_backdrop.area == area && m_backdrop.bounds == size() && m_backdrop.screen == m_status.baseWord
        && !m_backdrop.composed.isNull())
        g.drawImage(m_backdrop.composed, QRectF(m_backdrop.at), QRectF(m_backdrop.composed.rect()));
    // The logo is placed on its own, with an empty picture size, so it can be drawn before the
    // backdrop is ready.
    const studymanager::LogoPlacement place = studymanager::PlaceLogo(area, QSize(), m_logo.size(), m_status.baseWord);
    g.drawImage(m_logo, place.logo, QRectF(m_logo.rect()), true);
}

// --- closing ---

bool CUIStudyViewerManager::closeStudy(CStudy *study)
{
    // The real-size window writes its changes back while the images still live.
    if (ExpansiveWindow *window = GetExpansiveWindowManager()) {
        const CUIInstanceViewer *source = window->GetSourceCell();
        // Just an image of the study being closed ends the real-size window; one from another
        // study stays on show.
        const CUIStudyViewer *view = source ? source->GetStudyViewer() : nullptr;
        if (view && view->GetStudy() == study)
            CloseExpansiveWindow();
    }
    // Success is read from the number of studies. It is tested for being smaller, not for one
    // less, since a removal can take other studies along. Callers must have checked
    // m_pStudyManager.
    const int before = m_pStudyManager->GetStudyCount();
    m_pStudyManager->RemoveStudy(study, 1);
    return m_pStudyManager->GetStudyCount() < before;
}

void CUIStudyViewerManager::CloseAllExams()
{
    if (!m_pStudyManager)
        return;
    const int count = GetStudyCount();
    if (count > 1
        && platform::messageBox(uiText("Do you want to close all studies?"),
                                platform::MB_YESNO | platform::MB_ICONQUESTION, this)
            != platform::IDYES)
        return;
    // Set after the question, so the message box is not shown under a wait cursor.
    const WaitCursor wait(count > 0);
    CloseAllStudies(true);
}

// Returns how many studies were closed by this walk; those the frame closed along with them are
// not counted. With notify false the frame is neither asked nor told.
int CUIStudyViewerManager::CloseAllStudies(bool notify)
{
    if (!m_pStudyManager)
        return 0;
    LayoutFrameSink *sink = notify ? GetFrameSink() : nullptr;
    if (sink)
        sink->OnCloseStudiesBegin();
    int closed = 0;
    // A snapshot: closing one study may close others too (the frame closes the studies that
    // belong with it), and a study whose close removed nothing must not hold the walk.
    const std::vector<CStudy *> studies = m_pStudyManager->GetStudyList();
    // Compares addresses and does not look into the study, since a pointer from the snapshot may
    // belong to one that has already been deleted.
    const auto listed = [this](const CStudy *study) {
        const std::vector<CStudy *> &live = m_pStudyManager->GetStudyList();
        return std::find(live.begin(), live.end(), study) != live.end();
    };
    for (CStudy *study : studies) {
        if (!listed(study))
            continue;
        // A refusal by the frame ends the whole walk, and the remaining studies stay open. The
        // loop is left with break so that OnCloseStudiesEnd still follows its begin.
        if (sink && !sink->OnStudyClosing(dynamic_cast<CUIStudyBase *>(study->GetStudyViewer())))
            break;
        if (!listed(study))
            continue; // the frame closed it together with the studies that belong with it
        // Copied before the close, because the study's own record cannot be relied on afterwards
        // and OnStudyClosed needs it.
        const _INSTANCE_ATTRIBUTE_INFO_ record(*study->GetAttributeInfo());
        if (!closeStudy(study))
            break;
        ++closed;
        if (sink)
            sink->OnStudyClosed(record);
    }
    if (sink)
        sink->OnCloseStudiesEnd();
    return closed;
}

// Follows the same order as one step of CloseAllStudies: ask the frame, copy the record, close,
// report. False means no active study, a refusal or a close that removed nothing.
bool CUIStudyViewerManager::CloseActiveStudy()
{
    CUIStudyBase *active = GetActiveStudy();
    CStudy *study = active ? active->GetStudy() : nullptr;
    if (!study || !m_pStudyManager)
        return false;
    LayoutFrameSink *sink = GetFrameSink();
    if (sink && !sink->OnStudyClosing(active))
        return false;
    const _INSTANCE_ATTRIBUTE_INFO_ record(*study->GetAttributeInfo());
    if (!closeStudy(study))
        return false;
    if (sink)
        sink->OnStudyClosed(record);
    return true;
}

// Appends to the caller's list without clearing it, so results can be gathered from several
// managers.
void CUIStudyViewerManager::CollectStudyUidsByState(QStringList &uids) const
{
    if (!m_pStudyManager)
        return;
    for (const CStudy *study : m_pStudyManager->GetStudyList()) {
        if (study->GetAttributeInfo()->originCode == 6)
            uids.append(study->GetAttributeInfo()->studyInstanceUid);
    }
}

// Closes without asking or telling the frame sink, unlike CloseActiveStudy.
bool CUIStudyViewerManager::CloseStudyByUid(const QString &studyInstanceUid)
{
    if (!m_pStudyManager)
        return false;
    for (CStudy *study : m_pStudyManager->GetStudyList()) {
        // The return leaves the loop at once, which is needed because the removal changes the list
        // being walked.
        if (study->GetAttributeInfo()->studyInstanceUid == studyInstanceUid)
            return closeStudy(study);
    }
    return false;
}

// --- toolbar ---

bool CUIStudyViewerManager::UpdateToolbar()
{
    // The exam list is rebuilt first, since SyncToolbar measures the button against m_exams. The
    // immediate repaint then shows the new state before the caller goes on.
    const bool result = UpdateAvailableExams();
    if (CMyToolBar *bar = GetToolBar()) {
        SyncToolbar();
        bar->UpdateButtons();
        bar->repaint();
    }
    return result;
}

// Builds one entry per open study in the manager's order, so that an entry's index can serve as a
// study index. The UID is left empty, which tells OnAvailableExamPicked to select by index.
bool CUIStudyViewerManager::UpdateAvailableExams()
{
    if (!m_pStudyManager)
        return false;
    ClearAvailableExams();
    // The modality column is as wide as the longest modality open (at least 5, at most the 16
    // characters a modality may have): cut to 5, RTDOSE read RTDOS.
    int modalityWidth = 5;
    // The width found so far is the lower limit of the clamp, so it can only grow: CT leaves it at
    // 5, RTDOSE raises it to 6, and an MR after that keeps 6.
    for (const CStudy *study : m_pStudyManager->GetStudyList())
        modalityWidth = std::clamp(int(study->GetAttributeInfo()->modality.size()), modalityWidth, 16);
    for (const CStudy *study : m_pStudyManager->GetStudyList()) {
        const _INSTANCE_ATTRIBUTE_INFO_ *r = study->GetAttributeInfo();
        const QString date = FormatDate(r->studyDateTime);
        const QString line = FitTextField(r->patientName, 20) + QLatin1Char(' ') + FitTextField(r->patientId, 20)
            + QLatin1Char(' ') + FitTextField(r->modality, modalityWidth) + QLatin1Char(' ') + date;
        // The uncut fields are kept beside the padded line because FitAvailableExam builds its
        // shorter text from them.
        m_exams.push_back({line, QString(), r->patientName, r->patientId, r->modality, date});
    }
    // The placeholder has no separate fields, by which FitAvailableExam knows to show its text
    // unchanged.
    if (m_exams.empty())
        m_exams.push_back({uiText("No Open Study"), QString(), QString(), QString(), QString(), QString()});
    return true;
}

// Tries ever shorter versions against the caller's measure: first name and ID shrink, then the
// modality is dropped, and at last the date stands alone. An entry without separate fields returns
// its text whatever its length.
QString CUIStudyViewerManager::FitAvailableExam(const AvailableExam &exam,
                                               const std::function<bool(const QString &)> &fits)
{
    if (exam.patientName.isEmpty() && exam.patientId.isEmpty() && exam.modality.isEmpty() && exam.date.isEmpty())
        return exam.text;
    // The list cuts name and ID at 20 characters: the closed list never shows more of them.
    int nameWidth = int(std::min<qsizetype>(exam.patientName.size(), 20));
    int idWidth = int(std::min<qsizetype>(exam.patientId.size(), 20));
    const auto line = [&](bool withModality) {
        QStringList fields {ElideTextField(exam.patientName, nameWidth), ElideTextField(exam.patientId, idWidth)};
        if (withModality)
            fields << exam.modality;
        fields << exam.date;
        // Empty fields are taken out before joining, so a missing ID does not leave two blanks in
        // a row.
        fields.removeAll(QString());
        return fields.join(QLatin1Char(' '));
    };
    // One character and the ellipsis is as short as a cut field gets.
    constexpr int kShortest = 2;
    for (;;) {
        const QString text = line(true);
        if (fits(text))
            return text;
        // The longer field gives way first and the name on a tie. With a name of 12 and an ID of 8
        // characters, the name shrinks to 8, then to 7, then the ID to 7, and so on in turn until
        // both are at 2.
        int &longer = nameWidth >= idWidth ? nameWidth : idWidth;
        if (longer <= kShortest)
            break;
        --longer;
    }
    // Without a date there is nothing shorter left, so the cut name and ID are returned even if
    // they do not fit.
    const QString withoutModality = line(false);
    return fits(withoutModality) || exam.date.isEmpty() ? withoutModality : exam.date;
}

// Such an entry carries a UID but no separate fields: the closed list shows its text as given, and
// picking it goes to the frame instead of to an open study.
void CUIStudyViewerManager::AddAvailableExam(const QString &text, const QString &studyInstanceUid)
{
    m_exams.push_back({text, studyInstanceUid, QString(), QString(), QString(), QString()});
}

void CUIStudyViewerManager::OnAvailableExamPicked(int index)
{
    if (index < 0 || index >= int(m_exams.size()))
        return;
    const QString uid = m_exams[size_t(index)].studyInstanceUid;
    // The queued call needs a QObject as its receiver, so the sink is used only if it is also a
    // widget. Otherwise the pick falls back to the study at that index.
    auto *frame = dynamic_cast<QWidget *>(GetFrameSink());
    if (uid.isEmpty() || !frame) {
        SelectStudyAt(index);
        return;
    }
    // Posted with the UID by value: the list may be rebuilt before the frame handles it.
    const int screen = m_status.baseWord;
    QMetaObject::invokeMethod(
        frame,
        [target = QPointer<QWidget>(frame), uid, screen] {
            // The pointer is empty if the frame was destroyed before the call came up, and the
            // cast then yields null.
            if (auto *sink = dynamic_cast<LayoutFrameSink *>(target.data()))
                sink->OnOpenAvailableExam(uid, screen);
        },
        Qt::QueuedConnection);
}

// Returns whether the command is known here, not whether it had an effect.
bool CUIStudyViewerManager::onCommand(int id)
{
    switch (id) {
    case kCmdCloseAllExams:
        CloseAllExams();
        return true;
    case kCmdPreviousStudy:
        // Past the screen's first study, the study list's study before it.
        if (!GetPreviousStudy())
            return onCommand(kCmdGeneratedStudyFirst);
        SelectPreviousStudy();
        return true;
    case kCmdNextStudy:
        if (!GetNextStudy())
            return onCommand(kCmdGeneratedStudyFirst + 2);
        SelectNextStudy();
        return true;
    case kCmdStudyCounter:
        return true;
    default:
        break;
    }
    if (id >= kCmdGeneratedStudyFirst && id <= kCmdGeneratedStudyLast) {
        // Indexed by the distance from kCmdGeneratedStudyFirst: offset 0 sends 0x90C and offset 1
        // sends 0x910. The table needs an entry for every id up to kCmdGeneratedStudyLast.
        static const int messages[] = {0x90C, 0x910, 0x90D, 0x911};
        const CUIStudyBase *active = GetActiveStudy();
        const CStudy *study = active ? active->GetStudy() : nullptr;
        LayoutFrameSink *sink = GetFrameSink();
        // The studies the study list hands over: generated ones, and its path lists.
        const int source = study ? study->GetAttributeInfo()->sourceKind : 0;
        if (study && sink && (source == 2 || source == 3 || source == 4))
            sink->OnGeneratedStudyCommand(messages[id - kCmdGeneratedStudyFirst], study->GetAttributeInfo()->studyKey);
        // The command counts as handled even if no study is active or its source is of another
        // kind, so it is not passed on.
        return true;
    }
    return false;
}

// Fills in texts for the buttons that show state and returns true for every command it knows. The
// layout reads as rows by columns, 2x3 for two rows of three.
bool CUIStudyViewerManager::updateCommand(int id, platform::CommandState &state)
{
    switch (id) {
    case kCmdStudyLayout:
        state.setText(QStringLiteral("%1x%2").arg(m_status.m_nStudyRows).arg(m_status.m_nStudyColumns));
        return true;
    case kCmdAvailableExams:
        if (m_status.m_nActiveIndex >= 0 && m_status.m_nActiveIndex < int(m_exams.size()))
            state.setText(m_exams[size_t(m_status.m_nActiveIndex)].text);
        return true;
    case kCmdStudyCounter:
        state.setText(m_status.m_strActiveText + QLatin1Char(' ') + uiText("Study"));
        return true;
    case kCmdCloseAllExams:
    case kCmdPreviousStudy:
    case kCmdNextStudy:
        return true;
    default:
        return id >= kCmdGeneratedStudyFirst && id <= kCmdGeneratedStudyLast;
    }
}

// Takes a command message apart: the low word of wParam is the id, the high word the notification
// code. 1 means handled.
qintptr CUIStudyViewerManager::onMessage(const platform::Message &message)
{
    if (message.id != kWmCommand)
        return 0;
    const int id = int(message.wParam & 0xFFFF);
    const int code = int((message.wParam >> 16) & 0xFFFF);
    if (id == kCmdStudyLayout) {
        // The chosen grid comes packed in lParam, the low word as first argument and the high word
        // as second: 0x00030002 gives 2 and 3.
        if (code == kSelectionMade)
            SetStudyLayout(int(message.lParam & 0xFFFF), int((message.lParam >> 16) & 0xFFFF));
        return 1;
    }
    if (id == kCmdAvailableExams) {
        CMyToolBar *bar = GetToolBar();
        auto *list = bar ? dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(id)) : nullptr;
        // The message does not carry the picked entry, so it is read from the list button itself.
        if (code == kSelectionMade && list)
            OnAvailableExamPicked(list->GetCurSel());
        return 1;
    }
    return onCommand(id) ? 1 : 0;
}

// Has to run before the first screen window is asked for. The function given in returns the window
// in a unique_ptr, so whoever calls it owns it.
void RegisterStudyViewerManagerFactory()
{
    CMyViewerManager::SetScreenWindowFactory([](bool thumbnail) -> std::unique_ptr<ScreenWindow> {
        if (thumbnail)
            return std::make_unique<CUIStudyViewerThumbManager>();
        return std::make_unique<CUIStudyViewerManager>();
    });
}

// --- the real-size window ---

void CUIStudyViewerManager::SetExpansiveWindowFactory(ExpansiveWindowFactory factory)
{
    // Affects the windows made from now on; a manager that already has its real-size window keeps
    // it.
    expansiveWindowFactory() = std::move(factory);
}

// Called from Create and again at each show, so a factory registered after Create still takes
// effect. Once the widget exists the call does nothing.
void CUIStudyViewerManager::createExpansiveWindow()
{
    if (m_expansiveWidget || !expansiveWindowFactory())
        return;
    ExpansiveWindow *window = expansiveWindowFactory()(this);
    if (!window || !window->GetWindow())
        return;
    m_expansiveWidget = window->GetWindow();
    if (CUIExpansiveViewer *viewer = window->GetHostedViewer())
        viewer->SetManager(this);
}

// The widget is held as a plain widget and its window interface is found by cast, so the result is
// null both before creation and after the widget is gone. Callers must check.
ExpansiveWindow *CUIStudyViewerManager::GetExpansiveWindowManager() const
{
    return dynamic_cast<ExpansiveWindow *>(m_expansiveWidget.data());
}

CUIExpansiveViewer *CUIStudyViewerManager::GetExpansiveViewer() const
{
    const ExpansiveWindow *window = GetExpansiveWindowManager();
    return window ? window->GetHostedViewer() : nullptr;
}

bool CUIStudyViewerManager::IsExpansiveWindowVisible() const
{
    return m_expansiveWidget && m_expansiveWidget->isVisible() && !m_expansiveWidget->geometry().isEmpty();
}

QRect CUIStudyViewerManager::globalRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

// Needs a double-click option from 1 to 4 and an image viewer as source; anything else returns
// false with the window untouched.
bool CUIStudyViewerManager::ShowExpansiveWindow(CUIInstanceBase *cell)
{
    auto *source = qobject_cast<CUIInstanceViewer *>(cell);
    const int option = m_pViewOptions ? m_pViewOptions->MouseEventLeftButtonDoubleClick : 0;
    if (!source || option < 1 || option > 4)
        return false;
    createExpansiveWindow();
    ExpansiveWindow *window = GetExpansiveWindowManager();
    if (!window)
        return false;
    if (CUIExpansiveViewer *viewer = window->GetHostedViewer()) {
        // Options, styles and display switches are handed over at every show, because they may
        // have changed since the window was made.
        viewer->SetManager(this);
        viewer->SetViewerOptions(m_pViewOptions);
        viewer->SetAnnotationDefaults(m_pAnnotationDefaults);
        viewer->SetStyleRecord(m_pStyleInfo);
        viewer->SetInterpolationSettings(m_pInterpolation);
        viewer->SetUserItems(m_pClockFaceData);
        CUIInstanceDisplayStatus &s = viewer->GetDisplayStatus();
        s.showTexts = m_status.m_bShowImageInfo;
        s.showAnnotations = m_status.m_bShowAnnotations;
        s.showScaleBar = m_status.m_bShowScaleBar;
    }
    // If the image cannot be shown, the window is released again, so it does not stay bound to a
    // cell it does not display.
    if (!window->ShowInstance(source)) {
        CloseExpansiveWindow();
        return false;
    }
    // The place remembered by OnExpansiveWindowHidden counts in the movable modes. At the first
    // show, and always in the fixed modes, the window covers this manager's area.
    QRect place = m_status.m_rcRealSize.toQRect();
    if (place.isEmpty() || IsFixedWindowMode())
        place = globalRect();
    QWidget *widget = window->GetWindow();
    widget->setGeometry(place);
    window->SetMovable(!IsFixedWindowMode());
    widget->show();
    widget->raise();
    return true;
}

void CUIStudyViewerManager::CloseExpansiveWindow()
{
    ExpansiveWindow *window = GetExpansiveWindowManager();
    if (!window)
        return;
    // Releasing goes through the source cell if there is one. Without a source a null release is
    // sent, but just while the widget is visible.
    if (CUIInstanceViewer *source = window->GetSourceCell())
        window->ReleaseViewer(source);
    else if (m_expansiveWidget->isVisible())
        window->ReleaseViewer(nullptr);
}

// The cell is passed on as a plain QObject without a cast, as an object under destruction may no
// longer be of its derived type.
void CUIStudyViewerManager::OnExpansiveCellGone(QObject *cell)
{
    ExpansiveWindow *window = GetExpansiveWindowManager();
    if (window && cell)
        window->ReleaseViewer(cell);
}

void CUIStudyViewerManager::OnExpansiveWindowHidden()
{
    // Read back by ShowExpansiveWindow, which thereby opens a movable window where it was last
    // seen.
    if (m_expansiveWidget)
        m_status.m_rcRealSize = platform::Rect::fromQRect(m_expansiveWidget->geometry());
}

// Selects the real-size viewer's own current mode once more after the studies have been given a
// tool or an operation. Without an image in it there is nothing to restore.
void CUIStudyViewerManager::keepExpansiveMode()
{
    CUIExpansiveViewer *viewer = GetExpansiveViewer();
    if (viewer && viewer->GetInstance())
        viewer->SelectTool(viewer->GetInteractionMode(), QString());
}

bool CUIStudyViewerManager::SetTool(int toolId, const QString &parameter)
{
    const bool result = CUIStudyBaseManager::SetTool(toolId, parameter);
    keepExpansiveMode();
    return result;
}

bool CUIStudyViewerManager::RunImageOperation(int operation)
{
    bool result = true;
    for (CUIStudyBase *study : m_studies) {
        // The call stands before the && so that a failure in one active study does not keep the
        // next from running the operation. The result is true if no active viewer reports a
        // failure, also when there is none.
        if (qobject_cast<CUIStudyViewer *>(study) && study->GetDisplayStatus().m_bActive)
            result = study->RunImageOperation(operation) && result;
    }
    keepExpansiveMode();
    return result;
}

bool CUIStudyViewerManager::ApplyDisplaySwitches()
{
    if (CUIExpansiveViewer *viewer = GetExpansiveViewer()) {
        // The same three switches are set in ShowExpansiveWindow; a new switch has to be added in
        // both places to hold for an open window and for one shown later.
        CUIInstanceDisplayStatus &s = viewer->GetDisplayStatus();
        s.showTexts = m_status.m_bShowImageInfo;
        s.showAnnotations = m_status.m_bShowAnnotations;
        s.showScaleBar = m_status.m_bShowScaleBar;
        viewer->update();
        if (ExpansiveWindow *window = GetExpansiveWindowManager())
            window->RefreshToolbar();
    }
    return CUIStudyBaseManager::ApplyDisplaySwitches();
}

// The double-click option holds two choices in one number: 1 is fixed, 2 movable, 3 fixed and
// fitted, 4 movable and fitted. Without options it counts as 0, which is neither.
bool CUIStudyViewerManager::IsFixedWindowMode() const
{
    const int option = m_pViewOptions ? m_pViewOptions->MouseEventLeftButtonDoubleClick : 0;
    return option == 1 || option == 3;
}

// The other half of the same option: 3 and 4 are the fitted variants of 1 and 2.
bool CUIStudyViewerManager::IsFittedSizeMode() const
{
    const int option = m_pViewOptions ? m_pViewOptions->MouseEventLeftButtonDoubleClick : 0;
    return option == 3 || option == 4;
}
