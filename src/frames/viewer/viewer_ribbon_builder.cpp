/*
 * Builds a viewer window's ribbon and status bar from tables of panel specs written as plain data.
 * Build() sets up the tab row first, then turns each table into a category through buildCategory()
 * and addPanel(), and ends with the status bar, stopping at the first step that fails. Commands
 * that sit inside a menu also get a hidden element in the category, which carries the picture, tip
 * and description. Preset, layout and user-item menus are filled from the callbacks in m_sources,
 * and the Refresh methods fill them again later. The bar, panel images and status bar must be set
 * before Build(); the small images are optional.
 */
#include "frames/viewer/viewer_ribbon_builder.h"

// Qt
#include <QHash>
#include <QPainter>
// std
#include <string_view>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_item_lists.h"
#include "app/user_param.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/display_layout_manager.h"
#include "frames/viewer/image_context_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_buttons_group.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_check_box.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_separator.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/command_pictures.h"
#include "ui/picture_tables.h"
#include "ui/ribbon/ribbon_drawing.h"

// One element of a panel as data: its kind, the face and, for split and menu buttons, the items
// of a fixed menu (each also a hidden element) or the user list it shows.
struct ViewerRibbonItem {
    // Command id. It is 0 for faces that just open a menu, such as "Filter" and "Layout".
    int id = 0;
    // Held as a pointer and not copied, so the text must outlive the spec; the tables use string
    // literals. It stays untranslated here and goes through tr() when the element is made.
    const char *text = nullptr;
    // Index into the 'R' picture set, used for the small and the large picture alike; -1 means no
    // picture.
    int image = -1;
    const char *tip = nullptr; // null: the text; "" none
    // Null and "" both mean no description, unlike the tip, where null falls back to the text.
    const char *description = nullptr;
};

// The kind decides which other fields addPanel() reads. The menu counts for Split and MenuButton,
// the family for UserSplit; PresetSplit, RoiSplit, LayoutMenu and SpineSplit leave both at their
// defaults because their items are made in code.
struct ViewerRibbonElementSpec {
    // A new kind needs its own case in addPanel(), since the switch there has no default and would
    // pass over it silently.
    enum Kind { Button, Split, MenuButton, Separator, Check, PresetSplit, RoiSplit, UserSplit, LayoutMenu, SpineSplit };
    Kind kind = Button;
    ViewerRibbonItem face;
    std::vector<ViewerRibbonItem> menu;
    viewercmd::UserItemFamily family = viewercmd::UserItemFamily::None;
};

// One panel of a category; its elements are added from first to last, so the order in the vector
// is the order of the calls to the panel.
struct ViewerRibbonPanelSpec {
    const char *name;
    // Index into the panel strips, which buildTabElements() draws from the same 'R' set as the
    // elements' pictures, so a pic() value fits here as well.
    int icon;
    std::vector<ViewerRibbonElementSpec> elements;
};

namespace {

using Spec = ViewerRibbonElementSpec;
using Item = ViewerRibbonItem;
using viewercmd::UserItemFamily;

QString tr(const char *text)
{
    // Translation happens when an element is made, not when a table is filled, so tables kept in
    // static variables hold the untranslated literal and not one language's text.
    return Translate(QString::fromUtf8(text));
}

// With the defaults the tip falls back to the text and there is no description: button(15312,
// "Extended Distance", ...) shows "Extended Distance" as its tip.
Spec button(int id, const char *text, int image, const char *tip = nullptr, const char *description = "")
{
    return {Spec::Button, {id, text, image, tip, description}, {}, UserItemFamily::None};
}

// The face has a command id of its own, separate from those of its menu items. Where the menu is
// to offer the face's action too, the table lists it again under another id, as 14800 and 14801 do
// for zooming.
Spec split(int id, const char *text, int image, const char *tip, const char *description, std::vector<Item> menu)
{
    return {Spec::Split, {id, text, image, tip, description}, std::move(menu), UserItemFamily::None};
}

// The face gets id 0 because it has no command of its own. Its null tip makes makeButton() show
// the text as the tip.
Spec menuButton(const char *text, int image, std::vector<Item> menu)
{
    return {Spec::MenuButton, {0, text, image, nullptr, ""}, std::move(menu), UserItemFamily::None};
}

// The empty face is never read: addPanel() makes a separator from the kind alone.
Spec separator()
{
    return {Spec::Separator, {}, {}, UserItemFamily::None};
}

// Give all three strings: addPanel() hands tip and description straight to tr() for this kind,
// without the fallback from tip to text that makeButton() has.
Spec check(int id, const char *text, const char *tip, const char *description)
{
    return {Spec::Check, {id, text, -1, tip, description}, {}, UserItemFamily::None};
}

// The menu stays empty here. fillUserItemButton() makes it from the list that m_sources gives for
// the family.
Spec userSplit(int id, const char *text, int image, const char *tip, const char *description, UserItemFamily family)
{
    return {Spec::UserSplit, {id, text, image, tip, description}, {}, family};
}

// An image of the set by its picture's name; the table says which indices are fixed.
consteval int pic(std::string_view file)
{
    // Being consteval, the lookup by name is done while compiling, so the tables hold plain
    // numbers and no search is left at run time.
    return picture_tables::ViewerImage(file);
}

// Images the builder gives more than one element.
constexpr int kImgSelector = pic("selector");
// Shared by the preset button and the hidden elements that fillPresetButton() adds for ids 14920
// to 14929.
constexpr int kImgWindowLevel = pic("window-level");
// This and the free-line, curve-line and clock-face images serve a user list's button and, through
// fillUserItemButton(), the hidden elements of its entries.
constexpr int kImgMark = pic("mark");
constexpr int kImgFreeLine = pic("free-line");
constexpr int kImgCurveLine = pic("curve-line");
constexpr int kImgClockFace = pic("clock-face");
// Used for the face of the layout button and for the hidden element of each layout command.
constexpr int kImgLayout = pic("layout");
// Used for the spine button's face and for each vertebra and disc in its menu.
constexpr int kImgSpineLabel = pic("spine-label");

// language table: begin
const std::vector<Item> &selectMenu()
{
    // Made on the first call and kept, so the returned reference stays valid. split() takes its
    // menu by value, so each caller works on a copy of the list.
    static const std::vector<Item> items = {
        {14701, "Selector", kImgSelector, "Select Mode", "This is the default mode."},
        {14710, "Select All", pic("select-all"), "Select All Images", "This function is used to select all images."},
    };
    return items;
}

// The viewer and the annotation category both use it, so ids 14700, 14701 and 14710 exist once in
// each of them.
Spec selectorSplit()
{
    return split(14700, "Selector", kImgSelector, "Select Mode", "This is the default mode.", selectMenu());
}

// Returns a list with one panel, so that a category can start from it and push its own panels
// behind. viewerPanels() and annotationPanels() do so, which gives two layout buttons in the
// finished bar.
std::vector<ViewerRibbonPanelSpec> commonPanel()
{
    // The layout element has no items here: addPanel() registers its button and lets
    // RefreshLayoutMenu() fill the menu from the offered layouts.
    return {{"Common",
             0,
             {button(14000, "Exit", pic("exit"), "Close Program", "This function is used to close the program."),
              separator(),
              button(14010, "Study List", pic("study-list"), "Study List",
                     "This function is used to activate the study list."),
              separator(),
              button(14100, "Open", pic("open"), "Open", "This function is used to open DICOM files."),
              {Spec::LayoutMenu,
               {0, "Layout", kImgLayout, nullptr, "This function is used to arrange the screens."},
               {},
               UserItemFamily::None}}}};
}

// The panels of the first category, in the order in which they are added, with the common panel in
// front.
std::vector<ViewerRibbonPanelSpec> viewerPanels()
{
    // Starting from the common panel keeps it first, as the others are pushed behind it.
    std::vector<ViewerRibbonPanelSpec> panels = commonPanel();
    panels.push_back({"DICOM",
                      pic("dicom-file"),
                      {button(14110, "Header", pic("dicom-header"), "Show DICOM Header Information",
                              "This function is used to show DICOM header information.")}});
    // "Reset" stands both on the face (14720) and in the menu (14721), with separate ids, because
    // each hidden element is added under its menu item's id.
    panels.push_back(
        {"Select",
         2,
         {selectorSplit(), separator(),
          split(14720, "Reset", pic("reset"), "Reset", "This function is used to restore image to its original state.",
                {{14721, "Reset", pic("reset"), "Reset",
                  "This function is used to restore image to its original state."},
                 {14730, "Reset All", pic("reset-all"), "Reset All",
                  "This function is used to restore all images to its original state."}})}});
    // The factor items pass "" as their tip, which means no tip at all; a null there would show "x
    // 0.5" and the like. They share one picture and differ by id and text.
    panels.push_back(
        {"Zoom",
         13,
         {button(14820, "Magnifying Glass", pic("magnifying-glass"), "Magnifying Glass",
                 "This function is used to magnify a region of interest."),
          split(14800, "Zoom", pic("zoom"), "Zoom In/Out", "This function enables interactive zoom by mouse dragging.",
                {{14801, "Dynamic Zoom", pic("zoom"), "Zoom In/Out",
                  "This function enables interactive zoom by mouse dragging."},
                 {14802, "x 0.5", pic("zoom-factor"), "", ""},
                 {14803, "x 1.5", pic("zoom-factor"), "", ""},
                 {14804, "x 2.0", pic("zoom-factor"), "", ""}}),
          button(14790, "1:1", pic("pixel-equivalent"), "Pixel Equivalent",
                 "This function is used to fit an image to the detector."),
          separator(),
          button(14810, "Pan", pic("pan"), "Panning Image",
                 "This function is used to freely move the location of the image."),
          separator(),
          button(14780, "Fit", pic("fit"), "Fit to Window",
                 "This function is used to fit an image to the window size."),
          button(10506, "Magnifier", pic("magnifier"), "Magnifier", "This function is used to start the magnifier.")}});
    panels.push_back({"Rotate",
                      pic("rotate-ccw"),
                      {button(14840, "CCW", pic("rotate-ccw"), "Rotate Counterclockwise",
                              "This function is used to rotate an image to counterclockwise by 90 degree."),
                       button(14850, "CW", pic("rotate-cw"), "Rotate Clockwise",
                              "This function is used to rotate an image to clockwise by 90 degree."),
                       button(14860, "Mirror", pic("mirror"), "Flip Image Horizontal",
                              "This function is used to flip an image to a mirror view."),
                       button(14870, "Flip", pic("flip"), "Flip Image Vertical",
                              "This function is used to flip an image to a mirror view with upside down."),
                       button(14835, "Free Rotate", pic("free-rotate"), "Free Rotate",
                              "This function is used to rotate an image freely.")}});
    // The first two elements are written out as braces because their kinds have no helper. Their
    // menus stay empty and are made in addPanel(). The filter items give neither tip nor
    // description, so their hidden elements show the text as the tip.
    panels.push_back(
        {"Process",
         6,
         {{Spec::PresetSplit,
           {14760, "Window Level", kImgWindowLevel, "Window Level",
            "This function is used to adjust the window level of an image."},
           {},
           UserItemFamily::None},
          {Spec::RoiSplit,
           {14762, "ROI W/L", pic("roi-window-level"), "ROI Window Level",
            "This function is used to adjust the window level of an image with region of interest."},
           {},
           UserItemFamily::None},
          button(14770, "Invert", pic("invert"), "Invert Image", "This function is used to invert an image."),
          menuButton("Filter", pic("filter"),
                     {{14975, "Clear Filters", pic("filter-clear")},
                      {14978, "Sharpened", pic("sharpen")},
                      {14979, "Sharpened (Edge)", pic("sharpen-edge")},
                      {14980, "Softened", pic("soften")},
                      {14981, "Embossed", pic("emboss")},
                      {14990, "Noise Removed (M)", pic("denoise-m")},
                      {14991, "Noise Removed (W)", pic("denoise-w")},
                      {14992, "Noise Removed (S)", pic("denoise-s")}})}});
    // Check boxes take no picture, so these elements carry just the id and the three strings.
    panels.push_back(
        {"Show/Hide",
         29,
         {check(14950, "Image Info", "Show or Hide DICOM Overlay", "This function is used to show or hide the information of an image."),
          check(14960, "Annotation", "Show or Hide Annotation", "This function is used to show or hide the annotations of an image."),
          check(14970, "Scale Bar", "Show or Hide Scale Bar", "This function is used to show or hide the scale bar of an image.")}});
    return panels;
}

// Starts with the same common panel as the viewer category and repeats the selector, so these
// commands are at hand in both.
std::vector<ViewerRibbonPanelSpec> annotationPanels()
{
    std::vector<ViewerRibbonPanelSpec> panels = commonPanel();
    panels.push_back({"Select",
                      2,
                      {selectorSplit(), separator(),
                       split(15590, "Delete", pic("delete"), "Delete Annotation",
                             "This function is used to delete the annotations of an image.",
                             {{15592, "Delete All Annotations", pic("delete-all"), "", ""},
                              {15594, "Delete Selected Annotation(s)", pic("delete-selected"), "", ""}}),
                       button(15580, "Hide Annotation", pic("hide-annotation"), "Hide Annotation",
                              "This function is used to hide the annotations of an image.")}});
    // Menu items that stop after the picture leave tip and description null. The tip then becomes
    // the text, as for "Cobb Angle (3 Lines)", and no description is set.
    panels.push_back(
        {"Measurement",
         pic("distance"),
         {button(15310, "Distance", pic("distance"), "Measure Length",
                 "This function is used to draw a line and measure the distance between two points over an image."),
          button(15312, "Extended Distance", pic("extended-distance")),
          split(15340, "Angle", pic("angle"), "Measure Angle",
                "This function is used to measure the angle among three points over an image.",
                {{14440, "Horizontal Orthogonal Angle", pic("angle-horizontal-orthogonal")},
                 {14445, "Vertical Orthogonal Angle", pic("angle-vertical-orthogonal")}}),
          split(15350, "Cobb Angle", pic("cobb-angle"), "Measure Cobb Angle",
                "This function is used to measure the Cobb angle.",
                {{14513, "Cobb Angle (3 Lines)", pic("cobb-angle-3")},
                 {14515, "Cobb Angle (5 Lines)", pic("cobb-angle-5")},
                 {14518, "Cobb Angle (8 Lines)", pic("cobb-angle-8")}}),
          split(15540, "Calibration", pic("calibration"), "Calibration",
                "This function is used to calibrate the pixel spacing.",
                {{15541, "Calibration Circle", pic("calibration-circle")}})}});
    // "Mark" lists what the marks callback returns, so its entries are not in this table; the
    // family ties the button to its list and id range.
    panels.push_back(
        {"Text",
         pic("text"),
         {button(15360, "Text", pic("text"), "Text", "This function is used to insert text over an image."),
          userSplit(15370, "Mark", kImgMark, "Mark", "This function is used to mark label on the image.",
                    UserItemFamily::Marks)}});
    // The two userSplit elements take their entries from m_sources at run time, while "Line" and
    // "Grid" have fixed menus. Mixing both sorts in a panel is fine, as addPanel() decides element
    // by element.
    panels.push_back(
        {"Basic",
         pic("arrow"),
         {button(15300, "Arrow", pic("arrow"), "Arrow", "This function is used to draw an arrow mark on the image."),
          userSplit(15500, "Free Line", kImgFreeLine, "Free Line",
                    "This function is used to draw free lines on the image.", UserItemFamily::FreeLines),
          userSplit(15520, "Curve Line", kImgCurveLine, "Curve Line",
                    "This function is used to draw curve lines on the image.", UserItemFamily::CurveLines),
          button(15320, "Rectangle", pic("rectangle-roi"), "Rectangle ROI",
                 "This function is used to draw a rectangle over an image to indicate a region of interest."),
          button(15330, "Ellipse", pic("ellipse-roi"), "Ellipse ROI",
                 "This function is used to draw an ellipse or a circle over an image to indicate a region of "
                 "interest."),
          button(15335, "Circle", pic("circle-roi"), "Circle ROI",
                 "This function is used to draw a accurate circle over an image to indicate a region of interest."),
          split(14420, "Line", pic("line"), "Line", "",
                {{14425, "Horizontal Line", pic("line-horizontal")},
                 {14430, "Vertical Line", pic("line-vertical")},
                 {14433, "Extended Line", pic("line-extended")},
                 {14436, "Conjunctive Line", pic("line-conjunctive")}}),
          split(14438, "Grid", pic("grid"), "Grid", "", {{14439, "ROI Grid Line", pic("roi-grid-line")}})}});
    panels.push_back({"Shutter",
                      pic("shutter-rectangle"),
                      {button(15480, "Rectangle", pic("shutter-rectangle"), "Rectangle Shutter",
                              "This function is used to hide the useless area of an image."),
                       button(15485, "Ellipse", pic("shutter-ellipse"), "Ellipse Shutter",
                              "This function is used to hide the useless area of an image."),
                       button(15490, "Polygon", pic("shutter-polygon"), "Polygon Shutter",
                              "This function is used to hide the useless area of an image."),
                       button(15495, "Free Draw", pic("shutter-free"), "Free Draw Shutter",
                              "This function is used to hide the useless area of an image.")}});
    return panels;
}

// This category has no common panel. Most faces give a null tip, so the tip is the text, which is
// looked up for translation once for each use.
std::vector<ViewerRibbonPanelSpec> measurementPanels()
{
    return {
        {"General",
         pic("cross-angle"),
         {split(14450, "Cross Angle", pic("cross-angle"), nullptr, "",
                {{14453, "Cross Angle (3 Lines)", pic("cross-angle-3")},
                 {14455, "Cross Angle (5 Lines)", pic("cross-angle-5")},
                 {14458, "Free Cross Angle", pic("cross-angle-free")}}),
          split(14460, "Axis Angle", pic("axis-angle"), nullptr, "",
                {{14463, "Axis Angle (3 Lines)", pic("axis-angle-3")},
                 {14465, "Axis Angle (5 Lines)", pic("axis-angle-5")}}),
          button(14470, "Middle Angle", pic("middle-angle")),
          button(14475, "Vertical Discrepancy", pic("vertical-discrepancy")),
          button(14480, "Horizontal Level", pic("horizontal-level")),
          button(14485, "Vertical Level", pic("vertical-level")),
          split(14490, "4 Points Ratio", pic("ratio-4-points"), nullptr, "",
                {{14493, "3 Points Ratio", pic("ratio-3-points")}, {14495, "CT Ratio", pic("ct-ratio")}})}},
        {"Spine",
         pic("spine-analysis"),
         {button(14500, "Spine Analysis", pic("spine-analysis")),
          button(14502, "George's Line", pic("georges-line")),
          button(14503, "George's Line with Label", pic("georges-line-label")),
          button(14504, "Vertebral Line", pic("vertebral-line")),
          button(14520, "Cervical Spine Curve", pic("cervical-curve")),
          button(14522, "Lumbar Spine Curve", pic("lumbar-curve")),
          button(14525, "Sagittal Alignment", pic("sagittal-alignment")),
          button(14530, "Pelvic Parameters", pic("pelvic-parameters")),
          button(14535, "Spondylolisthesis", pic("spondylolisthesis")),
          button(14330, "Circumscale", pic("circumscale")),
          button(14332, "Cephalometer", pic("cephalometer")),
          button(14334, "Relatoscope", pic("relatoscope")),
          button(14336, "Vertex Square", pic("vertex-square")),
          {Spec::SpineSplit, {14200, "Spine Label", kImgSpineLabel, nullptr, ""}, {}, UserItemFamily::None}}},
        {"Hip and Limb",
         pic("pelvis-analysis"),
         {button(14540, "Acetabular Angle", pic("acetabular-angle")),
          button(14545, "Pelvis Analysis", pic("pelvis-analysis")),
          button(14547, "Center Edge Angle", pic("center-edge-angle")),
          button(14549, "Leg Length Discrepancy", pic("leg-length")),
          button(14553, "Femoral Symmetry", pic("femoral-symmetry")),
          button(14555, "Head Shaft Angle", pic("head-shaft-angle")), button(14557, "Iliac Angle", pic("iliac-angle")),
          button(14559, "Tangential Angle", pic("tangential-angle")),
          button(14582, "High Tibial Osteotomy", pic("high-tibial-osteotomy")),
          button(14584, "Metaphyseal-Diaphyseal Angle", pic("metaphyseal-diaphyseal-angle")),
          button(14590, "Limb Deformity Analysis", pic("limb-deformity"))}},
        {"Foot",
         pic("podiatry"),
         {button(14560, "Podiatry Analysis", pic("podiatry")),
          button(14561, "Tibial Sesamoid Position", pic("tibial-sesamoid")),
          split(14570, "Hallux Valgus Angle", pic("hallux-valgus"), nullptr, "",
                {{14571, "Hallux Valgus Angle", pic("hallux-valgus")},
                 {14572, "Hallux Valgus Interphalangeus Angle", pic("hallux-valgus-interphalangeus")},
                 {14573, "Intermetatarsal Angle", pic("intermetatarsal")},
                 {14574, "Distal Metatarsal Articular Angle", pic("distal-metatarsal-articular")},
                 {14575, "Proximal Metatarsal Articular Angle", pic("proximal-metatarsal-articular")}})}},
    };
}

// Has no common panel either. Entries may share a picture, as the three "Save Template" items do,
// but each needs its own id, since its hidden element is added under that id.
std::vector<ViewerRibbonPanelSpec> veterinaryPanels()
{
    return {
        {"Dynamic Stabilization Procedures",
         pic("tplo"),
         {button(17210, "TPL Osteotomy", pic("tplo")), button(17200, "TT Advancement", pic("tta"))}},
        {"Hip",
         pic("norberg-angle"),
         {button(17000, "Norberg Angle", pic("norberg-angle")),
          button(17010, "Percent Coverage", pic("percent-coverage")),
          button(17013, "Distraction Index", pic("distraction-index"))}},
        {"Heart", pic("vertebral-heart-score"), {button(17020, "Vertebral Heart Score", pic("vertebral-heart-score"))}},
        {"Clock Face",
         kImgClockFace,
         {userSplit(17030, "Clock Face", kImgClockFace, nullptr, "", UserItemFamily::ClockFaces)}},
        {"Fragment",
         pic("fragment-line"),
         {button(17400, "Line", pic("fragment-line")), button(17410, "Ellipse", pic("fragment-ellipse")),
          button(17420, "Polygon", pic("fragment-polygon")), button(17430, "Free Draw", pic("fragment-free")),
          button(17440, "Lasso", pic("fragment-lasso"))}},
        {"Templates",
         pic("apply-template"),
         {menuButton("Save Template", pic("save-template"),
                     {{15645, "Save Template 1", pic("save-template")},
                      {15646, "Save Template 2", pic("save-template")},
                      {15647, "Save Template 3", pic("save-template")}}),
          menuButton("Apply Template", pic("apply-template"),
                     {{17001, "Norberg Angle", pic("template-norberg")},
                      {17011, "Percent Coverage", pic("template-percent-coverage")},
                      {17021, "Vertebral Heart Score", pic("template-heart-score")},
                      {17201, "TT Advancement 1", pic("template-tta")},
                      {17202, "TT Advancement 2", pic("template-tta")},
                      {17211, "TPL Osteotomy 1", pic("template-tplo")},
                      {17212, "TPL Osteotomy 2", pic("template-tplo")}})}},
    };
}
// language table: end

// The spine-label menu: vertebrae by region, a separator, the discs by region. C8 and L6, and
// the discs next to them, close their region's list.
MenuSpec spineLabelMenu(std::vector<Item> *hidden)
{
    // language table: begin
    static const char *const kRegions[2][4] = {{"Cervical Spine", "Thoracic Spine", "Lumbar Spine", "Sacral Spine"},
                                               {"Cervical Disc", "Thoracic Disc", "Lumbar Disc", "Sacral Disc"}};
    // language table: end
    struct Entry {
        // The command id is written out for each entry. The numbers have gaps between regions
        // (14229 is followed by 14231, 14236 by 14238, 14242 by 14245), so an id can't be computed
        // from a position.
        int id;
        // The label as shown. It is plain ASCII and is not translated.
        const char *text;
    };
    // The four lists stand in the order of the columns of kRegions, because the loops below pair
    // list r with title r. Moving one without the other would put entries under the wrong title.
    static const std::vector<Entry> kVertebrae[4] = {
        {{14210, "C1"}, {14211, "C2"}, {14212, "C3"}, {14213, "C4"}, {14214, "C5"}, {14215, "C6"}, {14216, "C7"},
         {14217, "C8"}},
        {{14218, "T1"}, {14219, "T2"}, {14220, "T3"}, {14221, "T4"}, {14222, "T5"}, {14223, "T6"}, {14224, "T7"},
         {14225, "T8"}, {14226, "T9"}, {14227, "T10"}, {14228, "T11"}, {14229, "T12"}},
        {{14231, "L1"}, {14232, "L2"}, {14233, "L3"}, {14234, "L4"}, {14235, "L5"}, {14236, "L6"}},
        {{14238, "S1"}, {14239, "S2"}, {14240, "S3"}, {14241, "S4"}, {14242, "S5"}},
    };
    // The same region order as the vertebrae. A disc between two regions belongs to the upper one:
    // "C7-T1" is cervical, "T12-L1" thoracic and "L5-S1" lumbar.
    static const std::vector<Entry> kDiscs[4] = {
        {{14245, "C1-C2"}, {14246, "C2-C3"}, {14247, "C3-C4"}, {14248, "C4-C5"}, {14249, "C5-C6"}, {14250, "C6-C7"},
         {14251, "C7-T1"}, {14252, "C7-C8"}, {14253, "C8-T1"}},
        {{14254, "T1-T2"}, {14255, "T2-T3"}, {14256, "T3-T4"}, {14257, "T4-T5"}, {14258, "T5-T6"}, {14259, "T6-T7"},
         {14260, "T7-T8"}, {14261, "T8-T9"}, {14262, "T9-T10"}, {14263, "T10-T11"}, {14264, "T11-T12"}, {14265, "T12-L1"}},
        {{14266, "L1-L2"}, {14267, "L2-L3"}, {14268, "L3-L4"}, {14269, "L4-L5"}, {14270, "L5-S1"}, {14271, "L5-L6"},
         {14272, "L6-S1"}},
        {{14273, "S1-S2"}, {14274, "S2-S3"}, {14275, "S3-S4"}, {14276, "S4-S5"}},
    };
    MenuSpec menu;
    // Pass 0 adds the four vertebra submenus and pass 1 the four disc submenus, so pass is also
    // the row of kRegions.
    for (int pass = 0; pass < 2; ++pass) {
        // Added once, before the first disc submenu, so it parts the two groups without a stray
        // line at the top or the end.
        if (pass == 1)
            menu.AppendSeparator();
        for (int r = 0; r < 4; ++r) {
            MenuSpec sub;
            // Both sides of the choice are lists of the same const type, so the loop runs over the
            // table itself and copies no list.
            for (const Entry &entry : pass == 0 ? kVertebrae[r] : kDiscs[r]) {
                sub.AppendItem(entry.id, QString::fromLatin1(entry.text));
                // Filled on request, with one item per entry: 31 vertebrae and 32 discs make 63.
                // The text is left null, so the caller has to look it up in the menu by id.
                if (hidden)
                    hidden->push_back({entry.id, nullptr, kImgSpineLabel, "", ""});
            }
            menu.AppendSubmenu(tr(kRegions[pass][r]), sub);
        }
    }
    return menu;
}

// Every layout command as a hidden element, named after its code.
void layoutCommands(std::vector<std::pair<int, QString>> &hidden)
{
    // Takes the commands from the same list as LayoutMenu() but without a filter, so layouts that
    // the present monitors don't offer get a hidden element too.
    for (int id : viewercmd::LayoutCommands())
        hidden.push_back({id, CDisplayLayoutManager::HangingProtocolName(viewercmd::LayoutCodeOf(id))});
}

// A stored name as a menu item shows it: '&' and tab escaped, at most 127 characters.
QString itemText(const QString &name)
{
    // The cut comes before the escaping, so it can't split an escaped character in two. The
    // escaped text may therefore be longer than 127 characters.
    return EscapeMenuText(name.left(127));
}

// Makes the visible face of an element. With translated false the text is used as it stands, while
// tip and description are still translated. The caller owns the button until it hands it to a
// panel.
std::unique_ptr<CMyRibbonButton> makeButton(const Item &item, bool translated = true)
{
    // A null text gives an empty label.
    const QString text = item.text ? (translated ? tr(item.text) : QString::fromUtf8(item.text)) : QString();
    auto button = std::make_unique<CMyRibbonButton>(item.id, text, item.image, item.image);
    // Null falls back to the text and "" stays empty, so the test below skips the tip, and the key
    // hint with it, for "".
    const char *tip = item.tip ? item.tip : item.text;
    if (tip && *tip) {
        // The tip names the letter that picks the tool from the keyboard.
        QString shown = tr(tip);
        // Null when the command has no key. Otherwise the hint is added behind the translated tip:
        // a key P would give "Panning Image (P)", and with shift set "Panning Image (Shift+P)".
        if (const viewercmd::ToolKey *key = viewercmd::ToolKeyOfCommand(item.id))
            shown += key->shift ? QStringLiteral(" (%1+%2)").arg(tr("Shift"), QChar(key->key))
                                : QStringLiteral(" (%1)").arg(QChar(key->key));
        button->SetToolTip(shown);
    }
    // Null and "" both leave the button without a description.
    if (item.description && *item.description)
        button->SetDescription(tr(item.description));
    return button;
}

// Adds a command that is reached through a menu. The menus get id and text, so the picture, tip
// and description of such a command are kept in this element, under the same id. The text may be
// empty.
void addHidden(CMyRibbonCategory *category, int id, const QString &text, int image, const QString &tip = QString(),
               const QString &description = QString())
{
    // Without a category there is nowhere to keep the element, so the call does nothing.
    if (!category)
        return;
    auto hidden = std::make_unique<CMyRibbonButton>(id, text, image, image);
    hidden->SetToolTip(tip);
    hidden->SetDescription(description);
    // Ownership passes to the category, so tip and description are set before this.
    category->AddHidden(std::move(hidden));
}

// Keeps the order of the items and copies id and translated text; pictures and tips go to the
// hidden elements instead.
MenuSpec menuOf(const std::vector<Item> &items)
{
    MenuSpec menu;
    for (const Item &item : items)
        menu.AppendItem(item.id, tr(item.text));
    return menu;
}

// How many pictures a set has: 'R' the ribbon's, 'S' the tab row's two, 'G' the status bar's ten.
int pictureCount(char which)
{
    // A letter other than 'S' and 'G' counts as the ribbon's set, as it does in drawPicture(); the
    // two have to agree, because the count sets how many indices are drawn.
    return which == 'S' ? 2 : which == 'G' ? 10 : CViewerRibbonBuilder::kImageCount;
}

// One picture of a set in a square of side s, as the set's table names it; nothing where it
// names none.
void drawPicture(QPainter &p, char which, int index, int s)
{
    using namespace picture_tables;
    // Null for an index without a picture. Its place in the strip is then left empty, so the
    // indices after it don't shift.
    const char *file = which == 'S' ? FileAt(kViewerTabSet, index)
        : which == 'G'              ? FileAt(kViewerStatusSet, index)
                                    : FileAt(kViewerSet, index);
    if (file)
        command_pictures::Paint(p, QString::fromLatin1(file), QRectF(0, 0, s, s));
}

} // namespace

CViewerRibbonBuilder::CViewerRibbonBuilder() = default;
// Defined here, where CMyRibbonCategory is a complete type, as destroying the holders m_tabImages
// and m_statusImages needs.
CViewerRibbonBuilder::~CViewerRibbonBuilder() = default;

// Returns a whole set as one image. The kept copy is shared by later callers; QImage copies its
// pixels only when one of the holders changes them.
QImage CViewerRibbonBuilder::Strip(char which, int size)
{
    // Drawn once per kind and size: every frame's categories share the pictures.
    static QHash<int, QImage> drawn;
    // Kind and size in one number: 'R' is 82, so size 32 gives 82032, and 'S' with 16 gives 83016.
    // Kinds stay apart as long as the size is below 1000.
    const int key = int(which) * 1000 + size;
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    const QImage strip = ribbon_draw::PaintImageStrip(pictureCount(which), size,
                                                      [&](QPainter &p, int i) { drawPicture(p, which, i, size); });
    drawn.insert(key, strip);
    return strip;
}

// One picture of the ribbon's set, drawn for the screen's pixel ratio. It is rendered anew on each
// call, and an index without a picture gives a null image.
QImage CViewerRibbonBuilder::Picture(int index, int size)
{
    const char *file = picture_tables::FileAt(picture_tables::kViewerSet, index);
    return file ? command_pictures::Render(QString::fromLatin1(file), size, command_pictures::ScreenPixelRatio())
                : QImage();
}

// Hands over a painter function instead of finished strips, so each size is drawn from the source
// and not scaled. The function captures the letter by value because the strips keep it beyond this
// call.
void CViewerRibbonBuilder::SetPictures(RibbonImageStrips &strips, char which, bool withLarge)
{
    strips.SetDrawnPictures(
        pictureCount(which), [which](QPainter &p, int i, int size) { drawPicture(p, which, i, size); }, withLarge);
}

// Null is refused and leaves the earlier bar in place. The pointer is kept for Build() and the
// Refresh methods, so the bar has to live as long as they are called.
bool CViewerRibbonBuilder::SetRibbonBar(CMyRibbonBar *bar)
{
    if (!bar)
        return false;
    m_bar = bar;
    return true;
}

// The strips are written to as well as read: buildTabElements() sets their size and pictures, and
// addPanel() copies them for the panel icons. Build() fails without them.
bool CViewerRibbonBuilder::SetPanelImages(RibbonImageStrips *images)
{
    if (!images)
        return false;
    m_panelImages = images;
    return true;
}

// An optional receiver: buildTabElements() stores a copy of the tab row's strips in it. Without it
// the build goes on as usual.
bool CViewerRibbonBuilder::SetSmallImages(RibbonImageStrips *images)
{
    if (!images)
        return false;
    m_smallImages = images;
    return true;
}

// Needed by the last step of Build(). If it was not set, Build() returns false although the
// categories are already in the bar.
bool CViewerRibbonBuilder::SetStatusBar(CMyRibbonStatusBar *statusBar)
{
    if (!statusBar)
        return false;
    m_statusBar = statusBar;
    return true;
}

bool CViewerRibbonBuilder::largeIcons() const
{
    // A value of 0 or more overrides the user's setting: 0 means small and any other number large.
    // A negative value leaves the choice to the configuration.
    if (m_largeIcons >= 0)
        return m_largeIcons != 0;
    // The configuration is reached through the process objects, so their existence is tested
    // first; without them the icons are small.
    return ProcessObjectsExist() && theConfigManager().GetUserParam()->Config.UseLargeRibbonIcon != 0;
}

// Strips for one category: 16 and 32 pixels for small and large pictures, or 32 and 64 when large
// icons are on.
RibbonImageStrips CViewerRibbonBuilder::categoryStrips() const
{
    const bool large = largeIcons();
    RibbonImageStrips strips;
    strips.smallSize = large ? QSize(32, 32) : QSize(16, 16);
    strips.largeSize = large ? QSize(64, 64) : QSize(32, 32);
    SetPictures(strips, 'R', true);
    return strips;
}

// The && chain runs from left to right and stops at the first failure; what was added before stays
// in the bar. The tab elements have to come first, because they size the panel strips that
// addPanel() copies for each panel's icon.
bool CViewerRibbonBuilder::Build()
{
    // language table: begin
    return buildTabElements() && buildCategory(kViewerKey, "Viewer", viewerPanels())
        && buildCategory(kAnnotationKey, "Annotation", annotationPanels())
        && buildCategory(kMeasurementKey, "Measurement", measurementPanels())
        && buildCategory(kVeterinaryKey, "Veterinary", veterinaryPanels()) && buildStatusBar();
    // language table: end
}

// Prepares the panel strips, the main category and the presets button in the tab row. It fails
// without a bar or panel images.
bool CViewerRibbonBuilder::buildTabElements()
{
    if (!m_bar || !m_panelImages)
        return false;
    const int panelSize = largeIcons() ? 32 : 16;
    // Must happen before a panel is added: addPanel() copies these strips by value, so a later
    // change of size would not reach icons that are already set.
    m_panelImages->smallSize = QSize(panelSize, panelSize);
    SetPictures(*m_panelImages, 'R', false);
    RibbonImageStrips tabStrips;
    tabStrips.smallSize = QSize(16, 16);
    // The tab row has its own set of two pictures, in one size, so no large strip is asked for.
    SetPictures(tabStrips, 'S', false);
    if (m_smallImages)
        *m_smallImages = tabStrips;
    // "ViewerRibbon" names the category behind the application button; users never read it.
    if (!m_bar->AddMainCategory(QStringLiteral("ViewerRibbon")))
        return false;
    // When the bar already has the presets button there is nothing left to add, and that counts as
    // success.
    if (m_bar->FindByID(10350, true, true))
        return true;
    // A category that is not added to the bar and serves to give the button its pictures. It is
    // kept as a member because the button receives a plain pointer to it, so it must live as long
    // as the button does.
    m_tabImages = std::make_unique<CMyRibbonCategory>(QStringLiteral("tab images"), tabStrips);
    // Picture 1 of the tab row's set; the -1 stands for no large picture.
    auto presets = std::make_unique<CMyRibbonButton>(10350, QString(), 1, -1);
    presets->SetToolTip(tr("Presets"));
    presets->SetDescription(tr("This function is used to configure options."));
    // Set before the button is handed to the bar, while the local pointer still owns it. Image 1
    // would otherwise have no strip to be taken from.
    presets->SetParentCategory(m_tabImages.get());
    return m_bar->AddToTabs(std::move(presets)) != nullptr;
}

// Adds the category under its key and then its panels in order. When a panel fails, the category
// and the panels before it remain in the bar.
bool CViewerRibbonBuilder::buildCategory(int key, const char *name, const std::vector<ViewerRibbonPanelSpec> &panels)
{
    if (!m_bar)
        return false;
    CMyRibbonCategory *category = m_bar->AddCategory(key, tr(name), categoryStrips());
    if (!category)
        return false;
    for (const ViewerRibbonPanelSpec &panel : panels)
        if (!addPanel(category, panel))
            return false;
    return true;
}

// Turns one spec into a panel. The icon function holds its own copy of the panel strips, so it
// doesn't depend on m_panelImages later; without panel images the panel gets no icon source. An
// element that can't be added ends the build, while hidden elements have no result to check.
bool CViewerRibbonBuilder::addPanel(CMyRibbonCategory *category, const ViewerRibbonPanelSpec &spec)
{
    if (!category)
        return false;
    CMyRibbonPanel *panel = category->AddPanel(tr(spec.name));
    if (!panel)
        return false;
    // Copies of the strips share their pictures.
    if (m_panelImages)
        panel->GetDefaultButton().SetIconSource(
            [images = *m_panelImages, icon = spec.icon] { return images.image(icon, false); });
    for (const Spec &element : spec.elements) {
        switch (element.kind) {
        case Spec::Separator:
            if (!panel->Add(std::make_unique<CMyRibbonSeparator>()))
                return false;
            break;
        // Check boxes don't go through makeButton(), so they get no key hint in their tip.
        case Spec::Check: {
            auto box = std::make_unique<CMyRibbonCheckBox>(element.face.id, tr(element.face.text));
            box->SetToolTip(tr(element.face.tip));
            box->SetDescription(tr(element.face.description));
            if (!panel->Add(std::move(box)))
                return false;
            break;
        }
        case Spec::Button:
            if (!panel->Add(makeButton(element.face)))
                return false;
            break;
        case Spec::Split:
        case Spec::MenuButton: {
            auto face = makeButton(element.face);
            // The flag is true for Split, whose face has a command id of its own, and false for a
            // menu button, whose face has id 0 and just opens the menu.
            face->SetMenu(menuOf(element.menu), element.kind == Spec::Split);
            if (!panel->Add(std::move(face)))
                return false;
            for (const Item &item : element.menu) {
                // The same rule as in makeButton(): null falls back to the text, "" gives no tip.
                // An item here therefore needs a text or a tip, as the result is read right below.
                // Hidden elements get no key hint.
                const char *tip = item.tip ? item.tip : item.text;
                addHidden(category, item.id, tr(item.text), item.image, *tip ? tr(tip) : QString(),
                          item.description && *item.description ? tr(item.description) : QString());
            }
            break;
        }
        case Spec::LayoutMenu: {
            // Add() takes ownership and returns the element. The cast is right because the object
            // passed in was made as a CMyRibbonButton; a failed add gives null and is caught
            // below.
            auto *face = static_cast<CMyRibbonButton *>(panel->Add(makeButton(element.face)));
            if (!face)
                return false;
            // Registered before the refresh, so that the new button is among those it fills. The
            // list holds plain pointers to buttons owned by their panels.
            m_layoutButtons.push_back(face);
            // Goes over the buttons of earlier categories too; filling them again gives the same
            // menu.
            RefreshLayoutMenu();
            std::vector<std::pair<int, QString>> hidden;
            layoutCommands(hidden);
            // Each layout's name serves as text and as tip. The hidden elements are added once per
            // category with a layout button.
            for (const auto &[id, text] : hidden)
                addHidden(category, id, text, kImgLayout, text);
            break;
        }
        case Spec::SpineSplit: {
            // The face is finished, menu included, before it goes into the panel, since its menu
            // needs nothing from the category.
            auto face = makeButton(element.face);
            std::vector<Item> hidden;
            face->SetMenu(spineLabelMenu(&hidden), true);
            if (!panel->Add(std::move(face)))
                return false;
            // The first menu has been handed to the button, so a second one is made just to look
            // up the texts; null tells the function not to collect the items again.
            const MenuSpec menu = spineLabelMenu(nullptr);
            for (const Item &item : hidden) {
                // Null if the id is not in the menu; the hidden element is then added with an
                // empty text.
                const MenuSpec::Item *found = menu.FindItem(item.id);
                addHidden(category, item.id, found ? found->text : QString(), item.image);
            }
            break;
        }
        case Spec::PresetSplit: {
            // The button goes into the panel before it is filled, because fillPresetButton() asks
            // it for its parent category to place the hidden elements.
            auto *face = static_cast<CMyRibbonButton *>(panel->Add(makeButton(element.face)));
            if (!face)
                return false;
            fillPresetButton(face);
            break;
        }
        case Spec::RoiSplit: {
            // Added first and given its menu afterwards, through the pointer that Add() returns.
            // The items are fixed, so unlike the presets they have no refresh.
            auto *face = static_cast<CMyRibbonButton *>(panel->Add(makeButton(element.face)));
            if (!face)
                return false;
            // language table: begin
            static const Item kRoi[] = {{14763, "Rectangular ROI W/L", pic("roi-wl-rectangle")},
                                        {14764, "Elliptical ROI W/L", pic("roi-wl-ellipse")},
                                        {14765, "Polygonal ROI W/L", pic("roi-wl-polygon")},
                                        {14766, "Free ROI W/L", pic("roi-wl-free")}};
            // language table: end
            face->RemoveAllSubItems();
            // menuOf() takes a vector, so the fixed array is copied into one. The flag is true
            // because the face has its own command, 14762.
            face->SetMenu(menuOf({std::begin(kRoi), std::end(kRoi)}), true);
            for (const Item &item : kRoi)
                addHidden(category, item.id, tr(item.text), item.image, tr(item.text),
                          tr("This function is used to adjust the window level of an image with region of interest."));
            break;
        }
        case Spec::UserSplit: {
            auto *face = static_cast<CMyRibbonButton *>(panel->Add(makeButton(element.face)));
            if (!face)
                return false;
            // Comes after the add for the same reason as with the presets: the button must know
            // its category. The family travels as an int and is cast back in the method.
            fillUserItemButton(face, int(element.family));
            break;
        }
        }
    }
    return true;
}

// Adds the text pane and then the "Show/Hide" group with its thumbnail button. It is the last step
// of Build(), so its result becomes the result of the whole build.
bool CViewerRibbonBuilder::buildStatusBar()
{
    if (!m_statusBar)
        return false;
    auto pane = std::make_unique<CMyRibbonStatusBarPane>(10500, QString(), true);
    if (!m_statusBar->AddElement(std::move(pane)))
        return false;
    RibbonImageStrips groupStrips;
    groupStrips.smallSize = QSize(16, 16);
    SetPictures(groupStrips, 'G', false);
    // As with m_tabImages, a category that stays out of the bar and holds the pictures. It is a
    // member because the group keeps a plain pointer to it.
    m_statusImages = std::make_unique<CMyRibbonCategory>(QStringLiteral("status images"), groupStrips);
    auto group = std::make_unique<CMyRibbonButtonsGroup>();
    group->SetText(tr("Show/Hide"));
    // The group hands its buttons its own category: the images' holder, or they draw none.
    group->SetParentCategory(m_statusImages.get());
    // Picture 3 of the status bar's set of ten, with no large picture. The index counts in that
    // set, not in the ribbon's.
    auto thumbnail = std::make_unique<CMyRibbonButton>(10504, tr("Thumbnail"), 3, -1);
    thumbnail->SetToolTip(tr("Show or Hide Thumbnail"));
    thumbnail->SetDescription(tr("This function is used to show or hide the thumbnail."));
    group->AddButton(std::move(thumbnail));
    return m_statusBar->AddExtendedElement(std::move(group)) != nullptr;
}

// Lists at most ten presets, with ids 14920 to 14929, and "Edit" last. An empty list gives a menu
// with just "Edit".
MenuSpec CViewerRibbonBuilder::PresetMenu(const std::vector<_WINDOW_LEVEL_DATA_> &presets)
{
    MenuSpec menu;
    // The limit keeps the ids apart: an eleventh preset would get 14920 + 10 = 14930, the id of
    // "Edit".
    for (int i = 0; i < int(presets.size()) && i < 10; ++i) {
        const _WINDOW_LEVEL_DATA_ &p = presets[std::size_t(i)];
        // The digit in brackets runs 1 to 9 and then 0: index 0 shows [1], index 9 shows [0]. A
        // first preset of modality CT, title Lung, width 1500 and center -600 reads "[1] CT - Lung
        // (W:1500 L:-600)". Escaping covers the finished text, since the title may hold an '&'.
        menu.AppendItem(14920 + i, EscapeMenuText(QStringLiteral("[%1] %2 - %3 (W:%4 L:%5)")
                                                      .arg(i < 9 ? i + 1 : 0)
                                                      .arg(p.Modality, p.Title)
                                                      .arg(p.WindowWidth)
                                                      .arg(p.WindowCenter)));
    }
    menu.AppendItem(14930, tr("Edit"));
    return menu;
}

// Groups the layouts by number of monitors, 2 to 4. One code of 40 or more is enough to choose the
// plus family: with 3 and 41 offered, codes below 40 are passed over, 3 included. With nothing
// offered the other family is listed, each item with shown false.
MenuSpec CViewerRibbonBuilder::LayoutMenu(const std::vector<int> &offered)
{
    // The plus layout types offer their own codes (40 on) under the same names: one family shows.
    const bool plus = std::any_of(offered.begin(), offered.end(), [](int code) { return code >= 40; });
    MenuSpec menu;
    for (int monitors = 2; monitors <= 4; ++monitors) {
        MenuSpec sub;
        bool any = false;
        for (int id : viewercmd::LayoutCommands()) {
            const int code = viewercmd::LayoutCodeOf(id);
            // Passes over the other family and layouts for another number of monitors, so a
            // command lands in at most one submenu.
            if ((code >= 40) != plus || CDisplayLayoutManager::HangingProtocolMonitors(code) != monitors)
                continue;
            // A layout that isn't offered still gets its item, with shown false, so the submenu
            // lists the whole family whatever the monitors allow.
            const bool shown = std::find(offered.begin(), offered.end(), code) != offered.end();
            sub.AppendItem(id, CDisplayLayoutManager::HangingProtocolName(code), false, shown);
            // Becomes true with the first offered layout and is passed on for the submenu as a
            // whole.
            any = any || shown;
        }
        // A number of monitors without a layout in this family gets no submenu.
        if (!sub.IsEmpty())
            menu.AppendSubmenu(tr("%1 Monitors").arg(monitors), sub, any);
    }
    return menu;
}

// Call it again when the offered layouts change. It asks the source once and gives the result to
// each registered button.
void CViewerRibbonBuilder::RefreshLayoutMenu()
{
    // A callback that isn't set counts as an empty list, which disables the buttons.
    const std::vector<int> offered = m_sources.offeredLayouts ? m_sources.offeredLayouts() : std::vector<int>();
    // Code 0 doesn't count as a choice: a list with just 0 disables the button like an empty one,
    // while 0 and 3 together enable it.
    const bool any = std::any_of(offered.begin(), offered.end(), [](int code) { return code != 0; });
    // Each category's "Common" panel has its own button.
    for (CMyRibbonButton *button : m_layoutButtons) {
        // The old items go first, so that the new menu replaces them.
        button->RemoveAllSubItems();
        button->SetMenu(LayoutMenu(offered), false);
        button->SetDisabled(!any);
        // The reason is cleared when layouts are offered, or the text from an earlier refresh
        // would remain.
        button->SetDisabledReason(any ? QString() : tr("The monitors in use show one screen only."));
    }
}

// Puts "Default" first, then the names, then "Edit". Entries take the ids from firstId up to just
// before editId.
MenuSpec CViewerRibbonBuilder::UserItemMenu(const QStringList &names, int defaultId, int firstId, int editId,
                                            bool editable)
{
    MenuSpec menu;
    // An id of 0 means that the list has no default entry.
    if (defaultId)
        menu.AppendItem(defaultId, tr("Default"));
    // Names beyond the range are left out, so that no entry takes the id of "Edit": with firstId
    // 100 and editId 103, three names fit, as 100, 101 and 102.
    for (int i = 0; i < names.size() && firstId + i < editId; ++i)
        menu.AppendItem(firstId + i, itemText(names.at(i)));
    if (editable)
        menu.AppendItem(editId, tr("Edit"));
    return menu;
}

// Fills a preset button and renews the hidden elements of its category. It serves the first build
// and RefreshPresetMenu() alike, so it has to cope with elements left from an earlier call.
void CViewerRibbonBuilder::fillPresetButton(CMyRibbonButton *button)
{
    if (!button)
        return;
    // Without a callback the list is empty and the menu offers just "Edit".
    const std::vector<_WINDOW_LEVEL_DATA_> presets
        = m_sources.presets ? m_sources.presets() : std::vector<_WINDOW_LEVEL_DATA_>();
    button->RemoveAllSubItems();
    button->SetMenu(PresetMenu(presets), true);
    // A quick-access copy has no category: it gets the items, no hidden elements.
    CMyRibbonCategory *category = button->IsQuickAccessMode() ? nullptr : button->GetParentCategory();
    if (!category)
        return;
    // Clears the full range and not just the ids in use now: when six presets become four, 14924
    // and 14925 have to go as well. The inner loop repeats until no element with the id is left.
    for (int id = 14920; id <= 14929; ++id)
        while (category->RemoveElementById(id)) {
        }
    // The same limit of ten as in PresetMenu(), so each menu entry has its hidden element. Their
    // text is empty; the wording is in the menu.
    for (int i = 0; i < int(presets.size()) && i < 10; ++i)
        addHidden(category, 14920 + i, QString(), kImgWindowLevel);
}

// The same scheme as fillPresetButton() for the lists of marks, free lines, curve lines and clock
// faces. The family chooses the id range, the callback and the picture.
void CViewerRibbonBuilder::fillUserItemButton(CMyRibbonButton *button, int familyValue)
{
    if (!button)
        return;
    const auto family = UserItemFamily(familyValue);
    // Entry ids run from firstEntry up to, but not including, editId; the menu, the clearing and
    // the adding below keep to these bounds.
    const viewercmd::UserItemRange range = viewercmd::RangeOf(family);
    // Clock faces are the last case and take any value not named before, so a new family needs a
    // branch here and in the choice of the image below.
    std::function<QStringList()> source = family == UserItemFamily::Marks ? m_sources.marks
        : family == UserItemFamily::FreeLines                              ? m_sources.freeLines
        : family == UserItemFamily::CurveLines                             ? m_sources.curveLines
                                                                           : m_sources.clockFaces;
    const QStringList names = source ? source() : QStringList();
    const int image = family == UserItemFamily::Marks ? kImgMark
        : family == UserItemFamily::FreeLines        ? kImgFreeLine
        : family == UserItemFamily::CurveLines       ? kImgCurveLine
                                                     : kImgClockFace;
    // The curve lines' styles have no editor: their menu offers no "Edit".
    const bool editable = family != UserItemFamily::CurveLines;
    button->RemoveAllSubItems();
    // editId is passed even when "Edit" is not offered, since it also marks the end of the entry
    // ids.
    button->SetMenu(UserItemMenu(names, range.defaultId, range.firstEntry, range.editId, editable), true);
    CMyRibbonCategory *category = button->IsQuickAccessMode() ? nullptr : button->GetParentCategory();
    if (!category)
        return;
    // The whole entry range is cleared because the list may have become shorter since the last
    // call. "Default" and "Edit" lie outside this loop and are handled below.
    for (int id = range.firstEntry; id < range.editId; ++id)
        while (category->RemoveElementById(id)) {
        }
    // Added when missing and left alone afterwards, as its text and picture don't depend on the
    // list; without the test each refresh would add another one.
    if (range.defaultId && !category->FindByID(range.defaultId, false, true))
        addHidden(category, range.defaultId, tr("Default"), image);
    // The curve lines get no such element, in keeping with their menu.
    if (editable && !category->FindByID(range.editId, false, true))
        addHidden(category, range.editId, tr("Edit"), image);
    // Stops at editId like UserItemMenu(), so menu entries and hidden elements match one to one.
    for (int i = 0; i < names.size() && range.firstEntry + i < range.editId; ++i)
        addHidden(category, range.firstEntry + i, QString(), image);
}

// Call it after the presets have changed. Before a bar is set it does nothing.
void CViewerRibbonBuilder::RefreshPresetMenu()
{
    if (!m_bar)
        return;
    // An id can belong to several elements, quick-access copies among them, so each match is
    // visited. Elements that aren't buttons, or that sit inside another element, are passed over.
    for (CMyRibbonBaseElement *element : m_bar->GetElementsByID(14760))
        if (auto *button = dynamic_cast<CMyRibbonButton *>(element); button && !element->GetParentElement())
            fillPresetButton(button);
}

// Expects the id of a list's button, not of one of its entries; other ids are ignored.
void CViewerRibbonBuilder::RefreshUserItemMenu(int id)
{
    if (!m_bar)
        return;
    const viewercmd::UserItemCommand item = viewercmd::UserItemOf(id);
    // The family is tested first, so no range is asked for an id that belongs to no list. The
    // second test turns away ids that belong to the family but are not its button.
    if (item.family == UserItemFamily::None || viewercmd::RangeOf(item.family).button != id)
        return;
    // Copies of the button are refilled too; fillUserItemButton() gives those in quick-access mode
    // just the menu and leaves the hidden elements alone.
    for (CMyRibbonBaseElement *element : m_bar->GetElementsByID(id))
        if (auto *button = dynamic_cast<CMyRibbonButton *>(element); button && !element->GetParentElement())
            fillUserItemButton(button, int(item.family));
}
