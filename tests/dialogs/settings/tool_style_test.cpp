// The style page's tool grid: the id lists the groups fill, which field each id writes, the
// extras, and the common font and line settings spread over every tool.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "style_page_fixture.h"
#include "ui/my_property_grid_ctrl.h"

using namespace settings_test;

namespace {

// Checks the tool grid, whose groups fill five lists of row ids while they are built: faces,
// sizes, font colours, thicknesses and line colours. With "Apply All Tools" on, a change in one of
// the common rows 3001 to 3005 is spread over the rows in the matching list, so an id in the wrong
// list would overwrite a setting that should stay. The first test therefore fixes what the lists
// hold, and the later ones follow single rows and then the common rows into the page's records.
// The small helpers here only inspect id lists and the tree.
std::vector<int> front(const std::vector<int> &ids, std::size_t n)
{
    return std::vector<int>(ids.begin(), ids.begin() + std::min(n, ids.size()));
}

bool contains(const std::vector<int> &ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Walks the tree from the given item down and adds to the caller's count, so one counter can run
// over several top-level groups and has to start at 0. Rows that are not groups are passed over.
// The cast relies on the grid's tree holding nothing but its own property rows.
void allGroupsOpen(QTreeWidgetItem *item, int &closed)
{
    if (static_cast<CMyPropertyGridProperty *>(item)->IsGroup() && !item->isExpanded())
        ++closed;
    for (int i = 0; i < item->childCount(); ++i)
        allGroupsOpen(item->child(i), closed);
}

} // namespace

TEST(ToolStyleGroups, TheIdListsHoldEveryToolRowInBuildOrder)
{
    Environment env;
    ShownStylePage s;
    const CMyPresetStylePage &p = s.page;
    // 61 tool groups of five, plus the annotation group's own.
    EXPECT_EQ(p.GetFontNameIds().size(), 63u);
    // One fewer than the faces and font colours, because the group at 3400 has a face and a colour
    // row but no size: 3400 and 3402 appear in their lists, and 3401 is in none.
    EXPECT_EQ(p.GetFontSizeIds().size(), 62u);
    EXPECT_EQ(p.GetFontColorIds().size(), 63u);
    // The 61 tool groups give 61 of these, and the other 12 come from the annotation group. The
    // line colours have 13 more than 61 in the same way.
    EXPECT_EQ(p.GetThicknessIds().size(), 73u);
    EXPECT_EQ(p.GetLineColorIds().size(), 74u);
    EXPECT_EQ(front(p.GetFontNameIds(), 3), std::vector<int>({3300, 3400, 6000}));
    EXPECT_EQ(front(p.GetFontSizeIds(), 2), std::vector<int>({3301, 6001}));
    EXPECT_EQ(front(p.GetFontColorIds(), 3), std::vector<int>({3302, 3402, 6002}));
    EXPECT_EQ(front(p.GetThicknessIds(), 7), std::vector<int>({3260, 3270, 3272, 3274, 3280, 3290, 3500}));
    EXPECT_EQ(front(p.GetLineColorIds(), 2), std::vector<int>({3250, 3261}));
    // These ids must stay out of all five lists. Otherwise a common setting would also write into
    // rows such as 3855, a count, or 8005, a switch.
    for (const auto *ids : {&p.GetFontNameIds(), &p.GetFontSizeIds(), &p.GetFontColorIds(), &p.GetThicknessIds(),
                            &p.GetLineColorIds()})
        for (int id : {1000, 1001, 1002, 1003, 2000, 3000, 3001, 3005, 3251, 3291, 3855, 8005, 8006, 8007, 8008, 10005})
            EXPECT_FALSE(contains(*ids, id)) << id;
    EXPECT_EQ(s.names(p.ToolGrid()), QStringList({"Common Options", "Annotation Style", "Measurement Style",
                                                   "Veterinary Measurement Style", "Fragment Tool Style"}));
    CMyPropertyGridProperty *measurement = p.ToolGrid()->GetProperty(2);
    EXPECT_EQ(s.names(p.ToolGrid(), measurement),
              QStringList({"Common Angle", "Difference", "Spine", "Knee", "Hip", "Foot", "Special"}));
    // Every group is open when first shown; "Hip" runs 10000 … 10300, then 11000 … 11300.
    int closed = 0;
    for (int i = 0; i < p.ToolGrid()->GetPropertyCount(); ++i)
        allGroupsOpen(p.ToolGrid()->GetProperty(i), closed);
    EXPECT_EQ(closed, 0);
    keepScreenshot(s.page.ToolGrid(), "62-tool-grid.png");
    CMyPropertyGridProperty *hip = measurement->GetSubItem(4);
    std::vector<int> bases;
    // A group carries no id that is used here, so the first row inside it stands for the group's
    // base number.
    for (int i = 0; i < hip->GetSubItemsCount(); ++i)
        bases.push_back(int(hip->GetSubItem(i)->GetSubItem(0)->GetData()));
    EXPECT_EQ(bases, std::vector<int>({10000, 10100, 10200, 10300, 11000, 11100, 11200, 11300}));
    EXPECT_EQ(s.names(p.ToolGrid(), measurement->GetSubItem(1)).mid(5, 2),
              QStringList({"4 Points Ratio", "3 Points Ratio"}));
    EXPECT_EQ(s.names(p.ToolGrid(), measurement->GetSubItem(2)).mid(1, 1), QStringList({"George's Line"}));
    // The extras are in no list and show the record: fresh defaults, some below their spins.
    const struct {
        int id;
        const char *shown;
    } fresh[] = {{3855, "5"}, {8005, "Yes"}, {8006, "2"}, {8007, "255,255,255"}, {8008, "No"},
                 {3917, "No"},  {3251, "2"},   {3000, "No"}, {3291, "Solid"}};
    for (const auto &f : fresh)
        EXPECT_EQ(s.row(p.ToolGrid(), f.id)->FormatProperty(), QString::fromLatin1(f.shown)) << f.id;
    // The common rows are disabled on a fresh page because 3000 starts at "No".
    for (int id = 3001; id <= 3005; ++id)
        EXPECT_FALSE(s.row(p.ToolGrid(), id)->IsEnabled()) << id;
    // The stored 2 is below the spin's lowest value of 10 and is still shown as 2. Building the
    // row does not raise it.
    EXPECT_EQ(s.row(p.ToolGrid(), 3251)->GetSpinMin(), 10);
}

TEST(ToolStyleGroups, EachIdWritesItsOwnField)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.ToolGrid();
    const struct {
        int id;
        QVariant value;
        // Returning a QVariant lets text, numbers and colours go through the same loop.
        std::function<QVariant(const _STYLE_INFO_ &)> field;
    } cases[] = {
        {7400, QStringLiteral("Liberation Serif"), [](const _STYLE_INFO_ &st) { return QVariant(st.FourPointsRatioStyle.FontName); }},
        {8304, QColor(1, 2, 3), [](const _STYLE_INFO_ &st) { return QVariant(st.CobbAngleStyle.LineColor); }},
        {8400, QStringLiteral("DejaVu Sans"), [](const _STYLE_INFO_ &st) { return QVariant(st.SpineCurveStyle.FontName); }},
        {10201, 17, [](const _STYLE_INFO_ &st) { return QVariant(st.AcetabularAngleStyle.FontSize); }},
        {12110, QStringLiteral("DejaVu Sans"), [](const _STYLE_INFO_ &st) { return QVariant(st.HalluxValgusInterphalangeusAngleStyle.FontName); }},
        {14303, 4, [](const _STYLE_INFO_ &st) { return QVariant(st.FreeDrawFragmentStyle.Thickness); }},
        {3855, 12, [](const _STYLE_INFO_ &st) { return QVariant(st.VertebraCount); }},
        {8006, 4, [](const _STYLE_INFO_ &st) { return QVariant(st.SpineCenterLineThickness); }},
        {3294, -45, [](const _STYLE_INFO_ &st) { return QVariant(st.GridOrientation); }},
        {3916, QColor(9, 8, 7), [](const _STYLE_INFO_ &st) { return QVariant(st.TibialAxisColor); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // A copy from before the change, used at the end of the loop to prove that the field
        // really moved. Without it, a test value equal to the default would pass even if nothing
        // had been written.
        _STYLE_INFO_ expected = s.page.GetStyle();
        CMyPropertyGridProperty *row = s.row(grid, c.id);
        ASSERT_NE(row, nullptr);
        row->SetValue(c.value);
        grid->OnPropertyChanged(row);
        const QVariant stored = c.field(s.page.GetStyle());
        // The record holds colours as plain numbers with red in the low byte, so a QColor has to
        // be converted before it can be compared. QColor(9, 8, 7) is stored as 0x070809.
        if (c.value.typeId() == QMetaType::QColor)
            EXPECT_EQ(stored.toUInt(), platform::refFromColor(c.value.value<QColor>()));
        else
            EXPECT_EQ(stored, c.value);
        EXPECT_NE(c.field(expected), stored) << "the field was another before";
    }
    // The dash style by text, ignoring case; an unknown text is "Solid".
    for (const auto &[text, dash] : {std::pair {"Dash Dot", 3}, std::pair {"dash dot", 3}, std::pair {"Dot", 2},
                                     std::pair {"Dotted", 0}}) {
        CMyPropertyGridProperty *row = s.row(grid, 3291);
        row->SetValue(QString::fromLatin1(text));
        grid->OnPropertyChanged(row);
        EXPECT_EQ(s.page.GetStyle().GridDashStyle, dash) << text;
    }
    // Through the user's path: a pick of the list.
    ASSERT_TRUE(s.pick(grid, 3291, QStringLiteral("Dash")));
    EXPECT_EQ(s.page.GetStyle().GridDashStyle, 1);
    // Display id 1000 is the viewer face, tool id 1000 the anchor size: neither touches the other.
    ASSERT_TRUE(s.pick(s.page.DisplayGrid(), 1000, QStringLiteral("Liberation Serif")));
    EXPECT_EQ(s.page.GetAnnoDefaults().AnchorSize, 24);
    ASSERT_TRUE(s.pick(grid, 1000, QStringLiteral("30")));
    EXPECT_EQ(s.page.GetAnnoDefaults().AnchorSize, 30);
    EXPECT_EQ(s.page.GetStyle().ViewerStyle.FontName, QStringLiteral("Liberation Serif"));
}

TEST(ToolStyleGroups, ADefaultColourIsTheRowsOwnAndTheGuideLineStoresNothing)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.ToolGrid();
    // Each row first gets another colour, so that "Default" has something to change back.
    for (int id : {6002, 10004, 3250, 3916, 8007}) {
        SCOPED_TRACE(id);
        CMyPropertyGridProperty *row = s.row(grid, id);
        row->SetValue(QColor(1, 2, 3));
        grid->OnPropertyChanged(row);
        ASSERT_TRUE(s.pick(grid, id, QStringLiteral("Default")));
    }
    const _STYLE_INFO_ &st = s.page.GetStyle();
    EXPECT_EQ(st.AngleStyle.FontColor, 0xFFFFFFu);
    EXPECT_EQ(st.PelvisAnalysisStyle.LineColor, 0xFFFFFFu);
    EXPECT_EQ(st.PointStyle.LineColor, 0xFFFFFFu);
    EXPECT_EQ(st.TibialAxisColor, 0xFFFFFFu);
    EXPECT_EQ(st.SpineSubLineColor, 0xFFFFFFu);
    // "Guide Line Color": shows the pelvis line colour, offers 0xFFFF00, stores nothing.
    auto *guide = dynamic_cast<CMyPropertyGridColorProperty *>(s.row(grid, 10005));
    ASSERT_NE(guide, nullptr);
    // The offered 0xFFFF00 has red in its low byte, which makes it red 0, green 255 and blue 255.
    EXPECT_EQ(guide->GetAutomaticColor(), QColor(0, 255, 255));
    // A second page, because the loop has already changed the first one and its record is not
    // suited to a comparison with fresh defaults.
    ShownStylePage t;
    ASSERT_TRUE(t.pick(t.page.ToolGrid(), 10005, QStringLiteral("Default")));
    EXPECT_EQ(t.page.GetStyle(), _STYLE_INFO_());
    // The page counts as modified although no field has changed, so this flag alone does not prove
    // a difference in the record.
    EXPECT_TRUE(t.page.IsModified());
}

TEST(CommonOptions, ApplyAllToolsSpreadsOverTheListedRowsOnly)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.ToolGrid();
    ASSERT_TRUE(s.pick(grid, 3000, QStringLiteral("Yes")));
    for (int id = 3001; id <= 3005; ++id)
        EXPECT_TRUE(s.row(grid, id)->IsEnabled()) << id;
    EXPECT_EQ(s.page.GetStyle(), _STYLE_INFO_()) << "switching it on touches no tool";
    EXPECT_EQ(s.page.GetAnnoDefaults().ApplyAllTools, 1);

    ASSERT_TRUE(s.pick(grid, 3004, QStringLiteral("3")));
    // The rows themselves have to take the new number as well as the record, or the grid would go
    // on showing the old thickness.
    for (int id : s.page.GetThicknessIds())
        EXPECT_EQ(s.row(grid, id)->GetValue().toInt(), 3) << id;
    // This refers to the page's own record and is not a copy, so the checks further down see the
    // changes made after this line.
    const _STYLE_INFO_ &st = s.page.GetStyle();
    EXPECT_EQ(st.AngleStyle.Thickness, 3);
    EXPECT_EQ(st.GridLineStyle.Thickness, 3);
    EXPECT_EQ(st.FreeDrawFragmentStyle.Thickness, 3);
    EXPECT_EQ(st.NorbergAngleStyle.Thickness, 3);
    EXPECT_EQ(st.VertebraCount, 5);
    EXPECT_EQ(st.PointStyle.Thickness, 2) << "Point Size is in no list";
    EXPECT_EQ(st.SpineCenterLineThickness, 2);
    EXPECT_EQ(s.page.GetAnnoDefaults().CommonThickness, 3);
    EXPECT_TRUE(s.page.IsModified());

    // A line colour, then "Default": every listed line colour white, the extras as they were.
    CMyPropertyGridProperty *line = s.row(grid, 3005);
    line->SetValue(QColor(10, 20, 30));
    grid->OnPropertyChanged(line);
    // QColor(10, 20, 30) has red in the low byte: 30 is 0x1E, 20 is 0x14 and 10 is 0x0A.
    EXPECT_EQ(st.PointStyle.LineColor, 0x1E140Au);
    EXPECT_EQ(st.LimbDeformityAnalysisStyle.LineColor, 0x1E140Au);
    ASSERT_TRUE(s.pick(grid, 3005, QStringLiteral("Default")));
    // For the common row "Default" means white, and the tool rows receive it as an ordinary
    // colour. They show the numbers and not the word "Default", and they lose the default colours
    // of their own.
    for (int id : s.page.GetLineColorIds())
        EXPECT_EQ(s.row(grid, id)->FormatProperty(), QStringLiteral("255,255,255")) << id;
    EXPECT_EQ(st.PointStyle.LineColor, 0xFFFFFFu);
    EXPECT_EQ(st.CobbAngleStyle.LineColor, 0xFFFFFFu);
    EXPECT_EQ(s.page.GetAnnoDefaults().CommonLineColor, 0xFFFFFFu);
    EXPECT_EQ(s.row(grid, 10005)->FormatProperty(), QStringLiteral("255,255,255")) << "the guide line as built";
    EXPECT_EQ(st.SpineSubLineColor, 0xFFFFFFu);

    // A font size: "Text" takes it, "Mark" has no size row.
    ASSERT_TRUE(s.pick(grid, 3002, QStringLiteral("9")));
    EXPECT_EQ(st.TextStyle.FontSize, 9);
    // With no row in the size list, this size keeps its starting 6 while the others go to 9.
    EXPECT_EQ(st.MarkStyle.FontSize, 6);
    EXPECT_EQ(st.HeadShaftAngleStyle.FontSize, 9);
    ASSERT_TRUE(s.pick(grid, 3001, QStringLiteral("Liberation Serif")));
    // The face does reach this tool, since its face row is listed even though it has no size row.
    EXPECT_EQ(st.MarkStyle.FontName, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(st.LineFragmentStyle.FontName, QStringLiteral("Liberation Serif"));

    // Off again: the rows are disabled.
    ASSERT_TRUE(s.pick(grid, 3000, QStringLiteral("No")));
    for (int id = 3001; id <= 3005; ++id)
        EXPECT_FALSE(s.row(grid, id)->IsEnabled()) << id;
}

TEST(CommonOptions, AnchorShapeUnitAndColour)
{
    Environment env;
    ShownStylePage s;
    CMyPropertyGridCtrl *grid = s.page.ToolGrid();
    EXPECT_EQ(optionsOf(s.row(grid, 1003)), QStringList({"Rectangle", "Circle"}));
    EXPECT_EQ(s.row(grid, 1003)->GetValue().toString(), QStringLiteral("Circle"));
    ASSERT_TRUE(s.pick(grid, 1003, QStringLiteral("Rectangle")));
    // The stored number is the position in the option list, so the order "Rectangle", "Circle"
    // must not be changed.
    EXPECT_EQ(s.page.GetAnnoDefaults().AnchorShape, 0);
    ASSERT_TRUE(s.pick(grid, 1003, QStringLiteral("Circle")));
    EXPECT_EQ(s.page.GetAnnoDefaults().AnchorShape, 1);
    ASSERT_TRUE(s.pick(grid, 2000, QStringLiteral("Inch (in)")));
    EXPECT_EQ(s.page.GetAnnoDefaults().LengthUnit, 2);
    // Matched exactly: another case keeps the index.
    CMyPropertyGridProperty *unit = s.row(grid, 2000);
    unit->SetValue(QStringLiteral("inch (in)"));
    grid->OnPropertyChanged(unit);
    // A text that matches no unit leaves the stored index alone. The kept 2 shows this, as a fall
    // back to the first unit would give 0. The grid's dash style behaves differently: there an
    // unknown text stores 0.
    EXPECT_EQ(s.page.GetAnnoDefaults().LengthUnit, 2);
    unit->SetValue(QStringLiteral("Millimetre (mm)"));
    grid->OnPropertyChanged(unit);
    EXPECT_EQ(s.page.GetAnnoDefaults().LengthUnit, 0);
    unit->SetValue(QStringLiteral("Furlong"));
    grid->OnPropertyChanged(unit);
    EXPECT_EQ(s.page.GetAnnoDefaults().LengthUnit, 0);
    CMyPropertyGridProperty *colour = s.row(grid, 1001);
    // Another colour comes first, so that picking "Default" is a change and writes the row's own
    // 220,30,75.
    colour->SetValue(QColor(1, 1, 1));
    grid->OnPropertyChanged(colour);
    ASSERT_TRUE(s.pick(grid, 1001, QStringLiteral("Default")));
    EXPECT_EQ(s.page.GetAnnoDefaults().AnchorColor, 0x4B1EDCu);
    EXPECT_EQ(s.page.GetStyle(), _STYLE_INFO_()) << "common options touch no tool while Apply All Tools is No";
}
