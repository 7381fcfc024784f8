#pragma once

// Qt
#include <QImage>
#include <QString>
#include <QStringList>
// std
#include <future>
#include <vector>
// Local
#include "platform/command_target.h"
#include "platform/message.h"
#include "view/layout/ui_study_base_manager.h"

class CMyToolBar;
class CUIInstanceBase;

// Commands of the study viewer manager's toolbar.
enum StudyViewerManagerCommand : int {
    kCmdStudyLayout = 19610,    // the rows-by-columns picker (its pick carries rows | columns << 16)
    kCmdAvailableExams = 19620, // the list of the screen's studies
    kCmdCloseAllExams = 19630,
    kCmdGeneratedStudyFirst = 19642, // 19642..19645: commands of a study with generated images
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
    // the screen, the study's UID.
    struct AvailableExam {
        QString text;
        QString studyInstanceUid;
    };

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

    // --- the enlarged view of a double-clicked cell ---
    // Left double-click options 1..4 open it; until the real-size window exists it opens
    // nothing. False.
    bool ShowExpansiveWindow(CUIInstanceBase *cell);
    bool IsFixedWindowMode() const;
    bool IsFittedSizeMode() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Closes one study through the model; true when it left the list.
    bool closeStudy(CStudy *study);
    QString uiText(const char *text) const;
    QString counterText() const;

    std::vector<AvailableExam> m_exams;
    QImage m_logo;
    QImage m_background;
    // The background is drawn on a worker from creation on: the first paint, before any
    // study has arrived, shows it, and start-up does not wait for it.
    std::shared_future<QImage> m_backgroundDrawn;
};

// Makes CMyViewerManager create a CUIStudyViewerManager for each screen's viewer side.
void RegisterStudyViewerManagerFactory();
