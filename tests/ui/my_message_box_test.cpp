// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
// Local
#include "app/desktop_geometry.h"
#include "app/multi_language.h"
#include "app/process_objects.h"
#include "platform/clock.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_message_box.h"
#include "ui_test_support.h"

using namespace platform;
using platform::Primitive;

namespace {

// The right end of the step line the box draws now; -1 without one.
int stepLineEnd(const CMyMessageBox &box)
{
    // A fresh recorder per call holds just this one draw, so the result shows the box as it stands
    // at the moment of the call, with no lines left over from an earlier step.
    RecordingGraphics g;
    box.Draw(g);
    const auto lines = g.ofKind(Primitive::Kind::GdiLines);
    // Reads the first recorded line primitive and the x of its last point, cut to a whole pixel by
    // the cast. A line drawn by the box before its step line would be measured instead.
    return lines.empty() ? -1 : int(lines.front().points.back().x());
}

} // namespace

// The table part builds boxes without showing them and compares ids and texts in the order
// Buttons() returns them, so a change of button order fails as well as a wrong id.
TEST(MessageBox, ButtonSetsAnswerTheirIds)
{
    struct Case {
        const char *name;
        unsigned type;
        std::vector<int> ids;
        QStringList texts;
    };
    // The OK/Cancel row also carries an icon flag, so the button set has to be found in the type
    // with the icon bits present.
    const Case cases[] = {
        {"OK", MB_OK, {IDOK}, {"OK"}},
        {"OK/Cancel", MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, {"OK", "Cancel"}},
        {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}},
        {"Yes/No/Cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}},
        {"Yes/No", MB_YESNO, {IDYES, IDNO}, {"Yes", "No"}},
        {"Retry/Cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, {"Retry", "Cancel"}},
        {"unknown set: OK", 0x7, {IDOK}, {"OK"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMyMessageBox box(nullptr, QStringLiteral("Text"), QStringLiteral("Error"), c.type);
        std::vector<int> ids;
        QStringList texts;
        for (const CMyFlatColorButton *b : box.Buttons()) {
            ids.push_back(b->GetDlgCtrlID());
            texts.push_back(b->text());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(texts, c.texts);
    }

    // A click answers the button's id.
    CMyMessageBox box(nullptr, QStringLiteral("Overwrite?"), QStringLiteral("Confirm"), MB_YESNOCANCEL);
    // Registered before DoModal, which does not return until the box is answered. Index 1 is the
    // second of Yes, No and Cancel, hence IDNO below.
    uitest::whenShown<CMyMessageBox>(
        [](CMyMessageBox *shown) { QTest::mouseClick(shown->Buttons()[1], Qt::LeftButton); });
    EXPECT_EQ(box.DoModal(), IDNO);
}

TEST(MessageBox, KeysAnswer)
{
    struct Case {
        const char *name;
        unsigned type;
        Qt::Key key;
        int focused; // button given the focus, -1 to leave it where the box put it
        int answer;
    };
    // Escape answers IDCANCEL although a Yes/No box has no button with that id, so callers of such
    // a box must expect a third answer.
    const Case cases[] = {
        {"Escape in Yes/No", MB_YESNO, Qt::Key_Escape, -1, IDCANCEL},
        {"Enter: the first button has the focus when the box opens", MB_YESNO, Qt::Key_Return, -1, IDYES},
        {"Enter on the focused No", MB_YESNO, Qt::Key_Return, 1, IDNO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMyMessageBox box(nullptr, QStringLiteral("Close all studies?"), QStringLiteral("Confirm"), c.type);
        uitest::whenShown<CMyMessageBox>([&c](CMyMessageBox *shown) {
            // With -1 the focus is left alone, so the Enter case that expects IDYES depends on the
            // focus the box sets for itself.
            if (c.focused >= 0)
                shown->Buttons()[c.focused]->setFocus();
            // Keys go to the widget with the focus, as the keyboard sends them.
            QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, c.key);
        });
        EXPECT_EQ(box.DoModal(), c.answer);
    }
}

// Runs the same captions through MessageColorFor before and after loading a translation. The match
// is against the caption in the current language, so loading moves the red from "Error" to
// "Fehler".
TEST(MessageBox, AreaColourFollowsTheTranslatedCaption)
{
    // Declared first, so it is destroyed last and outlives the box and both uses of
    // theMultiLanguage() below.
    ProcessObjectsScope objects;
    struct Case {
        const char *caption;
        QColor english;
        QColor german;
    };
    // The colour of a caption that matches none of the known ones. The match is case-sensitive, so
    // "error" lands here, and so does the empty caption.
    const QColor grey(51, 51, 51);
    const Case cases[] = {
        // Only "Error" and "Information" have German texts; the others stay English.
        {"Error", QColor(191, 30, 46), grey},
        {"Warning", QColor(251, 175, 65), QColor(251, 175, 65)},
        {"Information", QColor(26, 117, 187), grey},
        {"Confirm", QColor(139, 196, 63), QColor(139, 196, 63)},
        {"error", grey, grey},
        {"Fehler", grey, QColor(191, 30, 46)},
        {"Hinweis", grey, QColor(26, 117, 187)},
        {"", grey, grey},
    };
    // This pass has to come before Load: once the German texts are in, "Error" and "Information"
    // fall back to grey.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CMyMessageBox::MessageColorFor(QString::fromUtf8(c.caption)), c.english);
    }

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("MultiLanguage_Deutsch.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1]\nID=1\nTEXT=Error\nTRANS=Fehler\n[2]\nID=2\nTEXT=Information\nTRANS=Hinweis\n");
    // Closing writes the buffered text to disk; Load opens the file by itself and could otherwise
    // find it empty.
    file.close();
    theMultiLanguage().SetFolder(dir.path());
    // "Deutsch" is the part of the file name between "MultiLanguage_" and ".ini". The test stops
    // here on failure, because the German column means nothing without the translations.
    ASSERT_EQ(theMultiLanguage().Load(QStringLiteral("Deutsch")), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CMyMessageBox::MessageColorFor(QString::fromUtf8(c.caption)), c.german);
    }
    // The button texts are translated the same way.
    CMyMessageBox box(nullptr, QStringLiteral("x"), QStringLiteral("Fehler"), MB_OK);
    // The type is a bare MB_OK without an icon flag, so the red can come from the caption alone.
    EXPECT_EQ(box.MessageColor(), QColor(191, 30, 46));
}

TEST(MessageBox, DrawsTheMessageAsWritten)
{
    // An ampersand often marks a shortcut key in widget texts; here it must be drawn as a
    // character. The line break may split the message into several drawn texts, so the check below
    // searches for its first part.
    const QString text = QStringLiteral("Save & close\nthe study?");
    CMyMessageBox box(nullptr, text, QStringLiteral("Warning"), MB_YESNO);
    box.show();
    RecordingGraphics g;
    box.Draw(g);
    const QStringList texts = g.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Warning")));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.contains(u"Save & close"); }));
    // The message area between the caption and the button band takes the caption's colour.
    const auto fills = g.ofKind(Primitive::Kind::GdiFill);
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(),
                            [](const Primitive &p) { return p.brush->color == QColor(251, 175, 65); }));
    // An exact pixel height for a short message with one row of buttons; a change to the layout of
    // the box shows up here.
    EXPECT_EQ(box.height(), 135);
    box.close();
}

TEST(MessageBox, LongMessageStaysOnTheScreenAndScrolls)
{
    QString text;
    // Ten thousand lines are far taller than a screen, so the box must limit its height and scroll
    // the rest.
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("Line %1\n").arg(i);
    CMyMessageBox box(nullptr, text, QStringLiteral("Error"), MB_OK);
    box.show();
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    // The limits come from the monitor the box ended up on, read after show(), so the checks hold
    // wherever the box was placed.
    const DesktopRect work = desktop.MonitorWorkArea(desktop.NearestMonitor(box.x(), box.y()));
    EXPECT_GE(box.x(), work.Left);
    EXPECT_GE(box.y(), work.Top);
    // x plus width is the first column past the box, so a box that touches the right edge still
    // counts as inside; the same goes for the bottom.
    EXPECT_LE(box.x() + box.width(), work.Right);
    EXPECT_LE(box.y() + box.height(), work.Bottom);
    auto *bar = box.findChild<QScrollBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    // The button stays reachable at the bottom.
    EXPECT_LE(box.GetFirstButton()->geometry().bottom(), box.height());
    box.close();

    // An empty message still shows a box with its button.
    CMyMessageBox empty(nullptr, QString(), QStringLiteral("Error"), MB_OK);
    empty.show();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_TRUE(empty.GetFirstButton()->isVisible());
    empty.close();
}

// ManualClock moves only through advance(), so the test decides when a step happens and does not
// wait in real time.
TEST(MessageBox, TimedBoxCountsDownOnItsClock)
{
    // 2000 ms: two steps; the line spans half the area, then all of it, then the box answers.
    ManualClock clock;
    std::vector<int> ends;
    int width = 0;
    uitest::whenShown<CMyMessageBox>([&](CMyMessageBox *box) {
        // Read inside the callback, since the test has no access to the box once TimedMessageBox
        // has returned.
        width = box->width();
        ends.push_back(stepLineEnd(*box));
        clock.advance(1000);
        ends.push_back(stepLineEnd(*box));
        // Brings the total to the 2000 ms time-out, which answers the box; nothing may use the box
        // after this.
        clock.advance(1000);
    });
    // Preset to the opposite of the expected result, so false can come only from the call. The
    // second half presets false for the same reason.
    bool answered = true;
    const int result = TimedMessageBox(MB_OK | MB_ICONERROR, QStringLiteral("Disk full"), QStringLiteral("Error"), 2000,
                                       IDOK, QString(), nullptr, QRect(), &answered, clock);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(answered);
    ASSERT_EQ(ends.size(), 2u);
    // The first step is drawn before any time has passed. The line starts at 1 and runs over the
    // width less a one pixel border on both sides: a width of 402 gives 1 + 400 / 2 = 201 now and
    // 401 after one second.
    EXPECT_EQ(ends[0], 1 + (width - 2) / 2);
    EXPECT_EQ(ends[1], width - 1);
    // A countdown that has ended must leave no timer on the clock, which the second box uses
    // again.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Answered before the time-out: the answer counts and the countdown text shows the seconds.
    uitest::whenShown<CMyMessageBox>([&](CMyMessageBox *box) {
        // 5000 ms make 5 whole seconds, put in place of %d and appended to the message before the
        // first tick.
        EXPECT_EQ(box->Text(), QStringLiteral("Disk full (5 s)"));
        clock.advance(1000);
        // Clicks Cancel while the time-out answer is IDOK, so the result tells which of the two
        // ended the box.
        QTest::mouseClick(box->Buttons()[1], Qt::LeftButton);
    });
    answered = false;
    EXPECT_EQ(TimedMessageBox(MB_OKCANCEL, QStringLiteral("Disk full"), QStringLiteral("Error"), 5000, IDOK,
                              QStringLiteral(" (%d s)"), nullptr, QRect(), &answered, clock),
              IDCANCEL);
    EXPECT_TRUE(answered);
}
