// The annotation property dialog through a real cell: opened by "Properties" (15615) of the
// viewer, every change drawn at once, Cancel putting the one annotation back in place.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/core/anno_type_registry.h"
#include "app/date_time_format.h"
#include "dialogs/editors/anno_style_properties.h"
#include "dialogs/editors/annotation_dialogs.h"
#include "dialogs/editors/my_anno_property_dlg.h"
#include "editor_test_support.h"
#include "frames/viewer/main_frame_viewer.h"
#include "grey_image.h"
#include "platform/color_ref.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

using editortest::whenModal;
using namespace annoprops;

namespace {

// An annotation of the type on the points, loaded from its record as the review file brings
// it (so it takes the image's spacing), selected.
CAnno *add(CAnnoContainer &container, int type, std::initializer_list<QPoint> points, bool selected = true)
{
    // This object serves just to write a record and dies on return; the annotation handed back is
    // another one, made by the container from that record.
    std::unique_ptr<CAnno> made = CAnnoTypeRegistry::Create(type, AnnoListKind::Annotation);
    if (!made)
        return nullptr;
    // The order of the points matters, since each type gives its points a meaning by their index.
    for (const QPoint p : points)
        made->AddImagePoint(p.x(), p.y());
    // The count before loading is also the index at which the new annotation is expected.
    const int before = container.GetAnnotationCount();
    // The semicolon ends the record in the list format that the container reads.
    container.LoadAnnotations(made->ToString() + QLatin1Char(';'));
    // A record that was not taken leaves the count as it was, and the caller then gets null, which
    // it checks with ASSERT_TRUE.
    if (container.GetAnnotationCount() != before + 1)
        return nullptr;
    CAnno *annotation = container.GetAnnotation(before);
    annotation->SetSelected(selected);
    return annotation;
}

// Makes the cell the one the next context-menu command acts on.
void pointAt(ViewerFixture &viewer, CUIInstanceBase *cell)
{
    // The menu is built for its side effect and then dropped: the viewer remembers the cell, and
    // the later RunAnnotationCommand(15615) names none.
    MenuSpec menu;
    // A failed ASSERT in a void helper like this one leaves just the helper; the test itself goes
    // on with its next statement.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
}

// Names of the rows in the first group of the style grid, in display order; an empty list when the
// grid has no group, as for a shutter.
QStringList rowNames(const CMyAnnoPropertyDlg &d)
{
    QStringList names;
    CMyPropertyGridProperty *group = d.StyleGrid()->GetPropertyCount() ? d.StyleGrid()->GetProperty(0) : nullptr;
    for (int i = 0; group && i < group->GetSubItemsCount(); ++i)
        names << group->GetSubItem(i)->GetName();
    return names;
}

// Picks a colour of a colour row in its editor: "r,g,b" typed, or "Default" (nullopt).
void pickColour(CMyAnnoPropertyDlg &d, int id, std::optional<QColor> colour)
{
    CMyPropertyGridProperty *row = d.StyleRow(id);
    ASSERT_TRUE(row);
    // The row is made current before its editor is opened, as a click by the user would do; the
    // other editing helpers keep the same order.
    d.StyleGrid()->SetCurSel(row);
    ASSERT_TRUE(d.StyleGrid()->EditItem(row));
    QComboBox *combo = row->GetComboBox();
    ASSERT_TRUE(combo);
    EXPECT_GE(combo->findText(QStringLiteral("Other...")), 0);
    // Red is typed as "255,0,0", in the order red, green, blue, although the annotation stores the
    // colour the other way round.
    if (colour)
        row->SetEditText(QString::asprintf("%d,%d,%d", colour->red(), colour->green(), colour->blue()));
    else
        combo->setCurrentIndex(combo->findText(QStringLiteral("Default")));
    // Callers look at the annotation and the drawn image right after this returns, so the edit is
    // ended here with its value kept.
    d.StyleGrid()->EndEditItem(true);
}

// Steps a spin row with Up (or Down) presses, then ends the edit.
void step(CMyAnnoPropertyDlg &d, int id, int steps)
{
    // The sign of the steps picks the key and the magnitude the number of presses; with 0 steps
    // the editor is opened and closed without a key.
    CMyPropertyGridProperty *row = d.StyleRow(id);
    ASSERT_TRUE(row);
    d.StyleGrid()->SetCurSel(row);
    ASSERT_TRUE(d.StyleGrid()->EditItem(row));
    ASSERT_TRUE(row->GetInPlaceEdit());
    // Real key presses are needed below because the editor of a spin row takes no typed text.
    EXPECT_TRUE(row->GetInPlaceEdit()->isReadOnly()); // spin only
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(row->GetInPlaceEdit(), steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    d.StyleGrid()->EndEditItem(true);
}

// Types a whole text into a row that accepts typing. QLineEdit does not validate what setText puts
// in, so an unfit value such as "95" does reach the editor and has to be turned away by the grid
// or the dialog.
void typeInto(CMyAnnoPropertyDlg &d, int id, const QString &text)
{
    CMyPropertyGridProperty *row = d.StyleRow(id);
    ASSERT_TRUE(row);
    d.StyleGrid()->SetCurSel(row);
    ASSERT_TRUE(d.StyleGrid()->EditItem(row));
    ASSERT_TRUE(row->GetInPlaceEdit());
    row->GetInPlaceEdit()->setText(text);
    d.StyleGrid()->EndEditItem(true);
}

// Picks an option of a list row by its text. A text the list lacks gives index -1, which leaves
// the combo box without a selection.
void choose(CMyAnnoPropertyDlg &d, int id, const QString &option)
{
    CMyPropertyGridProperty *row = d.StyleRow(id);
    ASSERT_TRUE(row);
    d.StyleGrid()->SetCurSel(row);
    ASSERT_TRUE(d.StyleGrid()->EditItem(row));
    ASSERT_TRUE(row->GetComboBox());
    EXPECT_FALSE(row->GetComboBox()->isEditable()); // list only
    row->GetComboBox()->setCurrentIndex(row->GetComboBox()->findText(option));
    d.StyleGrid()->EndEditItem(true);
}

// How many pixels around the screen point of an image point are nearly the colour.
int pixelsNear(CUIInstanceBase *cell, QPoint imagePoint, const QColor &colour)
{
    // The image point is mapped with the cell's current display status, so the sample follows the
    // zoom and the position of the image.
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    const QPoint at = annogeometry::ImageToScreenPoint(imagePoint.x(), imagePoint.y(), s.imageArea, s.imageRect);
    // QWidget::grab renders the widget anew, so a change just made in the dialog shows without
    // waiting for a paint event.
    const QImage image = cell->grab().toImage();
    int count = 0;
    // The window is 7 by 7 pixels, so the count runs from 0 to 49. It absorbs the rounding of the
    // mapped point and the width of a thin line.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            // Each channel may be off by up to 39, which lets smoothed line edges count while red,
            // green, yellow and white stay apart.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

// Installs the dialogs for one test and clears the viewer's and container's hooks afterwards, so
// that later tests in the same process start without them. The tests declare it before the viewer,
// so it is destroyed after the viewer.
struct Installed {
    Installed() { RegisterAnnotationDialogs(); }
    ~Installed()
    {
        // The hooks are static, so an empty function has to be set explicitly; destroying the
        // viewer would leave them in place.
        CMainFrameViewer::SetAnnotationPropertyDialog({});
        CMainFrameViewer::SetImageHeightDialog({});
        CAnnoContainer::SetFirstVertebraChooser({});
    }
};

} // namespace

// Follows one distance through a cancelled and then an accepted dialog. The dialog edits the live
// annotation, so Cancel has to restore the same object and not swap in a copy.
TEST(AnnoPropertyDlg, ADistanceRestyledLiveThenCancelledInPlace)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    // A distance is drawn with its label point and the label corners (6 points).
    CAnno *other = add(*container, CAnno::AnnoDist, {{10, 100}, {50, 100}, {30, 110}, {40, 110}, {30, 105}, {40, 105}}, false);
    // This one gets index 1 and is selected, while index 0 is not; the dialog must therefore find
    // its annotation by selection and not by position.
    CAnno *distance = add(*container, CAnno::AnnoDist, {{10, 40}, {110, 40}, {60, 60}, {70, 60}, {60, 55}, {70, 55}});
    ASSERT_TRUE(distance && other);
    // Colours are stored as 0x00BBGGRR: green reads the same both ways, but red is 0x0000FF and
    // blue is 0xFF0000.
    distance->SetLine(0x00FF00, 2); // green
    // Drawn once, the label corners follow the label: the records as the image shows them.
    cell->repaint();
    // Taken before the repaint, this record could differ from the one after Cancel merely because
    // the label corners had moved.
    const QString opening = distance->ToString();
    const int id = distance->Id();
    const QString otherRecord = other->ToString();
    EXPECT_GT(pixelsNear(cell, QPoint(60, 40), QColor(0, 255, 0)), 0);
    pointAt(viewer, cell);

    // Set inside the callback and checked afterwards, because a dialog that never opened would
    // otherwise skip the checks in it unnoticed.
    bool ran = false;
    // The callback is set up before the command runs, since the modal dialog holds up the command
    // until something closes it.
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Annotation Properties"));
        EXPECT_EQ(d.Annotation(), distance);
        EXPECT_EQ(rowNames(d), QStringList({"Font Name", "Font Size", "Font Color", "Line Thickness", "Line Color"}));
        EXPECT_TRUE(d.StyleGrid()->isEnabled());
        // Red is drawn while the dialog is open.
        pickColour(d, LineColor, QColor(255, 0, 0));
        EXPECT_EQ(distance->GetLineColor(), 0x0000FFu);
        EXPECT_GT(pixelsNear(cell, QPoint(60, 40), QColor(255, 0, 0)), 0);
        // No green may remain at the spot: the line has been redrawn in red, not drawn over beside
        // the old one.
        EXPECT_EQ(pixelsNear(cell, QPoint(60, 40), QColor(0, 255, 0)), 0);
        // "Default" brings back the colour at opening.
        pickColour(d, LineColor, std::nullopt);
        EXPECT_EQ(distance->GetLineColor(), 0x00FF00u);
        EXPECT_EQ(d.StyleRow(LineColor)->FormatProperty(), QStringLiteral("Default"));
        // The thickness starts at 2, so two steps give 4; five more would give 9, but the row
        // stops at its maximum of 5.
        step(d, LineThickness, 2);
        EXPECT_EQ(distance->GetThickness(), 4);
        step(d, LineThickness, 5); // held at 5
        EXPECT_EQ(distance->GetThickness(), 5);
        // One more change before Cancel, so that both a blue line and a thickness of 5 have to be
        // undone.
        pickColour(d, LineColor, QColor(0, 0, 255));
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    ASSERT_TRUE(ran);
    // The same object with the same id, as it was; the other annotation untouched.
    ASSERT_EQ(container->GetAnnotationCount(), 2);
    // The id and the pointer must both survive, since code holding either of them would otherwise
    // lose the annotation.
    EXPECT_EQ(container->FindById(id), distance);
    EXPECT_EQ(distance->ToString(), opening) << opening.toStdString();
    EXPECT_EQ(container->GetAnnotation(0), other);
    EXPECT_EQ(other->ToString(), otherRecord);
    EXPECT_TRUE(distance->IsSelected());
    EXPECT_GT(pixelsNear(cell, QPoint(60, 40), QColor(0, 255, 0)), 0);

    // OK keeps a change.
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        // One step from the restored thickness 2 gives 3; had Cancel left the 5 in place, the
        // result below would not be 3.
        step(d, LineThickness, 1);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_EQ(distance->GetThickness(), 3);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(AnnoPropertyDlg, TypeRowsApplyTheirOwnSettings)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    pointAt(viewer, cell);
    // Opens the dialog on one annotation, runs the given checks and presses OK. The others are
    // deselected first because add selects each new annotation, and several would be selected by
    // now.
    const auto open = [&](CAnno *annotation, std::function<void(CMyAnnoPropertyDlg &)> inside) {
        container->DeselectAll();
        annotation->SetSelected(true);
        // The callback is captured by value and runs within RunAnnotationCommand, so the locals it
        // refers to are still alive.
        whenModal<CMyAnnoPropertyDlg>([inside](CMyAnnoPropertyDlg &d) {
            inside(d);
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(viewer.main->RunAnnotationCommand(15615));
    };

    // A text: the three font rows; size 12 stores 120.
    CAnno *text = add(*container, CAnno::AnnoText, {{20, 20}, {60, 20}, {20, 30}, {60, 30}});
    ASSERT_TRUE(text);
    open(text, [&](CMyAnnoPropertyDlg &d) {
        EXPECT_EQ(rowNames(d), QStringList({"Font Name", "Font Size", "Font Color"}));
        // The steps are worked out from the size shown, so the test does not depend on the default
        // size; a larger default gives a negative number and Down presses.
        const int steps = 12 - d.StyleRow(FontSize)->GetValue().toInt();
        step(d, FontSize, steps);
    });
    EXPECT_EQ(text->GetFontSize(), 120);

    // An extended distance: "Enable Dash Style" No turns "Dash Style" off at once.
    CAnno *extended = add(*container, CAnno::AnnoExtendedDist, {{20, 60}, {90, 60}, {55, 50}});
    ASSERT_TRUE(extended);
    open(extended, [&](CMyAnnoPropertyDlg &d) {
        EXPECT_EQ(rowNames(d).size(), 8);
        EXPECT_TRUE(d.StyleRow(DashStyle)->IsEnabled());
        choose(d, EnableDashStyle, QStringLiteral("No"));
        EXPECT_FALSE(d.StyleRow(DashStyle)->IsEnabled());
        choose(d, EnableDashStyle, QStringLiteral("Yes"));
        EXPECT_TRUE(d.StyleRow(DashStyle)->IsEnabled());
        // Leaves "No" as the last choice, so OK is pressed with the dash style row disabled.
        choose(d, EnableDashStyle, QStringLiteral("No"));
    });
    // A grid line: transparency 50 taken, a typed 95 and "abc" refused (50 stays).
    CAnno *grid = add(*container, CAnno::AnnoGridLine, {{30, 30}, {90, 30}, {30, 90}, {90, 90}});
    ASSERT_TRUE(grid);
    open(grid, [&](CMyAnnoPropertyDlg &d) {
        EXPECT_EQ(rowNames(d).size(), 6);
        typeInto(d, Transparency, QStringLiteral("50"));
        // The value is already in the annotation while the dialog is open, before OK.
        EXPECT_EQ(grid->GetLineTransparency(), 50);
        typeInto(d, Transparency, QStringLiteral("95"));
        EXPECT_EQ(grid->GetLineTransparency(), 50);
        // The row has to fall back to 50 as well, or it would show a transparency that the
        // annotation does not have.
        EXPECT_EQ(d.StyleRow(Transparency)->GetValue().toInt(), 50);
        typeInto(d, Transparency, QStringLiteral("abc"));
        EXPECT_EQ(grid->GetLineTransparency(), 50);
        // The outcome of this large spacing is not compared; the rows after it must still accept
        // edits and no message box may appear.
        typeInto(d, SpacingInMm, QStringLiteral("99999"));
        typeInto(d, Orientation, QStringLiteral("-45"));
        EXPECT_FLOAT_EQ(grid->GetOrientationAngle(), -45.0f);
        choose(d, DashStyle, QStringLiteral("Dot"));
        // The text "Dot" is stored as the dash style number 2.
        EXPECT_EQ(grid->GetDashStyle(), 2);
    });
    // A font this machine lacks is offered as the annotation's own.
    CAnno *arrow = add(*container, CAnno::AnnoArrow, {{20, 100}, {60, 110}});
    ASSERT_TRUE(arrow);
    // A font is set on the arrow too, yet the rows below have no font entries, because the rows
    // depend on the type and not on the values set.
    arrow->SetFont(QStringLiteral("No Such Face"), 60, 0xFFFFFF);
    open(arrow, [&](CMyAnnoPropertyDlg &d) {
        EXPECT_EQ(rowNames(d), QStringList({"Line Thickness", "Line Color"}));
    });
    CAnno *note = add(*container, CAnno::AnnoDist, {{20, 120}, {60, 120}, {40, 130}, {50, 130}, {40, 125}, {50, 125}});
    ASSERT_TRUE(note);
    note->SetFont(QStringLiteral("No Such Face"), 60, 0xFFFFFF);
    open(note, [&](CMyAnnoPropertyDlg &d) {
        CMyPropertyGridProperty *font = d.StyleRow(FontName);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetValue().toString(), QStringLiteral("No Such Face"));
        // The missing face comes first in the list, and the count above 1 shows that other faces
        // are still offered after it.
        EXPECT_EQ(font->GetOption(0), QStringLiteral("No Such Face"));
        EXPECT_GT(font->GetOptionCount(), 1);
    });
    // Pressing OK without touching the font row must not replace the missing face by an installed
    // one.
    EXPECT_EQ(note->GetFontName(), QStringLiteral("No Such Face"));
    // GoogleTest evaluates the streamed text just when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.front().text.toStdString();
}

TEST(AnnoPropertyDlg, AShutterShowsOnlyItsCreatorDateAndTime)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Installed installed;
    // The formats are initialised before the options are set; option 1 of each yields the date and
    // time texts expected below.
    InitDateTimeFormats();
    SetDateFormatOption(1);
    SetTimeFormatOption(1);
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    std::unique_ptr<CAnno> made = CAnnoTypeRegistry::Create(CAnno::AnnoShutterRect, AnnoListKind::Shutter);
    ASSERT_TRUE(made);
    made->AddImagePoint(10, 10);
    made->AddImagePoint(100, 100);
    made->SetCreator(QStringLiteral("dr.kim"));
    // The time counts days from 1899-12-30, with the fraction as the time of day: 45000 is
    // 2023-03-15 and .5 is noon.
    made->SetCreationTime(45000.5);
    made->SetSelected(true);
    // Ownership moves to the container here, so from now on the shutter is reached through the
    // returned pointer.
    CAnno *shutter = container->AddShutter(std::move(made));
    ASSERT_TRUE(shutter);
    pointAt(viewer, cell);
    // Joins each row of the first information group as "name=value", so that names, texts and
    // order are compared at once.
    const auto info = [](CMyAnnoPropertyDlg &d) {
        QStringList rows;
        CMyPropertyGridProperty *group = d.InfoGrid()->GetProperty(0);
        for (int i = 0; i < group->GetSubItemsCount(); ++i)
            rows << group->GetSubItem(i)->GetName() + QLatin1Char('=') + group->GetSubItem(i)->FormatProperty();
        return rows;
    };
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        EXPECT_TRUE(rowNames(d).isEmpty());
        EXPECT_FALSE(d.StyleGrid()->isEnabled());
        EXPECT_EQ(info(d), QStringList({"Creator=dr.kim", "Date=2023-03-15", "Time=2023-03-15 (12:00:00)"}));
        // The information rows are for reading; the creator cannot be edited.
        EXPECT_FALSE(d.InfoGrid()->GetProperty(0)->GetSubItem(0)->IsEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(viewer.main->RunAnnotationCommand(15615));
    // A time of 0 or no number: empty date and time.
    for (const double time : {0.0, std::nan("")}) {
        shutter->SetCreationTime(time);
        whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
            EXPECT_EQ(info(d), QStringList({"Creator=dr.kim", "Date=", "Time="}));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_TRUE(viewer.main->RunAnnotationCommand(15615));
    }
}

namespace {

// An 8-bit image of the size with the pixel spacing (rows\columns), in a study of its own.
QString writeImage(const QString &folder, int rows, int columns, const char *spacing)
{
    // The file lies in the caller's temporary folder, which the tests declare before the viewer,
    // so it still exists while the viewer is destroyed.
    const QString path = QDir(folder).filePath(QStringLiteral("curve.dcm"));
    // The pixels are all 40, an even ground without structure that could be mistaken for a drawn
    // line. The vector must hold rows times columns values.
    const bool written = testdata::writeGreyImage(path, {.columns = columns,
                                                         .rows = rows,
                                                         .pixels = std::vector<uint8_t>(size_t(columns) * size_t(rows), 40),
                                                         .patientName = "Curve^Test",
                                                         .pixelSpacing = spacing});
    // An empty path tells the caller that writing failed; the tests check it before opening the
    // image.
    return written ? path : QString();
}

} // namespace

TEST(AnnoPropertyDlg, ACervicalCurveOffersRadiiFromItsLandmarksInMillimetres)
{
    Installed installed;
    QTemporaryDir folder;
    // The spacing between rows comes first, as in DICOM Pixel Spacing: a vertical step is 0.5 mm
    // and a horizontal one 0.25 mm. Unequal values reveal a mix-up of the two.
    const QString path = writeImage(folder.path(), 128, 128, "0.5\\0.25");
    ASSERT_FALSE(path.isEmpty());
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.openPath(path);
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    // 80 rows of 0.5 mm: 40 mm (80 columns' worth of 0.25 mm would be 20).
    CAnno *curve = add(*container, CAnno::AnnoCervicalSpineCurve, {{10, 10}, {10, 90}, {40, 50}});
    ASSERT_TRUE(curve);
    pointAt(viewer, cell);
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        CMyPropertyGridProperty *radius = d.StyleRow(RadiusInMm);
        ASSERT_TRUE(radius);
        // Half of 40 mm plus 2 gives 22, and three times 40 less 2 gives 118; a distance of 20 mm
        // would have given 12 to 58.
        EXPECT_EQ(radius->GetSpinMin(), 22);
        EXPECT_EQ(radius->GetSpinMax(), 118);
        EXPECT_TRUE(radius->IsEnabled());
        typeInto(d, RadiusInMm, QStringLiteral("100"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    // The radius is read back through the accessor table, with the type number 602 and the
    // property id as the key.
    EXPECT_EQ(CAnnoStyleAccessors::Find(602, RadiusInMm)->get(*curve), 100);
    // Landmarks that coincide: no radius to choose.
    *curve->GetPoint(1) = *curve->GetPoint(0);
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        // The row stays in the grid and is merely disabled, so the set of rows still depends on
        // the type alone.
        ASSERT_TRUE(d.StyleRow(RadiusInMm));
        EXPECT_FALSE(d.StyleRow(RadiusInMm)->IsEnabled());
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
}

// Checks the two extra colours of a levelling osteotomy through Cancel, OK and a reread of the
// record, then the plain style rows of a tuberosity advancement.
TEST(AnnoPropertyDlg, StiflePlansOfferTheirOwnRows)
{
    Installed installed;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir folder;
    const QString path = writeImage(folder.path(), 600, 600, "0.2\\0.2");
    ASSERT_FALSE(path.isEmpty());
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.openPath(path);
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    // A plateau levelling osteotomy: plateau (100, 300) - (400, 353), axis x = 250, the saw of
    // 90 px about their crossing (250, 326); its lines yellow, plateau and axis white.
    CAnno *plan = add(*container, CAnno::AnnoTibialPlateauLevelingOsteotomy,
                      {{100, 300}, {400, 353}, {250, 100}, {250, 500}, {340, 326}, {250, 326}, {150, 420}, {300, 250}});
    ASSERT_TRUE(plan);
    // An incomplete plan might not be drawn in full, and the pixel checks below would then fail
    // for another reason.
    ASSERT_TRUE(plan->IsComplete());
    // The same accessors serve further down for a second object, since the annotation is passed to
    // each get and set.
    const CAnnoStyleAccessors::Accessor *plateau = CAnnoStyleAccessors::Find(200, TibialPlateauColor);
    const CAnnoStyleAccessors::Accessor *axis = CAnnoStyleAccessors::Find(200, TibialAxisColor);
    ASSERT_TRUE(plateau && axis);
    // 0x00FFFF is yellow in this byte order. A line colour unlike both extra colours makes it
    // visible which of the three is drawn.
    plan->SetLine(0x00FFFF, 2);
    plateau->set(*plan, 0xFFFFFF);
    axis->set(*plan, 0xFFFFFF);
    cell->repaint();
    const QString opening = plan->ToString();
    // Both samples avoid the saw circle. At x = 175 the plateau is at 300 + 75 * 53 / 300, about
    // 313, some 76 px from the crossing and so inside the 90 px; on the axis, 460 is 134 px below
    // the crossing and so outside.
    const QPoint onPlateau(175, 313), onAxis(250, 460);
    EXPECT_GT(pixelsNear(cell, onPlateau, Qt::white), 0);
    EXPECT_GT(pixelsNear(cell, onAxis, Qt::white), 0);
    pointAt(viewer, cell);

    bool ran = false;
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        ran = true;
        EXPECT_EQ(rowNames(d), QStringList({"Font Name", "Font Size", "Font Color", "Line Thickness", "Line Color",
                                            "Tibial Plateau Color", "Tibial Axis Color"}));
        // A colour of its own is shown as that colour in the row, here white.
        EXPECT_EQ(d.StyleRow(TibialPlateauColor)->GetValue().value<QColor>(), QColor(Qt::white));
        // Red plateau and green axis are drawn while the dialog is open.
        pickColour(d, TibialPlateauColor, QColor(255, 0, 0));
        pickColour(d, TibialAxisColor, QColor(0, 255, 0));
        EXPECT_EQ(plateau->get(*plan), 0x0000FF);
        EXPECT_EQ(axis->get(*plan), 0x00FF00);
        // The line colour must stay yellow: the two extra rows write just their own colours.
        EXPECT_EQ(plan->GetLineColor(), 0x00FFFFu);
        EXPECT_GT(pixelsNear(cell, onPlateau, QColor(255, 0, 0)), 0);
        EXPECT_GT(pixelsNear(cell, onAxis, QColor(0, 255, 0)), 0);
        EXPECT_EQ(pixelsNear(cell, onPlateau, Qt::white), 0);
        // "Default" gives the plateau the plan's line colour.
        pickColour(d, TibialPlateauColor, std::nullopt);
        // Here "Default" does not return to the white at opening but takes the yellow of the line.
        EXPECT_EQ(plateau->get(*plan), 0x00FFFF);
        EXPECT_GT(pixelsNear(cell, onPlateau, QColor(255, 255, 0)), 0);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    ASSERT_TRUE(ran);
    // At Cancel the plateau was yellow and the axis green, so the record matches only if both
    // extra colours went back to white.
    EXPECT_EQ(plan->ToString(), opening);
    EXPECT_GT(pixelsNear(cell, onPlateau, Qt::white), 0);

    // OK keeps them, in the plan's record.
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        pickColour(d, TibialAxisColor, QColor(0, 0, 255));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_EQ(axis->get(*plan), 0xFF0000);
    // A fresh object fed with the record shows that the axis colour is saved with the plan and not
    // just held in memory.
    std::unique_ptr<CAnno> read = CAnnoTypeRegistry::Create(200, AnnoListKind::Annotation);
    ASSERT_TRUE(read && read->FromString(plan->ToString()));
    EXPECT_EQ(axis->get(*read), 0xFF0000);

    // The tuberosity advancement: the five style rows.
    container->DeselectAll();
    CAnno *advancement = add(*container, CAnno::AnnoTibialTuberosityAdvancement,
                             {{100, 400}, {200, 400}, {150, 450}, {300, 400}, {400, 400}, {350, 450}, {100, 150},
                              {400, 259}, {700, 450}, {700, 150}, {700, 50}, {30, 150}, {550, 250}});
    ASSERT_TRUE(advancement);
    // The starting thickness is read, not assumed; the step below needs it to be under the maximum
    // of 5.
    const int thickness = advancement->GetThickness();
    whenModal<CMyAnnoPropertyDlg>([&](CMyAnnoPropertyDlg &d) {
        EXPECT_EQ(d.Annotation(), advancement);
        EXPECT_EQ(rowNames(d), QStringList({"Font Name", "Font Size", "Font Color", "Line Thickness", "Line Color"}));
        EXPECT_TRUE(d.StyleGrid()->isEnabled());
        step(d, LineThickness, 1);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(viewer.main->RunAnnotationCommand(15615));
    EXPECT_EQ(advancement->GetThickness(), thickness + 1);
    EXPECT_TRUE(boxes.calls.empty());
}
