/*
 * Asks for one whole number of millimetres within the bounds the dialog holds. Initialising fills
 * in the captions, the bounds and the current height; the OK button and accept() both end in one
 * check, which stores the height and closes only when the number passes. A refused number or
 * Cancel leaves the stored height as it was.
 */
#include "dialogs/editors/my_specified_image_height_dlg.h"

// Qt
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/item_text_checks.h"
#include "ui/my_flat_color_button.h"

using namespace editorcontrols;

CMySpecifiedImageHeightDlg::CMySpecifiedImageHeightDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    QWidget *area = body();
    m_label = new QLabel(area);
    m_label->setObjectName(IdName(1103));
    m_edit = new QLineEdit(area);
    m_edit->setObjectName(IdName(1104));
    // Lets digits through, but also an empty text and numbers of any length, so OnOK has to check
    // again.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_edit));
    auto *unit = new QLabel(QStringLiteral("mm"), area);
    unit->setObjectName(IdName(1105));
    m_btnOk = MakeButton(area, 1064, QStringLiteral("OK"));
    m_btnCancel = MakeButton(area, 1065, QStringLiteral("Cancel"));
    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_label, 0, 0, 1, 3);
    layout->addWidget(m_edit, 1, 0, 1, 2);
    layout->addWidget(unit, 1, 2);
    layout->addWidget(m_btnOk, 2, 1);
    layout->addWidget(m_btnCancel, 2, 2);
    layout->setColumnStretch(0, 1);
    resize(260, 130);
    connect(m_btnOk, &QPushButton::clicked, this, &CMySpecifiedImageHeightDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMySpecifiedImageHeightDlg::reject);
}

CMySpecifiedImageHeightDlg::~CMySpecifiedImageHeightDlg() = default;

bool CMySpecifiedImageHeightDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    setWindowTitle(Translate(QStringLiteral("Specified Image Height")));
    m_label->setText(QStringLiteral("%1 (%2 ~ %3)").arg(Translate(QStringLiteral("Height"))).arg(m_nMin).arg(m_nMax));
    m_btnOk->setText(Translate(QStringLiteral("OK")));
    m_btnCancel->setText(Translate(QStringLiteral("Cancel")));
    ColourButtons({m_btnOk, m_btnCancel}, m_clrBackground, GetApplyDefaultFont() ? &m_fontRegular : nullptr);
    m_edit->setText(QString::number(m_nHeight));
    // Selected, so that the first digit typed replaces the old height.
    m_edit->selectAll();
    m_edit->setFocus();
    return true;
}

// Overridden so that a call of accept() gets the same check as the OK button.
void CMySpecifiedImageHeightDlg::accept()
{
    OnOK();
}

void CMySpecifiedImageHeightDlg::OnOK()
{
    bool ok = false;
    // Parsed as 64 bits, so 3000000000 still counts as a number and goes on to the range test; an
    // empty text or one beyond 64 bits fails here.
    const qlonglong height = m_edit->text().trimmed().toLongLong(&ok);
    if (!ok) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Enter an integer."))), this);
        m_edit->setFocus();
        return;
    }
    // Both bounds are allowed: with 10 and 400, the numbers 9 and 401 are refused.
    if (height < m_nMin || height > m_nMax) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("Enter an integer between %1 and %2."))
                                                        .arg(m_nMin)
                                                        .arg(m_nMax)),
                                  this);
        m_edit->setFocus();
        return;
    }
    m_nHeight = int(height);
    // Calls done() and not accept(), since accept() leads back to OnOK and the two would call each
    // other without end.
    done(1);
}
