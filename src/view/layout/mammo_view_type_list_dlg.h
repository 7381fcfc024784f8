#pragma once

// Qt
#include <QPointer>
// std
#include <vector>
// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class CMyResultElement;
class CMyResultPanelCtrl;
class CUIStudyViewer;

// The view-type list of the mammography view: a row per view type on the page ("[01] CC",
// "[03] MLO" ...), on while the type's group is shown. Switching a row off hides the whole
// group and the groups after it move up a grid row; "Hide All" and "Show All" switch every row.
// The study window makes it on first use and keeps it; it holds the study window without owning
// it. User-interface thread only.
class CMyMammoViewTypeListDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    static constexpr int kHideAll = 1010;
    static constexpr int kShowAll = 1020;

    explicit CMyMammoViewTypeListDlg(QWidget *parent = nullptr);
    ~CMyMammoViewTypeListDlg() override;

    // Binds the study window and builds the rows; with the same window and as many rows as view
    // groups only the rows' states follow the groups.
    void ShowForStudy(CUIStudyViewer *viewer);
    CMyResultPanelCtrl *Panel() const { return m_panel; }
    CMyFlatColorButton *Button(int command) const { return command == kHideAll ? m_hideAll : m_showAll; }
    // The view type a row stands for; 0 for a row that is not the dialog's.
    int ViewTypeOf(const CMyResultElement *element) const;
    // Hides (kHideAll) or shows (kShowAll) every group; other ids do nothing. True.
    bool OnCommand(int id);
    // A row was switched: its group follows it. 1 when a group changed, else 0.
    int OnElementClicked(CMyResultElement *element);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshStates();
    void applyToStudy();
    void layoutControls();
    void sizeToRows();

    QPointer<CUIStudyViewer> m_viewer;
    std::vector<int> m_viewTypes; // one per row, in row order
    CMyResultPanelCtrl *m_panel = nullptr;
    CMyFlatColorButton *m_hideAll = nullptr;
    CMyFlatColorButton *m_showAll = nullptr;
};
