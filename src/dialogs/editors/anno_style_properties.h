#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <utility>
#include <vector>

// The style properties the annotation property dialog offers: what each one is, and which
// ones each annotation type shows, in the order shown. Pure; names are the English texts the
// dialog translates.
namespace annoprops {

enum PropertyId : int {
    FontName = 1000,
    FontSize = 1100,
    FontColor = 1200,
    LineThickness = 1300,
    LineColor = 1400,
    TibialPlateauColor = 1410,
    TibialAxisColor = 1420,
    ExtraColor = 1450,
    Transparency = 1460,
    DashStyle = 1470,
    EnableDashStyle = 1472,
    Orientation = 1480,
    SpacingInMm = 1500,
    RatioInPercentage = 1510,
    SpaceInPixel = 1520,
    GradeCount = 1600,
    RadiusInMm = 1700,
    VertebraCount = 1800,
    DividerCount = 1900,
    CenterLine = 2000,
    CenterLineThickness = 2100,
    ExtendedLine = 2200,
};

enum class Editing {
    Colour,      // a colour with "Other..." and "Default"
    ListOnly,    // picked from the options, not typed
    SpinOnly,    // stepped with the spin control, not typed
    TypedOrSpin, // typed or stepped
};

// Which colour "Default" brings back: the annotation's at opening.
enum class DefaultColour { None, Font, Line, Extra };

struct Property {
    int id = 0;
    const char *name = "";
    Editing editing = Editing::TypedOrSpin;
    int minimum = 0, maximum = 0; // the spin range of numbers
    DefaultColour defaults = DefaultColour::None;
};

// The 22 properties by id; null for another id.
const Property *Find(int id);
const std::vector<Property> &All();
// The name shown for a type: "Point Size" and "Point Color" for points (300), "Center Line
// Color" (607) and "Guide Line Color" (701) for the extra colour.
QString NameFor(int id, int type);
// The spin range for a type: a point's size is 10 to 30.
std::pair<int, int> RangeFor(int id, int type);
// The radius in millimetres a curve takes for the distance d between its first two points:
// trunc(d / 2) + 2 to trunc(3 d) - 2 (empty, minimum above maximum, for a short d).
std::pair<int, int> RadiusRange(double d);
// The properties of a type in the order shown; empty for a type in no row.
std::vector<int> PropertiesOf(int type);
// "Solid", "Dash", "Dot", "Dash Dot" for 0 to 3; "Solid" for any other style.
QString DashStyleText(int style);
// The style of one of those texts in any case; -1 for another text.
int DashStyleOf(const QString &text);
QStringList DashStyleTexts();

} // namespace annoprops
