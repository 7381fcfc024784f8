/*
 * Runs the viewer's annotation commands by their ids on opened images and checks the annotation
 * container, the stored templates and the messages shown. A test puts annotations straight into
 * the cell's container, then calls pointAt, because RunAnnotationCommand acts on the cell of the
 * last context menu. Template commands sent through the screen's frame need no such menu. Type
 * registry, cursor service and property dialog are set through static calls and are therefore
 * shared by the whole process, so a test that installs an object or callback of its own takes it
 * out again.
 */
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/basic/anno_calibration_line.h"
#include "anno/basic/my_calibration_setting_dlg.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "anno_test_classes.h"
#include "app/config_ini_reads.h"
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/option_records.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "grey_image.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// The container owns the annotation. The returned pointer is for looking at or changing it and
// must not be deleted or used once the annotation has been removed.
CAnno *addAnnotation(CAnnoContainer &container, int type, bool selected, QPoint a = {10, 10}, QPoint b = {60, 20})
{
    auto annotation = std::make_unique<annotest::TestAnno>(type);
    annotation->AddImagePoint(a.x(), a.y());
    annotation->AddImagePoint(b.x(), b.y());
    annotation->SetSelected(selected);
    return container.AddAnnotation(std::move(annotation));
}

// The veterinary plans the templates are made of, as plain records.
void registerPlanStandIns()
{
    for (int type : {200, 201, 210}) {
        // The type is captured by value because the registry calls the constructor long after the
        // loop variable is gone. BaseClone gets the same constructor, so a copy is also a TestAnno
        // of that type.
        const CAnnoTypeRegistry::Constructor create = [type] { return std::make_unique<annotest::TestAnno>(type); };
        CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, create, CAnnoTypeRegistry::BaseClone(create));
    }
}

// Makes the cell the one the next context-menu command acts on.
void pointAt(ViewerFixture &viewer, CUIInstanceBase *cell)
{
    // The menu itself is thrown away; building it is what records the cell. A failing ASSERT here
    // leaves only this helper, so the test that called it goes on.
    MenuSpec menu;
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
}

// A blank 8-bit image of the size, in a study of its own.
QString writeBlankImage(const QString &folder, int rows, int columns)
{
    // The name is made from the size alone, so two images of one size in the same folder would
    // overwrite each other.
    const QString path = folder + QStringLiteral("/blank_%1x%2.dcm").arg(rows).arg(columns);
    // The pixel vector must hold exactly rows * columns bytes. The factors are widened before
    // multiplying so that the product is not formed as an int.
    const bool written = testdata::writeGreyImage(path, {.columns = columns,
                                                         .rows = rows,
                                                         .pixels = std::vector<uint8_t>(size_t(rows) * size_t(columns), 40),
                                                         .patientName = "Blank^Image"});
    // An empty path reports the failure; callers assert on it before they open the image.
    return written ? path : QString();
}

// Types the length into the calibration dialog and presses OK once it shows.
void answerCalibration(const QString &length)
{
    // Call this before the command that opens the dialog. That command does not return until the
    // dialog is closed, so the answer has to come from a timer that runs in the dialog's event
    // loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, length] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<CMyCalibrationSettingDlg *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopped before OK is pressed, so that no further tick can answer a second time while
            // the click is being handled.
            timer->stop();
            // The timer is inside its own timeout signal here. Deleting it at once would destroy
            // the lambda while it runs, so it is left to the event loop.
            timer->deleteLater();
            // The dialog's controls are found by object name, and these names are their numbers:
            // 1157 is the length edit and 1 is OK.
            dialog->findChild<QLineEdit *>(QStringLiteral("1157"))->setText(length);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return;
        }
    });
    timer->start();
}

// Remembers where the cursor was put (an offscreen platform does not move it).
class RecordedCursor : public CursorService {
public:
    // The service keeps a plain pointer to this object, which the destructor takes back. Declare
    // it before the viewer, so that the viewer is gone before the cursor is.
    RecordedCursor() { CursorService::install(this); }
    ~RecordedCursor() override { CursorService::install(nullptr); }
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(); }
};

} // namespace

// Copy is 15619, paste 15620 and cut 15618. A paste on top of an equal annotation is shifted until
// it lies free, so repeated pastes do not hide one another.
TEST(AnnotationCommands, PasteMovesEachEqualCopy25PixelsFurther)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    addAnnotation(*container, CAnno::AnnoDist, true);
    pointAt(viewer, cell);

    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15619));
    EXPECT_TRUE(viewer.main->CanPasteAnnotations());
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    ASSERT_EQ(container->GetAnnotationCount(), 3);
    // Each step adds 25 to x and takes 25 from y: (10, 10) becomes (35, -15) and then (60, -40).
    // The result may lie outside the image and is not clamped.
    EXPECT_EQ(*container->GetAnnotation(1)->GetPoint(0), QPoint(35, -15));
    EXPECT_EQ(*container->GetAnnotation(2)->GetPoint(0), QPoint(60, -40));
    // Only the pasted copy stays selected.
    EXPECT_EQ(container->CountSelected(), 1);
    EXPECT_TRUE(container->GetAnnotation(2)->IsSelected());

    // Cut takes the selection out of the image; paste brings it back.
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15618));
    // Only the last copy was selected, so cutting takes that one and leaves two.
    EXPECT_EQ(container->GetAnnotationCount(), 2);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    EXPECT_EQ(container->GetAnnotationCount(), 3);
}

// Ctrl+C and the menu's copy fill different clipboards. The menu's paste has to use the keyboard's
// one when its own is empty.
TEST(AnnotationCommands, MenuPasteTakesWhatTheKeyboardCopied)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    addAnnotation(*container, CAnno::AnnoDist, true);
    ASSERT_TRUE(viewer.main->HandleKeyDown(Qt::Key_C, Qt::ControlModifier));
    ASSERT_EQ(viewer.main->GetClipboardContainerCount(), 1);
    // Shows that the copy did not also go into the menu's clipboard; otherwise the paste below
    // would prove nothing about the other one.
    ASSERT_TRUE(viewer.main->GetAnnotationClipboard().IsEmpty());

    pointAt(viewer, cell);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    EXPECT_EQ(container->GetAnnotationCount(), 2);

    // An empty clipboard pastes nothing.
    viewer.main->ClearAnnotationClipboard();
    // Clearing empties the keyboard's copy too, or a third annotation would appear. The command
    // still returns true: that says it was recognised, not that something was pasted.
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    EXPECT_EQ(container->GetAnnotationCount(), 2);
}

// Points are scaled by the ratio of the image sizes, here 1024 / 512 = 2. So (100, 200) becomes
// (200, 400) and (300, 50) becomes (600, 100).
TEST(AnnotationCommands, PastingFrom512Into1024DoublesEveryPoint)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString large = writeBlankImage(folder.path(), 1024, 1024);
    ASSERT_FALSE(large.isEmpty());
    // Two screens, so that source and target are open at the same time: the first on screen 0, the
    // second on screen 1.
    ViewerFixture viewer(2);
    CUIInstanceBase *source = viewer.open(QStringLiteral("liver_1frame.dcm"), 0);
    CUIInstanceBase *target = viewer.openPath(large, 1);
    ASSERT_TRUE(source && target);
    addAnnotation(*ViewerFixture::containerOf(source), CAnno::AnnoDist, true, {100, 200}, {300, 50});

    pointAt(viewer, source);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15619));
    // The context cell has to move to the target before pasting; otherwise the copy would go back
    // into the source image.
    pointAt(viewer, target);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    CAnnoContainer *pasted = ViewerFixture::containerOf(target);
    ASSERT_EQ(pasted->GetAnnotationCount(), 1);
    // No shift of 25 pixels is added, since the target image holds no equal annotation yet.
    EXPECT_EQ(*pasted->GetAnnotation(0)->GetPoint(0), QPoint(200, 400));
    EXPECT_EQ(*pasted->GetAnnotation(0)->GetPoint(1), QPoint(600, 100));
}

// The factor is the typed length divided by the line's length in pixels: from x = 20 to x = 120
// are 100 pixels, and 20 mm / 100 = 0.2 mm per pixel.
TEST(AnnotationCommands, CalibrationOf20MillimetresOver100PixelsGives02)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    auto line = std::make_unique<CAnnoCalibrationLine>();
    line->AddImagePoint(20, 30);
    line->AddImagePoint(120, 30);
    line->SetSelected(true);
    // The container takes the line over. The pointer is kept to read the length back and to move
    // an end point later.
    CAnno *calibration = container->AddAnnotation(std::move(line));
    pointAt(viewer, cell);

    // "Properties" of a calibration is its length dialog, whatever the image's own spacing.
    answerCalibration(QStringLiteral("20"));
    // The typed length reaches both places: the factor goes into the image's attributes, and the
    // line itself keeps 20 as its real length.
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_FLOAT_EQ(float(cell->GetInstance()->GetAttributeInfo()->userCalibration), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<CAnnoCalibration *>(calibration)->GetRealLength(), 20.0f);
    EXPECT_TRUE(boxes.calls.empty());

    // A line that measures nothing would make every length infinite: refused, nothing changes.
    calibration->GetPoint(1)->setX(20);
    answerCalibration(QStringLiteral("30"));
    // Both points are now at (20, 30), so the length in pixels is 0 and 30 / 0 has no usable
    // result. EditCalibration is called directly because its return value tells that the length
    // was refused.
    EXPECT_FALSE(viewer.main->EditCalibration(cell, calibration));
    // The factor of the first calibration is still in force after the refusal.
    EXPECT_FLOAT_EQ(float(cell->GetInstance()->GetAttributeInfo()->userCalibration), 0.2f);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

// With two annotations selected the command is accepted but opens no dialog, because it would not
// be clear whose properties to show.
TEST(AnnotationCommands, PropertiesOnlyForOneSelectedAnnotation)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    CAnno *first = addAnnotation(*container, CAnno::AnnoDist, true);
    addAnnotation(*container, CAnno::AnnoDist, true, {70, 70}, {90, 90});
    std::vector<CAnno *> shown;
    // The callback is static and stays in place after this viewer is gone. It notes the annotation
    // it was given in place of opening a window.
    CMainFrameViewer::SetAnnotationPropertyDialog([&](QWidget *, CUIInstanceBase *, CAnno *annotation) {
        shown.push_back(annotation);
        return true;
    });
    pointAt(viewer, cell);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_TRUE(shown.empty());
    container->DeselectAll();
    first->SetSelected(true);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_EQ(shown, std::vector<CAnno *> {first});
    // Has to be taken out before the test ends: the lambda refers to the local vector, and the
    // image menu test relies on there being no property dialog.
    CMainFrameViewer::SetAnnotationPropertyDialog({});
}

// Command 15614 is a switch. The first call enters edit mode and puts the cursor on the middle of
// the selection, and the second call leaves the mode.
TEST(AnnotationCommands, MoveAllStartsAtTheSelectionCentreAndEndsTheSecondTime)
{
    ZAVRIX_REQUIRE_PYDICOM();
    RecordedCursor cursor;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    addAnnotation(*container, CAnno::AnnoDist, true);
    cell->repaint(); // the display rectangles the selection's bounds are measured in
    // Without this check, empty bounds would still have a centre, and the comparison below could
    // agree on a meaningless point.
    ASSERT_FALSE(container->GetSelectionBounds().isEmpty());
    pointAt(viewer, cell);
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15614));
    EXPECT_TRUE(container->IsEditMode());
    // The bounds are in the cell's coordinates while the cursor is placed in global ones, so the
    // centre has to be converted.
    EXPECT_EQ(cursor.at, cell->mapToGlobal(container->GetSelectionBounds().center()));
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15614));
    EXPECT_FALSE(container->IsEditMode());
}

// Follows a template all the way: saved from the selected plan, written to the settings folder,
// read back from the file, and pasted by the command whose id is the template's key.
TEST(AnnotationCommands, TemplatesAreSavedUnderTheirToolAndPastedIntoTheSelectedImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    registerPlanStandIns();
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ViewerFixture viewer;
    // The folder carries its closing slash, because the file name is put directly behind it.
    viewer.config.ConfigFolder = folder.path() + QLatin1Char('/');
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    // A reference to the live settings, so every save below can be seen in it at once.
    auto &templates = viewer.config.Config.AnnotationTemplates;
    templates.clear();
    pointAt(viewer, cell);

    // A distance has no template: nothing stored, and the user is told which ones have.
    CAnno *distance = addAnnotation(*container, CAnno::AnnoDist, true);
    EXPECT_EQ(viewer.main->SaveAnnotationTemplates(15645), 0);
    EXPECT_TRUE(templates.empty());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Only a Norberg Angle")))
        << boxes.calls[0].text.toStdString();
    distance->SetSelected(false);

    struct Row {
        int type;
        int command;
        int key;
    };
    // The key depends on the type and the command together. Command 15646 saves type 200 under
    // 17211 but type 201 under 17201, while 15645 saves type 201 under 17202 and type 210 under
    // 17001.
    const Row rows[] = {{210, 15645, 17001}, {200, 15646, 17211}, {200, 15647, 17212}, {201, 15646, 17201},
                        {201, 15645, 17202}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // The plans of the earlier rows stay in the image. They are deselected so that the new one
        // is the only thing to save.
        container->DeselectAll();
        // The last two digits of the key become the first point's x, for example 11 for 17211 and
        // 12 for 17212. The two templates of one type thus differ in their text.
        addAnnotation(*container, row.type, true, {row.key % 100, 5}, {40, 40});
        boxes.calls.clear();
        ASSERT_EQ(viewer.main->RunAnnotationCommand(row.command), true);
        EXPECT_FALSE(GetAnnotationTemplateText(templates, row.key).isEmpty());
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Save Complete"));
    }
    // Five rows under five keys: no save has replaced another.
    EXPECT_EQ(templates.size(), 5u);

    // The next start reads the same templates.
    const CIni ini(folder.path() + QStringLiteral("/annotation_template.ini"));
    AnnotationTemplateArray reread;
    // Read into a fresh array from the file, so the comparison covers what was written and not
    // just what is in memory.
    ASSERT_TRUE(ReadAnnotationTemplates(&ini, &reread));
    EXPECT_EQ(reread, templates);

    // The template tool pastes the plan into the selected image, selected and stamped.
    container->DeleteAll();
    boxes.calls.clear();
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(17001));
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    EXPECT_EQ(container->GetAnnotation(0)->GetType(), 210);
    EXPECT_TRUE(container->GetAnnotation(0)->IsSelected());
    // The template text is old, so the pasted plan needs a creation time of its own.
    EXPECT_GT(container->GetAnnotation(0)->GetCreationTime(), 0);
    EXPECT_TRUE(boxes.calls.empty());

    // A template that holds nothing, and no selected image, are refused with the reason.
    EXPECT_FALSE(viewer.main->ApplyAnnotationTemplate(QStringLiteral("not a record")));
    // The first refusal was about the text, with a cell selected. Now the text is good and the
    // selection is missing, which brings up the other reason.
    viewer.manager(0)->GetActiveStudy()->DeselectAllCells();
    EXPECT_FALSE(viewer.main->ApplyAnnotationTemplate(GetAnnotationTemplateText(templates, 17001)));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("No defined template."));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Please select image(s) first."));
    EXPECT_EQ(container->GetAnnotationCount(), 1);
}

// When writing fails, the message names the file and carries the error icon in place of "Save
// Complete". The template is kept in memory all the same.
TEST(AnnotationCommands, ATemplateThatCouldNotBeWrittenIsNotCalledSaved)
{
    ZAVRIX_REQUIRE_PYDICOM();
    registerPlanStandIns();
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file where the settings folder should be: no user, root included, can write below it.
    QFile blocker(folder.path() + QStringLiteral("/settings"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ViewerFixture viewer;
    // The path leads through a plain file as if it were a folder, so annotation_template.ini
    // cannot be created there.
    viewer.config.ConfigFolder = blocker.fileName() + QLatin1Char('/');
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    viewer.config.Config.AnnotationTemplates.clear();
    pointAt(viewer, cell);

    addAnnotation(*container, 210, true, {1, 5}, {40, 40});
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15645));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("The templates could not be saved.\n")));
    EXPECT_TRUE(boxes.calls[0].text.endsWith(QStringLiteral("annotation_template.ini")));
    // 0xF0 keeps the icon bits of the type and drops the buttons.
    EXPECT_EQ(boxes.calls[0].type & 0xF0u, platform::MB_ICONERROR);
    // The template still serves this run.
    EXPECT_FALSE(GetAnnotationTemplateText(viewer.config.Config.AnnotationTemplates, 17001).isEmpty());
}

// Without an image there is no cell to act on. The known ids must still be taken, returning true,
// and must not reach for a cell that is null.
TEST(AnnotationCommands, CommandsWithoutAContextCellDoNothing)
{
    ViewerFixture viewer;
    for (int id : {15612, 15613, 15614, 15615, 15618, 15619, 15620, 15621, 15630, 15635, 15641, 15648, 15662, 15664}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(CMainFrameViewer::IsAnnotationCommand(id));
        EXPECT_TRUE(viewer.main->RunAnnotationCommand(id));
    }
    // 15616 lies between known ids, so the commands are no closed range. An unknown id such as
    // 15690 returns false and can be offered elsewhere.
    EXPECT_FALSE(CMainFrameViewer::IsAnnotationCommand(15616));
    EXPECT_FALSE(viewer.main->RunAnnotationCommand(15690));
    EXPECT_FALSE(viewer.main->CanPasteAnnotations());
}

TEST(AnnotationCommands, TheImageMenuOffersAndRunsThem)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    addAnnotation(*container, CAnno::AnnoDist, true);
    MenuSpec menu;
    // Called directly and not through pointAt, because the test has to look at the menu's items.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    for (int id : {15612, 15613, 15614, 15618, 15619, 15621, 15624}) {
        SCOPED_TRACE(id);
        // ASSERT, since the next line uses the item that was found and FindItem may have returned
        // null.
        ASSERT_TRUE(menu.FindItem(id));
        EXPECT_TRUE(menu.FindItem(id)->enabled);
    }
    // Without a property dialog a distance has no properties to show.
    ASSERT_TRUE(menu.FindItem(15615));
    EXPECT_FALSE(menu.FindItem(15615)->enabled);
    ASSERT_TRUE(menu.FindItem(15620));
    // Nothing has been copied yet, so paste is listed but disabled.
    EXPECT_FALSE(menu.FindItem(15620)->enabled);

    // Chosen, the commands reach the frame of the cell's screen.
    EXPECT_TRUE(viewer.frame(0)->onCommand(15619));
    // An item's state is fixed when the menu is built. After the copy the menu has to be built
    // again to show paste as enabled.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    EXPECT_TRUE(menu.FindItem(15620)->enabled);
    EXPECT_TRUE(viewer.frame(0)->onCommand(15620));
    EXPECT_EQ(container->GetAnnotationCount(), 2);
}

TEST(AnnotationCommands, PasteAndTemplatesOnATurnedImageTakeTheTurnedSpacing)
{
    // Rows 0.5 mm apart, columns 0.25 mm, turned a quarter: along the turned image's x a pixel
    // is 0.5 mm, as the image's own annotations measure; a pasted copy and a template must too.
    ZAVRIX_REQUIRE_PYDICOM();
    registerPlanStandIns();
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = writeBlankImage(folder.path(), 256, 256);
    ASSERT_FALSE(path.isEmpty());
    ViewerFixture viewer;
    viewer.config.ConfigFolder = folder.path() + QLatin1Char('/');
    CUIInstanceBase *cell = viewer.openPath(path);
    ASSERT_TRUE(cell);
    CInstance *instance = cell->GetInstance();
    // Index 0 is the distance between rows and index 1 that between columns. The values differ so
    // that a mix-up of the two shows.
    instance->GetAttributeInfo()->pixelSpacing[0] = 0.5;
    instance->GetAttributeInfo()->pixelSpacing[1] = 0.25;
    instance->ApplySpacingToAnnotations();
    // Before the turn a step along x is 0.25 mm and along y 0.5 mm. The quarter turn swaps them,
    // and the annotations have to follow.
    cell->ApplyImageOperation(20);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    addAnnotation(*container, CAnno::AnnoDist, true);
    pointAt(viewer, cell);

    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15619));
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15620));
    ASSERT_EQ(container->GetAnnotationCount(), 2);
    // Item 1 is the pasted copy. Its spacing must be that of the turned image, 0.5 along x, and
    // not the stored column spacing of 0.25.
    EXPECT_FLOAT_EQ(container->GetAnnotation(1)->GetSpacingX(), 0.5f);
    EXPECT_FLOAT_EQ(container->GetAnnotation(1)->GetSpacingY(), 0.25f);

    container->DeleteAll();
    addAnnotation(*container, 210, true, {5, 5}, {40, 40});
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15645));
    // The drawn plan is removed after saving, so the one annotation counted below can only have
    // come from the template.
    container->DeleteAll();
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(17001));
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    EXPECT_FLOAT_EQ(container->GetAnnotation(0)->GetSpacingX(), 0.5f);
    EXPECT_FLOAT_EQ(container->GetAnnotation(0)->GetSpacingY(), 0.25f);
}

// Save Template from the ribbon took its image from the context cell, which only a
// context menu sets (and the image menu has no Save Template), so with a Norberg angle selected
// it stored nothing and said nothing. With a distance visibly selected it answered
// "No selected item."; it names the measurements that have templates. Fixture: CT_small with no
// context menu opened; the command reaches the frame as the ribbon sends it.
TEST(AnnotationCommands, SaveTemplateFromTheRibbonTakesTheActiveCellsSelection)
{
    ZAVRIX_REQUIRE_PYDICOM();
    registerPlanStandIns();
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ViewerFixture viewer;
    viewer.config.ConfigFolder = folder.path() + QLatin1Char('/');
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    // The starting condition of this test: were a context cell set, the command could take the
    // image from there and the active cell would not be tried.
    ASSERT_EQ(viewer.main->GetContextCell(), nullptr);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    auto &templates = viewer.config.Config.AnnotationTemplates;
    templates.clear();

    const struct {
        const char *name;
        int type; // 0: nothing selected
        const char *told;
        int key;
    } rows[] = {
        {"nothing selected", 0, "No selected item.", 0},
        {"a distance has no template: the message names those that have", CAnno::AnnoDist,
         "Only a Norberg Angle, Percent Coverage, Vertebral Heart Score, TPL Osteotomy or TT Advancement can be "
         "saved as a template.",
         0},
        {"a Norberg angle", 210, "Save Complete", 17001},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Deleting the previous row's annotation also removes its selection, so each row starts
        // from an image with nothing in it.
        container->DeleteAll();
        if (row.type != 0)
            addAnnotation(*container, row.type, true, {20, 30}, {70, 90});
        boxes.calls.clear();
        // The command counts as handled even when nothing could be saved. The outcome is told by
        // the message and the stored templates.
        EXPECT_TRUE(viewer.frame(0)->onCommand(15645));
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QLatin1String(row.told));
        // The templates are not cleared between rows. This works because the only row that stores
        // one is the last.
        EXPECT_EQ(templates.size(), row.key ? 1u : 0u);
        if (row.key) {
            EXPECT_EQ(boxes.calls[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
            // What is stored is the annotation's own text form, unchanged, under the key for its
            // type.
            EXPECT_EQ(GetAnnotationTemplateText(templates, row.key), container->GetAnnotation(0)->ToString());
        } else {
            EXPECT_EQ(boxes.calls[0].type, platform::MB_OK | platform::MB_ICONWARNING);
        }
    }
}

namespace {

// The smallest rectangle around the annotation's points, in image pixels. GetPoint is not
// available on a const annotation, hence the cast; the points are only read.
QRectF pointBounds(const CAnno &annotation)
{
    std::vector<QPointF> points;
    for (int i = 0; i < annotation.GetPointCount(); ++i)
        points.emplace_back(*const_cast<CAnno &>(annotation).GetPoint(i));
    return annogeometry::GetBoundsF(points.data(), int(points.size()));
}

// The part of the image that is visible in the cell, in image pixels. The container's rectangle
// can reach past the image's edges, so it is cut to the image; without any overlap the result is
// empty.
QRectF shownPart(const CAnnoContainer &container, QSize image)
{
    const platform::Rect shown = container.GetImageRect();
    return QRectF(shown.left, shown.top, shown.width(), shown.height())
        .intersected(QRectF(0, 0, image.width(), image.height()));
}

} // namespace

// The shipped templates hold points from about 170 to 1930 image pixels; applied on a
// 512 x 512 image they fell outside it and the user saw nothing. Fixture: a blank 512 x 512 image
// with the shipped Norberg template (points 793..1568 x 1293..1568), applied from the ribbon at
// fit zoom and zoomed in; and a template inside the image, which stays where it was drawn.
TEST(AnnotationCommands, AnAppliedTemplateLandsInThePartOfTheImageTheCellShows)
{
    ZAVRIX_REQUIRE_PYDICOM();
    registerPlanStandIns();
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = writeBlankImage(folder.path(), 512, 512);
    ASSERT_FALSE(path.isEmpty());
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.openPath(path);
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    auto &templates = viewer.config.Config.AnnotationTemplates;
    templates.clear();
    // The folder is new and has no such file, so reading falls back to the shipped templates.
    const CIni none(folder.path() + QStringLiteral("/none.ini"));
    ASSERT_TRUE(ReadAnnotationTemplates(&none, &templates)); // the shipped ones
    // A separate container, outside any viewer, reads the template's text to learn where its
    // points were drawn.
    CAnnoContainer plan;
    plan.LoadAnnotations(GetAnnotationTemplateText(templates, 17001));
    ASSERT_EQ(plan.GetAnnotationCount(), 1);
    const QRectF drawn = pointBounds(*plan.GetAnnotation(0));
    // The whole plan begins to the right of the 512 pixel image. If a template inside the image
    // were used, the placing below would not be put to the test.
    ASSERT_GT(drawn.left(), 512);

    // A template that the image shows stays where it was drawn.
    addAnnotation(*container, 210, true, {100, 120}, {300, 260});
    ASSERT_TRUE(viewer.main->SaveAnnotationTemplates(15645));
    container->DeleteAll();
    // Saving has just shown its own message. It is removed so that the check in the loop sees only
    // what applying the template says.
    boxes.calls.clear();
    EXPECT_TRUE(viewer.frame(0)->onCommand(17001));
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    // From (100, 120) to (300, 260) is 200 wide and 140 high; the position and the size are both
    // compared, exactly.
    EXPECT_EQ(pointBounds(*container->GetAnnotation(0)), QRectF(100, 120, 200, 140));

    // The shipped one, at fit zoom and zoomed in.
    SetAnnotationTemplate(templates, 17001, plan.GetAnnotation(0)->ToString());
    // The save above took the key 17001 for itself, so the shipped text had to be put back under
    // it before this loop.
    for (const double zoom : {1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        cell->SetZoom(zoom);
        // The repaint brings the container's image rectangle up to date with the new zoom. Read
        // before it, the visible part could still be that of the old zoom.
        cell->repaint();
        container->DeleteAll();
        const QRectF shown = shownPart(*container, QSize(512, 512));
        ASSERT_FALSE(shown.isEmpty());
        if (zoom > 1) {
            // Makes sure the second pass is a different case: if the whole image were still
            // visible at zoom 3, it would only repeat the first.
            ASSERT_LT(shown.width(), 500) << "the zoom shows only a part";
        }
        EXPECT_TRUE(viewer.frame(0)->onCommand(17001));
        EXPECT_TRUE(boxes.calls.empty());
        ASSERT_EQ(container->GetAnnotationCount(), 1);
        const QRectF placed = pointBounds(*container->GetAnnotation(0));
        EXPECT_TRUE(shown.contains(placed)) << "placed within what the cell shows";
        // The points are whole pixels, so the centre may miss by a rounding step; 1.5 pixels allow
        // for that.
        EXPECT_NEAR(placed.center().x(), shown.center().x(), 1.5);
        EXPECT_NEAR(placed.center().y(), shown.center().y(), 1.5);
        // The plan may fill at most 0.8 of the visible part. If all 512 pixels show, that is
        // 409.6, so a plan 775 wide has to shrink to about 0.53 of its size.
        EXPECT_LE(placed.width(), 0.8 * shown.width() + 1);
        EXPECT_LE(placed.height(), 0.8 * shown.height() + 1);
        // Width and height must shrink by the same factor: 775 / 275 is about 2.82 before and
        // after. The tolerance covers the rounding of the points to whole pixels.
        EXPECT_NEAR(placed.width() / placed.height(), drawn.width() / drawn.height(), 0.03) << "in proportion";
    }
}
