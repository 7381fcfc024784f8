#pragma once

// Qt
#include <QStringList>
// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The small dialog "New" that asks for the name (alias) of a new item of a named list and for
// an existing item whose data the new one copies. The caller hands it its names
// (SetItemList), switches the duplicate test on where names must be unique, runs DoModal and,
// after IDOK only, reads the trimmed alias (never empty, and with the test on equal to none of
// the names in any case) and the copy source ("None" or exactly one of the names). The dialog
// never changes the caller's list.
//
// Controls: edit "id1010" (preset "New", all selected, at most 64 characters), combo "id1012"
// ("None", then the names; "None" selected), buttons "id1008" OK and "id1009" Cancel, labels
// "id1082" and "id1083". Enter anywhere acts as OK; Escape and Cancel end with IDCANCEL. A
// blank alias leaves the dialog open without a word; a duplicate shows "Do not allow same
// alias." (error) and leaves it open. User-interface thread only.
class CMyCommonItemAddDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    explicit CMyCommonItemAddDlg(QWidget *parent = nullptr);
    ~CMyCommonItemAddDlg() override;

    void SetItemList(const QStringList &names) { m_items = names; }
    void SetCheckDuplicates(bool check) { m_bCheckDuplicates = check; }

    QString GetAlias() const { return m_strAlias; }
    QString GetCopySource() const { return m_strCopySource; }

    QLineEdit *AliasEdit() const { return m_editAlias; }
    QComboBox *CopySourceCombo() const { return m_comboCopy; }
    CMyFlatColorButton *OkButton() const { return m_btnOk; }
    CMyFlatColorButton *CancelButton() const { return m_btnCancel; }

    // The answer of the OK button: ends the dialog with IDOK, or leaves it open.
    void OnButtonOk();

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_items;
    bool m_bCheckDuplicates = false;
    QString m_strAlias;
    QString m_strCopySource;
    QLineEdit *m_editAlias = nullptr;         // 1010
    QComboBox *m_comboCopy = nullptr;         // 1012
    CMyFlatColorButton *m_btnOk = nullptr;    // 1008
    CMyFlatColorButton *m_btnCancel = nullptr; // 1009
    QLabel *m_labelAlias = nullptr;           // 1082
    QLabel *m_labelCopy = nullptr;            // 1083
};
