#include "dicom/my_dicom_header_info_dlg.h"

// Qt
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
// std
#include <atomic>
#include <cmath>
#include <thread>
// Local
#include "app/user_param.h"
#include "dicom/close_button_colors.h"
#include "dicom/dicom_read_failure.h"
#include "dicom/dicom_header_rows.h"
#include "dicom/dicom_header_snapshot.h"
#include "dicom/dicom_header_list_model.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "dicom/tag_dialog_geometry.h"
#include "platform/message_box_service.h"
#include "platform/text_measurer.h"
#include "platform/window_timers.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_tree_ctrl.h"
#include "ui/ui_text.h"

struct CMyDicomHeaderInfoDlg::Private {
    std::shared_ptr<const DicomHeaderSnapshot> snapshot;
    std::unique_ptr<platform::WindowTimers> timers;
    std::thread worker;
    std::atomic<bool> cancel {false};
    std::atomic<bool> running {false};
    QString filterText;
    int pass = 0; // the latest pass started
};

CMyDicomHeaderInfoDlg::CMyDicomHeaderInfoDlg(const QString &filePath, QWidget *parent)
    : CMyFlatDialog(parent)
    , d(std::make_unique<Private>())
    , m_filePath(filePath)
{
    SetResizable(true);
    setMinimumSize(320, 240);
    setWindowTitle(QStringLiteral("DICOM Tag Information"));
    d->timers = std::make_unique<platform::WindowTimers>([this](int id) {
        if (id != kFilterTimerId)
            return;
        d->timers->stop(kFilterTimerId);
        StartFilter();
    });

    m_list = new CMyDicomInfoListCtrl(this);
    m_list->setWindowTitle(QStringLiteral("MyDcmDirListCtrl"));
    m_list->Create(this, kListId);
    m_filterBox = new QLineEdit(this);
    m_filterBox->setObjectName(QStringLiteral("filterBox"));
    m_closeButton = new CMyFlatColorButton(this);
    m_closeButton->CreateButton(this, 1, QStringLiteral("OK"));
    connect(m_closeButton, &QPushButton::clicked, this, &CMyDicomHeaderInfoDlg::accept);
    connect(m_filterBox, &QLineEdit::textChanged, this, &CMyDicomHeaderInfoDlg::onFilterTextChange);
    // Control+A and Control+C reach the dialog wherever the focus is.
    m_filterBox->installEventFilter(this);
    m_list->GetTreeCtrl()->installEventFilter(this);
    installEventFilter(this);
}

CMyDicomHeaderInfoDlg::~CMyDicomHeaderInfoDlg()
{
    finish();
    if (m_owners)
        m_owners->removeIf([this](const QPointer<CMyDicomHeaderInfoDlg> &p) { return p.data() == this || p.isNull(); });
}

CMyDicomHeaderInfoDlg *CMyDicomHeaderInfoDlg::Open(const QString &filePath, QWidget *parent, OwnerList *owners,
                                                   int offset, QWidget *centreOn)
{
    if (owners) {
        for (const QPointer<CMyDicomHeaderInfoDlg> &open : *owners) {
            if (open && open->GetFilePath().compare(filePath, Qt::CaseInsensitive) == 0) {
                open->raise();
                open->activateWindow();
                open->m_filterBox->setFocus();
                return open;
            }
        }
    }
    auto *dialog = new CMyDicomHeaderInfoDlg(filePath, parent);
    if (const _DICOM_INFO_PARAM_ *info = CMyDicomInfoListCtrl::GetDicomInfoSettings())
        dialog->resize(std::max(info->DialogWidth, 320), std::max(info->DialogHeight, 240));
    // Over the images the user looks at, not over the ribbon; the dialogs of one command step
    // down and right so that each caption shows.
    if (QWidget *over = centreOn ? centreOn : parent ? parent->window() : nullptr) {
        dialog->CentreOver(over);
        const int step = offset * dialog->GetCaptionHeight();
        dialog->move(dialog->pos() + QPoint(step, step));
    }
    if (owners) {
        owners->append(dialog);
        dialog->SetOwnerList(owners);
    }
    dialog->CreateModeless(parent);
    return dialog;
}

void CMyDicomHeaderInfoDlg::CloseOfStudy(OwnerList *owners, const QString &studyInstanceUid)
{
    if (!owners || studyInstanceUid.isEmpty())
        return;
    const OwnerList open = *owners;
    for (const QPointer<CMyDicomHeaderInfoDlg> &dialog : open)
        if (dialog && dialog->GetStudyInstanceUid() == studyInstanceUid)
            delete dialog.data();
}

void CMyDicomHeaderInfoDlg::CloseAll(OwnerList *owners)
{
    if (!owners)
        return;
    const OwnerList open = *owners;
    for (const QPointer<CMyDicomHeaderInfoDlg> &dialog : open)
        delete dialog.data();
    owners->clear();
}

bool CMyDicomHeaderInfoDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    m_list->CreateFonts();
    applyTexts();
    FillFromFile();
    if (!m_sizeText.isEmpty())
        setWindowTitle(QStringLiteral("%1     (%2)").arg(windowTitle(), m_sizeText));
    styleControls();
    RepositionControls();
    fitToContent();
    m_filterBox->setFocus();
    return true;
}

void CMyDicomHeaderInfoDlg::fitToContent()
{
    constexpr int kValueColumn = 5;
    // A value is measured on its first characters: a long text is read in a line of its own
    // (copied), not across the screen. Bytes and words shown as numbers are not measured at all.
    constexpr int kMeasuredCharacters = 120;
    constexpr int kMargin = 10; // as RepositionControls places the list
    CMyHeaderCtrl *header = m_list->GetHeaderCtrl();
    QTreeView *tree = m_list->GetTreeCtrl();
    if (!d->snapshot || !header || !tree || header->count() <= kValueColumn || header->isSectionHidden(kValueColumn))
        return;
    // Measured as the rows draw their texts: the list's regular font, its margin before the text
    // and two pixels after, and a pixel or two for rounding.
    const platform::Font font = m_list->ListRegularFont().toFont();
    const platform::QtTextMeasurer &measurer = platform::QtTextMeasurer::instance();
    const int padding = m_list->GetColumnTextMargin() + 4;
    const int title = header->TextFitWidth(m_list->Model()->headerData(kValueColumn, Qt::Horizontal).toString());
    int value = title;
    for (const CMyDicomHeaderInfoItem &row : d->snapshot->Rows())
        if (!IsBinaryValueRepresentation(row.VR))
            value = std::max(value,
                             int(std::ceil(measurer.advance(font, row.Value.left(kMeasuredCharacters)))) + padding);
    int others = 0;
    for (int column = 0; column < header->count(); ++column)
        if (column != kValueColumn && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    // The list's frame and a vertical scroll bar, which a long file always has.
    const int chrome = 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    setGeometry(FitDialogToContent(geometry(), others + value + chrome + 2 * kMargin, available));
    RepositionControls();
    // The Value column takes what the others leave: its text whole where the screen has room,
    // and never a horizontal scroll for the columns beside it.
    const int room = m_list->width() - chrome - others;
    header->resizeSection(kValueColumn, std::max(room, title));
}

void CMyDicomHeaderInfoDlg::applyTexts()
{
    setWindowTitle(TranslateUiText(QStringLiteral("DICOM Tag Information")));
    m_closeButton->setText(TranslateUiText(QStringLiteral("Close")));
}

void CMyDicomHeaderInfoDlg::styleControls()
{
    const CMyGlobalData &look = GetGlobalData();
    m_filterBox->setFrame(false);
    m_filterBox->setFont(look.fontRegular.toQFont());
    StyleCloseButton(m_closeButton, m_clrBackground, look.clrWindowText);
}

bool CMyDicomHeaderInfoDlg::RepositionControls()
{
    if (!m_list || !m_filterBox)
        return false;
    const int m = 10;
    const int c = GetCaptionHeight();
    const int w = width();
    const int h = height();
    const int listHeight = h - (c + 23 + 3 * m);
    m_list->setGeometry(m, c + m, w - 2 * m, listHeight);
    const int y = c + m + listHeight + m;
    m_filterBox->setGeometry(m, y, 192, 23);
    m_closeButton->setGeometry(w - 120 - m, y, 120, 23);
    return true;
}

void CMyDicomHeaderInfoDlg::resizeEvent(QResizeEvent *event)
{
    CMyFlatDialog::resizeEvent(event);
    RepositionControls();
    update();
}

void CMyDicomHeaderInfoDlg::showEvent(QShowEvent *event)
{
    CMyFlatDialog::showEvent(event);
    m_filterBox->setFocus();
}

// ---- rows -----------------------------------------------------------------------------------

bool CMyDicomHeaderInfoDlg::FillFromFile()
{
    StopFilter();
    DicomHeaderRows rows;
    const bool loaded = rows.FillFromFile(m_filePath);
    m_sizeText = rows.GetSizeText();
    m_studyInstanceUid = rows.GetStudyInstanceUid();
    d->snapshot = std::make_shared<const DicomHeaderSnapshot>(rows.TakeRows());
    m_list->SetSnapshot(d->snapshot);
    m_list->ShowRows(*FilterHeaderRows(*d->snapshot, QString()));
    m_list->ClearCurrentRow();
    m_list->SortItems();
    m_shownPass = d->pass;
    // A file refused unread (its nesting, its inflated size) would otherwise show as an empty
    // list, as if it held no tags: the user is told why, once the dialog is up.
    using Failure = platform::dicom::DicomDataSet::Failure;
    if (!loaded && (rows.GetLoadFailure() == Failure::NestedTooDeep || rows.GetLoadFailure() == Failure::InflatesTooFar)) {
        const QString message = DicomFileFailureMessage(m_filePath, rows.GetLoadFailure());
        QMetaObject::invokeMethod(
            this, [this, message] { platform::messageBox(message, platform::MB_OK | platform::MB_ICONERROR, this); },
            Qt::QueuedConnection);
    }
    return loaded;
}

void CMyDicomHeaderInfoDlg::onFilterTextChange(const QString &text)
{
    d->filterText = text;
    m_list->SetHighlightText(text);
    d->timers->start(kFilterTimerId, kFilterDelayMs);
}

void CMyDicomHeaderInfoDlg::StartFilter()
{
    StopFilter();
    if (!d->snapshot)
        return;
    d->cancel = false;
    d->running = true;
    const int pass = ++d->pass;
    d->worker = std::thread([this, pass, snapshot = d->snapshot, text = d->filterText] {
        std::optional<std::vector<int>> rows = FilterHeaderRows(*snapshot, text, &d->cancel);
        if (rows) {
            // Queued to this dialog: dropped with it if it goes before the call runs, and the
            // dialog joins this thread before it goes.
            QMetaObject::invokeMethod(
                this, [this, pass, rows = std::move(*rows)] { applyFilterResult(pass, rows); }, Qt::QueuedConnection);
        }
        d->running = false;
    });
}

void CMyDicomHeaderInfoDlg::StopFilter()
{
    if (!d->worker.joinable())
        return;
    d->cancel = true;
    d->worker.join();
}

bool CMyDicomHeaderInfoDlg::IsFilterRunning() const
{
    return d->running;
}

void CMyDicomHeaderInfoDlg::applyFilterResult(int pass, const std::vector<int> &rows)
{
    // A pass overtaken by a newer one shows nothing: the rows always follow the latest text.
    if (pass != d->pass || m_finished)
        return;
    m_list->SetRedraw(false);
    m_list->ShowRows(rows);
    m_list->ClearCurrentRow();
    m_list->SortItems();
    m_list->SetRedraw(true);
    m_shownPass = pass;
}

// ---- selection and copying --------------------------------------------------------------------

void CMyDicomHeaderInfoDlg::SelectAllRows()
{
    m_list->SelectAllRows();
}

void CMyDicomHeaderInfoDlg::CopySelectedRows()
{
    if (m_list->DisplayedRows().empty())
        return;
    const QString text = m_list->CopySelectedLines();
    if (text.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    platform::messageBox(TranslateUiText(QStringLiteral("Copy Complete")),
                         platform::MB_OK | platform::MB_ICONINFORMATION, this);
}

bool CMyDicomHeaderInfoDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        if (control && (key->key() == Qt::Key_A || key->key() == Qt::Key_C)) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Ours, before the filter box's own select-all and copy.
                event->accept();
                return true;
            }
            if (key->key() == Qt::Key_A)
                SelectAllRows();
            else
                CopySelectedRows();
            return true;
        }
    }
    return CMyFlatDialog::eventFilter(watched, event);
}

// ---- closing --------------------------------------------------------------------------------

void CMyDicomHeaderInfoDlg::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    d->timers->stop(kFilterTimerId);
    StopFilter();
    _DICOM_INFO_PARAM_ *info = CMyDicomInfoListCtrl::GetDicomInfoSettings();
    const CMyHeaderCtrl *header = m_list ? m_list->GetHeaderCtrl() : nullptr;
    if (!info || !header)
        return;
    if (header->count() == CMyDicomInfoListCtrl::kColumns) {
        info->DialogWidth = frameGeometry().width();
        info->DialogHeight = frameGeometry().height();
        const std::vector<int> widths = m_list->ColumnWidths();
        int *lengths[] = {&info->ColumnLength1, &info->ColumnLength2, &info->ColumnLength3,
                          &info->ColumnLength4, &info->ColumnLength5, &info->ColumnLength6};
        for (std::size_t i = 0; i < widths.size() && i < std::size(lengths); ++i)
            *lengths[i] = widths[i];
    }
    info->SortType = header->GetSortState();
}

void CMyDicomHeaderInfoDlg::accept()
{
    close();
}

void CMyDicomHeaderInfoDlg::reject()
{
    close();
}

void CMyDicomHeaderInfoDlg::closeEvent(QCloseEvent *event)
{
    // A modeless dialog ends with its window: no result to hand back, so QDialog's own close
    // handling (which would reject) is not used.
    finish();
    event->accept();
    hide();
    deleteLater();
}
