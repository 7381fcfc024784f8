#pragma once

// Qt
#include <QStringList>
// Local
#include "ui/my_dialog.h"

class CMyFlatColorButton;
class QLineEdit;

// "Input Alias": the name under which the custom format dialog keeps a format. Enter anywhere
// acts as OK; an empty edit keeps the dialog open without a word; the alias is taken without
// the blanks around it and refused ("Do not allow same alias.", error) when it equals one in
// use apart from letter case. Controls: edit "id1010", "id1008" OK, "id1009" Cancel.
// User-interface thread only.
class CMyCustomLayoutTitleDlg : public CMyDialog {
    Q_OBJECT
public:
    explicit CMyCustomLayoutTitleDlg(QWidget *parent = nullptr);
    ~CMyCustomLayoutTitleDlg() override;

    void AddExistingAlias(const QString &alias) { m_existing << alias; }
    // The trimmed alias after IDOK.
    QString GetAlias() const { return m_strAlias; }
    QLineEdit *AliasEdit() const { return m_edit; }
    void OnOK();
    void ApplyLanguage() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_existing;
    QString m_strAlias;
    QLineEdit *m_edit = nullptr;
    CMyFlatColorButton *m_btnOk = nullptr;
    CMyFlatColorButton *m_btnCancel = nullptr;
};
