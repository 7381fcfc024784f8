// The calibration: the length dialog on its own (texts, prefill, every refusal), and a
// calibration line and circle drawn in a real cell of an image without pixel spacing, answered
// through the dialog as a user would, re-scaling the image's measurements.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_calibration_circle.h"
#include "anno/basic/anno_calibration_line.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/my_calibration_setting_dlg.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "frames/viewer/viewer_annotation_notices.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "queued_calls.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;

namespace {

// The expected texts are compared word for word. The rows below get this one for input that is no
// plain number, and the two range texts for a number outside 10 to 1200 or for an empty field.
const QString kValueMessage = QStringLiteral("Please enter a valid value. (0 ~ 9, '.')");
const QString kLineMessage = QStringLiteral("No valid line length. (10 ~ 1200 mm)");
const QString kCircleMessage = QStringLiteral("No valid diameter length. (10 ~ 1200 mm)");

// Checks visibility too, because a dialog object can exist before it is shown. Returns null until
// then, which the script takes as "try again on the next tick".
CMyCalibrationSettingDlg *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<CMyCalibrationSettingDlg *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Types each text into the dialog once it shows and presses OK after each ("paste:" pastes the
// rest from the clipboard instead); closes it with Escape when it is still open afterwards.
// Keeps the texts the dialog showed when it opened.
struct DialogScript {
    // Tried in order until one is accepted, because an accepted input closes the dialog.
    QStringList inputs;
    // Read before the first input is typed, so prefill holds what the dialog itself put in the
    // field.
    QString prefill, label, prompt, title;
    // Tells a dialog that never appeared from one with empty texts. Tests check it before they
    // trust the other fields.
    bool ran = false;

    // Call this before the code that opens the dialog: that call returns only once the dialog is
    // closed, so the script has to run from a timer inside the dialog's own event loop.
    void arm()
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        // The handler captures this, so the script object must outlive the wait for the dialog.
        // The timer is also the context object, so the connection ends with it.
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            CMyCalibrationSettingDlg *dialog = openDialog();
            if (!dialog)
                return;
            // Stopped before any input, so that events handled while the script runs cannot start
            // it a second time. deleteLater is needed because this code runs inside the timer's
            // own signal.
            timer->stop();
            timer->deleteLater();
            ran = true;
            // The dialog's children are found by object name, and the names are numbers: 1157 is
            // the edit field, 1158 its label, 1159 the prompt and 1 the OK button. Renaming one
            // makes findChild return null here.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("1157"));
            prefill = edit->text();
            label = dialog->findChild<QLabel *>(QStringLiteral("1158"))->text();
            prompt = dialog->findChild<QLabel *>(QStringLiteral("1159"))->text();
            title = dialog->windowTitle();
            // Pictures are saved only when the variable is set. The label's length tells the two
            // kinds apart in the file name: 16 for "Line Length (mm)", 20 for "Diameter Length
            // (mm)".
            if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
                dialog->grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                                        .filePath(QStringLiteral("calibration-dialog-%1.png").arg(label.size())));
            for (const QString &input : inputs) {
                if (!dialog->isVisible())
                    break;
                // mid(6) drops the six characters of "paste:". The field is cleared first because
                // paste inserts at the cursor and would mix with the prefill, whereas setText
                // replaces the whole text.
                if (input.startsWith(QLatin1String("paste:"))) {
                    QGuiApplication::clipboard()->setText(input.mid(6));
                    edit->clear();
                    edit->paste();
                } else {
                    edit->setText(input);
                }
                // click() runs the OK handler before it returns, so the visibility check of the
                // next round already sees whether the input was accepted.
                dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            }
            // After a refused last input the dialog is still open, and without this key the modal
            // call would never return. Such rows therefore end with IDCANCEL.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        timer->start();
    }
};

// The texts every annotation of the cell's image draws.
QStringList labels(PlaceholderWindow &window)
{
    // Draws into a recorder with the cell's own area and rectangle, so the texts show the spacing
    // in force at this moment without waiting for a repaint.
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    window.cell()->GetInstance()->GetAnnoContainer();
    dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer())->Draw(g, s.imageArea, s.imageRect);
    return g.texts();
}

// The one-cell window acting on the notices as the viewer frame does.
class CalibratingWindow : public PlaceholderWindow {
public:
    // The notices object gets this window and a callback that puts a cell back into select mode.
    // The overrides below pass each event on to it, which is how finishing a calibration in the
    // cell brings up the length dialog.
    CalibratingWindow()
        : notices(this, [](CUIInstanceBase *cell) { cell->ResetToSelectMode(); })
    { }
    void OnAnnotationCompleted(CUIInstanceBase *cell, int id) override { notices.OnAnnotationCompleted(cell, id); }
    void OnAnnotationResized(CUIInstanceBase *cell, int id) override { notices.OnAnnotationResized(cell, id); }
    // Unlike the other two this one has a result, which is handed back unchanged to the caller.
    int OnAnnotationDeleted(CUIInstanceBase *cell, int id) override { return notices.OnAnnotationDeleted(cell, id); }

    // Public because one test calls ApplyCalibration on it directly, without drawing anything.
    CViewerAnnotationNotices notices;
};

} // namespace

// Each row opens a new dialog, plays its inputs and compares the result, the length, the error
// boxes and the texts shown at opening.
TEST(CalibrationDialog, TextsPrefillAndEveryAnswer)
{
    struct Row {
        bool circle;
        float prefill;
        QStringList inputs;
        int result;
        // The length after closing: the accepted number, or the unchanged prefill when the dialog
        // was cancelled.
        float length;
        QStringList messages;
    };
    // The limits belong to the range: 10 and 1200 are accepted, 9.99 and 1200.01 are refused. An
    // empty field counts as out of range, not as an invalid value. The row with "abc" and then
    // "10" shows that a refusal leaves the dialog open for another try.
    const Row rows[] = {
        {false, 25.4f, {QStringLiteral("abc")}, platform::IDCANCEL, 25.4f, {kValueMessage}},
        {false, 25.4f, {QStringLiteral("-5")}, platform::IDCANCEL, 25.4f, {kValueMessage}},
        {false, 25.4f, {QStringLiteral("12.5.3")}, platform::IDCANCEL, 25.4f, {kValueMessage}},
        {false, 25.4f, {QStringLiteral("paste:3 0")}, platform::IDCANCEL, 25.4f, {kValueMessage}},
        {false, 25.4f, {QStringLiteral("9.99")}, platform::IDCANCEL, 25.4f, {kLineMessage}},
        {false, 25.4f, {QStringLiteral("1200.01")}, platform::IDCANCEL, 25.4f, {kLineMessage}},
        {false, 25.4f, {QString()}, platform::IDCANCEL, 25.4f, {kLineMessage}},
        {true, 25.4f, {QStringLiteral("9.99")}, platform::IDCANCEL, 25.4f, {kCircleMessage}},
        {false, 25.4f, {QStringLiteral("abc"), QStringLiteral("10")}, platform::IDOK, 10.0f, {kValueMessage}},
        {false, 0.0f, {QStringLiteral("1200")}, platform::IDOK, 1200.0f, {}},
        {true, 0.0f, {QStringLiteral("paste:30.5")}, platform::IDOK, 30.5f, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.inputs.join(QLatin1Char(',')).toStdString());
        // Records the message boxes instead of showing them. A new one for each row keeps the
        // messages of earlier rows out of the comparison.
        platform::ScriptedMessageBoxService boxes;
        CAnnoCalibrationLine line;
        CAnnoCalibrationCircle circle;
        CMyCalibrationSettingDlg dialog;
        // The cast gives both branches of the conditional one common type, the base pointer. The
        // line and circle pointers alone have none.
        dialog.SetAnnotation(row.circle ? static_cast<CAnnoCalibration *>(&circle) : &line);
        dialog.SetLength(row.prefill);
        DialogScript script {row.inputs};
        script.arm();
        EXPECT_EQ(dialog.DoModal(), row.result);
        ASSERT_TRUE(script.ran);
        EXPECT_FLOAT_EQ(dialog.GetLength(), row.length);
        QStringList messages;
        for (const auto &call : boxes.calls) {
            messages << call.text;
            // The type also carries button flags, so the mask leaves just the icon bits to
            // compare.
            EXPECT_EQ(call.type & platform::MB_ICONMASK, platform::MB_ICONERROR);
        }
        EXPECT_EQ(messages, row.messages);
        // The prefill is written with two decimals, 25.4 as "25.40", and a length of 0 leaves the
        // field empty.
        EXPECT_EQ(script.prefill, row.prefill == 0 ? QString() : QStringLiteral("25.40"));
        EXPECT_EQ(script.title, QStringLiteral("Calibration"));
        EXPECT_EQ(script.label,
                  row.circle ? QStringLiteral("Diameter Length (mm)") : QStringLiteral("Line Length (mm)"));
        EXPECT_EQ(script.prompt,
                  row.circle ? QStringLiteral("Please input the actual length of diameter for calibration.")
                             : QStringLiteral("Please input the actual length of this line for calibration."));
    }
}

// Follows one image through its states: pixels without spacing, millimetres after a calibration
// line, pixels again once it is deleted, and millimetres after a circle.
TEST(Calibration, ALineAndACircleRescaleAnImageWithoutSpacing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    CalibratingWindow window;
    window.resize(700, 700);
    ASSERT_TRUE(window.open(testdata::pydicomFile("image_dfl.dcm")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUIInstanceBase *cell = window.cell();
    CInstance *instance = cell->GetInstance();
    auto *c = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    // A reference, not a copy: the wait below relies on it showing the new size after the resize.
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    // One screen pixel per image pixel, so that clicks land on whole image pixels.
    window.resize(window.width() - s.imageArea.width() + 512, window.height() - s.imageArea.height() + 512);
    // The layout follows the resize through the event loop, so this waits for it. A window whose
    // image area was 600 wide, for example, is made 88 narrower to reach 512.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.imageArea.width() == 512; }, 10000));
    ASSERT_EQ(s.imageArea.width(), 512);
    const auto screen = [&](int x, int y) { return geo::ImageToScreenPoint(x, y, s.imageArea, s.imageRect); };
    // Places a figure point by point, with a full press and release at each. The calibration tools
    // are used this way, the distance tool with drag below.
    const auto clicks = [&](int tool, const std::vector<QPoint> &points) {
        cell->SelectTool(tool, QString());
        for (const QPoint p : points) {
            QTest::mouseMove(cell->Surface(), screen(p.x(), p.y()));
            QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(p.x(), p.y()));
            QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(p.x(), p.y()));
        }
        // Runs what the clicks have queued, so the caller can check the outcome at once. On
        // failure ASSERT_TRUE leaves just this lambda, which must return void for it.
        ASSERT_TRUE(testdata::runQueuedCalls());
    };
    const auto drag = [&](int tool, QPoint a, QPoint b) {
        cell->SelectTool(tool, QString());
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(a.x(), a.y()));
        QTest::mouseMove(cell->Surface(), screen(b.x(), b.y()));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(b.x(), b.y()));
        ASSERT_TRUE(testdata::runQueuedCalls());
    };

    // From x = 20 to x = 170 is 150 pixels. With no spacing known, the text gives them in "pt".
    drag(14, QPoint(20, 300), QPoint(170, 300));
    ASSERT_EQ(c->GetAnnotationCount(), 1);
    EXPECT_EQ(labels(window), QStringList {QStringLiteral("150 pt")});

    // A calibration line of 150 pixels, answered with 30 mm: 0.2 mm per pixel.
    DialogScript script {{QStringLiteral("30")}};
    // Armed before the clicks, because the dialog opens, and has to be answered, while clicks is
    // still running.
    script.arm();
    clicks(103, {QPoint(20, 40), QPoint(170, 40)});
    ASSERT_TRUE(script.ran);
    // Nobody has given a length yet, so the field starts with the default of 25.4 mm.
    EXPECT_EQ(script.prefill, QStringLiteral("25.40"));
    ASSERT_EQ(c->GetAnnotationCount(), 2);
    CAnno *calibration = c->GetAnnotation(1);
    EXPECT_EQ(calibration->GetType(), int(CAnno::AnnoCalibrationLine));
    EXPECT_DOUBLE_EQ(static_cast<CAnnoCalibrationLine *>(calibration)->GetMeasuredPixelLength(), 150.0);
    EXPECT_FLOAT_EQ(static_cast<CAnnoCalibrationLine *>(calibration)->GetRealLength(), 30.0f);
    // 30 mm / 150 pixels = 0.2 mm per pixel.
    EXPECT_NEAR(instance->GetAttributeInfo()->userCalibration, 0.2, 1e-6);
    EXPECT_TRUE(calibration->IsSelected());
    EXPECT_TRUE(boxes.calls.empty());

    // 100 pixels x 0.2 = 20 mm. The first distance, drawn before the calibration, must now read
    // 150 x 0.2 = 30 mm, so older figures are rescaled as well.
    drag(14, QPoint(20, 100), QPoint(120, 100));
    ASSERT_EQ(c->GetAnnotationCount(), 3);
    EXPECT_TRUE(labels(window).contains(QStringLiteral("20.00 mm"))) << labels(window).join('|').toStdString();
    EXPECT_TRUE(labels(window).contains(QStringLiteral("30.00 mm"))) << labels(window).join('|').toStdString();

    // Deleting the calibration takes the image back to pixels.
    c->DeselectAll();
    // Everything is deselected first so that DeleteSelected removes the calibration alone. The
    // pointer is not used after that call.
    calibration->SetSelected(true);
    c->DeleteSelected();
    // 0 stands for "not calibrated", and both distances fall back to their pixel texts.
    EXPECT_EQ(instance->GetAttributeInfo()->userCalibration, 0.0);
    EXPECT_EQ(labels(window), (QStringList {QStringLiteral("150 pt"), QStringLiteral("100 pt")}));

    // A circle through three points 50 pixels from (100, 100): its diameter of 100 pixels is
    // 20 mm.
    DialogScript circleScript {{QStringLiteral("20")}};
    circleScript.arm();
    // The points lie left of, below and right of the centre (100, 100), each at radius 50. The
    // answer of 20 mm over a diameter of 100 pixels gives 0.2 again.
    clicks(104, {QPoint(50, 100), QPoint(100, 150), QPoint(150, 100)});
    ASSERT_TRUE(circleScript.ran);
    EXPECT_EQ(circleScript.label, QStringLiteral("Diameter Length (mm)"));
    // The tolerance is wider than for the line, whose length comes straight from two points, while
    // the diameter has to be worked out from three.
    EXPECT_NEAR(instance->GetAttributeInfo()->userCalibration, 0.2, 1e-3);
    EXPECT_TRUE(labels(window).contains(QStringLiteral("20.00 mm"))) << labels(window).join('|').toStdString();
}

TEST(Calibration, ACalibrationThatMeasuresNothingChangesNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    CalibratingWindow window;
    ASSERT_TRUE(window.open(testdata::pydicomFile("image_dfl.dcm")));
    CAnnoCalibrationLine line; // no points: m = 0
    DialogScript script {{QStringLiteral("30")}};
    script.arm();
    // Called directly, so no figure has to be drawn. The dialog still opens and takes the 30, but
    // a measured length of 0 gives no scale: the call returns false, one message box appears and
    // the calibration stays at 0.
    EXPECT_FALSE(window.notices.ApplyCalibration(window.cell(), &line));
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(window.cell()->GetInstance()->GetAttributeInfo()->userCalibration, 0.0);
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST(Calibration, ADistanceOverTheSameClicksReadsTheGivenLength)
{
    // Clicks anywhere on a zoomed image, between whole image pixels: a calibration of P1-P2 to
    // 60 mm and a distance P1-P2 take their points by one rule, so the distance reads 60.00 mm.
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    CalibratingWindow window;
    window.resize(700, 700);
    ASSERT_TRUE(window.open(testdata::pydicomFile("image_dfl.dcm")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUIInstanceBase *cell = window.cell();
    CInstance *instance = cell->GetInstance();
    auto *c = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    // A precondition of the test: at one screen pixel per image pixel each click would fall on a
    // whole image pixel, and rounding differences between the tools could not show.
    ASSERT_NE(s.imageArea.width(), s.imageRect.width()); // not one screen pixel per image pixel
    // Offsets in screen pixels from the image's corner, used as they are. Going through
    // ImageToScreenPoint would start from whole image pixels again.
    const QPoint p1 = s.imageArea.topLeft() + QPoint(37, 211);
    const QPoint p2 = s.imageArea.topLeft() + QPoint(301, 388);

    DialogScript script {{QStringLiteral("60")}};
    script.arm();
    cell->SelectTool(103, QString());
    for (const QPoint p : {p1, p2}) {
        QTest::mouseMove(cell->Surface(), p);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, p);
    }
    ASSERT_TRUE(testdata::runQueuedCalls());
    ASSERT_TRUE(script.ran);
    // Without a calibration in force the distance below would read in pixels, so there is no point
    // in going on.
    ASSERT_GT(instance->GetAttributeInfo()->userCalibration, 0.0);

    cell->SelectTool(14, QString());
    QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, p1);
    QTest::mouseMove(cell->Surface(), p2);
    QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, p2);
    ASSERT_TRUE(testdata::runQueuedCalls());
    ASSERT_EQ(c->GetAnnotationCount(), 2);
    const QStringList texts = labels(window);
    // Two texts are expected, one from the calibration line and one from the distance. If the
    // tools rounded their points differently, the second could be slightly off 60.
    EXPECT_EQ(texts.count(QStringLiteral("60.00 mm")), 2) << texts.join('|').toStdString();
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(Calibration, NonSquarePixelsKeepTheirShape)
{
    // Rows 1.0 mm apart, columns 0.5 mm: a horizontal calibration line of 100 pixels (50 mm)
    // told it is 100 mm doubles both spacings, so every length doubles and every angle stays.
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    CalibratingWindow window;
    window.resize(700, 700);
    ASSERT_TRUE(window.open(testdata::pydicomFile("image_dfl.dcm")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUIInstanceBase *cell = window.cell();
    CInstance *instance = cell->GetInstance();
    auto *c = dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer());
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    window.resize(window.width() - s.imageArea.width() + 512, window.height() - s.imageArea.height() + 512);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.imageArea.width() == 512; }, 10000));
    ASSERT_EQ(s.imageArea.width(), 512);

    // Adds a finished distance without the mouse: the two ends, then the label position halfway,
    // then three points left at zero.
    const auto distance = [&](QPoint a, QPoint b) {
        auto d = std::make_unique<CAnnoDist>();
        d->CopyPoints({a, b, (a + b) / 2, {}, {}, {}});
        c->AddAnnotation(std::move(d));
    };
    // The vertex comes first, then the ends of both arms and the label position. AngleOf takes its
    // points in another order, with the vertex in the middle.
    const auto angle = [&](QPoint vertex, QPoint a, QPoint b) {
        auto d = std::make_unique<CAnnoAngle>();
        d->CopyPoints({vertex, a, b, vertex + QPoint(30, 30), {}, {}, {}});
        c->AddAnnotation(std::move(d));
    };
    distance(QPoint(20, 300), QPoint(120, 300));  // 100 pixels across
    distance(QPoint(300, 50), QPoint(300, 150));  // 100 pixels down
    distance(QPoint(200, 200), QPoint(260, 280)); // 60 across, 80 down
    angle(QPoint(100, 400), QPoint(200, 400), QPoint(100, 450)); // 50 mm across, 50 mm down
    // In pixels this arm drops 50 over 100, about 26.6 degrees. The 45 expected below appears only
    // when both spacings are applied.
    angle(QPoint(300, 400), QPoint(400, 400), QPoint(400, 450)); // 50 mm, and 50 mm across 50 mm down
    // A reference to the image's own record, so it also shows the calibration made further down.
    _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    record.pixelSpacing[0] = 1.0; // rows
    record.pixelSpacing[1] = 0.5; // columns
    // The spacing was written straight into the record, so the figures already in the container
    // have to be told of it. Without this call they would keep their old texts.
    instance->ApplySpacingToAnnotations();
    const QString deg = QString(QChar(0x00B0));
    // The slanted distance is 60 x 0.5 = 30 mm across and 80 x 1.0 = 80 mm down, and sqrt(30² +
    // 80²) = 85.44.
    EXPECT_EQ(labels(window),
              (QStringList {QStringLiteral("50.00 mm"), QStringLiteral("100.00 mm"), QStringLiteral("85.44 mm"),
                            QStringLiteral("90.0") + deg, QStringLiteral("45.0") + deg}));

    DialogScript script {{QStringLiteral("100")}};
    script.arm();
    const auto screen = [&](int x, int y) { return geo::ImageToScreenPoint(x, y, s.imageArea, s.imageRect); };
    cell->SelectTool(103, QString());
    // 100 pixels along a row are 50 mm at 0.5 mm per column. Answering 100 mm makes the column
    // spacing 100 / 100 = 1.0.
    for (const QPoint p : {QPoint(20, 40), QPoint(120, 40)}) {
        QTest::mouseMove(cell->Surface(), screen(p.x(), p.y()));
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(p.x(), p.y()));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(p.x(), p.y()));
    }
    ASSERT_TRUE(testdata::runQueuedCalls());
    ASSERT_TRUE(script.ran);
    // Still one number: the calibrated column spacing; the rows follow at the image's ratio.
    EXPECT_NEAR(record.userCalibration, 1.0, 1e-6);
    double x = 0, y = 0;
    // x is the column spacing and y the row spacing, the reverse of the order in pixelSpacing. The
    // ratio of 1.0 to 0.5 is kept, so y becomes 2 x 1.0 = 2.0.
    ASSERT_TRUE(instance->GetPixelSpacing(&x, &y));
    EXPECT_NEAR(x, 1.0, 1e-6);
    EXPECT_NEAR(y, 2.0, 1e-6);
    // 2 x 85.44 = sqrt(60² + 160²) = 170.88.
    EXPECT_EQ(labels(window),
              (QStringList {QStringLiteral("100.00 mm"), QStringLiteral("200.00 mm"), QStringLiteral("170.88 mm"),
                            QStringLiteral("90.0") + deg, QStringLiteral("45.0") + deg, QStringLiteral("100.00 mm")}));
    EXPECT_TRUE(boxes.calls.empty());
}

// A calibration copied out of its image and back (the real-size window's copy and its commit, the
// clones of a layout change) lost the length the user gave: the copy wrote the class's 25.4 mm
// in its record where the user had given 12.5. Fixture: a line and a circle of 12.5 mm read from
// their records, copied out to another list and cloned back.
TEST(Calibration, ACopyKeepsTheGivenLengthAndWritesTheRecordAsRead)
{
    // The first number is the type, 0x7FFFFFF5 for the line and 0x7FFFFFF6 for the circle. The
    // length of 12.50 stands before the coordinates in the line's record but closes the circle's,
    // so both layouts are covered.
    const QString records[] = {
        QStringLiteral("2147483637|0|46373.595249||2|60|Segoe UI|1|1|16777215|12.50|10|20|90|80|10.250000|20.000000|"
                       "90.500000|80.000000|"),
        QStringLiteral("2147483638|0|46373.595249||5|60|Segoe UI|1|1|16777215|10|20|30|40|50|60|70|80|90|0|10.000000|"
                       "20.000000|30.000000|40.000000|50.000000|60.000000|70.000000|80.000000|90.000000|0.000000|12.50|"),
    };
    for (const QString &record : records) {
        SCOPED_TRACE(record.toStdString());
        CAnnoContainer image;
        // A list ends each record with a semicolon, which the records above leave out.
        image.LoadAnnotations(record + u';');
        ASSERT_EQ(image.GetAnnotationCount(), 1);
        CAnnoContainer other;
        other.CopyFrom(image);
        // Cloning back replaces what the image held: the count stays at 1 and does not grow to 2.
        image.CloneAnnotationsFrom(other);
        ASSERT_EQ(image.GetAnnotationCount(), 1);
        const auto *calibration = dynamic_cast<const CAnnoCalibration *>(image.GetAnnotation(0));
        ASSERT_NE(calibration, nullptr);
        // 12.5 differs from the default of 25.4, so a copy that dropped the length would be
        // noticed here.
        EXPECT_FLOAT_EQ(calibration->GetRealLength(), 12.5f);
        // Comparing the whole text also covers the fields not checked one by one, such as the
        // time, the font and the decimal points.
        EXPECT_EQ(image.SaveAnnotations().toStdString(), (record + u';').toStdString());
    }
}
