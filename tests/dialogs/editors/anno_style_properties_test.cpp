// The style properties by annotation type: a table over every row of the dialog's catalogue.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Local
#include "dialogs/editors/anno_style_properties.h"

using namespace annoprops;

namespace {

QStringList namesOf(int type)
{
    // The name is asked for by id and type together, since one property can be named differently
    // from type to type, such as a point size in place of a line thickness.
    QStringList names;
    for (const int id : PropertiesOf(type))
        names << NameFor(id, type);
    return names;
}

} // namespace

TEST(AnnoStyleProperties, EveryRowOfTheTypeTable)
{
    // The lists are compared in order, so moving a row in the dialog's catalogue fails here just
    // as a missing one does.
    const QStringList style = {"Font Name", "Font Size", "Font Color", "Line Thickness", "Line Color"};
    const QStringList lines = {"Line Thickness", "Line Color"};
    const struct {
        std::vector<int> types;
        QStringList names;
    } rows[] = {
        {{0, 1, 6, 8, 9, 301, 350, 351, 352, 353, 354, 601}, lines},
        {{2, 3, 4, 201, 210, 211, 213, 214, 250, 254, 400, 405, 409, 500, 505, 550, 600, 604, 605, 609, 700, 702, 708,
          800, 805, 900, 902, 950},
         style},
        {{5}, {"Font Name", "Font Size", "Font Color"}},
        {{7}, {"Font Name", "Font Color"}},
        {{10}, {"Line Thickness", "Line Color", "Spacing in mm"}},
        {{11},
         {"Font Name", "Font Size", "Font Color", "Line Thickness", "Enable Dash Style", "Dash Style", "Line Color",
          "Number of Divider"}},
        {{200}, style + QStringList({"Tibial Plateau Color", "Tibial Axis Color"})},
        {{212}, style + QStringList({"Number of Vertebra"})},
        {{300}, {"Point Color", "Point Size"}},
        {{355, 356}, {"Line Thickness", "Dash Style", "Line Color", "Transparency", "Orientation", "Spacing in mm"}},
        {{551, 552, 553}, {"Font Color", "Line Thickness", "Line Color"}},
        {{602, 608}, style + QStringList({"Radius in mm"})},
        {{603}, {"Font Name", "Font Size", "Font Color", "Line Color"}},
        {{606}, style + QStringList({"Number of Grade"})},
        {{607}, style + QStringList({"Center Line", "Center Line Thickness", "Center Line Color", "Extended Line"})},
        {{701}, style + QStringList({"Guide Line Color"})},
        {{806}, style + QStringList({"Ratio in Percentage", "Space in Pixel"})},
        {{100, 101, 102, 103, 406, 407, 408, 12, 999, -1}, {}},
    };
    for (const auto &row : rows) {
        for (const int type : row.types) {
            // Puts the type number into a failure message, as many types share one row of the
            // table.
            SCOPED_TRACE(type);
            // Types without style rows, and numbers such as 999 and -1, must give an empty list.
            EXPECT_EQ(namesOf(type), row.names);
        }
    }
}

TEST(AnnoStyleProperties, RangesEditingAndDefaults)
{
    // Pins the size of the catalogue, so adding a property makes this test fail until the number
    // is raised.
    ASSERT_EQ(All().size(), 22u);
    // Each case names a type because a range can depend on it: the line thickness runs from 1 to 5
    // for type 2 but from 10 to 30 for type 300.
    const struct {
        int id, type;
        int minimum, maximum;
        Editing editing;
    } cases[] = {
        {FontSize, 2, 6, 32, Editing::SpinOnly},
        {LineThickness, 2, 1, 5, Editing::SpinOnly},
        {LineThickness, 300, 10, 30, Editing::SpinOnly},
        {Transparency, 355, 1, 90, Editing::TypedOrSpin},
        {Orientation, 355, -180, 180, Editing::TypedOrSpin},
        {SpacingInMm, 10, 0, 2000, Editing::TypedOrSpin},
        {RatioInPercentage, 806, 10, 200, Editing::TypedOrSpin},
        {SpaceInPixel, 806, 0, 10, Editing::TypedOrSpin},
        {GradeCount, 606, 2, 10, Editing::SpinOnly},
        {VertebraCount, 212, 1, 30, Editing::SpinOnly},
        {DividerCount, 11, 1, 20, Editing::SpinOnly},
        {CenterLineThickness, 607, 1, 5, Editing::SpinOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Both ends belong to the range: a spin row can rest on its minimum and its maximum.
        EXPECT_EQ(RangeFor(c.id, c.type), std::pair(c.minimum, c.maximum));
        EXPECT_EQ(Find(c.id)->editing, c.editing);
    }
    for (const int id : {FontName, DashStyle, EnableDashStyle, CenterLine, ExtendedLine})
        EXPECT_EQ(Find(id)->editing, Editing::ListOnly) << id;
    EXPECT_EQ(Find(FontColor)->defaults, DefaultColour::Font);
    EXPECT_EQ(Find(LineColor)->defaults, DefaultColour::Line);
    EXPECT_EQ(Find(TibialPlateauColor)->defaults, DefaultColour::Line);
    EXPECT_EQ(Find(ExtraColor)->defaults, DefaultColour::Extra);
    // A radius from the first two points: d = 40 gives 20 + 2 to 120 - 2; 25.9 gives 14 to 75.
    EXPECT_EQ(RadiusRange(40), std::pair(22, 118));
    // 25.9 / 2 + 2 is 14.95 and 3 * 25.9 - 2 is 75.7; both ends lose their fraction.
    EXPECT_EQ(RadiusRange(25.9), std::pair(14, 75));
    // A minimum above the maximum stands for "no radius", and a distance that is not a number must
    // give the very same pair.
    const auto empty = RadiusRange(0);
    EXPECT_GT(empty.first, empty.second); // coinciding points: no radius
    EXPECT_EQ(RadiusRange(std::nan("")), empty);
    // Dash styles both ways.
    EXPECT_EQ(DashStyleText(3), QStringLiteral("Dash Dot"));
    // A number outside the known styles reads as "Solid", so a caller gets a usable text for it.
    EXPECT_EQ(DashStyleText(7), QStringLiteral("Solid"));
    // Letter case is ignored on the way back. An unknown text gives -1 and not the number of
    // "Solid", so the caller can tell it from a real choice.
    EXPECT_EQ(DashStyleOf(QStringLiteral("dash dot")), 3);
    EXPECT_EQ(DashStyleOf(QStringLiteral("Dotted")), -1);
}
