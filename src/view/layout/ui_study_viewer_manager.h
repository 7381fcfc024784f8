#pragma once

// Qt
#include <QImage>
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <future>
#include <vector>
// Local
#include "platform/command_target.h"
#include "platform/message.h"
#include "view/layout/ui_study_base_manager.h"

class CMyToolBar;
class CUIInstanceBase;
class CUIExpansiveViewer;
class ExpansiveWindow;

// Commands of the study viewer manager's toolbar.
enum StudyViewerManagerCommand : int {
    kCmdStudyLayout = 19610,    // the rows-by-columns picker (its pick carries rows | columns << 16)
    kCmdAvailableExams = 19620, // the list of the screen's studies
    kCmdCloseAllExams = 19630,
    // 19642..19645: the study list's studies around the active one (a study the study list
    // handed over): its previous study, the switch menu back to it, its next study, the switch
    // menu on from it. "Previous Study" and "Next Study" send 19642 and 19644 when the screen
    // has no study before or after the active one, and 19643 and 19645 when held down.
    kCmdGeneratedStudyFirst = 19642,
    kCmdGeneratedStudyLast = 19645,
    kCmdPreviousStudy = 19680,
    kCmdNextStudy = 19690,
    kCmdStudyCounter = 19700,
};

// The study manager window of a viewer screen (screen 0..3), made by the viewer manager. On top
// of its base it closes studies (all of them, with the frame's protocol or without, the active
// one, one by UID), offers its toolbar's commands and texts ("Available Exams" lines, the "0/0
// Study" counter) to the toolbar that routes to it, hands tools and operations to its study
// windows and, while it holds no study, shows a picture with the program's logo.
//
// The toolbar pick of an "Available Exams" line arrives through OnAvailableExamPicked: a line of
// an open study selects it; a line that names a study by UID has the frame open it (posted, the
// UID by value). Closing asks the frame first (LayoutFrameSink); without a frame it just closes.
// User-interface thread only.
class CUIStudyViewerManager : public CUIStudyBaseManager,
                              public platform::CommandTarget,
                              public platform::MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kControlId = 19600;

    // One line of the "Available Exams" list: its text and, for a study that is not open on
    // the screen, the study's UID. An open study's line also keeps its fields whole, from which
    // the closed list makes a line that fits (FitAvailableExam).
    struct AvailableExam {
        QString text;
        QString studyInstanceUid;
        QString patientName, patientId, modality, date;
    };
    // What the closed list shows of an exam whose line does not fit: the fields one space apart
    // with the date whole; the name and the ID give up characters (the longer first, each cut
    // ending in an ellipsis), then the modality goes. A line without fields is answered as it is.
    static QString FitAvailableExam(const AvailableExam &exam, const std::function<bool(const QString &)> &fits);

    explicit CUIStudyViewerManager(QWidget *parent = nullptr);
    ~CUIStudyViewerManager() override;

    bool Create(QWidget *parent) override;
    bool CreateToolbar(bool large) override;
    // The "Available Exams" lines are made again. False without a study list.
    bool UpdateToolbar() override;
    CUIStudyBase *CreateStudyWindow() override;
    bool DrawBackground(platform::Graphics &g) override;
    // The picture and the logo, only while no study window is open.
    void DrawLogo(platform::Graphics &g);
    // Whether empty screens show the logo (a custom icon of the installation turns it off).
    static void SetLogoEnabled(bool enabled);
    static bool IsLogoEnabled();
    // While a start opens the path it was given, the empty screens show no background picture
    // (the image comes in its place) and none is drawn ahead; released, the empty ones paint it.
    static void HoldBackground(bool held);
    bool RecalcLayoutFromStatus() { return CalcLayout(m_status); }

    // --- closing ---
    // Asks "Do you want to close all studies?" when more than one study is open, then closes
    // them with the frame's notifications.
    void CloseAllExams();
    // Closes every study of the screen in list order; with notify the frame hears begin, per
    // study closing (false stops) and closed, and end, also after a stop. A study whose close
    // removed nothing stops the walk. The number of studies closed.
    int CloseAllStudies(bool notify) override;
    // The active study, with the frame's closing and closed notices. False when nothing closed.
    bool CloseActiveStudy();
    // Appends the UID of every open study in state 6 (a study assembled from several), in order.
    void CollectStudyUidsByState(QStringList &uids) const;
    // The first open study of exactly that UID; no notices. False when none.
    bool CloseStudyByUid(const QString &studyInstanceUid);

    // --- toolbar ---
    bool UpdateAvailableExams();
    CMyToolBar *GetToolBar() const;
    // The grid picker, the "Available Exams" list and the counter take the manager's state.
    void SyncToolbar();
    void ClearAvailableExams() { m_exams.clear(); }
    // A line for a study that is not open here (the frame adds the closed ones).
    void AddAvailableExam(const QString &text, const QString &studyInstanceUid);
    const std::vector<AvailableExam> &GetAvailableExams() const { return m_exams; }
    void OnAvailableExamPicked(int index);
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    // WM_COMMAND from the toolbar: wParam = id | notification << 16; the picker's pick (code 9)
    // carries rows | columns << 16 in lParam.
    qintptr onMessage(const platform::Message &message) override;

    // --- the real-size window of a double-clicked cell ---
    // Makes the screen's real-size window, hidden (its window a top-level child of the manager,
    // control id 19602); the viewer frames register it before the screens are made. Without
    // one the manager opens nothing.
    using ExpansiveWindowFactory = std::function<ExpansiveWindow *(CUIStudyViewerManager *owner)>;
    static void SetExpansiveWindowFactory(ExpansiveWindowFactory factory);
    static constexpr int kExpansiveWindowId = 19602;
    // Left double-click options 1..4: the window shows the cell's image (the manager's settings
    // handed to its cell first), placed over the manager in the fixed modes (1, 3), else where it
    // was last hidden (first time over the manager), movable by its caption only then. False,
    // and the window hidden, when it cannot show the image; false for option 0.
    bool ShowExpansiveWindow(CUIInstanceBase *cell);
    // The window writes its changes back to the cell it shows and hides.
    void CloseExpansiveWindow();
    // A cell goes away: the window lets it go (with its changes) when it shows it.
    void OnExpansiveCellGone(QObject *cell);
    // The window was hidden: its rectangle (global) is kept for the next opening.
    void OnExpansiveWindowHidden();
    bool IsExpansiveWindowVisible() const;
    ExpansiveWindow *GetExpansiveWindowManager() const;
    CUIExpansiveViewer *GetExpansiveViewer() const;
    bool IsFixedWindowMode() const;
    bool IsFittedSizeMode() const;
    // A shown real-size window in a fixed mode (1, 3) is laid over the manager's area again:
    // after the manager was resized, or moved on the screen with its frame or the main window.
    void KeepExpansiveWindowOnArea();

    // --- fan-out to the study windows and the real-size window's cell ---
    // The real-size window's cell keeps its own mode through both.
    bool SetTool(int toolId, const QString &parameter) override;
    bool RunImageOperation(int operation) override;
    bool ApplyDisplaySwitches() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createExpansiveWindow();
    // The manager's rectangle on the screen, which the fixed modes cover.
    QRect globalRect() const;
    void keepExpansiveMode();
    // Closes one study through the model; true when it left the list.
    bool closeStudy(CStudy *study);
    QString uiText(const char *text) const;
    QString counterText() const;

    std::vector<AvailableExam> m_exams;
    QPointer<QWidget> m_expansiveWidget; // the real-size window; Qt deletes it with the manager
    // The logo for the screen's size class (over 1920 pixels wide: twice the size), made once
    // for it and not while a start holds the background.
    QImage m_logo;
    bool m_logoLarge = false;
    void prepareLogo();
    // The background picture as the empty screen shows it: scaled over its area and veiled,
    // made on a worker for the area's size, so that the paint that follows the close of the
    // last study copies it instead of drawing and scaling it (tens of milliseconds).
    struct Backdrop {
        QImage picture;  // the picture at its own size
        QImage composed; // scaled and veiled, to be copied at `at`
        QRect at;
        QSize area;   // what the picture covers
        QSize bounds; // the screen's own size, which the picture may pass
        int screen = 0;
    };
    void prepareBackdrop();
    QSize backdropArea() const;
    Backdrop m_backdrop;
    std::shared_future<Backdrop> m_backdropDrawn; // the one in the making, or made and not yet taken
};

// Makes CMyViewerManager create a CUIStudyViewerManager for each screen's viewer side.
void RegisterStudyViewerManagerFactory();
