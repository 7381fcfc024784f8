/*
 * Converts a structured report to an HTML page and shows it in a browser control inside a modeless
 * dialog. Open creates the dialog, lets the caller prepare it and runs Initialize before showing
 * it, so a failed conversion ends in a message and not in an empty window. The outcome is kept in
 * m_initialized, and later calls only return it. Open dialogs are held as weak pointers in a list
 * that belongs to the opener, and a dialog that knows its list leaves it in its destructor.
 */
#include "dicom/my_dicom_structured_report_dlg.h"

// Qt
#include <QCloseEvent>
#include <QGuiApplication>
// Local
#include "dicom/close_button_colors.h"
#include "dicom/dicom_read_failure.h"
#include "dicom/structured_report_conversion.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"
#include "ui/ui_text.h"
#include "ui/web_browser_internet_explorer_activex.h"

namespace {

// The wait cursor while the converter runs.
struct WaitCursor {
    // Qt stacks override cursors, so each one set needs its own restore; the destructor does that
    // on every way out of the scope.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

CMyDicomStructuredReportDlg::CMyDicomStructuredReportDlg(const QString &sourcePath, const QString &workFolder,
                                                         QWidget *parent)
    : CMyFlatDialog(parent)
    , m_conversion(std::make_unique<StructuredReportConversion>(sourcePath, workFolder))
{
    SetResizable(true);
    setMinimumSize(320, 240);
    setWindowTitle(QStringLiteral("DICOM Structured Report"));
    m_browser = new CWebBrowserInternetExplorerActiveX(this);
    m_browser->Create(this, kBrowserId, QRect());
    m_closeButton = new CMyFlatColorButton(this);
    m_closeButton->CreateButton(this, 1, QStringLiteral("OK"));
    connect(m_closeButton, &QPushButton::clicked, this, &CMyDicomStructuredReportDlg::accept);
}

CMyDicomStructuredReportDlg::~CMyDicomStructuredReportDlg()
{
    // The weak pointer to this dialog is not yet null at this point, as the QObject part still
    // exists, so it is found by address. Entries that are already null are swept out as well.
    if (m_owners)
        m_owners->removeIf(
            [this](const QPointer<CMyDicomStructuredReportDlg> &p) { return p.data() == this || p.isNull(); });
}

CMyDicomStructuredReportDlg *
CMyDicomStructuredReportDlg::Open(const QString &sourcePath, const QString &workFolder, QWidget *parent,
                                  OwnerList *owners, QWidget *centreOn,
                                  const std::function<void(CMyDicomStructuredReportDlg *)> &prepare)
{
    if (owners) {
        for (const QPointer<CMyDicomStructuredReportDlg> &open : *owners) {
            // A report that is already open is brought to the front without a new conversion, and
            // `prepare` is not called for it.
            if (open && open->GetSourcePath().compare(sourcePath, Qt::CaseInsensitive) == 0) {
                open->raise();
                open->activateWindow();
                return open;
            }
        }
    }
    auto *dialog = new CMyDicomStructuredReportDlg(sourcePath, workFolder, parent);
    // Has to run before Initialize, which starts the converter: a converter path or time limit set
    // later would have no effect on this dialog.
    if (prepare)
        prepare(dialog);
    if (!dialog->Initialize()) {
        // A report that could not be read at all names the file and why under the message.
        QString message = TranslateUiText(QStringLiteral("Failed to analyze DICOM Structured Report."));
        // Read before the dialog is deleted, because the conversion that knows the reason goes
        // with it.
        const auto failure = dialog->m_conversion->GetLoadFailure();
        if (failure != platform::dicom::DicomDataSet::Failure::None)
            message += QStringLiteral("\r\n") + DicomFileFailureMessage(sourcePath, failure);
        delete dialog;
        platform::messageBox(message, platform::MB_OK | platform::MB_ICONERROR, parent);
        return nullptr;
    }
    // Only a dialog that loaded is listed, so a failed one never shows up in the owner's list.
    if (owners) {
        owners->append(dialog);
        dialog->SetOwnerList(owners);
    }
    if (centreOn)
        dialog->CentreOver(centreOn->window());
    dialog->CreateModeless(parent);
    dialog->update();
    return dialog;
}

void CMyDicomStructuredReportDlg::CloseStructuredReportsOfStudy(OwnerList *owners, const QString &studyInstanceUid)
{
    if (!owners)
        return;
    // Works on a copy, because each deleted dialog removes itself from *owners and would disturb a
    // loop over that list. The weak pointers in the copy turn null if a dialog goes in the
    // meantime.
    const OwnerList open = *owners;
    for (const QPointer<CMyDicomStructuredReportDlg> &dialog : open)
        if (dialog && dialog->GetStudyInstanceUid() == studyInstanceUid)
            delete dialog.data();
}

void CMyDicomStructuredReportDlg::CloseAllStructuredReports(OwnerList *owners)
{
    if (!owners)
        return;
    // Copied for the same reason as above; deleting a null entry does nothing.
    const OwnerList open = *owners;
    for (const QPointer<CMyDicomStructuredReportDlg> &dialog : open)
        delete dialog.data();
    owners->clear();
}

bool CMyDicomStructuredReportDlg::CheckDicomUtilities(QWidget *parent)
{
    if (!FindStructuredReportConverter().isEmpty())
        return true;
    platform::messageBox(TranslateUiText(QStringLiteral("No DICOM utility is available.")) + u'\n'
                             + TranslateUiText(QStringLiteral("Not possible to run certain features.")),
                         platform::MB_OK | platform::MB_ICONWARNING, parent);
    return false;
}

void CMyDicomStructuredReportDlg::SetConverterPath(const QString &path)
{
    m_conversion->SetConverterPath(path);
}

void CMyDicomStructuredReportDlg::SetTimeLimit(int milliseconds)
{
    m_conversion->SetTimeLimit(milliseconds);
}

bool CMyDicomStructuredReportDlg::Initialize()
{
    // Negative means not tried yet, 0 failed and 1 loaded. A failure is final for this dialog: the
    // converter is not run a second time.
    if (m_initialized >= 0)
        return m_initialized;
    setWindowTitle(TranslateUiText(QStringLiteral("DICOM SR")));
    m_closeButton->setText(TranslateUiText(QStringLiteral("Close")));
    bool converted = false;
    {
        // The inner block ends the wait cursor as soon as the converter returns, before the page
        // is loaded.
        WaitCursor wait;
        converted = m_conversion->Run();
    }
    // Navigate is reached only after a successful conversion. If either step fails, the files are
    // removed at once and not left until the dialog goes.
    if (!converted || !m_browser->Navigate(m_conversion->GetHtmlPath())) {
        m_conversion->RemoveFiles();
        m_initialized = 0;
        return false;
    }
    m_browser->repaint();
    const QString suffix = m_conversion->GetTitleSuffix();
    // A suffix "abc" turns the title into "DICOM SR     (abc)" where the text is not translated.
    // Both parts go in with one arg call, so a percent sign in either is not taken for a
    // placeholder.
    if (!suffix.isEmpty())
        setWindowTitle(QStringLiteral("%1     (%2)").arg(windowTitle(), suffix));
    applyColors();
    RecalcLayout();
    m_initialized = 1;
    return true;
}

bool CMyDicomStructuredReportDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    // After Open this returns the stored result; a dialog shown in another way is converted here.
    if (!Initialize())
        return false;
    applyColors();
    RecalcLayout();
    return true;
}

bool CMyDicomStructuredReportDlg::HasHtmlFile() const
{
    return m_conversion->HasHtmlFile();
}

QString CMyDicomStructuredReportDlg::GetSourcePath() const
{
    return m_conversion->GetSourcePath();
}

QString CMyDicomStructuredReportDlg::GetStudyInstanceUid() const
{
    return m_conversion->GetStudyInstanceUid();
}

QString CMyDicomStructuredReportDlg::GetTitleSuffix() const
{
    return m_conversion->GetTitleSuffix();
}

QString CMyDicomStructuredReportDlg::GetHtmlPath() const
{
    return m_conversion->GetHtmlPath();
}

QString CMyDicomStructuredReportDlg::GetPrivateFolder() const
{
    return m_conversion->GetPrivateFolder();
}

void CMyDicomStructuredReportDlg::applyColors()
{
    StyleCloseButton(m_closeButton, m_clrBackground, GetGlobalData().clrBtnText);
    m_browser->setFrameShape(QFrame::NoFrame);
}

void CMyDicomStructuredReportDlg::RecalcLayout()
{
    const int m = 10;
    const int c = GetCaptionHeight();
    // For a dialog of 800 x 600 with a caption of 30, the button lies at 670, 567 with 120 x 23.
    // The page area of 800 x 527 below the caption shrinks by 5 on each side to 790 x 517 at 5,
    // 35, which ends above the button.
    m_closeButton->setGeometry(width() - (120 + m), height() - (23 + m), 120, 23);
    const QRect page = QRect(0, c, width(), height() - c - (23 + 2 * m)).adjusted(m / 2, m / 2, -m / 2, -m / 2);
    m_browser->setGeometry(page);
    m_browser->show();
}

void CMyDicomStructuredReportDlg::resizeEvent(QResizeEvent *event)
{
    CMyFlatDialog::resizeEvent(event);
    RecalcLayout();
    update();
}

void CMyDicomStructuredReportDlg::accept()
{
    // Accepting and rejecting both go through closeEvent, the one place that arranges for the
    // dialog to be deleted.
    close();
}

void CMyDicomStructuredReportDlg::reject()
{
    close();
}

void CMyDicomStructuredReportDlg::closeEvent(QCloseEvent *event)
{
    // A modeless viewer ends with its window; its files go with the object.
    event->accept();
    hide();
    // Deferred because the dialog is still handling its own event; Qt deletes it once control is
    // back in the event loop.
    deleteLater();
}
