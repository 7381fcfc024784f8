#include "dicom/my_file_dialog.h"

// Qt
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
// Local
#include "platform/message_box_service.h"

CMyFileDialog::CMyFileDialog(QWidget *parent)
    : QFileDialog(parent)
{
    // The native dialog cannot be changed; ours shows the same folders and files.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setDefaultSuffix(QStringLiteral("dcm"));
    setNameFilters(FilterTexts());
    applyPatterns();
    // After the dialog's own handling of the type box, which sets its patterns first.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, &CMyFileDialog::applyPatterns, Qt::QueuedConnection);
    if (QLineEdit *name = GetFileNameEdit())
        name->setContextMenuPolicy(Qt::NoContextMenu);
}

CMyFileDialog::~CMyFileDialog() = default;

QStringList CMyFileDialog::FilterTexts()
{
    return {QStringLiteral("DICOM Files (*.dcm;*.dic)"), QStringLiteral("All Files (*.*)")};
}

QLineEdit *CMyFileDialog::GetFileNameEdit() const
{
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void CMyFileDialog::SelectFilter(int index)
{
    const QStringList texts = FilterTexts();
    if (index < 0 || index >= texts.size())
        return;
    selectNameFilter(texts.at(index));
    applyPatterns();
}

void CMyFileDialog::applyPatterns()
{
    // The dialog reads one pattern per blank-separated word, so "*.dcm;*.dic" would match no
    // file and "*.*" none without a dot: the patterns go to the file model directly (which
    // compares them ignoring case), none for all files.
    auto *model = findChild<QFileSystemModel *>();
    if (!model)
        return;
    if (selectedNameFilter() == FilterTexts().constFirst())
        model->setNameFilters({QStringLiteral("*.dcm"), QStringLiteral("*.dic")});
    else
        model->setNameFilters({});
}

int CMyFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}
