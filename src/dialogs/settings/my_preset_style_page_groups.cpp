// The style page's list, display and ribbon groups and what their changes do; the page's frame
// is in my_preset_style_page.cpp, the tool groups in my_preset_style_page_tools.cpp (one class,
// three files: the groups are long tables).
#include "dialogs/settings/my_preset_style_page.h"

// Qt
#include <QWidget>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "ui/preset_page_grid.h"
#include "dialogs/settings/preset_page_host.h"
#include "dialogs/settings/style_page_properties.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

using namespace style_property;

namespace {

// The literal is read as Latin-1 and then serves as the text to translate, so labels passed here
// must stay within Latin-1.
QString uiText(const char *text)
{
    return Translate(QString::fromLatin1(text));
}

// Adds the finished root to its grid with one layout adjustment.
void addRoot(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *root)
{
    grid->AddProperty(root, true, true);
    SpanPresetPageGroups(*grid);
}

// Looked up afresh on each call and null without a configuration manager, so callers must test the
// result before they use it.
_USER_CONFIG_DATA_ *configuration()
{
    CMyConfigManager *manager = CMyPropertyPage::GetConfigManager();
    return manager ? &manager->GetUserParam()->Config : nullptr;
}

// "1.0" to "2.0": a single-precision count that ends once it passes 2.1, which the eleventh step
// does by a hair.
QStringList ratioOptions()
{
    QStringList options;
    // The last entry depends on how the rounding adds up: changing the type, the step or the limit
    // can add an entry or drop one. Printing one decimal keeps that rounding out of the text.
    for (float ratio = 1.0f; ratio <= 2.1f; ratio += 0.1f)
        options << QString::asprintf("%.1f", double(ratio));
    return options;
}

} // namespace

// --- List style ---------------------------------------------------------------------------------

void CMyPresetStylePage::AddListStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    // Taken once, so that the switch row and the enabled state of the font rows below start out in
    // agreement.
    const bool ribbonStyle = m_style.UseRibbonStyle != 0;
    CMyPropertyGridProperty *root = group(uiText("List Style"));
    CMyPropertyGridProperty *options = group(uiText("Options"));
    root->AddSubItem(options);
    options->AddSubItem(yesNo(uiText("Use Ribbon Style"), ribbonStyle, 5000));
    // Its "Default" is the colour it holds now.
    options->AddSubItem(color(uiText("List Selected Color"), m_style.ListSelectedColor, m_style.ListSelectedColor, 5010));
    // Each list takes two data ids, the font name at its id and the size ten above it: the query
    // list has 5300 and 5310. OnListStyleChanged undoes the same sum. The order counts as well:
    // these groups follow "Options" and so become sub-items 1 to 4 of the root, the positions that
    // handler walks.
    const struct {
        const char *label;
        _FONT_STYLE_ *font;
        int id;
    } lists[] = {{"Study List", &m_style.StudyListStyle, 5100},
                 {"Query List", &m_style.QueryListStyle, 5300},
                 {"Retrieve Queue", &m_style.QueueListStyle, 5400},
                 {"Dir List", &m_style.DirListStyle, 5500}};
    for (const auto &list : lists) {
        CMyPropertyGridProperty *fonts = group(uiText(list.label));
        root->AddSubItem(fonts);
        CMyPropertyGridProperty *face = fontName(uiText("Font Name"), list.font->FontName, m_fontNames, list.id);
        CMyPropertyGridProperty *size
            = number(uiText("Font Size"), list.font->FontSize, m_nMinFontSize, m_nMaxFontSize, list.id + 10);
        // Set from the record here and again whenever "Use Ribbon Style" changes; the two places
        // must keep to the same rule, fonts open only when the ribbon style is off.
        face->Enable(!ribbonStyle);
        size->Enable(!ribbonStyle);
        fonts->AddSubItem(face);
        fonts->AddSubItem(size);
    }
    addRoot(grid, root);
}

bool CMyPresetStylePage::OnListStyleChanged(CMyPropertyGridProperty *property)
{
    // A row without a parent is a root heading, which holds no value; refusing it keeps the
    // changed flag untouched.
    if (!property || !property->GetParent())
        return false;
    const int id = int(property->GetData());
    // Maps a list's base id to its font record and gives null for every other id. The branches
    // below call it twice, once with the id itself for a font name and once with the id less ten
    // for a size.
    const auto font = [this](int listId) -> _FONT_STYLE_ * {
        switch (listId) {
        case 5100:
            return &m_style.StudyListStyle;
        case 5300:
            return &m_style.QueryListStyle;
        case 5400:
            return &m_style.QueueListStyle;
        case 5500:
            return &m_style.DirListStyle;
        default:
            return nullptr;
        }
    };
    if (id == 5000) {
        // Stored before the loop, because the loop takes the enabled state from the record and not
        // from the row.
        m_style.UseRibbonStyle = isYes(*property) ? 1 : 0;
        // The fonts of the four lists can be chosen only without the ribbon style.
        if (CMyPropertyGridProperty *root = m_wndListGrid ? m_wndListGrid->GetProperty(0) : nullptr)
            for (int i = 1; i <= 4 && i < root->GetSubItemsCount(); ++i)
                for (int row = 0; row < 2 && row < root->GetSubItem(i)->GetSubItemsCount(); ++row)
                    root->GetSubItem(i)->GetSubItem(row)->Enable(m_style.UseRibbonStyle == 0);
        // The host is given the whole record, so the new switch value must already be in it when
        // this runs.
        ApplyListFont();
    } else if (id == 5010) {
        // The selection colour goes into the record alone; the host re-applies fonts, so it is not
        // called for a colour.
        m_style.ListSelectedColor = colorOf(*property);
    } else if (_FONT_STYLE_ *face = font(id)) {
        face->FontName = textOf(*property);
        ApplyListFont();
    } else if (_FONT_STYLE_ *size = font(id - 10)) {
        // A size id such as 5310 finds no list directly, but 5310 - 10 = 5300 finds the query
        // list, so the value lands in that list's FontSize.
        size->FontSize = intOf(*property);
        ApplyListFont();
    }
    // True for any row below a root, even one whose id matched no branch, so the page then counts
    // as changed.
    return true;
}

// --- Viewer, print and stitch styles --------------------------------------------------------------

void CMyPresetStylePage::AddViewerStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    // The builder only reads the record; values get back into it through OnDisplayStyleChanged,
    // which knows a row by its data id alone. Each id given here therefore needs its case there.
    const _STYLE_INFO_ &s = m_style;
    CMyPropertyGridProperty *root = group(uiText("Viewer Style"));
    CMyPropertyGridProperty *info = group(uiText("Information"));
    root->AddSubItem(info);
    info->AddSubItem(fontName(uiText("Font Name"), s.ViewerStyle.FontName, m_fontNames, 1000));
    // The numbers after the value are the lowest and highest accepted value and then the data id;
    // the other number rows follow the same order.
    info->AddSubItem(number(uiText("Font Size"), s.ViewerStyle.FontSize, m_nMinFontSize, m_nMaxFontSize, 1001));
    // The second colour is the row's "Default" choice, apart from the value it shows. Colours are
    // COLORREF values with red in the lowest byte, so 0x00FFFF further down has red and green full
    // and no blue, which is yellow.
    info->AddSubItem(color(uiText("Font Color"), s.ViewerStyle.FontColor, 0xFFFFFF, 1002));
    info->AddSubItem(color(uiText("Scale Bar Color"), s.ViewerScaleBar, 0xD4FF7F, 1003));
    CMyPropertyGridProperty *outline = group(uiText("Image Outline"));
    root->AddSubItem(outline);
    outline->AddSubItem(color(uiText("Selected Color"), s.ViewerSelectedColor, 0x32DC32, 1100));
    CMyPropertyGridProperty *crossRef = group(uiText("Cross-Reference"));
    root->AddSubItem(crossRef);
    CMyPropertyGridProperty *line = group(uiText("Cross-Reference Line"));
    crossRef->AddSubItem(line);
    line->AddSubItem(color(uiText("Line Color"), s.CrossRefLineColor, 0x00FFFF, 1200));
    line->AddSubItem(number(uiText("Thickness"), s.CrossRefThickness, 1, 5, 1201));
    line->AddSubItem(number(uiText("Transparency"), s.CrossRefTransparency, 1, 90, 1202));
    CMyPropertyGridProperty *all = group(uiText("All Cross-Reference Lines"));
    crossRef->AddSubItem(all);
    all->AddSubItem(color(uiText("Line Color"), s.AllCrossRefLineColor, 0xFFC864, 1210));
    all->AddSubItem(number(uiText("Thickness"), s.AllCrossRefThickness, 1, 5, 1211));
    all->AddSubItem(number(uiText("Transparency"), s.AllCrossRefTransparency, 1, 90, 1212));
    // The groups nest one level deeper here. The handler does not look at the nesting, so rows can
    // move between groups as long as their ids stay the same.
    CMyPropertyGridProperty *cursor = group(uiText("3D Cursor Lines"));
    crossRef->AddSubItem(cursor);
    cursor->AddSubItem(color(uiText("Control Line Color"), s.CursorControlLineColor, 0x00FFFF, 1220));
    cursor->AddSubItem(color(uiText("Matched Line Color"), s.CursorMatchedLineColor, 0x00FFFF, 1221));
    cursor->AddSubItem(color(uiText("Unmatched Line Color"), s.CursorUnmatchedLineColor, 0x00FFFF, 1222));
    cursor->AddSubItem(number(uiText("Thickness"), s.CursorThickness, 1, 5, 1223));
    cursor->AddSubItem(number(uiText("Length"), s.CursorLength, 1, 20, 1224));
    cursor->AddSubItem(number(uiText("Transparency"), s.CursorTransparency, 1, 90, 1225));
    addRoot(grid, root);
}

void CMyPresetStylePage::AddPrintStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    const _STYLE_INFO_ &s = m_style;
    // Becomes a second root in the grid that already holds the viewer's. Its ids start at 2000,
    // clear of the viewer's 1000 to 1225, because one switch serves both.
    CMyPropertyGridProperty *root = group(uiText("Print Style"));
    CMyPropertyGridProperty *info = group(uiText("Information"));
    root->AddSubItem(info);
    info->AddSubItem(fontName(uiText("Font Name"), s.PrintStyle.FontName, m_fontNames, 2000));
    info->AddSubItem(number(uiText("Font Size"), s.PrintStyle.FontSize, m_nMinFontSize, m_nMaxFontSize, 2001));
    info->AddSubItem(color(uiText("Font Color"), s.PrintStyle.FontColor, 0xFFFFFF, 2002));
    info->AddSubItem(color(uiText("Scale Bar Color"), s.PrintScaleBar, 0xD4FF7F, 2003));
    CMyPropertyGridProperty *outline = group(uiText("Image Outline"));
    root->AddSubItem(outline);
    outline->AddSubItem(color(uiText("Selected Color"), s.PrintSelectedColor, 0x32DC32, 2100));
    addRoot(grid, root);
}

void CMyPresetStylePage::AddStitchStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    const _STYLE_INFO_ &s = m_style;
    CMyPropertyGridProperty *root = group(uiText("Stitch Style"));
    CMyPropertyGridProperty *outline = group(uiText("Image Outline"));
    root->AddSubItem(outline);
    // The ids go on from the print group's 2100, since all three roots of this grid share one
    // handler.
    outline->AddSubItem(color(uiText("Selected Color"), s.StitchSelectedColor, 0x32DC32, 2200));
    outline->AddSubItem(color(uiText("Unselected Color"), s.StitchUnselectedColor, 0x5C5C5C, 2201));
    outline->AddSubItem(color(uiText("Crop Line Color"), s.StitchCropLineColor, 0x32DC32, 2202));
    addRoot(grid, root);
}

bool CMyPresetStylePage::OnDisplayStyleChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    // Edits of this grid end in the page's record: unlike the list and ribbon handlers, this one
    // calls nothing on the host.
    _STYLE_INFO_ &s = m_style;
    const CMyPropertyGridProperty &p = *property;
    // Each case must read its row by the kind the builder gave it, text, whole number or colour,
    // and store it in the field the builder showed.
    switch (int(p.GetData())) {
    case 1000: s.ViewerStyle.FontName = textOf(p); break;
    case 1001: s.ViewerStyle.FontSize = intOf(p); break;
    case 1002: s.ViewerStyle.FontColor = colorOf(p); break;
    case 1003: s.ViewerScaleBar = colorOf(p); break;
    case 1100: s.ViewerSelectedColor = colorOf(p); break;
    case 1200: s.CrossRefLineColor = colorOf(p); break;
    case 1201: s.CrossRefThickness = intOf(p); break;
    case 1202: s.CrossRefTransparency = intOf(p); break;
    case 1210: s.AllCrossRefLineColor = colorOf(p); break;
    case 1211: s.AllCrossRefThickness = intOf(p); break;
    case 1212: s.AllCrossRefTransparency = intOf(p); break;
    case 1220: s.CursorControlLineColor = colorOf(p); break;
    case 1221: s.CursorMatchedLineColor = colorOf(p); break;
    case 1222: s.CursorUnmatchedLineColor = colorOf(p); break;
    case 1223: s.CursorThickness = intOf(p); break;
    case 1224: s.CursorLength = intOf(p); break;
    case 1225: s.CursorTransparency = intOf(p); break;
    case 2000: s.PrintStyle.FontName = textOf(p); break;
    case 2001: s.PrintStyle.FontSize = intOf(p); break;
    case 2002: s.PrintStyle.FontColor = colorOf(p); break;
    case 2003: s.PrintScaleBar = colorOf(p); break;
    case 2100: s.PrintSelectedColor = colorOf(p); break;
    case 2200: s.StitchSelectedColor = colorOf(p); break;
    case 2201: s.StitchUnselectedColor = colorOf(p); break;
    case 2202: s.StitchCropLineColor = colorOf(p); break;
    // An id without a case stores nothing, yet the row still counts as handled.
    default: break;
    }
    return true;
}

// --- Ribbon style -------------------------------------------------------------------------------

void CMyPresetStylePage::AddRibbonStyleGroup(CMyPropertyGridCtrl *grid)
{
    // These rows show the configuration itself and not the page's record, so without a
    // configuration the group is left out and the ribbon grid stays empty.
    const _USER_CONFIG_DATA_ *config = configuration();
    if (!grid || !config)
        return;
    CMyPropertyGridProperty *root = group(uiText("Ribbon Style"));
    CMyPropertyGridProperty *fonts = group(uiText("Fonts"));
    root->AddSubItem(fonts);
    fonts->AddSubItem(fontName(uiText("Font Name"), config->FontName, m_fontNames, 4000));
    // The stored ratio is printed in the same one-decimal form as the choices, so that 1.5 shows
    // as "1.5" and matches an entry of the list.
    fonts->AddSubItem(options(uiText("Font Size Ratio"), QString::asprintf("%.1f", double(config->FontSizeRatio)),
                              ratioOptions(), 4001));
    CMyPropertyGridProperty *style = group(uiText("Style"));
    root->AddSubItem(style);
    style->AddSubItem(yesNo(uiText("Use Large Toolbar"), config->UseLargeToolbar != 0, 4100));
    style->AddSubItem(yesNo(uiText("Use Large Quick Access Toolbar"), config->UseLargeQuickAccessToolbar != 0, 4200));
    style->AddSubItem(yesNo(uiText("Use Large Ribbon Icon"), config->UseLargeRibbonIcon != 0, 4300));
    style->AddSubItem(yesNo(uiText("Enable Tooltips"), config->EnableTooltips != 0, 4400));
    addRoot(grid, root);
}

bool CMyPresetStylePage::OnRibbonStyleChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    _USER_CONFIG_DATA_ *config = configuration();
    // A switch asks for a restart when it differs from the page's last choice, which starts
    // "No" whatever the configuration holds.
    const auto pick = [this, property](bool &chosen) {
        // With the last choice at "No", picking "Yes" asks for a restart and is remembered;
        // picking "No" again differs once more and asks again. The request is not withdrawn when
        // the user returns to the first value.
        const bool on = isYes(*property);
        if (on != chosen)
            SetRestartRequired(true);
        chosen = on;
    };
    switch (int(property->GetData())) {
    case 4000:
        // Needs both the host and the configuration: the host sets the font, while the ratio that
        // goes with it is the one already stored.
        if (m_host && config)
            m_host->ApplyRibbonFont(textOf(*property), config->FontSizeRatio);
        // Runs whether or not the ribbon font could be set; ApplyListFont makes its own test for
        // the host.
        ApplyListFont();
        break;
    case 4001: {
        // toFloat gives 0 for text that is no number. The choices are plain one-decimal texts, so
        // a pick from the list converts.
        const float ratio = textOf(*property).toFloat();
        // Choosing the ratio already in force, 1.5 over 1.5, asks for no restart and leaves the
        // ribbon font alone.
        if (config && ratio != config->FontSizeRatio) {
            // The restart is asked for even without a host, when the new ratio itself is passed on
            // to nobody.
            SetRestartRequired(true);
            if (m_host)
                m_host->ApplyRibbonFont(config->FontName, ratio);
        }
        ApplyListFont();
        break;
    }
    case 4100:
        pick(m_bLargeToolbar);
        break;
    case 4200:
        pick(m_bLargeQuickAccessToolbar);
        // Set on every change of this row, also when the choice equals the last one and no restart
        // was asked for. It is the one configuration field this handler writes directly; the font
        // and the ratio go through the host.
        if (config)
            config->QuickAccessToolbarChanged = 1;
        break;
    case 4300:
        pick(m_bLargeRibbonIcon);
        break;
    case 4400:
        // Stored without the comparison the other switches use, so tooltips ask for no restart.
        m_bTooltips = isYes(*property);
        break;
    default:
        break;
    }
    // The sheet shows the new ribbon font at once.
    if (isVisible())
        window()->repaint();
    // As in the other handlers, an id without a case is still reported as handled.
    return true;
}
