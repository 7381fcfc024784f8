/*
 * Keeps the single table from which the presets sheet makes its pages. A row joins a caption, a
 * class name and a small factory that allocates a new page on each call. The style page is the one
 * page that gets the host; the other factories take the argument only to share the common
 * signature. Captions are taken by index, so a row's position in the table and in kPageCaptions
 * must agree.
 */
#include "dialogs/settings/preset_page_table.h"

// Local
#include "dialogs/settings/my_preset_about_page.h"
#include "dialogs/settings/my_preset_dicom_config_page.h"
#include "dialogs/settings/my_preset_miscellaneous_option_page.h"
#include "dialogs/settings/my_preset_print_option_page.h"
#include "dialogs/settings/my_preset_stitch_option_page.h"
#include "dialogs/settings/my_preset_study_list_option_page.h"
#include "dialogs/settings/my_preset_style_page.h"
#include "dialogs/settings/my_preset_viewer_option_page.h"
#include "frames/viewer/my_preset_display_config_page.h"
#include "view/cell/my_preset_image_info_layout_page.h"

namespace {

// Translated when the sheet makes the pages.
constexpr const char *kPageCaptions[kPresetPageCount] = {"About",
                                                         "DICOM Configuration",
                                                         "Display/Print Image Info Layouts",
                                                         "Display Configuration",
                                                         "Style",
                                                         "Study List Options",
                                                         "Viewer Options",
                                                         "Print Options",
                                                         "Stitch Options",
                                                         "Miscellaneous Options"};

} // namespace

// The reference is writable and leads to the one shared table, so a factory replaced through it
// stays replaced for later callers until someone puts the old one back.
std::array<PresetPageRow, kPresetPageCount> &PresetPageTable()
{
    // Built on the first call and kept until the program ends. With fewer rows than
    // kPresetPageCount the remaining ones would hold a null caption and an empty factory; calling
    // an empty std::function throws, so test `create` before using it.
    static std::array<PresetPageRow, kPresetPageCount> table = {{
        {kPageCaptions[0], "CMyPresetAboutPage", [](PresetPageHost *) { return new CMyPresetAboutPage; }},
        {kPageCaptions[1], "CMyPresetDICOMConfigPage", [](PresetPageHost *) { return new CMyPresetDICOMConfigPage; }},
        {kPageCaptions[2], "CMyPresetImageInfoLayoutPage", [](PresetPageHost *) { return new CMyPresetImageInfoLayoutPage; }},
        {kPageCaptions[3], "CMyPresetDisplayConfigPage", [](PresetPageHost *) { return new CMyPresetDisplayConfigPage; }},
        {kPageCaptions[4], "CMyPresetStylePage", [](PresetPageHost *host) { return new CMyPresetStylePage(nullptr, host); }},
        {kPageCaptions[5], "CMyPresetStudyListOptionPage", [](PresetPageHost *) { return new CMyPresetStudyListOptionPage; }},
        {kPageCaptions[6], "CMyPresetViewerOptionPage", [](PresetPageHost *) { return new CMyPresetViewerOptionPage; }},
        {kPageCaptions[7], "CMyPresetPrintOptionPage", [](PresetPageHost *) { return new CMyPresetPrintOptionPage; }},
        {kPageCaptions[8], "CMyPresetStitchOptionPage", [](PresetPageHost *) { return new CMyPresetStitchOptionPage; }},
        {kPageCaptions[9], "CMyPresetMiscellaneousOptionPage", [](PresetPageHost *) { return new CMyPresetMiscellaneousOptionPage; }},
    }};
    return table;
}
