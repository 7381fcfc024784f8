/*
 * Shows the progress of an image copy job in a modal dialog and turns its end into IDOK or
 * IDCANCEL. The job's progress signal feeds the text and the bar, and its finished signal closes
 * the dialog. Cancel only asks the job to stop, so the dialog stays until the job has finished.
 * The job must not be null; the dialog does not start it.
 */
#include "frames/studylist/copy_progress_dlg.h"

// Qt
#include <QLabel>
#include <QProgressBar>
// Local
#include "app/process_objects.h"
#include "app/utilities.h"
#include "frames/studylist/image_copy_job.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

namespace {
constexpr int kWidth = 360;
constexpr int kMargin = 12;
constexpr int kTextHeight = 20;
constexpr int kBarHeight = 16;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 24;
} // namespace

CCopyProgressDlg::CCopyProgressDlg(ImageCopyJob *job, QWidget *parent)
    : CMyFlatDialog(parent)
    , m_job(job)
{
    setWindowTitle(Translate(QStringLiteral("Copy Selected Image(s) to ...")));
    m_text = new QLabel(body());
    m_text->setObjectName(QStringLiteral("copyText"));
    m_bar = new QProgressBar(body());
    m_bar->setObjectName(QStringLiteral("copyBar"));
    m_bar->setTextVisible(false);
    m_cancel = new CMyFlatColorButton(body());
    m_cancel->CreateButton(body(), kCancelId, Translate(QStringLiteral("Cancel")));
    connect(m_cancel, &QPushButton::clicked, this, &CCopyProgressDlg::reject);
    connect(m_job, &ImageCopyJob::progress, this, &CCopyProgressDlg::setProgress);
    connect(m_job, &ImageCopyJob::finished, this, &CCopyProgressDlg::onFinished);
    // Needs the label and the bar made above; the text starts as "Copying 1 of N" before the job
    // reports anything.
    setProgress(0, m_job->fileCount());
}

CCopyProgressDlg::~CCopyProgressDlg() = default;

bool CCopyProgressDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    const int caption = GetCaptionHeight();
    // Four margins: above the text, between text and bar, between bar and button, and below the
    // button. That is 48 + 20 + 16 + 24 = 108.
    const int bodyHeight = kMargin * 4 + kTextHeight + kBarHeight + kButtonHeight;
    resize(kWidth, caption + bodyHeight + 1);
    if (QWidget *owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    const int inner = kWidth - 2 * kMargin - 2;
    m_text->setGeometry(kMargin, kMargin, inner, kTextHeight);
    m_bar->setGeometry(kMargin, kMargin * 2 + kTextHeight, inner, kBarHeight);
    m_cancel->setGeometry(kWidth - kMargin - kButtonWidth - 2, kMargin * 3 + kTextHeight + kBarHeight, kButtonWidth,
                          kButtonHeight);
    m_cancel->setFocus();
    // Ending the dialog while it is being shown would leave its modal loop running: a job
    // that is done already ends it from that loop.
    if (m_job->isFinished())
        QMetaObject::invokeMethod(this, &CCopyProgressDlg::onFinished, Qt::QueuedConnection);
    return true;
}

QString CCopyProgressDlg::Text() const
{
    return m_text->text();
}

int CCopyProgressDlg::Value() const
{
    return m_bar->value();
}

int CCopyProgressDlg::Maximum() const
{
    return m_bar->maximum();
}

// For 3 of 10 the text reads "Copying 3 of 10" and the bar stands at 2. A total of 0 still gives
// the range 0 to 1, as QProgressBar shows a busy indicator for 0 to 0.
void CCopyProgressDlg::setProgress(int current, int total)
{
    m_text->setText(FillPlaceholders(Translate(QStringLiteral("Copying %d of %d")),
                                     {QString::number(std::max(current, 1)), QString::number(total)}));
    m_bar->setRange(0, std::max(total, 1));
    // The bar counts the files done; the text names the one under way.
    m_bar->setValue(std::max(current - 1, 0));
}

void CCopyProgressDlg::reject()
{
    // The worker ends its file first; the dialog goes when it reports.
    m_job->cancel();
    m_cancel->setEnabled(false);
    // A job that is done already may have sent its finished signal, so the dialog is closed here
    // instead of waiting for it.
    if (m_job->isFinished())
        onFinished();
}

void CCopyProgressDlg::onFinished()
{
    m_bar->setValue(m_bar->maximum());
    // The cancel request decides the result, so IDCANCEL does not mean that no file was copied.
    done(m_job->isCancelRequested() ? platform::IDCANCEL : platform::IDOK);
}
