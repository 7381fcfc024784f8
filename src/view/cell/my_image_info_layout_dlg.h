#pragma once

// Qt
#include <QStringList>
// Local
#include "ui/my_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "Image Info Layout": asks for the modality of a new corner-text layout (at most 8 characters,
// trimmed) and a layout to copy from ("None" first, then the caller's modalities). An empty
// modality is refused with "Input modality", one equal to any choice (ignoring case, "None"
// too) with "Do not allow same modality."; the dialog then stays open. User-interface thread
// only.
class CMyImageInfoLayoutDlg : public CMyDialog {
    Q_OBJECT
public:
    explicit CMyImageInfoLayoutDlg(QWidget *parent = nullptr);

    // The choices of "Copy data from", "None" first.
    void SetChoices(const QStringList &choices) { m_choices = choices; }
    QString GetModality() const { return m_strModality; }
    // The index chosen in "Copy data from" after OK (0: None).
    int GetCopyIndex() const { return m_nCopyIndex; }

    void ApplyLanguage() override;
    void OnOk();

    QLineEdit *ModalityEdit() const { return m_editModality; }
    QComboBox *CopyCombo() const { return m_comboCopy; }
    QPushButton *OkButton() const { return m_btnOk; }

private:
    QStringList m_choices;
    QString m_strModality;
    int m_nCopyIndex = 0;
    QLineEdit *m_editModality = nullptr; // child
    QComboBox *m_comboCopy = nullptr;    // child
    QPushButton *m_btnOk = nullptr;      // child
    QPushButton *m_btnCancel = nullptr;  // child
    class QLabel *m_labelModality = nullptr;
    class QLabel *m_labelCopy = nullptr;
};
