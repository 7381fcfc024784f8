/*
 * Answers from fixed tables which style properties an annotation type shows, what each row is
 * called and which numbers it accepts. PropertiesOf turns a type into an ordered list of ids, and
 * each id leads through Find to its row in All. NameFor and RangeFor look at the exceptions for a
 * type first and use the table row only when none applies. RadiusRange stands apart because its
 * limits depend on a measured distance, and the dash style functions share one text list. Nothing
 * here changes after it is built.
 */
#include "dialogs/editors/anno_style_properties.h"

// Qt
#include <QStringList>
// std
#include <algorithm>
#include <cmath>

namespace annoprops {

namespace {

using E = Editing;
using D = DefaultColour;

// The rows shared by most text-bearing types, in display order. It is filled during static
// initialisation, so PropertiesOf must not be called from another file's static initialiser.
const std::vector<int> kStyle = {FontName, FontSize, FontColor, LineThickness, LineColor};

// Works on a copy of kStyle and appends, so the extra rows come after the five common ones: type
// 212 gives 1000, 1100, 1200, 1300, 1400, 1800.
std::vector<int> withStyle(std::initializer_list<int> more)
{
    std::vector<int> ids = kStyle;
    ids.insert(ids.end(), more);
    return ids;
}

bool inRange(int type, int first, int last)
{
    return type >= first && type <= last;
}

} // namespace

// The table is built at the first call and lives until the program ends, which keeps the pointers
// from Find valid. Lists and colours carry 0 to 0 because they have no number range; RadiusInMm
// does too, as its limits come from RadiusRange.
const std::vector<Property> &All()
{
    // language table: begin
    static const std::vector<Property> properties = {
        {FontName, "Font Name", E::ListOnly, 0, 0, D::None},
        {FontSize, "Font Size", E::SpinOnly, 6, 32, D::None},
        {FontColor, "Font Color", E::Colour, 0, 0, D::Font},
        {LineThickness, "Line Thickness", E::SpinOnly, 1, 5, D::None},
        {LineColor, "Line Color", E::Colour, 0, 0, D::Line},
        {TibialPlateauColor, "Tibial Plateau Color", E::Colour, 0, 0, D::Line},
        {TibialAxisColor, "Tibial Axis Color", E::Colour, 0, 0, D::Line},
        {ExtraColor, "Line Color", E::Colour, 0, 0, D::Extra},
        {Transparency, "Transparency", E::TypedOrSpin, 1, 90, D::None},
        {DashStyle, "Dash Style", E::ListOnly, 0, 0, D::None},
        {EnableDashStyle, "Enable Dash Style", E::ListOnly, 0, 0, D::None},
        {Orientation, "Orientation", E::TypedOrSpin, -180, 180, D::None},
        {SpacingInMm, "Spacing in mm", E::TypedOrSpin, 0, 2000, D::None},
        {RatioInPercentage, "Ratio in Percentage", E::TypedOrSpin, 10, 200, D::None},
        {SpaceInPixel, "Space in Pixel", E::TypedOrSpin, 0, 10, D::None},
        {GradeCount, "Number of Grade", E::SpinOnly, 2, 10, D::None},
        {RadiusInMm, "Radius in mm", E::TypedOrSpin, 0, 0, D::None},
        {VertebraCount, "Number of Vertebra", E::SpinOnly, 1, 30, D::None},
        {DividerCount, "Number of Divider", E::SpinOnly, 1, 20, D::None},
        {CenterLine, "Center Line", E::ListOnly, 0, 0, D::None},
        {CenterLineThickness, "Center Line Thickness", E::SpinOnly, 1, 5, D::None},
        {ExtendedLine, "Extended Line", E::ListOnly, 0, 0, D::None},
    };
    // language table: end
    return properties;
}

const Property *Find(int id)
{
    for (const Property &p : All())
        if (p.id == id)
            return &p;
    return nullptr;
}

// The exceptions must come before the table lookup, which knows nothing of types: id 1300 is
// "Point Size" for type 300 but "Line Thickness" for type 0. An unknown id gives an empty string.
QString NameFor(int id, int type)
{
    // language table: begin
    if (type == 300 && id == LineThickness)
        return QStringLiteral("Point Size");
    if (type == 300 && id == LineColor)
        return QStringLiteral("Point Color");
    // The table calls ExtraColor "Line Color", the same text as LineColor. Types 607 and 701 show
    // both rows, so without these names the two could not be told apart.
    if (type == 607 && id == ExtraColor)
        return QStringLiteral("Center Line Color");
    if (type == 701 && id == ExtraColor)
        return QStringLiteral("Guide Line Color");
    // language table: end
    const Property *p = Find(id);
    return p ? QString::fromLatin1(p->name) : QString();
}

// An unknown id gives 0 to 0, the same answer as a list or colour row, so the result does not tell
// the two apart.
std::pair<int, int> RangeFor(int id, int type)
{
    if (type == 300 && id == LineThickness)
        return {10, 30};
    const Property *p = Find(id);
    return p ? std::pair(p->minimum, p->maximum) : std::pair(0, 0);
}

std::pair<int, int> RadiusRange(double d)
{
    // A distance that is negative, infinite or not a number counts as 0 and gives {2, -2}, an
    // empty range. For d = 10 the result is {7, 28}; for d = 1 it is {2, 1}, still empty.
    if (!std::isfinite(d) || d < 0)
        d = 0;
    // Keeps 3 * d at 3e8 or less, which fits an int; converting a larger double than int can hold
    // is undefined.
    d = std::min(d, 1e8);
    return {int(std::trunc(d / 2)) + 2, int(std::trunc(3 * d)) - 2};
}

// Types with a row of their own are settled in the switch; the rest fall through to the range
// checks below. The order inside each list is the order on screen, so it matters.
std::vector<int> PropertiesOf(int type)
{
    switch (type) {
    case 0: case 1: case 6: case 8: case 9: case 301: case 601:
        return {LineThickness, LineColor};
    case 5:
        return {FontName, FontSize, FontColor};
    case 7:
        return {FontName, FontColor};
    case 10:
        return {LineThickness, LineColor, SpacingInMm};
    case 11:
        return {FontName, FontSize, FontColor, LineThickness, EnableDashStyle, DashStyle, LineColor, DividerCount};
    case 200:
        return withStyle({TibialPlateauColor, TibialAxisColor});
    case 212:
        return withStyle({VertebraCount});
    case 300:
        return {LineColor, LineThickness};
    case 355: case 356:
        return {LineThickness, DashStyle, LineColor, Transparency, Orientation, SpacingInMm};
    case 551: case 552: case 553:
        return {FontColor, LineThickness, LineColor};
    case 602: case 608:
        return withStyle({RadiusInMm});
    case 603:
        return {FontName, FontSize, FontColor, LineColor};
    case 606:
        return withStyle({GradeCount});
    case 607:
        return withStyle({CenterLine, CenterLineThickness, ExtraColor, ExtendedLine});
    case 701:
        return withStyle({ExtraColor});
    case 806:
        return withStyle({RatioInPercentage, SpaceInPixel});
    default:
        break;
    }
    if (inRange(type, 350, 354))
        return {LineThickness, LineColor};
    // These types show just the five common rows. A type matched nowhere, such as 12, gets an
    // empty list.
    const bool style = type == 2 || type == 3 || type == 4 || type == 201 || type == 210 || type == 211 || type == 213
        || type == 214 || inRange(type, 250, 254) || inRange(type, 400, 405) || type == 409 || inRange(type, 500, 505)
        || type == 550 || type == 600 || type == 604 || type == 605 || type == 609 || type == 700
        || inRange(type, 702, 708) || inRange(type, 800, 805) || inRange(type, 900, 902) || type == 950;
    return style ? kStyle : std::vector<int>();
}

// The position in this list is the style number, so reordering it changes what stored numbers mean
// in both functions below.
QStringList DashStyleTexts()
{
    return {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash Dot")};
}

QString DashStyleText(int style)
{
    const QStringList texts = DashStyleTexts();
    return style >= 0 && style < texts.size() ? texts.at(style) : texts.first();
}

// Compares whole texts, so "dash dot" gives 3 and is not mistaken for "Dash". The -1 for an
// unknown text must be checked by the caller, since DashStyleText would turn it into "Solid".
int DashStyleOf(const QString &text)
{
    const QStringList texts = DashStyleTexts();
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace annoprops
