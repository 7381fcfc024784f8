// Scenes of the toolkit's windows and dialogs: message boxes, the notice, the calendar, the
// caption window, the dialog bases and the main window's caption.

// Qt
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
// Local
#include "platform/clock.h"
#include "platform/message_box_service.h"
#include "scene_registry.h"
#include "ui/my_calendar_dlg.h"
#include "ui/my_caption_wnd.h"
#include "ui/my_dialog.h"
#include "ui/my_flat_dialog.h"
#include "ui/my_global_data.h"
#include "ui/my_main_wnd.h"
#include "ui/my_message_box.h"
#include "ui/my_notice_message_box.h"

using namespace gallery;
using namespace platform;

namespace {

const QColor kBlack(0, 0, 0);

// A box as the program shows it, with the probes every box must pass: the black caption band,
// the message area in the caption's colour, the black button band.
Shot messageBox(const QString &text, const QString &caption, unsigned type, const QColor &area, int steps = 0,
                int step = 0)
{
    // The area colour is not given to the box. It is only what the probe expects, so the box has
    // to arrive at it by itself from the type flags.
    CMyMessageBox box(nullptr, text, caption, type);
    // With steps left at 0 the box is an ordinary one and neither progress call is made. The count
    // is set before the step, so the step is placed within a known range.
    if (steps > 0) {
        box.SetProgressStepCount(steps);
        box.SetProgressStep(step);
    }
    // show() returns at once, where running the box modally would wait for an answer and the
    // picture could not be taken from here.
    box.show();
    Shot shot {grabWidget(&box), {}};
    const int captionHeight = box.GetCaptionHeight();
    // The points are worked out from the box's own caption height and height, so they hold for any
    // length of text. They keep 3 or 4 pixels from the left edge, clear of the icon, the text and
    // the buttons.
    shot.probes = {
        {QPoint(3, captionHeight / 2), kBlack, QStringLiteral("caption band")},
        {QPoint(4, captionHeight + 4), area, QStringLiteral("message area")},
        {QPoint(4, box.height() - 4), kBlack, QStringLiteral("button band")},
    };
    box.close();
    return shot;
}

// The type joins one button set and one icon with |, as for the Windows MessageBox call. The icon
// is what the red area is expected to follow from.
const RegisterScene errorBox("message_box_error", "An error: red area, OK", [] {
    return messageBox(QStringLiteral("Failed to open DICOM file.\n[File : /media/cdrom/DICOM/IM000001]"),
                      QStringLiteral("Error"), MB_OK | MB_ICONERROR, QColor(191, 30, 46));
});
const RegisterScene warningBox("message_box_warning", "A warning: amber area, Yes and No", [] {
    return messageBox(QStringLiteral("The selected images have no pixel spacing.\nMeasure in pixels?"),
                      QStringLiteral("Warning"), MB_YESNO | MB_ICONWARNING, QColor(251, 175, 65));
});
const RegisterScene informationBox("message_box_information", "Information without a notice: blue area", [] {
    return messageBox(QStringLiteral("Save Complete"), QStringLiteral("Information"), MB_OK | MB_ICONINFORMATION,
                      QColor(26, 117, 187));
});
const RegisterScene confirmBox("message_box_confirm", "A question: green area, Yes, No and Cancel", [] {
    return messageBox(QStringLiteral("Do you want to close all studies?"), QStringLiteral("Confirm"),
                      MB_YESNOCANCEL | MB_ICONQUESTION, QColor(139, 196, 63));
});
// No icon flag is joined to the button set here, so the area is expected in neutral grey instead
// of one of the four icon colours.
const RegisterScene plainBox("message_box_plain", "No icon: no caption, grey area, Abort, Retry and Ignore", [] {
    return messageBox(QStringLiteral("Copy of IM000004 failed."), QString(), MB_ABORTRETRYIGNORE, QColor(51, 51, 51));
});
// Same type and area colour as the error scene; only the last two arguments differ. Five steps
// with step 1 current is what the title counts as two seconds into five.
const RegisterScene timedBox("message_box_timed", "A self-closing box two seconds into five: the step line", [] {
    return messageBox(QStringLiteral("The study could not be read."), QStringLiteral("Error"), MB_OK | MB_ICONERROR,
                      QColor(191, 30, 46), 5, 1);
});

const RegisterScene notice("notice", "The information notice at the end of its slide", [] {
    // Time moves only when advance() is called, so the slide is always caught at the same point
    // however slow the machine is. The clock is declared before the box that holds its address and
    // so outlives it.
    ManualClock clock;
    QWidget owner;
    // The owner gets its geometry and is shown before the notice is created on it, so the notice
    // has a real window to place itself by.
    owner.setGeometry(0, 0, 640, 360);
    owner.show();
    CMyNoticeMessageBox box(&clock);
    box.Create(&owner);
    box.SetFontSize(16);
    box.SetMessageText(QStringLiteral("3 image(s) copied to the folder."));
    box.ShowNotice();
    // The waits add up to 50, but they are given one at a time, so that a timer set again during
    // one step can come due in the next. The loop must run after ShowNotice(), which starts the
    // slide.
    for (int wait : {0, 5, 10, 15, 20})
        clock.advance(wait);
    Shot shot {grabWidget(&box), {}};
    const int middle = shot.image.height() / 2;
    // The expected colours carry alpha: 240 of 255 in the box and 0 in the corner. They can only
    // match if the grabbed image keeps its alpha channel.
    shot.probes = {
        {QPoint(8, middle), QColor(26, 117, 187, 240), QStringLiteral("box at alpha 240")},
        {QPoint(0, 0), QColor(0, 0, 0, 0), QStringLiteral("see-through corner")},
    };
    box.HideNotice();
    return shot;
});

const RegisterScene calendar("calendar", "The calendar on 5 March 2024", [] {
    CMyCalendarDlg dialog;
    // QDate takes year, month, day, so this is 5 March and not 3 May. A fixed date keeps the month
    // shown the same on any day the scene is run.
    dialog.SetDate(QDate(2024, 3, 5));
    dialog.show();
    Shot shot {grabWidget(&dialog), {}};
    shot.probes = {{QPoint(3, 3), kBlack, QStringLiteral("caption band")}};
    dialog.close();
    return shot;
});

const RegisterScene captionWindow("caption_window", "The caption window: three-line border, bar and close glyph", [] {
    CMyCaptionWnd wnd;
    wnd.setWindowTitle(QStringLiteral("Real Size Image"));
    wnd.resize(360, 220);
    // The label is a direct child placed by hand, 60 pixels down, so it stays below the caption
    // bar that the window draws itself.
    auto *label = new QLabel(QStringLiteral("(child windows fill the rest)"), &wnd);
    label->setGeometry(20, 60, 300, 20);
    Shot shot {grabWidget(&wnd), {}};
    // The first two points are neighbours in one row, x = 0 and x = 1, and so read two of the
    // three border lines separately. The third is far enough in to be past the border and inside
    // the bar.
    shot.probes = {
        {QPoint(0, 100), QColor(51, 51, 51), QStringLiteral("outer border")},
        {QPoint(1, 100), QColor(255, 255, 255), QStringLiteral("white border line")},
        {QPoint(6, 8), QColor(51, 51, 51), QStringLiteral("caption bar")},
    };
    return shot;
});

// A small dialog built the way a derived one is: the constructor fills body() and the title is set
// in the ApplyLanguage() override. Neither the constructor nor the scene calls ApplyLanguage(), so
// the caption text depends on the base class calling it.
class LayoutEditor : public CMyDialog {
public:
    LayoutEditor()
    {
        // The layout is put on body() and not on the dialog itself, which leaves the border and
        // caption alone. The widgets added to it become children of body() and are deleted with
        // it.
        auto *layout = new QVBoxLayout(body());
        layout->addWidget(new QLabel(QStringLiteral("Rows and columns of the custom layout:")));
        layout->addWidget(new QLineEdit(QStringLiteral("3 x 4")));
        // The stretch takes up the spare height and pushes the rows to the top, so the strip near
        // the bottom edge stays bare for the probe.
        layout->addStretch();
    }
    void ApplyLanguage() override { setWindowTitle(QStringLiteral("Image Layout")); }
};

const RegisterScene layoutDialog("layout_dialog", "The layout designers' dialog: grey body, caption, close", [] {
    LayoutEditor editor;
    editor.resize(360, 200);
    Shot shot {grabWidget(&editor), {}};
    shot.probes = {
        {QPoint(1, 100), QColor(255, 255, 255), QStringLiteral("white border line")},
        {QPoint(editor.width() / 2, editor.height() - 6), QColor(51, 51, 51), QStringLiteral("grey body")},
    };
    editor.close();
    return shot;
});

const RegisterScene flatDialog("flat_dialog", "A flat dialog with minimise and maximise added", [] {
    CMyFlatDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Annotation Properties"));
    dialog.SetCaptionBoxes(true, true);
    // No class is derived here: body() can also be filled from outside, before the dialog is
    // resized and grabbed. The stretch again keeps the bottom bare, where the probe looks for
    // black instead of the grey of the layout dialog.
    auto *layout = new QVBoxLayout(dialog.body());
    layout->addWidget(new QLabel(QStringLiteral("Line thickness:")));
    layout->addWidget(new QLineEdit(QStringLiteral("2")));
    layout->addStretch();
    dialog.resize(360, 200);
    Shot shot {grabWidget(&dialog), {}};
    shot.probes = {{QPoint(dialog.width() / 2, dialog.height() - 6), kBlack, QStringLiteral("black body")}};
    dialog.close();
    return shot;
});

const RegisterScene mainCaption("main_window_caption", "The main window's caption, the close button hovered", [] {
    CMyMainWnd wnd;
    wnd.setWindowTitle(QStringLiteral("Zavrix Viewer"));
    wnd.resize(640, 120);
    wnd.ShowCaption(true);
    wnd.show();
    // The active state is set by hand, so the look of the caption does not hang on whether the
    // window system gave this window the focus.
    wnd.SetActive(true);
    // Index 2 is the close button and 1, used in the probes, the maximise button. The rectangle is
    // asked for after the resize and show, so that it belongs to the final width.
    const QRect close = wnd.CaptionButton(2).GetRect();
    QMouseEvent move(QEvent::MouseMove, QPointF(close.center()), QPointF(wnd.mapToGlobal(close.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers the move before it returns, so the hover is in place when the picture
    // is taken. It also leaves ownership with the caller, which is why the event may live on the
    // stack; a posted event could not.
    QApplication::sendEvent(&wnd, &move);
    Shot shot {grabWidget(&wnd), {}};
    shot.probes = {
        {close.topLeft() + QPoint(1, 1), QColor(191, 30, 46), QStringLiteral("hovered close button")},
        {wnd.CaptionButton(1).GetRect().topLeft() + QPoint(1, 1), kBlack, QStringLiteral("maximise button")},
        {QPoint(320, 80), kBlack, QStringLiteral("client area")},
    };
    return shot;
});

} // namespace
