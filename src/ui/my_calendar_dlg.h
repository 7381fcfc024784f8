#pragma once

// Qt
#include <QDate>
#include <QPointer>
// Local
#include "ui/my_flat_dialog.h"

class QCalendarWidget;

// The small date picker of the date searches: a flat dialog holding a month calendar, opened
// 3 pixels right of and below the anchor window's bottom-right corner (the cursor without an
// anchor). Picking a day ends it with IDOK and the day as text in the date pattern, always with
// a four-digit year; activating any other window ends it with IDCANCEL. Its run neither
// disables other windows nor touches the global modal-dialog flag. User-interface thread only.
class CMyCalendarDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    static constexpr int kCalendarId = 1020;

    // The anchor is also the dialog's parent; it may be null.
    explicit CMyCalendarDlg(QWidget *anchor = nullptr);

    // The day selected when the calendar opens; an invalid date keeps today.
    void SetDate(const QDate &date) { m_dtInitial = date; }
    // The strftime-style pattern of the answer; the configured date pattern unless set.
    void SetDatePattern(const QString &pattern) { m_pattern = pattern; }
    int DoModal() override;
    QString GetDateText() const { return m_strDate; }
    QCalendarWidget *Calendar() const { return m_ctrlCalendar; }

    // A day in a pattern, "%y" read as "%Y".
    static QString DateText(const QDate &date, const QString &pattern);

protected:
    bool OnInitDialog() override;
    void changeEvent(QEvent *event) override;

private:
    void choose(const QDate &date);

    QPointer<QWidget> m_pAnchorWnd;
    QCalendarWidget *m_ctrlCalendar = nullptr; // child
    QString m_strDate;
    QDate m_dtInitial;
    QString m_pattern;
    bool m_bWasActive = false;
};
