// The viewer frame's ribbon: its golden panel and element tables, the menus filled from the
// configuration, every command reachable, and the frame around it.

// GoogleTest
#include <gtest/gtest.h>
// std
#include <map>
#include <set>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno_test_classes.h"
#include "app/frame_params.h"
#include "app/user_param.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "frames/viewer/viewer_ribbon_builder.h"
#include "platform/message_box_service.h"
#include "model/my_viewer_manager.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_check_box.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace {

// "panel (icon)" and then one line per element: "id text image tip | description" or "sep".
QStringList describe(const CMyRibbonCategory *category)
{
    QStringList out;
    for (int p = 0; p < category->GetPanelCount(); ++p) {
        CMyRibbonPanel *panel = category->GetPanel(p);
        // The number in brackets is the panel's own index when its default button has an icon and
        // -1 when it has none, so a lost icon shows up in the golden comparison.
        out << QStringLiteral("%1 (%2)").arg(panel->GetName()).arg(panel->GetDefaultButton().GetIcon().isNull() ? -1 : p);
        for (CMyRibbonBaseElement *e : panel->GetElements()) {
            if (e->IsSeparator())
                out << QStringLiteral("  sep");
            else
                out << QStringLiteral("  %1 %2 %3 %4 | %5")
                           .arg(e->GetID())
                           .arg(e->GetText())
                           .arg(e->GetImageIndex(false))
                           .arg(e->GetToolTip(), e->GetDescription());
        }
    }
    return out;
}

QStringList panelNames(const CMyRibbonCategory *category)
{
    QStringList out;
    for (int p = 0; p < category->GetPanelCount(); ++p)
        out << category->GetPanel(p)->GetName();
    return out;
}

// Looks a category up by key, so that callers do not depend on the tab order; null when no
// category has the key.
CMyRibbonCategory *categoryOf(CMyRibbonBar *bar, int key)
{
    for (int i = 0; i < bar->GetCategoryCount(); ++i)
        if (bar->GetCategory(i)->GetKey() == key)
            return bar->GetCategory(i);
    return nullptr;
}

// Lists the direct entries of an element's menu as "id text"; it does not go down into submenus.
QStringList menuTexts(const CMyRibbonBaseElement *element)
{
    QStringList out;
    for (CMyRibbonBaseElement *item : element->GetSubItems())
        out << QStringLiteral("%1 %2").arg(item->GetID()).arg(item->GetText());
    return out;
}

// Collects the ids of an item and everything below it. Items with id 0 add nothing themselves, but
// their submenus are still searched.
void collectMenuIds(const MenuSpec::Item &item, std::set<int> &ids)
{
    if (item.id)
        ids.insert(item.id);
    for (const MenuSpec::Item &sub : item.submenu)
        collectMenuIds(sub, ids);
}

} // namespace

TEST(ViewerRibbon, ViewerAndAnnotationCategoriesHoldTheirPanelsAndElements)
{
    ViewerFixture viewer;
    CMyRibbonBar *bar = viewer.frame(0)->GetRibbonBar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetCategoryCount(), 4);
    EXPECT_EQ(bar->GetCategory(0)->GetKey(), 10850);
    EXPECT_EQ(bar->GetCategory(0)->GetName(), QStringLiteral("Viewer"));
    EXPECT_EQ(bar->GetCategory(1)->GetKey(), 10851);
    EXPECT_EQ(bar->GetCategory(1)->GetName(), QStringLiteral("Annotation"));
    EXPECT_EQ(bar->GetCategory(2)->GetKey(), 10852);
    EXPECT_EQ(bar->GetCategory(3)->GetKey(), 10853);
    // The fixture's constructor activated key 10850, so the first category is the active one
    // without any click.
    EXPECT_EQ(bar->GetActiveCategory(), bar->GetCategory(0));

    EXPECT_EQ(panelNames(bar->GetCategory(0)),
              QStringList({"Common", "DICOM", "Select", "Zoom", "Rotate", "Process", "Show/Hide"}));
    EXPECT_EQ(panelNames(bar->GetCategory(1)),
              QStringList({"Common", "Select", "Measurement", "Text", "Basic", "Shutter"}));
    EXPECT_EQ(panelNames(bar->GetCategory(2)), QStringList({"General", "Spine", "Hip and Limb", "Foot"}));
    EXPECT_EQ(panelNames(bar->GetCategory(3)), QStringList({"Dynamic Stabilization Procedures", "Hip", "Heart",
                                                            "Clock Face", "Fragment", "Templates"}));

    // Compared line by line, so order, ids, texts and picture numbers are all fixed here. Id 0
    // marks a button without a command of its own, picture -1 an element without a picture, and a
    // line ending in "| " an empty description.
    const QStringList viewerGolden = {
        "Common (0)",
        "  14000 Exit 0 Close Program | This function is used to close the program.",
        "  sep",
        "  14010 Study List 1 Study List | This function is used to activate the study list.",
        "  sep",
        "  14100 Open 34 Open | This function is used to open DICOM files.",
        "  0 Layout 35 Layout | This function is used to arrange the screens.",
        "DICOM (1)",
        "  14110 Header 32 Show DICOM Header Information | This function is used to show DICOM header information.",
        "Select (2)",
        "  14700 Selector 2 Select Mode | This is the default mode.",
        "  sep",
        "  14720 Reset 4 Reset | This function is used to restore image to its original state.",
        "Zoom (3)",
        "  14820 Magnifying Glass 15 Magnifying Glass | This function is used to magnify a region of interest.",
        "  14800 Zoom 13 Zoom In/Out | This function enables interactive zoom by mouse dragging.",
        "  14790 1:1 9 Pixel Equivalent | This function is used to fit an image to the detector.",
        "  sep",
        "  14810 Pan 14 Panning Image | This function is used to freely move the location of the image.",
        "  sep",
        "  14780 Fit 8 Fit to Window | This function is used to fit an image to the window size.",
        "  10506 Magnifier 36 Magnifier | This function is used to start the magnifier.",
        "Rotate (4)",
        "  14840 CCW 17 Rotate Counterclockwise | This function is used to rotate an image to counterclockwise by 90 "
        "degree.",
        "  14850 CW 18 Rotate Clockwise | This function is used to rotate an image to clockwise by 90 degree.",
        "  14860 Mirror 19 Flip Image Horizontal | This function is used to flip an image to a mirror view.",
        "  14870 Flip 20 Flip Image Vertical | This function is used to flip an image to a mirror view with upside "
        "down.",
        "  14835 Free Rotate 37 Free Rotate | This function is used to rotate an image freely.",
        "Process (5)",
        "  14760 Window Level 6 Window Level | This function is used to adjust the window level of an image.",
        "  14762 ROI W/L 10 ROI Window Level | This function is used to adjust the window level of an image with "
        "region of interest.",
        "  14770 Invert 7 Invert Image | This function is used to invert an image.",
        "  0 Filter 38 Filter | ",
        "Show/Hide (6)",
        "  14950 Image Info -1 Show or Hide DICOM Overlay | This function is used to show or hide the information of "
        "an image.",
        "  14960 Annotation -1 Show or Hide Annotation | This function is used to show or hide the annotations of an "
        "image.",
        "  14970 Scale Bar -1 Show or Hide Scale Bar | This function is used to show or hide the scale bar of an "
        "image.",
    };
    EXPECT_EQ(describe(bar->GetCategory(0)), viewerGolden);

    // Shared elements keep their ids and picture numbers, but panel numbers follow the position in
    // this category: "Select" is (1) here and (2) above, where "DICOM" comes before it.
    const QStringList annotationGolden = {
        "Common (0)",
        "  14000 Exit 0 Close Program | This function is used to close the program.",
        "  sep",
        "  14010 Study List 1 Study List | This function is used to activate the study list.",
        "  sep",
        "  14100 Open 34 Open | This function is used to open DICOM files.",
        "  0 Layout 35 Layout | This function is used to arrange the screens.",
        "Select (1)",
        "  14700 Selector 2 Select Mode | This is the default mode.",
        "  sep",
        "  15590 Delete 30 Delete Annotation | This function is used to delete the annotations of an image.",
        "  15580 Hide Annotation 29 Hide Annotation | This function is used to hide the annotations of an image.",
        "Measurement (2)",
        "  15310 Distance 22 Measure Length (D) | This function is used to draw a line and measure the distance "
        "between two points over an image.",
        "  15312 Extended Distance 39 Extended Distance | ",
        "  15340 Angle 25 Measure Angle (A) | This function is used to measure the angle among three points over an "
        "image.",
        "  15350 Cobb Angle 96 Measure Cobb Angle (C) | This function is used to measure the Cobb angle.",
        "  15540 Calibration 40 Calibration (L) | This function is used to calibrate the pixel spacing.",
        "Text (3)",
        "  15360 Text 27 Text (T) | This function is used to insert text over an image.",
        "  15370 Mark 28 Mark (M) | This function is used to mark label on the image.",
        "Basic (4)",
        "  15300 Arrow 21 Arrow (W) | This function is used to draw an arrow mark on the image.",
        "  15500 Free Line 126 Free Line | This function is used to draw free lines on the image.",
        "  15520 Curve Line 127 Curve Line | This function is used to draw curve lines on the image.",
        "  15320 Rectangle 23 Rectangle ROI (R) | This function is used to draw a rectangle over an image to indicate "
        "a region of interest.",
        "  15330 Ellipse 24 Ellipse ROI (E) | This function is used to draw an ellipse or a circle over an image to "
        "indicate a region of interest.",
        "  15335 Circle 75 Circle ROI | This function is used to draw a accurate circle over an image to indicate a "
        "region of interest.",
        "  14420 Line 141 Line | ",
        "  14438 Grid 142 Grid | ",
        "Shutter (5)",
        "  15480 Rectangle 128 Rectangle Shutter (Shift+R) | This function is used to hide the useless area of an "
        "image.",
        "  15485 Ellipse 129 Ellipse Shutter (Shift+E) | This function is used to hide the useless area of an image.",
        "  15490 Polygon 130 Polygon Shutter (P) | This function is used to hide the useless area of an image.",
        "  15495 Free Draw 131 Free Draw Shutter (F) | This function is used to hide the useless area of an image.",
    };
    EXPECT_EQ(describe(bar->GetCategory(1)), annotationGolden);

    // The fixed split menus and their hidden elements; the zoom factors and the delete entries
    // carry no tooltip.
    CMyRibbonCategory *viewerCategory = bar->GetCategory(0);
    EXPECT_EQ(menuTexts(viewerCategory->FindByID(14800, true)),
              QStringList({"14801 Dynamic Zoom", "14802 x 0.5", "14803 x 1.5", "14804 x 2.0"}));
    EXPECT_EQ(menuTexts(viewerCategory->FindByID(14762, true)),
              QStringList({"14763 Rectangular ROI W/L", "14764 Elliptical ROI W/L", "14765 Polygonal ROI W/L",
                           "14766 Free ROI W/L"}));
    // The ids below must be among the hidden elements; further hidden elements do not fail the
    // test.
    std::vector<int> hidden;
    for (CMyRibbonBaseElement *e : viewerCategory->GetHiddenElements())
        hidden.push_back(e->GetID());
    for (int id : {14701, 14710, 14721, 14730, 14801, 14802, 14803, 14804, 14763, 14766, 14975, 14992, 14040, 14093})
        EXPECT_NE(std::find(hidden.begin(), hidden.end(), id), hidden.end()) << id;
    // An id missing from this loop would pass unnoticed, but the check above has already
    // established that 14803 and 14710 are present.
    for (CMyRibbonBaseElement *e : viewerCategory->GetHiddenElements()) {
        if (e->GetID() == 14803) {
            EXPECT_TRUE(e->GetToolTip().isEmpty() && e->GetDescription().isEmpty());
        }
        if (e->GetID() == 14710) {
            EXPECT_EQ(e->GetToolTip(), QStringLiteral("Select All Images"));
        }
    }
    // Each category keeps its own copies of the shared panels.
    EXPECT_NE(bar->GetCategory(0)->FindByID(14700, true), bar->GetCategory(1)->FindByID(14700, true));

    // The tab row's "Presets" and the status bar: the empty pane and the Thumbnail button.
    ASSERT_EQ(bar->GetTabElements().size(), 1u);
    EXPECT_EQ(bar->GetTabElements().front()->GetID(), 10350);
    EXPECT_EQ(bar->GetTabElements().front()->GetToolTip(), QStringLiteral("Presets"));
    // The status bar keeps two separate lists, the plain elements and the extended ones, and each
    // is counted on its own.
    CMyRibbonStatusBar *status = viewer.frame(0)->GetStatusBar();
    ASSERT_EQ(status->GetCount(), 1);
    EXPECT_EQ(status->GetElement(0)->GetID(), 10500);
    ASSERT_EQ(status->GetExCount(), 1);
    EXPECT_EQ(status->GetExElement(0)->GetText(), QStringLiteral("Show/Hide"));
    // The Thumbnail button is not a direct element of the bar: it sits inside the "Show/Hide"
    // group.
    const auto group = status->GetExElement(0)->GetSubItems();
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group.front()->GetID(), 10504);
    EXPECT_EQ(group.front()->GetImageIndex(false), 3);
}

// The pictures drawn one at a time when first shown are the strips' pictures, pixel for pixel,
// and the set ends where the strip ends.
TEST(ViewerRibbon, PicturesDrawnWhenShownAreTheStripsPictures)
{
    // Each case names a strip by its letter, the number of pictures in it, and whether large
    // pictures are set up as well.
    struct Case {
        char which;
        int count;
        bool withLarge;
    } cases[] = {{'R', CViewerRibbonBuilder::kImageCount, true}, {'S', 2, false}, {'G', 10, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        RibbonImageStrips pictures;
        pictures.smallSize = QSize(16, 16);
        pictures.largeSize = QSize(32, 32);
        CViewerRibbonBuilder::SetPictures(pictures, c.which, c.withLarge);
        // The whole strips are drawn here as the reference that the single pictures are compared
        // with.
        const QImage small = CViewerRibbonBuilder::Strip(c.which, 16);
        const QImage large = CViewerRibbonBuilder::Strip(c.which, 32);
        // Picture i is the square starting at i times the size: picture 3 starts at x = 48 in the
        // small strip and at x = 96 in the large one.
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(pictures.image(i, false), small.copy(i * 16, 0, 16, 16)) << i;
            if (c.withLarge) {
                ASSERT_EQ(pictures.image(i, true), large.copy(i * 32, 0, 32, 32)) << i;
            }
        }
        // Valid indexes run from 0 to count - 1, so both neighbours of that range are tried. The
        // -1 matters in practice, as elements without a picture carry that index.
        EXPECT_FALSE(pictures.hasImage(c.count, false));
        EXPECT_FALSE(pictures.hasImage(-1, false));
        EXPECT_EQ(pictures.hasImage(0, true), c.withLarge);
        // A copy shares them, and a picture asked for again is the same.
        const RibbonImageStrips copy = pictures;
        // Asks for the last picture, the one nearest the end of the strip; for 'G' that is index
        // 9, cut out at x = 144.
        EXPECT_EQ(copy.image(c.count - 1, false), small.copy((c.count - 1) * 16, 0, 16, 16));
    }
}

TEST(ViewerRibbon, PresetAndUserItemMenusFollowTheConfiguration)
{
    ViewerFixture viewer;
    auto &list = viewer.config.Config.WindowLevelPresets;
    list.Presets.clear();
    list.CurrentModality = QStringLiteral("CT");
    const char *const titles[] = {"Lung", "Bone", "Brain", "Liver", "Abdomen", "Spine",
                                  "Pelvis", "Chest", "Neck", "Mediastinum", "Sinus", "Extra"};
    // Twelve presets for a menu that holds ten, so "Sinus" and "Extra" must fall off the end. The
    // first has a width and centre of its own for the exact label check; the others get 100 + i
    // and i.
    for (int i = 0; i < 12; ++i) {
        _WINDOW_LEVEL_DATA_ preset;
        preset.Modality = QStringLiteral("CT");
        preset.Title = QString::fromLatin1(titles[i]);
        preset.WindowWidth = i == 0 ? 1500 : 100 + i;
        preset.WindowCenter = i == 0 ? -600 : i;
        list.Presets.push_back(preset);
    }
    auto &misc = viewer.config.Config.Misc;
    // Four names that test the menu text: a plain one, one with an ampersand, one with a tab and
    // one of 200 characters.
    misc.UserMarks = QStringList {QStringLiteral("L"), QStringLiteral("R & L"), QStringLiteral("A\tB"), QString(200, QChar('x'))};
    misc.UserFreeLines.Entries.clear();
    misc.UserFreeLines.Add(QStringLiteral("Red"), 0x0000FF, 2);
    CSubFrameViewer *frame = viewer.frame(0);
    // The ribbon was built before these settings were changed; this pass refills its menus from
    // the configuration.
    frame->RefreshCommandStates();

    CMyRibbonBar *bar = frame->GetRibbonBar();
    const QStringList presets = menuTexts(bar->FindByID(14760, true, true));
    // Ten presets and the "Edit" entry.
    ASSERT_EQ(presets.size(), 11);
    // Ids count up from 14920 while the digit shown follows the keyboard: index 0 is [1], index 8
    // is [9] and index 9 is [0].
    EXPECT_EQ(presets.front(), QStringLiteral("14920 [1] CT - Lung (W:1500 L:-600)"));
    EXPECT_TRUE(presets.at(8).startsWith(QStringLiteral("14928 [9] CT - Neck")));
    EXPECT_TRUE(presets.at(9).startsWith(QStringLiteral("14929 [0] CT - Mediastinum")));
    EXPECT_EQ(presets.at(10), QStringLiteral("14930 Edit"));
    CMyRibbonCategory *viewerCategory = categoryOf(bar, 10850);
    // Counts the hidden elements with ids 14920 to 14929, the ten preset slots; "Edit" with 14930
    // lies just outside.
    int presetHidden = 0;
    for (CMyRibbonBaseElement *e : viewerCategory->GetHiddenElements())
        presetHidden += e->GetID() >= 14920 && e->GetID() <= 14929;
    EXPECT_EQ(presetHidden, 10);

    // One shape at build and refresh: ["Default"] + items + "Edit"; names shown as stored.
    const QStringList marks = menuTexts(categoryOf(bar, 10851)->FindByID(15370, true));
    // Four marks and "Edit": unlike the line and clock face menus below, this one has no "Default"
    // entry.
    ASSERT_EQ(marks.size(), 5);
    // Mark i gets id 15372 + i. The ampersand is doubled because a single one in a Qt menu text
    // marks the shortcut letter.
    EXPECT_EQ(marks.at(1), QStringLiteral("15373 R && L"));
    // The tab becomes a space, since Qt menus treat what follows a tab as the shortcut column.
    EXPECT_EQ(marks.at(2), QStringLiteral("15374 A B"));
    // Five digits and a space make 6, and the 200-character name is cut to 127.
    EXPECT_EQ(marks.at(3).size(), 6 + 127);
    EXPECT_EQ(marks.at(4), QStringLiteral("15472 Edit"));
    // "Edit" keeps its fixed id 15512 however few lines there are; the ids 15502 to 15511 between
    // it and "Default" leave room for ten.
    EXPECT_EQ(menuTexts(categoryOf(bar, 10851)->FindByID(15500, true)),
              QStringList({"15501 Default", "15502 Red", "15512 Edit"}));
    EXPECT_EQ(menuTexts(categoryOf(bar, 10853)->FindByID(17030, true)), QStringList({"17031 Default", "17042 Edit"}));

    // No preset of the modality: only "Edit", and no hidden preset element.
    list.CurrentModality = QStringLiteral("US");
    frame->RefreshCommandStates();
    EXPECT_EQ(menuTexts(bar->FindByID(14760, true, true)), QStringList({"14930 Edit"}));
    // Counted anew, because a refresh has to take out the ten elements of the previous modality
    // and not just add new ones.
    presetHidden = 0;
    for (CMyRibbonBaseElement *e : viewerCategory->GetHiddenElements())
        presetHidden += e->GetID() >= 14920 && e->GetID() <= 14929;
    EXPECT_EQ(presetHidden, 0);
}

// The spine-label button's menu names its second group of submenus after the discs they hold,
// as the first-vertebra dialog does, and each of them starts on its region's first disc.
TEST(ViewerRibbon, SpineLabelMenuNamesTheDiscSubmenusAsDiscs)
{
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    frame->RefreshCommandStates();
    auto *button = dynamic_cast<CMyRibbonButton *>(frame->GetRibbonBar()->FindByID(14200, false, true));
    ASSERT_TRUE(button);
    // The menu is read as a tree here, since the submenu headers are what the test is about.
    const MenuSpec menu = button->BuildMenu();
    QStringList titles;
    QList<int> firstIds;
    // Titles and first ids are gathered side by side. An empty submenu adds 0, which keeps the two
    // lists aligned and makes the id comparison fail.
    for (const MenuSpec::Item &item : menu.items)
        if (item.isSubmenu) {
            titles << item.text;
            firstIds << (item.submenu.empty() ? 0 : item.submenu.front().id);
        }
    EXPECT_EQ(titles,
              QStringList({"Cervical Spine", "Thoracic Spine", "Lumbar Spine", "Sacral Spine", "Cervical Disc",
                           "Thoracic Disc", "Lumbar Disc", "Sacral Disc"}));
    // One id for each title above, in the same order: "Cervical Disc" is fifth and starts at
    // 14245.
    EXPECT_EQ(firstIds, QList<int>({14210, 14218, 14231, 14238, 14245, 14254, 14266, 14273}));
}

TEST(ViewerRibbon, EveryCommandWithADispatchRowIsReachable)
{
    ViewerFixture viewer;
    auto &config = viewer.config.Config;
    // Every user list is filled to its last slot, because a slot's command is on the ribbon only
    // while an entry uses it.
    config.WindowLevelPresets.Presets.clear();
    for (int i = 0; i < 10; ++i) {
        _WINDOW_LEVEL_DATA_ preset;
        // Presets of another modality would not appear in the menu, so these take the current one.
        preset.Modality = config.WindowLevelPresets.CurrentModality;
        preset.Title = QString::number(i);
        config.WindowLevelPresets.Presets.push_back(preset);
    }
    // A hundred marks take the ids 15372 to 15471, right up to "Edit" at 15472.
    config.Misc.UserMarks.clear();
    for (int i = 0; i < 100; ++i)
        config.Misc.UserMarks << QString::number(i);
    config.Misc.UserFreeLines.Entries.clear();
    config.Misc.UserCurveLines.Entries.clear();
    config.Misc.UserClockFaces.Faces.clear();
    for (int i = 0; i < 10; ++i) {
        config.Misc.UserFreeLines.Add(QString::number(i), 0, 1);
        config.Misc.UserCurveLines.Add(QString::number(i), 0, 1);
        config.Misc.UserClockFaces.AddFace(QString::number(i), 0, 1, {});
    }
    CSubFrameViewer *frame = viewer.frame(0);
    // Brings the full lists into the menus before anything is searched.
    frame->RefreshCommandStates();
    CMyRibbonBar *bar = frame->GetRibbonBar();

    // The context menus of the main viewer window reach the rest.
    std::set<int> menuIds;
    // The annotation menu depends on the type of the single selected annotation, so the ids are
    // merged over several types. The function passed along stands in for translation and returns
    // each text unchanged.
    for (int type : {0, 9, 200, 201, 250, 251, 252, 253, 254, 604, 607, 609}) {
        AnnotationMenuState state;
        state.singleType = type;
        for (const MenuSpec::Item &item : BuildAnnotationContextMenu(state, [](const QString &t) { return t; }).items)
            collectMenuIds(item, menuIds);
    }
    ImageMenuUserItems items;
    for (const MenuSpec::Item &item : BuildImageContextMenu(items, [](const QString &t) { return t; }).items)
        collectMenuIds(item, menuIds);

    // Commands that count as reachable when their partner is: 14801, for instance, passes if 14800
    // is found.
    const std::map<int, int> twins = {{14701, 14700}, {14721, 14720}, {14801, 14800}, {14910, 14800},
                                      {14491, 14490}, {14571, 14570}, {15590, 15592}};
    // Ids are collected instead of failing at the first one, so that a failure prints the whole
    // list.
    std::vector<int> unreachable;
    for (int id : viewercmd::DispatchIds()) {
        // Commands that the table itself declares unexposed are exempt.
        if (viewercmd::IsUnexposedCommand(id))
            continue;
        // "Stop" shows in the status bar while a load runs.
        if (id == 10503)
            continue;
        // An id passes if it or its partner is on the ribbon or in a context menu; the tab row and
        // the status bar groups are then searched for the id itself.
        const int probe = twins.count(id) ? twins.at(id) : id;
        bool found = bar->FindByID(probe, false) || bar->FindByID(id, false) || menuIds.count(id) || menuIds.count(probe);
        for (const auto &element : bar->GetTabElements())
            found = found || element->GetID() == id;
        for (int i = 0; i < frame->GetStatusBar()->GetExCount(); ++i)
            for (CMyRibbonBaseElement *e : frame->GetStatusBar()->GetExElement(i)->GetSubItems())
                found = found || e->GetID() == id;
        if (!found)
            unreachable.push_back(id);
    }
    EXPECT_EQ(unreachable, std::vector<int>());
    // The reverse check: these ids must not turn up on the ribbon.
    for (int id : {14551, 14580, 14830, 15532})
        EXPECT_FALSE(bar->FindByID(id, false)) << id;
}

TEST(SubFrameViewer, TitleAndModeBeforeTheFirstActivation)
{
    _USER_PARAM_ config;
    CMyViewerManager manager(&config);
    // Built without a main window and without activating a category. The screen number goes into
    // the title as it is, so 2 gives "#2".
    CSubFrameViewer frame(&manager, 2);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Zavrix Viewer - #2"));
    EXPECT_EQ(frame.GetMouseMode(), 106);
    // Choosing a tool is refused in this state.
    EXPECT_FALSE(frame.SelectAnnotationTool(14, QString()));
    platform::CommandState state;
    frame.updateCommand(10504, state);
    EXPECT_FALSE(state.enabled);
    // Every command of the frame's ranges is taken, also without an action.
    EXPECT_TRUE(frame.onCommand(14020));
    EXPECT_TRUE(frame.onCommand(30003));
    // 9000 lies outside the frame's ranges, so it is left for others to handle.
    EXPECT_FALSE(frame.onCommand(9000));
}

TEST(SubFrameViewer, RibbonClickSelectsTheToolAndTheStatePassChecksIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    // The image tools wait for a study.
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    // Lets the newly shown category be laid out, since the click below needs the element's
    // rectangle.
    QCoreApplication::processEvents();
    CMyRibbonBaseElement *distance = categoryOf(bar, 10851)->FindByID(15310, true);
    ASSERT_TRUE(distance);
    QRect rect = distance->GetRect();
    ASSERT_FALSE(rect.isEmpty());
    // Ribbon elements are not widgets: the click goes to the bar, at the centre of the element's
    // rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(frame->GetMouseMode(), 14);
    // Run directly instead of waiting for the scheduled pass, so that the check marks are current
    // for the next lines.
    frame->RefreshCommandStates();
    EXPECT_TRUE(distance->IsChecked());
    EXPECT_FALSE(categoryOf(bar, 10851)->FindByID(15340, true)->IsChecked());

    // Hidden annotations disable the drawing tools on the ribbon.
    frame->onCommand(15580);
    frame->RefreshCommandStates();
    EXPECT_TRUE(distance->IsDisabled());
    // The selector stays available, as it draws nothing.
    EXPECT_FALSE(categoryOf(bar, 10851)->FindByID(14700, true)->IsDisabled());

    // The state pass is coalesced: many requests, one pass at the next turn of the loop.
    frame->onCommand(15580);
    for (int i = 0; i < 5; ++i)
        frame->ScheduleCommandStates();
    // The second 15580 has brought the annotations back, but the button still shows the old state
    // because no pass has run since.
    EXPECT_TRUE(distance->IsDisabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(distance->IsDisabled());

    // A category switch by the user keeps the viewer ready.
    ASSERT_TRUE(bar->ActivateCategoryByKey(10852));
    EXPECT_TRUE(frame->IsViewerReady());
    EXPECT_EQ(frame->GetActiveCategoryKey(), 10852);

}

// The status bar names the tool chosen from any ribbon control, also one behind a split button
// whose picture looks like its neighbours', and forgets it when the frame leaves the tool.
TEST(SubFrameViewer, TheStatusBarNamesTheToolChosenOnTheRibbon)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    // Reads the text of the status pane. A missing pane, or one without any area, gives a text of
    // its own, so it cannot be mistaken for a pane that is empty.
    const auto shown = [frame] {
        CMyRibbonStatusBar *status = frame->GetStatusBar();
        CMyRibbonBaseElement *pane = status->FindElement(10500);
        return pane && !pane->GetRect().isEmpty() ? pane->GetText() : QStringLiteral("(no pane)");
    };
    // A click on a button of the ribbon.
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    QCoreApplication::processEvents();
    CMyRibbonBaseElement *distance = categoryOf(bar, 10851)->FindByID(15310, true);
    ASSERT_TRUE(distance);
    QTest::mouseClick(bar, Qt::LeftButton, {}, distance->GetRect().center());
    EXPECT_EQ(shown(), QStringLiteral("Distance"));
    // Entries of split-button menus, the face of one, a vertebra of the spine-label menu.
    const struct {
        // The command to send and the name the pane must then show. 14247 is an entry of the
        // spine-label menu, yet the name expected is the button's, "Spine Label".
        int command;
        const char *name;
    } chosen[] = {
        {14572, "Hallux Valgus Interphalangeus Angle"},
        {14570, "Hallux Valgus Angle"},
        {14560, "Podiatry Analysis"},
        {14247, "Spine Label"},
        {14493, "3 Points Ratio"},
    };
    for (const auto &c : chosen) {
        SCOPED_TRACE(c.command);
        // Sent straight through the bar, because menu entries have no place on it to click until
        // their menu is open.
        bar->SendCommand(c.command);
        EXPECT_EQ(shown(), QString::fromLatin1(c.name));
    }
    // Back to no tool: the name goes.
    frame->ResetMouseMode();
    // Leaving the tool is followed by a state pass, after which the pane is read.
    frame->RefreshCommandStates();
    // The pane itself must remain: had it gone, the text would be "(no pane)" and not empty.
    EXPECT_EQ(shown(), QString());
}

TEST(SubFrameViewer, DroppedFilesKeepOnlyDicomInDropOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a file below the temporary folder and returns its full path. The parent folders are
    // made first, since QFile does not create them.
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    // Four accepted beginnings follow: "DICM" after 128 bytes, "DICM" at the very start, and two
    // files that start directly with binary data and have no marker.
    const QString preamble = write("a.dcm", QByteArray(128, '\0') + "DICM" + QByteArray(16, '\1'));
    const QString bare = write("b.dcm", QByteArray("DICM") + QByteArray(16, '\1'));
    const QString dataSet = write("c.dcm", QByteArray::fromHex("0800050043530a00") + QByteArray(16, 'x'));
    const QString groupLength = write("d.dcm", QByteArray::fromHex("0200000004000000") + QByteArray(16, 'x'));
    const QString text = write("e.txt", "just some text in a file");
    // Two folders deep and exactly 132 bytes long, so it ends right after the marker.
    const QString nested = write("folder/sub/f.dcm", QByteArray(128, '\0') + "DICM");
    write("empty/readme.txt", "no images here");
    EXPECT_TRUE(CSubFrameViewer::IsDicomFile(preamble));
    EXPECT_TRUE(CSubFrameViewer::IsDicomFile(bare));
    EXPECT_TRUE(CSubFrameViewer::IsDicomFile(dataSet));
    EXPECT_TRUE(CSubFrameViewer::IsDicomFile(groupLength));
    EXPECT_FALSE(CSubFrameViewer::IsDicomFile(text));
    // A path that does not exist gives false.
    EXPECT_FALSE(CSubFrameViewer::IsDicomFile(dir.filePath("missing.dcm")));

    // A folder is replaced by the DICOM files found below it, at the place where it was dropped:
    // the nested file comes out between the two single files, and the text file is left out.
    EXPECT_EQ(CSubFrameViewer::CollectDroppedDicomFiles({text, dataSet, dir.filePath("folder"), preamble}),
              QStringList({dataSet, nested, preamble}));

    ViewerFixture viewer;
    QStringList opened;
    // Takes the place of the real opening and records the files it is given, so nothing is loaded
    // here.
    viewerFrameHooks().openDroppedFiles = [&opened](CMainFrameViewer &, int screen, const QStringList &files) {
        opened = files;
        return screen == 0;
    };
    platform::ScriptedMessageBoxService messages;
    // The folder holds just a text file, so nothing is left after filtering: the user gets one
    // message and the hook is not called.
    EXPECT_FALSE(viewer.frame(0)->OpenDroppedFiles({dir.filePath("empty")}));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("No valid DICOM file(s)."));
    EXPECT_TRUE(opened.isEmpty());
    // One DICOM file among the dropped ones is enough; the others are left out without stopping
    // the drop.
    EXPECT_TRUE(viewer.frame(0)->OpenDroppedFiles({bare, text}));
    EXPECT_EQ(opened, QStringList({bare}));
    EXPECT_TRUE(viewer.frame(0)->acceptDrops());
    // The hooks outlive the test and this one refers to a local variable, so it must be taken out
    // before returning.
    viewerFrameHooks().openDroppedFiles = nullptr;
}

TEST(SubFrameViewer, StudySwitchOpensByKeyOrTellsTheIndex)
{
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    // Command 30001 + i stands for entry i: 30001 is key 41 and 30002 is key 42.
    frame->SetStudySwitchList({41, 42});
    frame->SetCurrentStudyCommand(30001);
    // Both start at -1, a value that neither hook is expected to deliver.
    int key = -1, index = -1;
    viewerFrameHooks().openStudyByKey = [&key](int k) { key = k; return true; };
    viewerFrameHooks().openStudyByIndex = [&index](int i) { index = i; return true; };
    frame->onCommand(30002);
    EXPECT_EQ(key, 42);
    // 30003 is entry 2, one past the two known keys, so there is no key to open by and the index
    // itself is passed on.
    frame->onCommand(30003);
    EXPECT_EQ(index, 2);
    platform::CommandState current, other;
    frame->updateCommand(30001, current);
    frame->updateCommand(30002, other);
    // The entry of the study already shown is disabled, and the other one can be chosen.
    EXPECT_FALSE(current.enabled);
    EXPECT_TRUE(other.enabled);
    // Both hooks write to local variables, so they are removed before these go out of scope.
    viewerFrameHooks().openStudyByKey = nullptr;
    viewerFrameHooks().openStudyByIndex = nullptr;
}

// A picture to look at, made only when ZAVRIX_SCREENSHOT_DIR names a folder:
// the "Annotation" category of a screen with its thumbnail pane and a distance drawn on a pydicom
// image.
TEST(SubFrameViewer, ScreenshotOfTheAnnotationCategory)
{
    ZAVRIX_REQUIRE_PYDICOM();
    if (qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        GTEST_SKIP() << "no ZAVRIX_SCREENSHOT_DIR";
    // The picture needs the real annotation classes, so they are registered in place of the test
    // ones until the end of the test.
    RegisterBasicAnnotations();
    {
        // The inner block destroys the viewer, with the distance drawn in it, before the test
        // classes are registered again.
        ViewerFixture viewer;
        viewer.main->resize(1280, 800);
        viewer.frame(0)->setGeometry(0, 0, 1280, 800);
        _VIEWER_FRAME_PARAM_ settings;
        ASSERT_TRUE(viewer.frame(0)->CreateThumbnailPane(&viewer.viewerManager, &settings));
        // Needed again because the thumbnail pane was added after the fixture had connected the
        // screens.
        viewer.viewerManager.ConnectScreens();
        CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
        ASSERT_TRUE(cell);
        CSubFrameViewer *frame = viewer.frame(0);
        ASSERT_TRUE(frame->GetRibbonBar()->ActivateCategoryByKey(10851));
        QCoreApplication::processEvents();
        frame->onCommand(15310);
        const QRect area = cell->rect();
        // The end points are fractions of the cell's size, which keeps them inside it at any size:
        // in a cell of 600 x 600 they lie (120, 100) before the centre and (100, 120) after it.
        const QPoint from = area.center() - QPoint(area.width() / 5, area.height() / 6);
        const QPoint to = area.center() + QPoint(area.width() / 6, area.height() / 5);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, from);
        // A stop halfway makes this a drag with movement in between, not a jump to the end point.
        QTest::mouseMove(cell->Surface(), (from + to) / 2);
        QTest::mouseMove(cell->Surface(), to);
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, to);
        frame->onCommand(15310);
        frame->RefreshCommandStates();
        // Lets outstanding updates finish before the window is grabbed.
        QCoreApplication::processEvents();
        viewer.main->grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath("viewer-annotation.png"));
    }
    annotest::registerTestClasses();
}

TEST(SubFrameViewer, SavedToolbarButtonsTakeTheirTextsFromTheRibbon)
{
    ViewerFixture viewer;
    // A reference into the configuration, so the frame's refresh below changes the same buttons
    // that the test reads.
    _TOOLBAR_PARAM_ &list = viewer.config.Config.ViewerFrames[0].StudyViewerToolbar;
    list.Buttons.clear();
    // A panel command, a hidden one, one that the ribbon does not have, and the first one again as
    // a duplicate.
    for (std::uint32_t id : {15310u, 14730u, 99999u, 15310u}) {
        _CUSTOM_TOOLBAR_ELEMENT_ button;
        button.CommandId = id;
        list.Buttons.push_back(button);
    }
    viewer.frame(0)->RefreshSavedToolbarElements();
    // The buttons are checked in the order they were added; the refresh neither sorts nor drops
    // them.
    auto it = list.Buttons.begin();
    EXPECT_EQ(it->Text, QStringLiteral("Distance"));
    EXPECT_EQ(it->SmallImageIndex, 22);
    EXPECT_EQ(it->ToolTip, QStringLiteral("Measure Length (D)"));
    ++it;
    EXPECT_EQ(it->Text, QStringLiteral("Reset All")); // a hidden element of a split menu
    EXPECT_EQ(it->LargeImageIndex, 5);
    ++it;
    EXPECT_TRUE(it->Text.isEmpty()); // not on the ribbon: kept, no text
    EXPECT_EQ(it->SmallImageIndex, -1);

    // Removes the first match only: of 15310, 14730, 99999, 15310 the last three remain, so the
    // duplicate is now at the back.
    EXPECT_TRUE(CSubFrameViewer::RemoveCustomToolbarElement(list, 15310));
    ASSERT_EQ(list.Buttons.size(), 3u);
    EXPECT_EQ(list.Buttons.front().CommandId, 14730u);
    EXPECT_EQ(list.Buttons.back().CommandId, 15310u);
    // False reports that no button had this id.
    EXPECT_FALSE(CSubFrameViewer::RemoveCustomToolbarElement(list, 12345));
}

namespace {

// Pixels of a picture drawn with some opacity.
int inkedPixels(const QImage &image)
{
    // Counts pixels with an alpha above 40 of 255, so nearly transparent ones do not make an empty
    // picture look drawn.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 40 ? 1 : 0;
    return inked;
}

// Commands that are one action and so show one picture: a split button's face and its first
// item, the fixed factors of one zoom, the entries of one user list, of the presets, of the
// layouts, of the spine labels and of one template's slots.
int actionOf(int id)
{
    // Both ends of a range belong to it, and the third number is the command that stands for the
    // group: 14803 gives 14802, while 14801 gives 14800.
    const struct {
        int first, last, action;
    } kSameAction[] = {
        {14701, 14701, 14700}, {14721, 14721, 14720}, {14801, 14801, 14800}, {14571, 14571, 14570},
        {14802, 14804, 14802}, {14920, 14930, 14760}, {15371, 15472, 15370}, {15501, 15512, 15500},
        {15521, 15532, 15520}, {17031, 17042, 17030}, {14210, 14276, 14200}, {15645, 15647, 15645},
        {17201, 17202, 17201}, {17211, 17212, 17211},
    };
    for (const auto &range : kSameAction)
        if (id >= range.first && id <= range.last)
            return range.action;
    // The layout commands come from the command table instead of a range, and the first of them
    // stands for all.
    for (int layout : viewercmd::LayoutCommands())
        if (id == layout)
            return viewercmd::LayoutCommands().front();
    // A command in no group stands for itself.
    return id;
}

// The first command in an element's menu, submenus included (their headers have none); 0 when
// none.
int firstCommandOf(const CMyRibbonBaseElement *element)
{
    // Searches depth first, in menu order: an entry with an id ends the search, and a header
    // without one is searched before the next entry is looked at.
    for (const CMyRibbonBaseElement *item : element->GetSubItems()) {
        if (item->GetID() > 0)
            return item->GetID();
        if (const int id = firstCommandOf(item))
            return id;
    }
    return 0;
}

} // namespace

// Every command of the viewer's ribbon, on a panel or hidden, has a picture that reads at both
// strip sizes, and two different commands never show the same picture.
TEST(ViewerRibbon, EveryCommandHasAPictureOfItsOwn)
{
    ViewerFixture viewer;
    CMyRibbonBar *bar = viewer.frame(0)->GetRibbonBar();
    ASSERT_TRUE(bar);
    // Keyed by picture number across all categories. A command present on two tabs adds the same
    // action twice, which the set keeps once.
    std::map<int, std::set<QString>> actionsOfPicture;
    int commands = 0;
    for (int c = 0; c < bar->GetCategoryCount(); ++c) {
        CMyRibbonCategory *category = bar->GetCategory(c);
        SCOPED_TRACE(category->GetName().toStdString());
        // A copy of the hidden list, to which the panel elements are added so that one loop covers
        // both.
        std::vector<CMyRibbonBaseElement *> elements = category->GetHiddenElements();
        for (int p = 0; p < category->GetPanelCount(); ++p)
            for (CMyRibbonBaseElement *e : category->GetPanel(p)->GetElements())
                elements.push_back(e);
        for (CMyRibbonBaseElement *e : elements) {
            // Separators and other elements that are not buttons are passed over, and so are check
            // boxes.
            if (!dynamic_cast<CMyRibbonButton *>(e) || dynamic_cast<CMyRibbonCheckBox *>(e))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(e->GetID()).arg(e->GetText()).toStdString());
            const int index = e->GetImageIndex(false);
            // A negative index means no picture at all; the test stops here because the lookups
            // below need a valid one.
            ASSERT_GE(index, 0);
            for (bool large : {false, true}) {
                const QImage picture = category->GetImages().image(index, large);
                ASSERT_FALSE(picture.isNull()) << large;
                // More than a twentieth of the area must be drawn: at least 13 of 256 pixels at 16
                // x 16, and at least 52 of 1024 at 32 x 32.
                EXPECT_GT(inkedPixels(picture), picture.width() * picture.height() / 20) << large;
            }
            // A menu button without a command of its own shows what its first entry does.
            const int id = e->GetID() > 0 ? e->GetID() : firstCommandOf(e);
            // Actions are kept as text so that a button with neither a command nor a menu entry
            // that has one can still be told apart by its caption.
            const QString action = id ? QString::number(actionOf(id)) : e->GetText();
            actionsOfPicture[index].insert(action);
            ++commands;
        }
    }
    // Guards against a loop that finds hardly any elements and so passes without checking much.
    EXPECT_GT(commands, 150);
    // More than one action under a picture number means that different commands look the same; the
    // message lists them.
    for (const auto &[index, actions] : actionsOfPicture)
        EXPECT_EQ(actions.size(), 1u)
            << "picture " << index << " shows "
            << QStringList(actions.begin(), actions.end()).join(QStringLiteral(", ")).toStdString();

    // The tab row's Presets and the status bar's Thumbnail have theirs too.
    CMyRibbonBaseElement *presets = bar->GetTabElements().front().get();
    // These elements reach their pictures through their parent category, so it has to exist before
    // the picture is asked for.
    ASSERT_TRUE(presets->GetParentCategory());
    EXPECT_GT(inkedPixels(presets->GetParentCategory()->GetImages().image(presets->GetImageIndex(false), false)), 20);
    const auto group = viewer.frame(0)->GetStatusBar()->GetExElement(0)->GetSubItems();
    ASSERT_EQ(group.size(), 1u);
    ASSERT_TRUE(group.front()->GetParentCategory());
    EXPECT_GT(inkedPixels(
                  group.front()->GetParentCategory()->GetImages().image(group.front()->GetImageIndex(false), false)),
              20);
}

// The "Hip and Limb" and "Foot" panels show small pictures without captions: resting the mouse
// on one shows the command's name.
TEST(ViewerRibbon, SmallPicturesWithoutCaptionsTellTheirNames)
{
    ViewerFixture viewer;
    CMyRibbonBar *bar = viewer.frame(0)->GetRibbonBar();
    ASSERT_TRUE(bar);
    CMyRibbonCategory *measurement = categoryOf(bar, 10852);
    ASSERT_TRUE(measurement);
    bar->SetActiveCategory(measurement);
    // Elements have no rectangle until their category is laid out, and the mouse positions below
    // are taken from those rectangles.
    bar->ForceRecalcLayout();
    QCoreApplication::processEvents();
    int told = 0;
    for (int p = 0; p < measurement->GetPanelCount(); ++p) {
        CMyRibbonPanel *panel = measurement->GetPanel(p);
        if (panel->GetName() != QStringLiteral("Hip and Limb") && panel->GetName() != QStringLiteral("Foot"))
            continue;
        for (CMyRibbonBaseElement *e : panel->GetElements()) {
            SCOPED_TRACE(e->GetText().toStdString());
            ASSERT_FALSE(e->GetRect().isEmpty());
            // Moves the pointer onto the element without clicking, as a resting mouse would.
            QTest::mouseMove(bar, e->GetRect().center());
            // The tip may appear with a delay, so the condition is polled for up to 3000 ms while
            // events keep running.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Looked up again at each poll, since the tip may not exist at first.
                    // Comparing its label with this element's text keeps a tip left from the
                    // previous element from passing.
                    auto *tip = bar->findChild<CMyToolTipCtrl *>();
                    return tip && tip->isVisible() && tip->GetLabel() == e->GetText();
                },
                3000));
            ++told;
        }
    }
    // The total over both panels. It also catches a renamed panel, which the loop would otherwise
    // skip without failing.
    EXPECT_EQ(told, 14);
}
