// The style page's tool grid: its groups and what their changes do (see
// my_preset_style_page_groups.cpp for why the page spans three files).
#include "dialogs/settings/my_preset_style_page.h"

// std
#include <memory>
// Local
#include "app/process_objects.h"
#include "ui/preset_page_grid.h"
#include "dialogs/settings/style_page_properties.h"
#include "dialogs/settings/tool_style_table.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

using namespace style_property;

namespace {

// Local to this file through the unnamed namespace, so it does not clash with the helper of the
// same name beside the display groups.
QString uiText(const char *text)
{
    return Translate(QString::fromLatin1(text));
}

// The position in this list is the number stored in GridDashStyle, "Solid" as 0 up to "Dash Dot"
// as 3, so reordering the names would change the meaning of stored styles. They are shown
// untranslated, which lets the handler compare a row's text with them directly.
const QStringList &dashStyles()
{
    static const QStringList names = {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                                      QStringLiteral("Dash Dot")};
    return names;
}

// The "Default" colour offered by most colour rows of this grid; the value a row shows comes from
// the record.
constexpr COLORREF kWhite = 0xFFFFFF;

} // namespace

// Adding a row and listing its id in one step keeps the two from drifting apart. The list decides
// what a common setting reaches: a row passed with null keeps its value when the user changes the
// font or line for all tools.
void CMyPresetStylePage::addToolRow(CMyPropertyGridProperty *group, CMyPropertyGridProperty *row,
                                    std::vector<int> *ids)
{
    group->AddSubItem(row);
    // The id is read back from the row, so the number given when the row was made is the single
    // source for it.
    if (ids)
        ids->push_back(int(row->GetData()));
}

// --- Common options -------------------------------------------------------------------------------

void CMyPresetStylePage::AddCommonOptionsGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    // These rows edit the annotation defaults and not the style record, apart from the spreading
    // that the last five start in OnToolStyleChanged.
    const _ANNO_DEFAULT_DATA_ &d = m_annoDefaults;
    CMyPropertyGridProperty *root = group(uiText("Common Options"));
    CMyPropertyGridProperty *anchor = group(uiText("Anchor Point"));
    root->AddSubItem(anchor);
    anchor->AddSubItem(number(uiText("Size"), d.AnchorSize, 8, 32, 1000));
    anchor->AddSubItem(color(uiText("Color"), d.AnchorColor, 0x4B1EDC, 1001));
    anchor->AddSubItem(number(uiText("Transparency"), d.AnchorTransparency, 10, 90, 1002));
    // The row carries the shape's name and not its index; the handler finds the index again by
    // looking the text up in the same list.
    anchor->AddSubItem(options(uiText("Shape"), d.GetShapeName(), d.ShapeNames, 1003));
    CMyPropertyGridProperty *units = group(uiText("Units"));
    root->AddSubItem(units);
    units->AddSubItem(options(uiText("Length"), d.GetLengthUnitName(), d.UnitNames, 2000));
    CMyPropertyGridProperty *fonts = group(uiText("Font Settings"));
    root->AddSubItem(fonts);
    fonts->AddSubItem(yesNo(uiText("Apply All Tools"), d.ApplyAllTools != 0, 3000));
    // These five rows are deliberately kept out of the id lists by not using addToolRow. Were 3001
    // in m_fontNameIds, spreading a font name would report row 3001 as changed and start the
    // spreading over again.
    CMyPropertyGridProperty *common[] = {
        fontName(uiText("Font Name"), d.CommonFont.FontName, m_fontNames, 3001),
        number(uiText("Font Size"), d.CommonFont.FontSize, m_nMinFontSize, m_nMaxFontSize, 3002),
        color(uiText("Font Color"), d.CommonFont.FontColor, kWhite, 3003),
        number(uiText("Thickness"), d.CommonThickness, 1, 5, 3004),
        color(uiText("Line Color"), d.CommonLineColor, kWhite, 3005),
    };
    for (CMyPropertyGridProperty *row : common) {
        // Closed while "Apply All Tools" is off. The handler of row 3000 repeats this for ids 3001
        // to 3005, so a common row added here needs an id in that range.
        row->Enable(d.ApplyAllTools != 0);
        fonts->AddSubItem(row);
    }
    grid->AddProperty(root, true, true);
    SpanPresetPageGroups(*grid);
}

// --- Annotation style ---------------------------------------------------------------------------

void CMyPresetStylePage::AddAnnotationStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    _STYLE_INFO_ &s = m_style;
    CMyPropertyGridProperty *root = group(uiText("Annotation Style"));
    // Each group is attached to its parent as soon as it is made, so the whole tree hangs from the
    // root and passes to the grid with it at the end.
    const auto section = [&](const QString &label) {
        CMyPropertyGridProperty *made = group(label);
        root->AddSubItem(made);
        return made;
    };
    const auto tool = [](CMyPropertyGridProperty *parent, const QString &label) {
        CMyPropertyGridProperty *made = group(label);
        parent->AddSubItem(made);
        return made;
    };
    // A tool drawn by its line only: thickness base, colour base+1.
    const auto lineTool = [&](CMyPropertyGridProperty *parent, const QString &label, _FONT_LINE_STYLE_ &entry, int id) {
        // Takes two ids in a row, which is why neighbours are at least two apart: "Line" has 3270
        // and 3271, "Horizontal Line" 3272 and 3273. A tool added here also needs its entry in the
        // lineTools table of OnToolStyleChanged, or its edits are not stored.
        CMyPropertyGridProperty *made = tool(parent, label);
        addToolRow(made, number(uiText("Thickness"), entry.Thickness, 1, 5, id), &m_thicknessIds);
        addToolRow(made, color(uiText("Line Color"), entry.LineColor, kWhite, id + 1), &m_lineColorIds);
    };

    CMyPropertyGridProperty *indication = section(uiText("Indication"));
    CMyPropertyGridProperty *point = tool(indication, uiText("Point"));
    // The point is drawn in its line colour at its line thickness.
    addToolRow(point, color(uiText("Point Color"), s.PointStyle.LineColor, kWhite, 3250), &m_lineColorIds);
    // The size lives in the Thickness field but runs from 10 to 30, so the row is left out of
    // m_thicknessIds: a common thickness of 1 to 5 would fall below its range.
    addToolRow(point, number(uiText("Point Size"), s.PointStyle.Thickness, 10, 30, 3251), nullptr);
    lineTool(indication, uiText("Center Point"), s.CenterPointStyle, 3260);

    CMyPropertyGridProperty *lines = section(uiText("Line"));
    lineTool(lines, uiText("Line"), s.LineStyle, 3270);
    lineTool(lines, uiText("Horizontal Line"), s.HorizontalLineStyle, 3272);
    lineTool(lines, uiText("Vertical Line"), s.VerticalLineStyle, 3274);
    lineTool(lines, uiText("Extended Line"), s.ExtendedLineStyle, 3280);
    CMyPropertyGridProperty *gridLine = tool(lines, uiText("Grid Line"));
    // Built by hand and not with lineTool, because 3291 is the dash style here and the colour sits
    // at 3292. Its changes are handled by cases of their own for the same reason.
    addToolRow(gridLine, number(uiText("Thickness"), s.GridLineStyle.Thickness, 1, 5, 3290), &m_thicknessIds);
    // A stored style outside the four shows "Solid" and stays until one is chosen.
    addToolRow(gridLine, options(uiText("DashStyle"), dashStyles().value(s.GridDashStyle, dashStyles().first()),
                                 dashStyles(), 3291),
               nullptr);
    addToolRow(gridLine, color(uiText("Line Color"), s.GridLineStyle.LineColor, kWhite, 3292), &m_lineColorIds);
    // The transparency, orientation and spacing have no common counterpart and are therefore
    // listed nowhere.
    addToolRow(gridLine, number(uiText("Transparency"), s.GridLineTransparency, 1, 90, 3293), nullptr);
    addToolRow(gridLine, number(uiText("Orientation"), s.GridOrientation, -180, 180, 3294), nullptr);
    addToolRow(gridLine, number(uiText("Spacing in MM"), s.GridSpacingInMM, 1, 300, 3295), nullptr);

    CMyPropertyGridProperty *texts = section(uiText("Text"));
    CMyPropertyGridProperty *text = tool(texts, uiText("Text"));
    addToolRow(text, fontName(uiText("Font Name"), s.TextStyle.FontName, m_fontNames, 3300), &m_fontNameIds);
    addToolRow(text, number(uiText("Font Size"), s.TextStyle.FontSize, m_nMinFontSize, m_nMaxFontSize, 3301),
               &m_fontSizeIds);
    addToolRow(text, color(uiText("Font Color"), s.TextStyle.FontColor, kWhite, 3302), &m_fontColorIds);
    CMyPropertyGridProperty *mark = tool(texts, uiText("Mark"));
    // A mark has no font size row, so 3401 stays unused and a common font size does not reach
    // marks.
    addToolRow(mark, fontName(uiText("Font Name"), s.MarkStyle.FontName, m_fontNames, 3400), &m_fontNameIds);
    addToolRow(mark, color(uiText("Font Color"), s.MarkStyle.FontColor, kWhite, 3402), &m_fontColorIds);

    CMyPropertyGridProperty *basic = section(uiText("Basic"));
    lineTool(basic, uiText("Arrow"), s.ArrowStyle, 3500);
    lineTool(basic, uiText("Free Line"), s.FreeLineStyle, 3510);
    lineTool(basic, uiText("Curve Line"), s.CurveLineStyle, 3520);
    lineTool(basic, uiText("Rectangle"), s.RectStyle, 3600);
    lineTool(basic, uiText("Ellipse"), s.EllipseStyle, 3700);
    lineTool(basic, uiText("Circle"), s.CircleStyle, 3710);
    // Handed over once the tree is complete, so the grid adjusts its layout once and not for each
    // row.
    grid->AddProperty(root, true, true);
    SpanPresetPageGroups(*grid);
}

// --- Measurement, veterinary and fragment tools ---------------------------------------------------

void CMyPresetStylePage::addToolStyleGroup(CMyPropertyGridProperty *category, const ToolStyleRow &row)
{
    // The table row names a field of the style record by a pointer to member. Applied to m_style
    // it gives the same entry that OnToolStyleChanged writes, so the display and the storage of a
    // tool cannot point at different fields.
    _FONT_LINE_STYLE_ &entry = m_style.*(row.entry);
    const int b = row.baseId;
    CMyPropertyGridProperty *tool = group(uiText(row.label));
    category->AddSubItem(tool);
    // The five common rows sit at fixed distances from the base id: font name, size and colour at
    // 0 to 2, thickness at 3, line colour at 4. OnToolStyleChanged subtracts the base and switches
    // on the same distances.
    addToolRow(tool, fontName(uiText("Font Name"), entry.FontName, m_fontNames, b), &m_fontNameIds);
    addToolRow(tool, number(uiText("Font Size"), entry.FontSize, m_nMinFontSize, m_nMaxFontSize, b + 1),
               &m_fontSizeIds);
    addToolRow(tool, color(uiText("Font Color"), entry.FontColor, kWhite, b + 2), &m_fontColorIds);
    addToolRow(tool, number(uiText("Thickness"), entry.Thickness, 1, 5, b + 3), &m_thicknessIds);
    addToolRow(tool, color(uiText("Line Color"), entry.LineColor, kWhite, b + 4), &m_lineColorIds);
    // The extras follow the five and are in no id list: the common settings never reach them.
    _STYLE_INFO_ &s = m_style;
    // The extra rows use fixed ids and not base plus something, so each kind of extras suits a
    // single tool; a second one would repeat the ids and write to the same fields.
    switch (row.extras) {
    case ToolStyleRow::Extras::SpineAnalysis:
        addToolRow(tool, yesNo(uiText("Show Center Line"), s.SpineShowCenterLine != 0, 8005), nullptr);
        // Although this is a thickness from 1 to 5, it stays out of m_thicknessIds, so the centre
        // line keeps its own width when the common thickness changes.
        addToolRow(tool, number(uiText("Center Line Thickness"), s.SpineCenterLineThickness, 1, 5, 8006), nullptr);
        addToolRow(tool, color(uiText("Center Line Color"), s.SpineSubLineColor, kWhite, 8007), nullptr);
        addToolRow(tool, yesNo(uiText("Show Extended Line"), s.SpineShowExtendedLine != 0, 8008), nullptr);
        break;
    case ToolStyleRow::Extras::VertebraCount:
        addToolRow(tool, number(uiText("Number of Vertebra"), s.VertebraCount, 1, 30, 3855), nullptr);
        break;
    case ToolStyleRow::Extras::TibialPlateau:
        addToolRow(tool, color(uiText("Tibial Plateau Color"), s.TibialPlateauColor, kWhite, 3915), nullptr);
        addToolRow(tool, color(uiText("Tibial Axis Color"), s.TibialAxisColor, kWhite, 3916), nullptr);
        addToolRow(tool, yesNo(uiText("Use Circle Shape of Astragalus Bone"), s.UseCircleShape != 0, 3917), nullptr);
        break;
    case ToolStyleRow::Extras::PelvisGuideLine:
        // Shows the line colour; a change of it stores nothing (the record has no field for it).
        addToolRow(tool, color(uiText("Guide Line Color"), entry.LineColor, 0xFFFF00, 10005), nullptr);
        break;
    case ToolStyleRow::Extras::None:
        break;
    }
}

void CMyPresetStylePage::addToolStyleTree(CMyPropertyGridCtrl *grid, const QString &rootLabel,
                                          const ToolStyleRow *rows, int count)
{
    // Owned here until the grid takes it, so that an early exit leaks nothing.
    std::unique_ptr<CMyPropertyGridProperty> root(group(rootLabel));
    CMyPropertyGridProperty *category = nullptr;
    // Null until the first row, which forces a category to be made before any tool is added to
    // one.
    const char *categoryLabel = nullptr;
    for (int i = 0; i < count; ++i) {
        // Compares with the row just before and not with all earlier ones, so the rows of a
        // category must stand together in the table: the order A, A, B, A would give three groups,
        // two of them labelled A. The text is compared and not the address, so equal literals
        // match.
        if (!categoryLabel || qstrcmp(categoryLabel, rows[i].category) != 0) {
            categoryLabel = rows[i].category;
            category = group(uiText(categoryLabel));
            root->AddSubItem(category);
        }
        addToolStyleGroup(category, rows[i]);
    }
    // release() gives up ownership in the same call that hands the root to the grid; from there on
    // the grid owns it.
    grid->AddProperty(root.release(), true, true);
    SpanPresetPageGroups(*grid);
}

void CMyPresetStylePage::AddMeasurementStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    int count = 0;
    // The table function sets the count as it returns the rows, so the call must come before the
    // count is used. The veterinary and fragment builders follow the same pattern with their own
    // tables.
    const ToolStyleRow *rows = MeasurementToolStyles(&count);
    addToolStyleTree(grid, uiText("Measurement Style"), rows, count);
}

void CMyPresetStylePage::AddVeterinaryStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    int count = 0;
    const ToolStyleRow *rows = VeterinaryToolStyles(&count);
    addToolStyleTree(grid, uiText("Veterinary Measurement Style"), rows, count);
}

void CMyPresetStylePage::AddFragmentStyleGroup(CMyPropertyGridCtrl *grid)
{
    if (!grid)
        return;
    int count = 0;
    const ToolStyleRow *rows = FragmentToolStyles(&count);
    addToolStyleTree(grid, uiText("Fragment Tool Style"), rows, count);
}

// --- Changes ------------------------------------------------------------------------------------

void CMyPresetStylePage::spreadCommonValue(const std::vector<int> &ids, const QVariant &value, bool colour)
{
    // Without the grid there are no rows to carry the value, so nothing is spread.
    if (!m_wndToolGrid)
        return;
    // A copy: the walk re-enters the change handler for every tool.
    const std::vector<int> targets = ids;
    for (const int id : targets) {
        CMyPropertyGridProperty *target = m_wndToolGrid->FindItemByData(quintptr(id));
        // An id whose row is not in the grid is passed over, and the remaining tools still get the
        // value.
        if (!target)
            continue;
        if (colour) {
            // Colour rows take their value through SetColor, which the base type does not offer; a
            // listed row of another kind is skipped and keeps its value.
            auto *swatch = dynamic_cast<CMyPropertyGridColorProperty *>(target);
            if (!swatch)
                continue;
            swatch->SetColor(value.value<QColor>());
        } else {
            target->SetValue(value);
        }
        // Setting the row changes only what it shows. Reporting it sends it back through
        // OnToolStyleChanged, and that is what stores the value in the tool's style entry, just as
        // if the user had edited the row.
        m_wndToolGrid->OnPropertyChanged(target);
    }
}

bool CMyPresetStylePage::OnToolStyleChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const CMyPropertyGridProperty &p = *property;
    _STYLE_INFO_ &s = m_style;
    _ANNO_DEFAULT_DATA_ &d = m_annoDefaults;
    const int id = int(p.GetData());
    // The tool tables are asked first. An id they claim ends in this block, so the fixed ids
    // handled further down must not be claimed by a table row.
    if (const ToolStyleRow *row = FindToolStyle(id)) {
        _FONT_LINE_STYLE_ &entry = s.*(row->entry);
        // The reverse of addToolStyleGroup: an id three above the tool's base gives 3 and stores
        // the thickness.
        switch (id - row->baseId) {
        case 0: entry.FontName = textOf(p); break;
        case 1: entry.FontSize = intOf(p); break;
        case 2: entry.FontColor = colorOf(p); break;
        case 3: entry.Thickness = intOf(p); break;
        case 4: entry.LineColor = colorOf(p); break;
        default: break;
        }
        return true;
    }
    // Annotation tools drawn by their line: thickness at the even id, colour at the odd one.
    const struct {
        int id;
        _FONT_LINE_STYLE_ _STYLE_INFO_::*entry;
    } lineTools[] = {{3260, &_STYLE_INFO_::CenterPointStyle}, {3270, &_STYLE_INFO_::LineStyle},
                     {3272, &_STYLE_INFO_::HorizontalLineStyle}, {3274, &_STYLE_INFO_::VerticalLineStyle},
                     {3280, &_STYLE_INFO_::ExtendedLineStyle}, {3500, &_STYLE_INFO_::ArrowStyle},
                     {3510, &_STYLE_INFO_::FreeLineStyle}, {3520, &_STYLE_INFO_::CurveLineStyle},
                     {3600, &_STYLE_INFO_::RectStyle}, {3700, &_STYLE_INFO_::EllipseStyle},
                     {3710, &_STYLE_INFO_::CircleStyle}};
    // Id 3273 is not 3272 itself but 3272 + 1, so it stores the line colour of the horizontal
    // line. Ids that fit no entry fall through to the switch below.
    for (const auto &tool : lineTools) {
        if (id == tool.id)
            (s.*(tool.entry)).Thickness = intOf(p);
        else if (id == tool.id + 1)
            (s.*(tool.entry)).LineColor = colorOf(p);
        else
            continue;
        return true;
    }
    switch (id) {
    case 1000: d.AnchorSize = intOf(p); break;
    case 1001: d.AnchorColor = colorOf(p); break;
    case 1002: d.AnchorTransparency = intOf(p); break;
    case 1003:
        // Matched exactly; a name not in the list keeps the index.
        if (const qsizetype at = d.ShapeNames.indexOf(textOf(p)); at >= 0)
            d.AnchorShape = short(at);
        break;
    case 2000:
        // Same lookup as for the shape: the position of the name in the list is the stored unit,
        // and an unknown name leaves the unit as it was.
        if (const qsizetype at = d.UnitNames.indexOf(textOf(p)); at >= 0)
            d.LengthUnit = int(at);
        break;
    case 3000: {
        // Switching this on opens the common rows but spreads nothing by itself; the tools keep
        // their own styles until one of the common rows is changed.
        const bool on = isYes(p);
        if (m_wndToolGrid)
            for (int common = 3001; common <= 3005; ++common)
                if (CMyPropertyGridProperty *row = m_wndToolGrid->FindItemByData(quintptr(common)))
                    row->Enable(on);
        d.ApplyAllTools = on ? 1 : 0;
        break;
    }
    case 3001:
        // The tools are updated first, each through a nested call of this handler, and the common
        // value is stored after that. The nested calls do not touch row 3001, so its text is the
        // same when it is read again. ApplyAllTools is not tested here; the rows being disabled is
        // what holds the spreading back.
        spreadCommonValue(m_fontNameIds, textOf(p), false);
        d.CommonFont.FontName = textOf(p);
        break;
    case 3002:
        // A size of 14 goes to the text tool and to every tool built from the tables, since those
        // are the rows listed in m_fontSizeIds.
        spreadCommonValue(m_fontSizeIds, intOf(p), false);
        d.CommonFont.FontSize = intOf(p);
        break;
    case 3003:
        // The record keeps colours as COLORREF numbers while a colour row takes a QColor, so the
        // value is converted before it is spread and stored unconverted below.
        spreadCommonValue(m_fontColorIds, platform::colorFromRef(colorOf(p)), true);
        d.CommonFont.FontColor = colorOf(p);
        break;
    case 3004:
        // Reaches the line tools, the grid line and the table tools, but not the point size or the
        // centre line thickness, which are listed nowhere.
        spreadCommonValue(m_thicknessIds, intOf(p), false);
        d.CommonThickness = intOf(p);
        break;
    case 3005:
        spreadCommonValue(m_lineColorIds, platform::colorFromRef(colorOf(p)), true);
        d.CommonLineColor = colorOf(p);
        break;
    case 3250: s.PointStyle.LineColor = colorOf(p); break;
    case 3251: s.PointStyle.Thickness = intOf(p); break;
    case 3290: s.GridLineStyle.Thickness = intOf(p); break;
    case 3291: {
        // Text that matches none of the names stores 0, "Solid". Case does not matter: "dash dot"
        // gives 3.
        int dash = 0;
        for (int i = 0; i < dashStyles().size(); ++i)
            if (textOf(p).compare(dashStyles()[i], Qt::CaseInsensitive) == 0) {
                dash = i;
                break;
            }
        s.GridDashStyle = dash;
        break;
    }
    case 3292: s.GridLineStyle.LineColor = colorOf(p); break;
    case 3293: s.GridLineTransparency = intOf(p); break;
    case 3294: s.GridOrientation = intOf(p); break;
    case 3295: s.GridSpacingInMM = intOf(p); break;
    case 3300: s.TextStyle.FontName = textOf(p); break;
    case 3301: s.TextStyle.FontSize = intOf(p); break;
    case 3302: s.TextStyle.FontColor = colorOf(p); break;
    case 3400: s.MarkStyle.FontName = textOf(p); break;
    // There is no case for 3401 because the mark tool has no font size row.
    case 3402: s.MarkStyle.FontColor = colorOf(p); break;
    // From here on come the extra rows of single tools, with the fixed ids given to them in
    // addToolStyleGroup; the two places must be changed together.
    case 3855: s.VertebraCount = intOf(p); break;
    case 3915: s.TibialPlateauColor = colorOf(p); break;
    case 3916: s.TibialAxisColor = colorOf(p); break;
    // The switches are stored as 1 or 0, and the builders test them against 0.
    case 3917: s.UseCircleShape = isYes(p) ? 1 : 0; break;
    case 8005: s.SpineShowCenterLine = isYes(p) ? 1 : 0; break;
    case 8006: s.SpineCenterLineThickness = intOf(p); break;
    case 8007: s.SpineSubLineColor = colorOf(p); break;
    case 8008: s.SpineShowExtendedLine = isYes(p) ? 1 : 0; break;
    default: break; // 10005 "Guide Line Color" among them: nothing to store
    }
    // Any row below a root counts as handled, so the changed flag is set even where nothing was
    // stored.
    return true;
}
