#pragma once

// Qt
#include <QColor>
// Local
#include "app/option_records.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;
class KColorGroupBox;
class QComboBox;
class QPushButton;

// The "Miscellaneous Options" page: message boxes that close by themselves and the user account
// options (grid "id1118"), and a list of SMTP servers (box "id1210", drop-down "id1211", buttons
// "Test" 1212, "Add" 1213, "Delete" 1214, "Save" 1215, details grid "id1119"). The details grid
// edits a working copy of the selected server; "Save" puts it into the list, and the "Save"
// text is red while the list or the copy holds edits not saved. It edits records of its own,
// built with their defaults; nothing is copied from or to the configuration, and no mail is
// sent ("Test" does nothing). User-interface thread only.
class CMyPresetMiscellaneousOptionPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kOptionsGridId = 1118;
    static constexpr int kServerGridId = 1119;
    static constexpr int kMaxServers = 30;

    explicit CMyPresetMiscellaneousOptionPage(QWidget *parent = nullptr);
    ~CMyPresetMiscellaneousOptionPage() override;

    void SetControlTexts() override;
    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);
    void OnServerSelChange();
    void OnButtonAdd();
    void OnButtonDelete();
    void OnButtonSave();

    // --- For tests ---
    const _MISC_OPTIONS_ &GetOptions() const { return m_options; }
    const _EMAIL_CONFIG_ &GetEmailConfig() const { return m_email; }
    // The working copy of the selected server; null while none is selected.
    const _EMAIL_SERVER_INFO_ *GetEditedServer() const { return m_pEditedServer; }
    // Only before the first show: the grid and the list are built from what is set here.
    void SeedRecords(const _MISC_OPTIONS_ &options, const _EMAIL_CONFIG_ &email);
    CMyPropertyGridCtrl *OptionsGrid() const { return m_wndOptionsGrid; }
    CMyPropertyGridCtrl *ServerGrid() const { return m_wndServerGrid; }
    QComboBox *ServerList() const { return m_wndServers; }
    QPushButton *TestButton() const { return m_btnTest; }
    QPushButton *AddButton() const { return m_btnAdd; }
    QPushButton *DeleteButton() const { return m_btnDelete; }
    QPushButton *SaveButton() const { return m_btnSave; }
    QColor SaveTextColor() const;

protected:
    bool OnInitDialog() override;

private:
    void BuildOptionsGrid();
    void FillServerList();
    void BuildServerGrid();
    bool OnOptionsGridChanged(CMyPropertyGridProperty *property);
    bool OnServerGridChanged(CMyPropertyGridProperty *property);
    void setSaveTextColor(const QColor &colour);

    CMyPropertyGridCtrl *m_wndOptionsGrid = nullptr; // child, made on first show
    _MISC_OPTIONS_ m_options;
    KColorGroupBox *m_wndServerBox = nullptr;       // child, made on first show
    QComboBox *m_wndServers = nullptr;              // child, made on first show
    QPushButton *m_btnTest = nullptr;               // child, made on first show
    QPushButton *m_btnAdd = nullptr;                // child, made on first show
    QPushButton *m_btnDelete = nullptr;             // child, made on first show
    QPushButton *m_btnSave = nullptr;               // child, made on first show
    CMyPropertyGridCtrl *m_wndServerGrid = nullptr; // child, made on first show
    _EMAIL_CONFIG_ m_email;
    _EMAIL_SERVER_INFO_ m_editedServer;
    _EMAIL_SERVER_INFO_ *m_pEditedServer = nullptr; // &m_editedServer while a server is selected
};
