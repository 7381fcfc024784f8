/*
 * Collects the two answers needed to create a corner-text layout and reports the outcome by its
 * result code: 1 after an accepted OK, 2 after Cancel. The caller gives the choices first and
 * reads the modality and the copy index afterwards. OnOk stores both just before it closes the
 * dialog, so a refused or cancelled entry leaves them unchanged.
 */
#include "view/cell/my_image_info_layout_dlg.h"

// Qt
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"

CMyImageInfoLayoutDlg::CMyImageInfoLayoutDlg(QWidget *parent)
    : CMyDialog(parent)
{
    QWidget *area = body();
    auto *grid = new QGridLayout(area);
    m_labelModality = new QLabel(area);
    m_labelCopy = new QLabel(area);
    m_editModality = new QLineEdit(area);
    m_editModality->setObjectName(QStringLiteral("modality"));
    m_editModality->setMaxLength(8);
    m_comboCopy = new QComboBox(area);
    m_comboCopy->setObjectName(QStringLiteral("copy"));
    m_btnOk = new QPushButton(area);
    m_btnOk->setObjectName(QStringLiteral("id1064"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(area);
    m_btnCancel->setObjectName(QStringLiteral("id1065"));
    grid->addWidget(m_labelModality, 0, 0);
    grid->addWidget(m_editModality, 0, 1);
    grid->addWidget(m_labelCopy, 1, 0);
    grid->addWidget(m_comboCopy, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(m_btnOk, &QPushButton::clicked, this, &CMyImageInfoLayoutDlg::OnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(300, 150);
    // m_choices is still empty here, so the combo starts with no entry and index -1.
    ApplyLanguage();
}

// Refills the copy combo besides setting the captions. SetChoices only stores its list, so choices
// given after construction show up at the next run of this method; each run puts the selection
// back to the first entry.
void CMyImageInfoLayoutDlg::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Image Info Layout")));
    m_btnOk->setText(Translate(QStringLiteral("OK")));
    m_btnCancel->setText(Translate(QStringLiteral("Cancel")));
    m_labelModality->setText(Translate(QStringLiteral("Modality")));
    m_labelCopy->setText(Translate(QStringLiteral("Copy data from")));
    m_comboCopy->clear();
    m_comboCopy->addItems(m_choices);
    m_comboCopy->setCurrentIndex(m_choices.isEmpty() ? -1 : 0);
}

void CMyImageInfoLayoutDlg::OnOk()
{
    const QString modality = m_editModality->text().trimmed();
    const auto refuse = [this](const QString &text) {
        platform::messageBox(text, platform::MB_OK | platform::MB_ICONWARNING, this);
        m_editModality->setFocus();
    };
    if (modality.isEmpty()) {
        refuse(Translate(QStringLiteral("Input modality")));
        return;
    }
    for (const QString &choice : std::as_const(m_choices))
        if (choice.compare(modality, Qt::CaseInsensitive) == 0) {
            refuse(Translate(QStringLiteral("Do not allow same modality.")));
            return;
        }
    m_strModality = modality;
    // An empty combo has index -1, which is stored as 0, no copy.
    m_nCopyIndex = std::max(0, m_comboCopy->currentIndex());
    done(1);
}
