#include "dicom/my_file_dialog.h"

// Qt
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>
// std
#include <algorithm>
// Local
#include "platform/dicom_file_sniff.h"
#include "platform/message_box_service.h"

// The DICOM type lists the folders, the files ending in ".dcm" or ".dic" (any letter case),
// and every other file whose first bytes are DICOM's: a medium's files (IMAGES/IM000001)
// have no extension. Each file is looked at once per dialog.
class CMyFileDialog::DicomFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setDicomOnly(bool on)
    {
        if (on == m_dicomOnly)
            return;
        m_dicomOnly = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (!m_dicomOnly)
            return true;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index))
            return true;
        const QString path = files->filePath(index);
        if (path.endsWith(QLatin1String(".dcm"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".dic"), Qt::CaseInsensitive))
            return true;
        auto known = m_seen.constFind(path);
        if (known == m_seen.constEnd())
            known = m_seen.insert(path, platform::LooksLikeDicomFile(path));
        return *known;
    }

private:
    bool m_dicomOnly = false;
    mutable QHash<QString, bool> m_seen;
};

CMyFileDialog::CMyFileDialog(QWidget *parent)
    : QFileDialog(parent)
{
    // The native dialog cannot be changed; ours shows the same folders and files.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setDefaultSuffix(QStringLiteral("dcm"));
    setNameFilters(FilterTexts());
    m_filter = new DicomFilter(this);
    setProxyModel(m_filter);
    // Every file by default: a medium's files have no extension; the DICOM type tells them by
    // their first bytes.
    selectNameFilter(FilterTexts().constLast());
    applyPatterns();
    // After the dialog's own handling of the type box, which sets its patterns first.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, &CMyFileDialog::applyPatterns, Qt::QueuedConnection);
    if (QLineEdit *name = GetFileNameEdit())
        name->setContextMenuPolicy(Qt::NoContextMenu);
    // The user's files, not the folder the program happens to run in; the caller puts the last
    // folder used in its place.
    setDirectory(QDir::homePath());
    fitColumns();
}

void CMyFileDialog::fitColumns()
{
    // The details' columns show their names whole, and the dialog shows the columns beside the
    // places list.
    auto *details = findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
        columns += header->sectionSize(section);
    }
    const auto *places = findChild<QWidget *>(QStringLiteral("sidebar"));
    // The frames and margins between the lists, and the details' scroll bar.
    const int room = 4 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin)
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * details->frameWidth();
    const int wanted = columns + (places ? places->sizeHint().width() : 0) + room;
    resize(std::max(sizeHint().width(), wanted), sizeHint().height());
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
    // file and "*.*" none without a dot: the file model takes no pattern, and the DICOM type
    // filters in its own proxy.
    if (auto *model = findChild<QFileSystemModel *>())
        model->setNameFilters({});
    m_filter->setDicomOnly(selectedNameFilter() == FilterTexts().constFirst());
}

int CMyFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}
