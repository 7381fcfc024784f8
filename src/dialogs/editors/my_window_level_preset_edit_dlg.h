#pragma once

// Qt
#include <QList>
// std
#include <map>
// Local
#include "app/user_item_lists.h"
#include "ui/my_flat_dialog.h"

class CMyCommonItemAddDlg;
class CMyFlatColorButton;
class EditorListView;
class QComboBox;
class QLabel;
class QLineEdit;

// The editor of the window/level presets, group by group (a group is a modality). Groups are
// added (empty or as a copy of another group) and deleted at once; a preset added goes into the
// working list at once; a changed or deleted row waits for Save, which stores the group's rows
// as its presets (its caption is red while rows wait). The opener hands a copy over
// (SetPresetList), runs DoModal and, on IDOK only, takes GetPresetList. Nothing writes a file.
//
// Controls: group combo "id1141" with "id1142" Add, "id1143" Delete, "id1144" Save; list
// "id1007" (Title, Window Width, Window Center); edits "id1145" title, "id1126" width, "id1127"
// centre; "id3" Add, "id4" Edit/Update, "id5" Delete, "id1" OK, "id2" Cancel. A width must be a
// whole number of at least 1, a centre any whole number. Rows keep the shortcut, intensity and
// curvature of their preset through Save (new rows 0). Without a group, Add, Edit and Save are
// off. User-interface thread only.
class CMyWindowLevelPresetEditDlg : public CMyFlatDialogEx {
    Q_OBJECT
public:
    explicit CMyWindowLevelPresetEditDlg(QWidget *parent = nullptr);
    ~CMyWindowLevelPresetEditDlg() override;

    void SetPresetList(const _WINDOW_LEVEL_PRESET_LIST_ &list) { m_list = list; }
    const _WINDOW_LEVEL_PRESET_LIST_ &GetPresetList() const { return m_list; }

    // The widths of the three columns for a list client width: 0.6, 0.2 and 0.2 of it.
    static QList<int> ColumnWidths(int clientWidth);

    QComboBox *GroupCombo() const { return m_comboGroup; }
    EditorListView *List() const { return m_listCtrl; }
    QLineEdit *TitleEdit() const { return m_editTitle; }
    QLineEdit *WidthEdit() const { return m_editWidth; }
    QLineEdit *CenterEdit() const { return m_editCenter; }
    CMyFlatColorButton *Button(int id) const;
    bool IsEditing() const { return m_bEditing; }

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void ShowGroup();
    void OnAddGroup();
    void OnDeleteGroup();
    void OnSave();
    void OnAddPreset();
    void OnEditPreset();
    void OnDeletePreset();
    void appendRow(const _WINDOW_LEVEL_DATA_ &preset);
    _WINDOW_LEVEL_DATA_ rowPreset(int row) const;
    // The width and centre edits read as whole numbers; false (with the message shown and the
    // focus on the edit) when one is not.
    bool readNumbers(int &width, int &center);
    void setEditing(bool editing);
    void markUnsaved(bool unsaved);
    void updateButtons();

    _WINDOW_LEVEL_PRESET_LIST_ m_list;
    bool m_bEditing = false;
    int m_nShownGroup = -1;
    QString m_strCurrentGroup;
    QString m_strEditingTitle;
    int m_nEditingRow = -1;
    QComboBox *m_comboGroup = nullptr;
    EditorListView *m_listCtrl = nullptr;
    QLineEdit *m_editTitle = nullptr;
    QLineEdit *m_editWidth = nullptr;
    QLineEdit *m_editCenter = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;
};
