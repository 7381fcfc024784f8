#pragma once

// std
#include <array>
#include <memory>
#include <vector>
// Local
#include "dialogs/settings/preset_page_table.h"
#include "ui/my_flat_dialog.h"

class CMyPresetAboutPage;
class CMyPresetTabCtrl;
class CMyPropertyPage;
class PresetPageHost;
class QPushButton;
class QStackedWidget;
struct _USER_PARAM_;

// The modal "Presets" sheet. It makes the ten pages of its page table and owns them, but shows
// only the About page; the others are held without a window and take part only in the change,
// restart and reset checks. OK stores the About page's language in the configuration; Reset
// (after a question) disables the shown pages and the tabs and asks the caller, on OK, to
// reset every setting. The caller reads the flags after the modal run.
//
// Opening repairs the configuration's printers whose display format names no standard or custom
// format: that change stays even when the sheet is cancelled.
//
// Buttons: "id1" OK, "id2" Cancel, "id1010" Reset (left edge, Cancel's size). Escape is Cancel;
// the close box asks to save when a page changed. User-interface thread only.
class CMyPresetPropSheet : public CMyFlatDialog {
    Q_OBJECT
public:
    static constexpr int kResetButtonId = 1010;

    explicit CMyPresetPropSheet(QWidget *parent = nullptr, PresetPageHost *host = nullptr);
    ~CMyPresetPropSheet() override;

    bool IsConfirmed() const { return m_bOk; }
    bool IsResetRequested() const { return m_bReset; }
    bool IsAnyPageChanged() const;
    bool IsAnyPageRestartNeeded() const;

    // The page of a table row (0-based), null when the row has none.
    CMyPropertyPage *GetPage(int row) const;
    CMyPresetAboutPage *GetAboutPage() const;
    // The pages added to the sheet, in tab order.
    int GetPageCount() const { return int(m_added.size()); }
    CMyPropertyPage *GetAddedPage(int index) const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);

    // Whether the page may be left: 0 for no page or a display page whose custom layout is
    // wrong (after saying so), 1 otherwise.
    int OnCheckPageLeave(CMyPropertyPage *page);

    // Printers whose display format names no standard or custom format get the first standard
    // one; with no standard format they stay as they are.
    static void RepairPrintDisplayFormats(_USER_PARAM_ &param);

    void OnButtonOk();
    void OnButtonCancel();
    void OnButtonReset();
    void OnSysCommand(int id);

    CMyPresetTabCtrl *GetTabControl() const { return m_wndTab; }
    QPushButton *OkButton() const { return m_btnOk; }
    QPushButton *CancelButton() const { return m_btnCancel; }
    QPushButton *ResetButton() const { return m_btnReset; }

public slots:
    void reject() override;
    // Ends the sheet without a question (the buttons, and the program's shut-down).
    void done(int result) override;

protected:
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreatePages(PresetPageHost *host);
    void AddPages();
    void SetupButtons();
    void LoadAboutPage();
    void SaveAboutPage();
    CMyPresetTabCtrl *InitNavigationControl();
    void OnActivatePage(int index);
    void layoutButtons();

    std::array<std::unique_ptr<CMyPropertyPage>, kPresetPageCount> m_pages;
    std::vector<CMyPropertyPage *> m_added;
    CMyPresetTabCtrl *m_wndTab = nullptr; // child
    QStackedWidget *m_stack = nullptr;    // child
    QPushButton *m_btnOk = nullptr;       // child
    QPushButton *m_btnCancel = nullptr;   // child
    QPushButton *m_btnReset = nullptr;    // child
    bool m_bOk = false;
    bool m_bReset = false;
    bool m_bEnding = false;
};
