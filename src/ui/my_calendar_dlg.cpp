/*
 * Shows a month calendar next to its anchor and turns the chosen day into text. DoModal() runs a
 * local event loop until the dialog's finished signal, which comes from choose() with a day or
 * from changeEvent() when the window loses activation. GetDateText() gives the text that choose()
 * stored just before ending the dialog.
 */
#include "ui/my_calendar_dlg.h"

// Qt
#include <QCalendarWidget>
#include <QEvent>
#include <QEventLoop>
// Local
#include "app/date_time_format.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/my_global_data.h"
#include "ui/ui_text.h"

CMyCalendarDlg::CMyCalendarDlg(QWidget *anchor)
    : CMyFlatDialog(anchor)
    , m_pAnchorWnd(anchor)
{
    m_ctrlCalendar = new QCalendarWidget(this);
    m_ctrlCalendar->setObjectName(QStringLiteral("calendar"));
    m_ctrlCalendar->setProperty("controlId", kCalendarId);
    m_ctrlCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // clicked covers the mouse and activated the Enter key.
    connect(m_ctrlCalendar, &QCalendarWidget::clicked, this, &CMyCalendarDlg::choose);
    connect(m_ctrlCalendar, &QCalendarWidget::activated, this, &CMyCalendarDlg::choose);
}

QString CMyCalendarDlg::DateText(const QDate &date, const QString &pattern)
{
    QString fourDigitYear = pattern;
    // "%d.%m.%y" becomes "%d.%m.%Y"; the replacement is case-sensitive, so an existing "%Y" stays
    // as it is.
    fourDigitYear.replace(QStringLiteral("%y"), QStringLiteral("%Y"));
    return FormatWithPattern(QDateTime(date, QTime(0, 0)), fourDigitYear);
}

bool CMyCalendarDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    SetFontAll(GetGlobalData().fontRegular.toQFont());
    setWindowTitle(TranslateUiText(QStringLiteral("Calendar")));
    const int caption = GetCaptionHeight();
    const QSize calendar = m_ctrlCalendar->sizeHint();
    m_ctrlCalendar->setGeometry(QRect(QPoint(5, caption + 5), calendar));
    if (m_dtInitial.isValid())
        m_ctrlCalendar->setSelectedDate(m_dtInitial);
    const QPoint reference = m_pAnchorWnd
        ? m_pAnchorWnd->mapToGlobal(QPoint(m_pAnchorWnd->width(), m_pAnchorWnd->height()))
        : CursorService::instance().position();
    // Leaves 5 pixels around the calendar: with a caption of 20 and a calendar of 200 x 150 the
    // dialog is 210 x 180.
    setGeometry(QRect(reference + QPoint(3, 3), QSize(calendar.width() + 10, caption + calendar.height() + 10)));
    m_ctrlCalendar->setFocus();
    return true;
}

void CMyCalendarDlg::choose(const QDate &date)
{
    QString pattern = m_pattern.isEmpty() ? GetDateFormatString() : m_pattern;
    // Before the formats are set up the configured pattern is the ISO one.
    if (pattern.isEmpty())
        pattern = QStringLiteral("%Y-%m-%d");
    m_strDate = DateText(date, pattern);
    done(platform::IDOK);
}

int CMyCalendarDlg::DoModal()
{
    // A modal run that leaves every other window enabled: a click elsewhere activates that
    // window, which ends the calendar.
    setWindowModality(Qt::NonModal);
    // Cleared for each run, so that a dialog shown again does not start with the activation of its
    // last run.
    m_bWasActive = false;
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    // If the dialog has already ended while being shown, its quit() came before exec() and has no
    // effect, and the loop would wait forever.
    if (isVisible())
        loop.exec();
    if (QWidget *parent = parentWidget())
        parent->window()->activateWindow();
    return result();
}

void CMyCalendarDlg::changeEvent(QEvent *event)
{
    CMyFlatDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Losing activation counts only after the window has had it, or changes during opening would
    // cancel the calendar. The isVisible() test keeps the deactivation that follows from hiding
    // the dialog in done() from replacing IDOK by IDCANCEL.
    if (isActiveWindow())
        m_bWasActive = true;
    else if (m_bWasActive && isVisible())
        done(platform::IDCANCEL);
}
