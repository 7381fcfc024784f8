#pragma once

// Local
#include "ui/my_flat_dialog.h"

class CAnnoCalibration;
class CMyFlatColorButton;
class QLabel;
class QLineEdit;

// The calibration length dialog: the real length of a calibration line, or the diameter of a
// calibration circle, in millimetres from 10 to 1200. The viewer frame builds it for one modal
// run: SetAnnotation, SetLength with the calibration's real length, DoModal, and on IDOK
// GetLength.
//
// Controls carry their ids as object names: "1159" the prompt, "1158" the label, "1157" the
// length edit, "1" the OK button. There is no Cancel button: Escape and the close button end
// the dialog without a length. The edit takes digits and one "." with at least one digit;
// other input is refused with "Please enter a valid value. (0 ~ 9, '.')", a length outside
// 10 ~ 1200 with "No valid line length. (10 ~ 1200 mm)" (or "diameter" for a circle), both
// through the message-box service, and the dialog stays open with the text as typed. A length
// is kept only when OK accepts it. Texts pass through the language table.
class CMyCalibrationSettingDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    explicit CMyCalibrationSettingDlg(QWidget *parent = nullptr);
    ~CMyCalibrationSettingDlg() override;

    // The calibration the texts speak of; not owned, read while the dialog runs.
    void SetAnnotation(CAnnoCalibration *calibration) { m_pAnno = calibration; }
    // Millimetres shown at the start ("%0.2f"; 0 shows an empty edit).
    void SetLength(float millimetres) { m_fLength = millimetres; }
    // The accepted length after IDOK; the length given before otherwise.
    float GetLength() const { return m_fLength; }

    // The OK button's faces and text colour from the dialog's background: the hot face and the
    // border 24 lighter on each channel (kept to 8 bits, so 250 becomes 18), the text the
    // button-text colour, or white when that is within 1000 of the face as COLORREF numbers.
    struct ButtonColors {
        QColor face, hot, border, text;
    };
    static ButtonColors OkButtonColors(const QColor &background, const QColor &buttonText);

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;
    // Checks the typed length; ends the dialog with IDOK when it is accepted.
    virtual void OnOK();

private:
    CAnnoCalibration *m_pAnno = nullptr;
    float m_fLength = 0;
    QLabel *m_prompt = nullptr;            // 1159
    QLabel *m_label = nullptr;             // 1158
    QLineEdit *m_editLength = nullptr;     // 1157
    CMyFlatColorButton *m_btnOK = nullptr; // 1
};
