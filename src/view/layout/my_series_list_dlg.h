#pragma once

// Qt
#include <QPointer>
// std
#include <vector>
// Local
#include "ui/my_flat_dialog.h"
#include "view/layout/ui_study_display_status.h"

class CMyFlatColorButton;
class CMyResultElement;
class CMyResultPanelCtrl;
class CUISeriesBase;
class CUIStudyBase;

// The "Series List" pop-up of a study viewer: one row per series of the study ("[01] FAST
// LOCALIZER"), on while the viewer shows the series. A click on a row hides or shows its series
// in the layout of the viewer's current view mode; "Hide All" (1010) and "Show All" (1020)
// switch every series. After each change the viewer refreshes its toolbar texts and lays itself
// out again, and so does the study's thumbnail window.
//
// The viewer keeps the dialog for its lifetime; Attach is called at every opening and rebuilds
// the rows only when the number of series changed (or another viewer is attached), otherwise it
// only brings the rows' states up to date. Enter and Escape do nothing; closing hides. The
// dialog is at least 150 pixels wide, so it never vanishes with empty descriptions.
// User-interface thread only.
class CMySeriesListDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    static constexpr int kHideAllId = 1010;
    static constexpr int kShowAllId = 1020;
    static constexpr int kMinimumWidth = 150;

    explicit CMySeriesListDlg(QWidget *parent = nullptr);
    ~CMySeriesListDlg() override;

    // Row height is trunc(26 x ratio); set before the first Attach.
    void SetFontSizeRatio(float ratio);
    void Attach(CUIStudyBase *viewer);
    CUIStudyBase *GetViewer() const { return m_viewer.data(); }
    void HideAllSeries();
    void ShowAllSeries();
    // A row was clicked (it already switched): its series follows. 1 when something changed.
    int OnElementClicked(CMyResultElement *element);
    // Command ids 1010 and 1020 run the buttons; every other id is swallowed. True.
    bool OnCommand(int id);

    CMyResultPanelCtrl *GetPanel() const { return m_panel; }
    CMyFlatColorButton *GetHideAllButton() const { return m_hideAll; }
    CMyFlatColorButton *GetShowAllButton() const { return m_showAll; }
    // How many times the rows were built (a refresh does not count).
    int GetRebuildCount() const { return m_rebuilds; }
    // The size the content asks for.
    QSize ContentSize() const;
    const CUIStudyDisplayStatus &GetStatusCopy() const { return m_statusCopy; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void refreshStates();
    void layoutControls();
    void applyToViewer();
    void setAllHidden(bool hidden);

    QPointer<CUIStudyBase> m_viewer;
    CUIStudyDisplayStatus m_statusCopy;
    std::vector<QPointer<CUISeriesBase>> m_seriesList;
    int m_seriesSortOrder = -1;
    CMyResultPanelCtrl *m_panel = nullptr;
    CMyFlatColorButton *m_hideAll = nullptr;
    CMyFlatColorButton *m_showAll = nullptr;
    int m_rebuilds = 0;
};
