// Self
#include "anno/basic/my_calibration_setting_dlg.h"

// Qt
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
// Local
#include "anno/basic/anno_calibration.h"
#include "platform/color_ref.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"
#include "ui/ui_text.h"

namespace {

// Asks for one length in millimetres in a small modal dialog and hands it back as a float. The
// constructor builds the controls with texts for a line; OnInitDialog then fits them to the
// annotation, the stored length and the global colours, so SetAnnotation and SetLength have to
// come before the dialog runs. The OK button and accept() both lead to OnOK, which checks the
// characters first and the range second, and only past both stores m_fLength and closes with IDOK.
constexpr double kMinLength = 10;
constexpr double kMaxLength = 1200;

// The template's dialog units in pixels.
QRect dialogUnits(int x, int y, int w, int h)
{
    // Integer arithmetic drops the fraction, so the units (7, 10, 227, 8) become the pixels (10,
    // 16, 340, 13). The product has to come first: 3 / 2 alone would be 1.
    const auto px = [](int v) { return v * 3 / 2; };
    const auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

// Digits and one point, with a digit somewhere.
bool isDecimal(const QString &text)
{
    int points = 0, digits = 0;
    for (const QChar c : text) {
        if (c == u'.')
            ++points;
        else if (c >= u'0' && c <= u'9')
            ++digits;
        else
            return false;
    }
    // A lone "." fails for want of a digit; a sign, a space or an exponent has already failed in
    // the loop. Empty text passes, so that OnOK answers it with the range message instead.
    return points <= 1 && (digits > 0 || text.isEmpty());
}

} // namespace

CMyCalibrationSettingDlg::CMyCalibrationSettingDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    setWindowTitle(TranslateUiText(QStringLiteral("Calibration")));
    QWidget *area = body();
    m_prompt = new QLabel(QStringLiteral("Please input the actual length of this line for calibration"), area);
    m_prompt->setObjectName(QStringLiteral("1159"));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setGeometry(dialogUnits(7, 10, 227, 8));
    m_label = new QLabel(QStringLiteral("Line Length (mm)"), area);
    m_label->setObjectName(QStringLiteral("1158"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setGeometry(dialogUnits(15, 32, 111, 8));
    m_editLength = new QLineEdit(area);
    m_editLength->setObjectName(QStringLiteral("1157"));
    m_editLength->setGeometry(dialogUnits(132, 30, 58, 15));
    auto *separator = new QFrame(area);
    separator->setFrameShape(QFrame::HLine);
    separator->setGeometry(dialogUnits(7, 70, 227, 1));
    m_btnOK = new CMyFlatColorButton(area);
    m_btnOK->CreateButton(area, platform::IDOK, TranslateUiText(QStringLiteral("OK")));
    m_btnOK->setObjectName(QStringLiteral("1"));
    m_btnOK->setGeometry(dialogUnits(89, 81, 62, 14));
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &CMyCalibrationSettingDlg::OnOK);
    // 241 by 102 units give 361 by 165 pixels. The controls above are placed inside the body, so
    // the caption height and the fixed extra pixels are added on top.
    const QRect size = dialogUnits(0, 0, 241, 102);
    resize(size.width() + 2, size.height() + GetCaptionHeight() + 1);
}

CMyCalibrationSettingDlg::~CMyCalibrationSettingDlg() = default;

CMyCalibrationSettingDlg::ButtonColors CMyCalibrationSettingDlg::OkButtonColors(const QColor &background,
                                                                                const QColor &buttonText)
{
    const FlatButtonColors rule = FlatButtonColors::on(background, buttonText);
    ButtonColors colors;
    colors.face = rule.face;
    colors.hot = rule.hot;
    colors.border = rule.border;
    colors.text = rule.text;
    return colors;
}

bool CMyCalibrationSettingDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    SetFontAll(GetGlobalData().fontRegular.toQFont());
    // Without an annotation, or with one of another type, the constructor's line texts stay.
    if (m_pAnno) {
        const int type = m_pAnno->GetType();
        if (type == CAnno::AnnoCalibrationLine) {
            m_label->setText(TranslateUiText(QStringLiteral("Line Length (mm)")));
            m_prompt->setText(
                TranslateUiText(QStringLiteral("Please input the actual length of this line for calibration.")));
        } else if (type == CAnno::AnnoCalibrationCircle) {
            m_label->setText(TranslateUiText(QStringLiteral("Diameter Length (mm)")));
            m_prompt->setText(
                TranslateUiText(QStringLiteral("Please input the actual length of diameter for calibration.")));
        }
    }
    // OK reads this text back, not the stored float: 123.456 shows as 123.46, and accepting it
    // untouched stores 123.46.
    m_editLength->setText(m_fLength != 0 ? QString::asprintf("%0.2f", double(m_fLength)) : QString());
    const ButtonColors colors = OkButtonColors(m_clrBackground, GetGlobalData().clrBtnText);
    m_btnOK->SetHotFaceColor(colors.hot);
    m_btnOK->SetFaceColor(colors.face);
    m_btnOK->SetTextColor(colors.text);
    m_btnOK->SetBorderColor(colors.border);
    const QFont font = GetGlobalData().fontRegular.toQFont();
    m_btnOK->SetTextFont(&font);
    m_editLength->setFocus();
    m_editLength->selectAll();
    return true;
}

void CMyCalibrationSettingDlg::accept()
{
    // QDialog::accept would close the dialog without looking at the text, so this route goes
    // through the same checks as the button.
    OnOK();
}

void CMyCalibrationSettingDlg::OnOK()
{
    const QString text = m_editLength->text();
    if (!isDecimal(text)) {
        platform::messageBox(QStringLiteral("%1 (0 ~ 9, '.')")
                                 .arg(TranslateUiText(QStringLiteral("Please enter a valid value."))),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        return;
    }
    const double length = text.isEmpty() ? 0 : text.toDouble();
    // Both limits are themselves valid: 10 and 1200 pass, 9.99 and 1200.01 do not. Empty text has
    // become 0 and is refused here.
    if (length < kMinLength || length > kMaxLength) {
        const bool circle = m_pAnno && m_pAnno->GetType() == CAnno::AnnoCalibrationCircle;
        const QString what = TranslateUiText(circle ? QStringLiteral("No valid diameter length.")
                                                    : QStringLiteral("No valid line length."));
        platform::messageBox(QStringLiteral("%1 (%2 ~ %3 mm)").arg(what).arg(int(kMinLength)).arg(int(kMaxLength)),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        return;
    }
    m_fLength = float(length);
    // done() sets the result and closes; calling accept() here would come straight back into OnOK
    // without end.
    done(platform::IDOK);
}
