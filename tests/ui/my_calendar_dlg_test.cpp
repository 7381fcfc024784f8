// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCalendarWidget>
// Local
#include "platform/message_box_service.h"
#include "ui/my_calendar_dlg.h"
#include "ui_test_support.h"

// Both %y and %Y give the full year here, unlike strftime, where %y has two digits. So "%y%m%d"
// turns 5 March 2024 into 20240305 and not 240305. Day and month are padded with a zero.
TEST(Calendar, DateTextAlwaysHasAFourDigitYear)
{
    const QDate day(2024, 3, 5);
    EXPECT_EQ(CMyCalendarDlg::DateText(day, QStringLiteral("%d/%m/%y")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(CMyCalendarDlg::DateText(day, QStringLiteral("%Y-%m-%d")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(CMyCalendarDlg::DateText(day, QStringLiteral("%y%m%d")), QStringLiteral("20240305"));
}

TEST(Calendar, OpensBesideItsAnchorAndAnswersThePickedDay)
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(20, 30, 120, 22);
    window.show();

    // An empty pattern means that SetDatePattern is not called, so that case tests the pattern the
    // dialog starts with.
    struct Case {
        const char *name;
        QString pattern;
        QString expected;
    };
    const Case cases[] = {
        {"two-digit year pattern", QStringLiteral("%d/%m/%y"), QStringLiteral("05/03/2024")},
        {"default pattern", QString(), QStringLiteral("2024-03-05")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMyCalendarDlg dialog(anchor);
        dialog.SetDate(QDate(2024, 3, 5));
        if (!c.pattern.isEmpty())
            dialog.SetDatePattern(c.pattern);
        QPoint at;
        // The action must be registered before DoModal, which does not return until the dialog has
        // ended. The position is also read in here, while the dialog is on screen.
        uitest::whenShown<CMyCalendarDlg>([&at](CMyCalendarDlg *shown) {
            at = shown->pos();
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Calendar"));
            // The key goes to the part of the calendar that holds the focus. focusWidget() may be
            // null, and then the calendar itself gets it.
            QWidget *view = shown->Calendar()->focusWidget();
            QTest::keyClick(view ? view : shown->Calendar(), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), platform::IDOK);
        EXPECT_EQ(dialog.GetDateText(), c.expected);
        // 3 pixels right of and below the anchor's bottom-right corner (100 + 20 + 120, 80 + 30 + 22).
        EXPECT_EQ(at, QPoint(243, 135));
        // The calendar has a margin of 5 pixels on each side, hence 10 in the width, and it sits 5
        // pixels below the caption.
        EXPECT_EQ(dialog.width(), dialog.Calendar()->width() + 10);
        EXPECT_EQ(dialog.Calendar()->pos(), QPoint(5, dialog.GetCaptionHeight() + 5));
    }
}

TEST(Calendar, AnotherWindowActivatedCancels)
{
    uitest::ScriptedCursor cursor;
    cursor.at = QPoint(300, 200);
    QWidget other;
    other.setGeometry(0, 0, 200, 100);
    CMyCalendarDlg dialog;
    QPoint at;
    uitest::whenShown<CMyCalendarDlg>([&at, &other](CMyCalendarDlg *shown) {
        at = shown->pos();
        // The dialog must be active before the other window takes over, or there would be no loss
        // of activation for it to answer with a cancel.
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown, 2000));
        other.show();
        other.activateWindow();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(dialog.GetDateText().isEmpty());
    // Without an anchor it opens by the cursor.
    EXPECT_EQ(at, QPoint(303, 203));
}
