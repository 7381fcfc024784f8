/*
 * Holds the appearance settings as two plain value types: one for lists, viewer, print, stitching
 * and the annotation tools, the other for anchor points, the length unit and the common font. Each
 * constructor runs Reset(), so the initializers beside the fields matter only until then and the
 * working defaults are those Reset() assigns. Fields are public and nothing checks them on
 * writing. Code that handles all tools alike goes through ToolStyles() instead of naming fields,
 * and the defaulted comparisons tell whether two sets of settings differ.
 */
#pragma once

#include "app/font_style.h"

#include <QString>
#include <QStringList>

#include <vector>

// Fonts, colours and line styles of the lists, the viewer, print, stitching and every annotation
// tool. Members that the style file fills are named after its sections and keys.
struct _STYLE_INFO_ {
    float ScaleValue = 1.0f;
    int UseRibbonStyle = 0;
    // Colours are COLORREF values, 0x00BBGGRR, so the hex digits read blue, green, red from left
    // to right.
    COLORREF ListSelectedColor = 0x4B1EDC;

    // Reset() gives these five list fonts a name and a size only; their other members are not
    // touched by it.
    _FONT_STYLE_ StudyListStyle;
    _FONT_STYLE_ SeriesListStyle;
    _FONT_STYLE_ QueryListStyle;
    _FONT_STYLE_ QueueListStyle;
    _FONT_STYLE_ DirListStyle;

    _FONT_STYLE_ ViewerStyle;
    // The zeros here and below are placeholders that keep the fields defined until the
    // constructor's Reset() runs; this one, for instance, becomes 0xA0A0A0.
    COLORREF ViewerScaleBar = 0;
    COLORREF ViewerSelectedColor = 0;
    COLORREF ViewerSecondOutlineColor = 0;
    int ViewerOutlineWord = 0;
    COLORREF CrossRefLineColor = 0;
    int CrossRefThickness = 0;
    int CrossRefTransparency = 0;
    COLORREF AllCrossRefLineColor = 0;
    int AllCrossRefThickness = 0;
    int AllCrossRefTransparency = 0;
    COLORREF CursorControlLineColor = 0;
    COLORREF CursorMatchedLineColor = 0;
    COLORREF CursorUnmatchedLineColor = 0;
    int CursorThickness = 0;
    int CursorLength = 0;
    int CursorTransparency = 0;

    // Separate from the viewer's fields though the defaults agree, so printed output can be styled
    // without changing the screen.
    _FONT_STYLE_ PrintStyle;
    COLORREF PrintScaleBar = 0;
    COLORREF PrintSelectedColor = 0;
    COLORREF PrintSecondOutlineColor = 0;
    int PrintOutlineWord = 0;
    COLORREF StitchSelectedColor = 0;
    COLORREF StitchUnselectedColor = 0;
    COLORREF StitchCropLineColor = 0;

    // From here on, each tool has one entry of this type, and a new one must also be listed in
    // ToolStyles(), or Reset() and other loops over the tools pass it by. Settings that only one
    // tool needs stand next to its entry as plain fields; ToolStyles() does not return those, so
    // code that copies or stores tools through it must handle them by name.
    _FONT_LINE_STYLE_ DistanceStyle;
    _FONT_LINE_STYLE_ AngleStyle;
    _FONT_LINE_STYLE_ CobbAngleStyle;
    _FONT_LINE_STYLE_ TextStyle;
    _FONT_LINE_STYLE_ MarkStyle;
    int UseMarkBackground = 0;
    _FONT_LINE_STYLE_ ArrowStyle;
    _FONT_LINE_STYLE_ RectStyle;
    _FONT_LINE_STYLE_ EllipseStyle;
    _FONT_LINE_STYLE_ FreeLineStyle;
    _FONT_LINE_STYLE_ CurveLineStyle;
    _FONT_LINE_STYLE_ CircleStyle;
    _FONT_LINE_STYLE_ ExtendedDistStyle;
    _FONT_LINE_STYLE_ PointStyle;
    _FONT_LINE_STYLE_ CenterPointStyle;
    _FONT_LINE_STYLE_ LineStyle;
    _FONT_LINE_STYLE_ HorizontalLineStyle;
    _FONT_LINE_STYLE_ VerticalLineStyle;
    _FONT_LINE_STYLE_ ExtendedLineStyle;
    _FONT_LINE_STYLE_ ConjunctiveLineStyle;
    _FONT_LINE_STYLE_ GridLineStyle;
    int GridDashStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot
    // This and the other grid settings are reset to nonzero values only where Reset() says so:
    // transparency 1 and spacing 10, while dash style and orientation stay 0.
    int GridLineTransparency = 0;
    int GridOrientation = 0;
    int GridSpacingInMM = 0;
    _FONT_LINE_STYLE_ HorizontalOrthogonalStyle;
    _FONT_LINE_STYLE_ VerticalOrthogonalStyle;
    _FONT_LINE_STYLE_ CrossAngleStyle;
    _FONT_LINE_STYLE_ CrossAngleWith3LinesStyle;
    _FONT_LINE_STYLE_ CrossAngleWith5LinesStyle;
    _FONT_LINE_STYLE_ FreeCrossAngleStyle;
    _FONT_LINE_STYLE_ MiddleAngleStyle;
    _FONT_LINE_STYLE_ AxisAngleStyle;
    _FONT_LINE_STYLE_ AxisAngleWith3LinesStyle;
    _FONT_LINE_STYLE_ AxisAngleWith5LinesStyle;
    _FONT_LINE_STYLE_ VerticalDiscrepancyStyle;
    _FONT_LINE_STYLE_ HorizontalLevelStyle;
    _FONT_LINE_STYLE_ VerticalLevelStyle;
    // A C++ name cannot begin with a digit, so this member and the next spell out the number that
    // starts their section names.
    _FONT_LINE_STYLE_ ThreePointsRatioStyle; // section "3PointsRatioStyle"
    _FONT_LINE_STYLE_ FourPointsRatioStyle;  // section "4PointsRatioStyle"
    _FONT_LINE_STYLE_ CTRatioStyle;
    _FONT_LINE_STYLE_ CircumscaleStyle;
    _FONT_LINE_STYLE_ CephalometerStyle;
    _FONT_LINE_STYLE_ RelatoscopeStyle;
    _FONT_LINE_STYLE_ VertexSquareStyle;
    _FONT_LINE_STYLE_ SpineAnalysisStyle;
    // This and the three fields after it are plain members that Reset() assigns by name; by
    // default the centre line is shown with thickness 2 and the extended line is not.
    COLORREF SpineSubLineColor = 0;
    int SpineShowCenterLine = 0;
    int SpineCenterLineThickness = 0;
    int SpineShowExtendedLine = 0;
    _FONT_LINE_STYLE_ GeorgesLineStyle;
    _FONT_LINE_STYLE_ GeorgesLineWithLabelStyle;
    _FONT_LINE_STYLE_ VertebralLineStyle;
    _FONT_LINE_STYLE_ CobbAngleWith3LinesStyle;
    _FONT_LINE_STYLE_ CobbAngleWith5LinesStyle;
    _FONT_LINE_STYLE_ CobbAngleWith8LinesStyle;
    _FONT_LINE_STYLE_ SpineCurveStyle;
    _FONT_LINE_STYLE_ LumbarSpineCurveStyle;
    _FONT_LINE_STYLE_ SpineLabelStyle;
    _FONT_LINE_STYLE_ SagittalSpineAlignmentAnalysisStyle;
    _FONT_LINE_STYLE_ PelvicParametersStyle;
    _FONT_LINE_STYLE_ SpondylolisthesisStyle;
    _FONT_LINE_STYLE_ AcetabularAngleStyle;
    _FONT_LINE_STYLE_ PelvisAnalysisStyle;
    _FONT_LINE_STYLE_ CenterEdgeAngleStyle;
    _FONT_LINE_STYLE_ LegLengthDiscrepancyStyle;
    _FONT_LINE_STYLE_ SpareHipToolStyle;
    _FONT_LINE_STYLE_ FemoralSymmetryStyle;
    _FONT_LINE_STYLE_ HeadShaftAngleStyle;
    _FONT_LINE_STYLE_ IliacAngleStyle;
    _FONT_LINE_STYLE_ TangentialAngleStyle;
    _FONT_LINE_STYLE_ PodiatryAnalysisStyle;
    _FONT_LINE_STYLE_ HalluxValgusAngleStyle;
    _FONT_LINE_STYLE_ HalluxValgusInterphalangeusAngleStyle;
    _FONT_LINE_STYLE_ IntermetatarsalAngleStyle;
    _FONT_LINE_STYLE_ DistalMetatarsalArticularAngleStyle;
    _FONT_LINE_STYLE_ ProximalMetatarsalArticularAngleStyle;
    _FONT_LINE_STYLE_ TibialSesamoidPositionStyle;
    _FONT_LINE_STYLE_ SpareFootToolStyle;
    _FONT_LINE_STYLE_ HighTibialOsteotomyStyle;
    _FONT_LINE_STYLE_ MetaphysealDiapysealAngleStyle;
    _FONT_LINE_STYLE_ LimbDeformityAnalysisStyle;
    _FONT_LINE_STYLE_ TibialPlateauLevelingOsteotomyStyle;
    // Reset() makes both tibial colours white; the zero given here would be black.
    COLORREF TibialPlateauColor = 0;
    COLORREF TibialAxisColor = 0;
    int UseCircleShape = 0;
    _FONT_LINE_STYLE_ TibialTuberosityAdvancementStyle;
    _FONT_LINE_STYLE_ NorbergAngleStyle;
    _FONT_LINE_STYLE_ PercentCoverageStyle;
    _FONT_LINE_STYLE_ DistractionIndexStyle;
    _FONT_LINE_STYLE_ VertebralHeartScoreStyle;
    // Becomes 5 in Reset(), not the 0 shown here.
    int VertebraCount = 0;
    _FONT_LINE_STYLE_ ClockFaceStyle;
    _FONT_LINE_STYLE_ LineFragmentStyle;
    _FONT_LINE_STYLE_ EllipseFragmentStyle;
    _FONT_LINE_STYLE_ PolygonFragmentStyle;
    _FONT_LINE_STYLE_ FreeDrawFragmentStyle;
    _FONT_LINE_STYLE_ LassoFragmentStyle;

    // Annotation type ids whose tool stays selected after an annotation of that type is done.
    std::vector<unsigned> KeepingAnnotationTools;

    // The kept-tools list is empty after construction because Reset() does not fill it.
    _STYLE_INFO_() { Reset(); }

    // Every default except the kept-tools list, which survives a reset.
    void Reset();

    // Every font-and-line entry in field order, for code that treats all tools alike.
    std::vector<_FONT_LINE_STYLE_ *> ToolStyles();

    // Compares member by member, including the kept-tools list, where the order of the ids counts
    // too: {1, 2} and {2, 1} are unequal. ScaleValue is compared exactly, without tolerance. A new
    // field takes part without further work, provided its type can be compared.
    bool operator==(const _STYLE_INFO_ &) const = default;
};

// Look of annotation anchor points, the length unit and the common font laid over every tool.
struct _ANNO_DEFAULT_DATA_ {
    // Becomes 24 in Reset(), which also sets the anchor's transparency to 50 and its shape to
    // index 1.
    int AnchorSize = 0;
    COLORREF AnchorColor = 0;
    int AnchorTransparency = 0;
    short AnchorShape = 0; // index into ShapeNames
    QStringList ShapeNames;
    // Reset() selects 0, millimetres. The order of UnitNames must keep to these numbers, since the
    // name is found by index alone.
    int LengthUnit = 0; // index into UnitNames: 0 mm, 1 cm, 2 inch
    QStringList UnitNames;
    int ApplyAllTools = 0;
    _FONT_STYLE_ CommonFont;
    int CommonThickness = 0;
    COLORREF CommonLineColor = 0;
    // Cleared as a group by ClearCommandWords(), which can be called without resetting the rest.
    int CommandWords[4] = {0, 0, 0, 0};

    _ANNO_DEFAULT_DATA_() { Reset(); }

    // Restores all members, the name lists and command words included; unlike the style reset it
    // leaves nothing out.
    void Reset();
    // The indexes come from anno_default_data.ini: one outside its list names nothing.
    QString GetShapeName() const { return ShapeNames.value(AnchorShape); }
    // QStringList::value() returns an empty string for an index outside the list, where at() or
    // operator[] would need a valid one. With the default lists, LengthUnit 2 gives "Inch (in)"
    // and 3 gives an empty name.
    QString GetLengthUnitName() const { return UnitNames.value(LengthUnit); }
    _ANNO_DEFAULT_DATA_ &ClearCommandWords();

    // Covers the name lists and the four command words as well, so two objects with equal looks
    // but different command words are unequal.
    bool operator==(const _ANNO_DEFAULT_DATA_ &) const = default;
};
