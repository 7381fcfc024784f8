#pragma once

// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class QLabel;
class QLineEdit;

// "Specified Image Height": the height in millimetres at which the opener shows the active
// image, 1 to 10000 (900 unless preset). OK takes the typed height only when it is a whole
// number in range; otherwise "Enter an integer." or "Enter an integer between 1 and 10000."
// (warnings) and the edit keeps the focus. Cancel leaves the height as preset. Controls: edit
// "id1104" (digits only), label "id1103" ("Height (1 ~ 10000)"), "id1105" "mm", "id1064" OK,
// "id1065" Cancel. User-interface thread only.
class CMySpecifiedImageHeightDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    explicit CMySpecifiedImageHeightDlg(QWidget *parent = nullptr);
    ~CMySpecifiedImageHeightDlg() override;

    int m_nHeight = 900;
    int m_nMin = 1;
    int m_nMax = 10000;

    QLineEdit *HeightEdit() const { return m_edit; }
    QLabel *RangeLabel() const { return m_label; }
    CMyFlatColorButton *OkButton() const { return m_btnOk; }
    CMyFlatColorButton *CancelButton() const { return m_btnCancel; }
    void OnOK();

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    QLineEdit *m_edit = nullptr;             // 1104
    QLabel *m_label = nullptr;               // 1103
    CMyFlatColorButton *m_btnOk = nullptr;   // 1064
    CMyFlatColorButton *m_btnCancel = nullptr; // 1065
};
