/*
 * Builds a small form from an alias box and a combo of source names, then turns the user's answer
 * into two strings that the caller reads after the modal run. The names must be set before the
 * dialog opens, because initialisation copies them into the combo and the duplicate test reads the
 * same list. The OK button and the Enter key both end in OnButtonOk, the one place where the
 * results are written and the dialog closes with success.
 */
#include "dialogs/editors/my_common_item_add_dlg.h"

// Qt
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/item_text_checks.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

namespace {

constexpr int kMaxAliasLength = 64;

} // namespace

CMyCommonItemAddDlg::CMyCommonItemAddDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    QWidget *area = body();
    m_labelAlias = new QLabel(QStringLiteral("Alias :"), area);
    m_labelAlias->setObjectName(IdName(1082));
    m_labelAlias->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelCopy = new QLabel(QStringLiteral("Copy data from :"), area);
    m_labelCopy->setObjectName(IdName(1083));
    m_labelCopy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editAlias = new QLineEdit(area);
    m_editAlias->setObjectName(IdName(1010));
    m_comboCopy = MakeComboBox(area, 1012);
    m_btnOk = MakeButton(area, 1008, QStringLiteral("OK"));
    m_btnCancel = MakeButton(area, 1009, QStringLiteral("Cancel"));
    auto *frame = new QFrame(area);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame { color: #808080; }"));

    auto *fields = new QGridLayout(frame);
    fields->setContentsMargins(10, 10, 10, 10);
    fields->setHorizontalSpacing(8);
    fields->addWidget(m_labelAlias, 0, 0);
    fields->addWidget(m_editAlias, 0, 1);
    fields->addWidget(m_labelCopy, 1, 0);
    fields->addWidget(m_comboCopy, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(330, 150);

    connect(m_btnOk, &QPushButton::clicked, this, &CMyCommonItemAddDlg::OnButtonOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMyCommonItemAddDlg::reject);
}

CMyCommonItemAddDlg::~CMyCommonItemAddDlg() = default;

bool CMyCommonItemAddDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    setWindowTitle(Translate(QStringLiteral("New")));
    m_btnOk->setText(Translate(QStringLiteral("OK")));
    m_btnCancel->setText(Translate(QStringLiteral("Cancel")));
    m_labelAlias->setText(Translate(QStringLiteral("Alias")));
    m_labelCopy->setText(Translate(QStringLiteral("Copy data from")));
    // Neither the preset alias nor "None" is translated: callers compare with "None".
    m_editAlias->setMaxLength(kMaxAliasLength);
    // The preset is selected and focused so that the first key typed replaces it. It is subject to
    // the duplicate test like typed text: if the list holds "New" and the test is on, pressing OK
    // at once is refused.
    m_editAlias->setText(QStringLiteral("New"));
    m_editAlias->selectAll();
    m_editAlias->setFocus();
    m_comboCopy->clear();
    // "None" takes index 0, so the name at position i of the list stands at index i + 1.
    m_comboCopy->addItem(QStringLiteral("None"));
    m_comboCopy->addItems(m_items);
    m_comboCopy->setCurrentIndex(0);
    // Held in a named local because applyTo receives its address; it has to live until the loop
    // ends.
    const QFont regular = GetGlobalData().fontRegular.toQFont();
    const FlatButtonColors colors = itemtext::EditorButtonColors(m_clrBackground, GetGlobalData().clrBarText);
    for (CMyFlatColorButton *button : {m_btnOk, m_btnCancel})
        colors.applyTo(button, GetApplyDefaultFont() ? &m_fontRegular : &regular);
    return true;
}

void CMyCommonItemAddDlg::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class sees the key, so Enter goes through the same checks as the
    // button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnButtonOk();
        return;
    }
    CMyFlatDialog::keyPressEvent(event);
}

void CMyCommonItemAddDlg::OnButtonOk()
{
    const QString alias = m_editAlias->text().trimmed();
    if (alias.isEmpty())
        return;
    if (m_bCheckDuplicates) {
        for (const QString &name : m_items) {
            // Only the typed alias has been trimmed, the names are compared as they are: " new "
            // matches "New" and is refused.
            if (alias.compare(name, Qt::CaseInsensitive) == 0) {
                itemtext::ShowItemMessage(itemtext::Error(Translate(QStringLiteral("Do not allow same alias."))), this);
                return;
            }
        }
    }
    // Reached only when every check has passed, so a refused attempt leaves both results as they
    // were.
    m_strAlias = alias;
    m_strCopySource = m_comboCopy->currentIndex() >= 0 ? m_comboCopy->currentText() : QStringLiteral("None");
    done(1);
}
