/*
 * Asks for an alias and closes with 1 only when the text passes the checks in OnOK. The button and
 * the Enter key both lead there, and the caller must have added the aliases in use beforehand,
 * because the comparison runs against that list alone.
 */
#include "dialogs/editors/my_custom_layout_title_dlg.h"

// Qt
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/item_text_checks.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

CMyCustomLayoutTitleDlg::CMyCustomLayoutTitleDlg(QWidget *parent)
    : CMyDialog(parent)
{
    QWidget *area = body();
    auto *label = new QLabel(QStringLiteral("Alias :"), area);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit = new QLineEdit(area);
    m_edit->setObjectName(IdName(1010));
    m_btnOk = MakeButton(area, 1008, QStringLiteral("OK"));
    m_btnCancel = MakeButton(area, 1009, QStringLiteral("Cancel"));
    const QFont font = GetGlobalData().fontRegular.toQFont();
    ColourButtons({m_btnOk, m_btnCancel}, m_clrBackground, &font);
    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_edit, 0, 1, 1, 3);
    layout->addWidget(m_btnOk, 1, 2);
    layout->addWidget(m_btnCancel, 1, 3);
    // Column 1 takes the spare width, which widens the edit spanning columns 1 to 3 and keeps the
    // buttons at the right.
    layout->setColumnStretch(1, 1);
    resize(320, 110);
    connect(m_btnOk, &QPushButton::clicked, this, &CMyCustomLayoutTitleDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMyCustomLayoutTitleDlg::reject);
}

CMyCustomLayoutTitleDlg::~CMyCustomLayoutTitleDlg() = default;

void CMyCustomLayoutTitleDlg::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Input Alias")));
    m_edit->setFocus();
}

void CMyCustomLayoutTitleDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnOK();
        // The key is not passed on to the base class, so one press runs OnOK once.
        return;
    }
    CMyDialog::keyPressEvent(event);
}

void CMyCustomLayoutTitleDlg::OnOK()
{
    if (m_edit->text().isEmpty())
        return;
    const QString alias = m_edit->text().trimmed();
    for (const QString &existing : m_existing) {
        // The trimmed text is compared: with "Wedding" in use, " wedding " is refused. The dialog
        // then stays open with the typed text, and m_strAlias is unchanged.
        if (alias.compare(existing, Qt::CaseInsensitive) == 0) {
            itemtext::ShowItemMessage(itemtext::Error(Translate(QStringLiteral("Do not allow same alias."))), this);
            return;
        }
    }
    // Stored before done, so that GetAlias is ready when the dialog returns.
    m_strAlias = alias;
    done(1);
}
