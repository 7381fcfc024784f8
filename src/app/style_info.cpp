/*
 * Supplies the built-in values of the style settings and the annotation defaults, and one uniform
 * way to reach the tool entries. Both constructors call their Reset(), so a new object already
 * holds these values, and a later call writes them over whatever the assigned members hold by
 * then. The style reset sets plain fields one by one but goes through ToolStyles() for the
 * annotation tools, so that list decides which tools get their defaults.
 */
#include "app/style_info.h"

// Assigns member by member rather than replacing the object, so whatever is not named here keeps
// its current value, as the kept-tools list must. A new plain field needs its own line here, or a
// later reset leaves its old value standing.
void _STYLE_INFO_::Reset()
{
    ScaleValue = 1.0f;
    UseRibbonStyle = 0;
    // COLORREF is laid out as 0x00BBGGRR, red in the lowest byte: 0x4B1EDC is red 220, green 30,
    // blue 75. The same literal is repeated for other selection and outline colours below, so
    // changing it here leaves those as they are.
    ListSelectedColor = 0x4B1EDC;

    // Style word and colour of the list fonts stay as constructed.
    for (_FONT_STYLE_ *font : {&StudyListStyle, &SeriesListStyle, &QueryListStyle, &QueueListStyle, &DirListStyle}) {
        font->FontName = QStringLiteral("Segoe UI");
        font->FontSize = 12;
    }

    ViewerStyle.FontName = QStringLiteral("Segoe UI");
    ViewerStyle.FontSize = 6;
    ViewerStyle.FontColor = 0xFFFFFF;
    ViewerScaleBar = 0xA0A0A0;
    ViewerSelectedColor = 0x4B1EDC;
    ViewerSecondOutlineColor = 0x4B1EDC;
    ViewerOutlineWord = 0;
    // With red in the low byte this is yellow (red 255, green 255, blue 0), not the cyan that an
    // RRGGBB reading would give.
    CrossRefLineColor = 0x00FFFF;
    CrossRefThickness = 2;
    CrossRefTransparency = 50;
    AllCrossRefLineColor = 0xFFC864;
    AllCrossRefThickness = 1;
    AllCrossRefTransparency = 10;
    CursorControlLineColor = 0x6EFA6E;
    CursorMatchedLineColor = 0x6EFA6E;
    // Pure red in COLORREF order, against the green that the control and matched lines share by
    // default.
    CursorUnmatchedLineColor = 0x0000FF;
    CursorThickness = 3;
    CursorLength = 10;
    CursorTransparency = 5;

    // Print starts from the same values as the viewer but has fields of its own, so a change to
    // one set never shows in the other.
    PrintStyle.FontName = QStringLiteral("Segoe UI");
    PrintStyle.FontSize = 6;
    PrintStyle.FontColor = 0xFFFFFF;
    PrintScaleBar = 0xA0A0A0;
    PrintSelectedColor = 0x4B1EDC;
    PrintSecondOutlineColor = 0x4B1EDC;
    PrintOutlineWord = 0;
    StitchSelectedColor = 0x4B1EDC;
    StitchUnselectedColor = 0x000000;
    StitchCropLineColor = 0x4B1EDC;

    // Each entry gets its defaults from its own SetTemplate(); a tool left out of ToolStyles()
    // would be skipped here.
    for (_FONT_LINE_STYLE_ *style : ToolStyles())
        style->SetTemplate();
    // These settings belong to single tools but are plain members of this struct, outside the tool
    // entries, so the loop above cannot reach them.
    UseMarkBackground = 0;
    GridDashStyle = 0;
    GridLineTransparency = 1;
    GridOrientation = 0;
    GridSpacingInMM = 10;
    SpineSubLineColor = 0xFFFFFF;
    SpineShowCenterLine = 1;
    SpineCenterLineThickness = 2;
    SpineShowExtendedLine = 0;
    TibialPlateauColor = 0xFFFFFF;
    TibialAxisColor = 0xFFFFFF;
    UseCircleShape = 0;
    VertebraCount = 5;
}

// Builds a new vector on each call, but its pointers lead to this object's own members: writing
// through them changes this object, they must not be deleted, and they are valid only while it
// lives. Pointers taken before a copy still refer to the original. A new tool field has to be
// added here at its place in the field order.
std::vector<_FONT_LINE_STYLE_ *> _STYLE_INFO_::ToolStyles()
{
    return {&DistanceStyle,
            &AngleStyle,
            &CobbAngleStyle,
            &TextStyle,
            &MarkStyle,
            &ArrowStyle,
            &RectStyle,
            &EllipseStyle,
            &FreeLineStyle,
            &CurveLineStyle,
            &CircleStyle,
            &ExtendedDistStyle,
            &PointStyle,
            &CenterPointStyle,
            &LineStyle,
            &HorizontalLineStyle,
            &VerticalLineStyle,
            &ExtendedLineStyle,
            &ConjunctiveLineStyle,
            &GridLineStyle,
            &HorizontalOrthogonalStyle,
            &VerticalOrthogonalStyle,
            &CrossAngleStyle,
            &CrossAngleWith3LinesStyle,
            &CrossAngleWith5LinesStyle,
            &FreeCrossAngleStyle,
            &MiddleAngleStyle,
            &AxisAngleStyle,
            &AxisAngleWith3LinesStyle,
            &AxisAngleWith5LinesStyle,
            &VerticalDiscrepancyStyle,
            &HorizontalLevelStyle,
            &VerticalLevelStyle,
            &ThreePointsRatioStyle,
            &FourPointsRatioStyle,
            &CTRatioStyle,
            &CircumscaleStyle,
            &CephalometerStyle,
            &RelatoscopeStyle,
            &VertexSquareStyle,
            &SpineAnalysisStyle,
            &GeorgesLineStyle,
            &GeorgesLineWithLabelStyle,
            &VertebralLineStyle,
            &CobbAngleWith3LinesStyle,
            &CobbAngleWith5LinesStyle,
            &CobbAngleWith8LinesStyle,
            &SpineCurveStyle,
            &LumbarSpineCurveStyle,
            &SpineLabelStyle,
            &SagittalSpineAlignmentAnalysisStyle,
            &PelvicParametersStyle,
            &SpondylolisthesisStyle,
            &AcetabularAngleStyle,
            &PelvisAnalysisStyle,
            &CenterEdgeAngleStyle,
            &LegLengthDiscrepancyStyle,
            &SpareHipToolStyle,
            &FemoralSymmetryStyle,
            &HeadShaftAngleStyle,
            &IliacAngleStyle,
            &TangentialAngleStyle,
            &PodiatryAnalysisStyle,
            &HalluxValgusAngleStyle,
            &HalluxValgusInterphalangeusAngleStyle,
            &IntermetatarsalAngleStyle,
            &DistalMetatarsalArticularAngleStyle,
            &ProximalMetatarsalArticularAngleStyle,
            &TibialSesamoidPositionStyle,
            &SpareFootToolStyle,
            &HighTibialOsteotomyStyle,
            &MetaphysealDiapysealAngleStyle,
            &LimbDeformityAnalysisStyle,
            &TibialPlateauLevelingOsteotomyStyle,
            &TibialTuberosityAdvancementStyle,
            &NorbergAngleStyle,
            &PercentCoverageStyle,
            &DistractionIndexStyle,
            &VertebralHeartScoreStyle,
            &ClockFaceStyle,
            &LineFragmentStyle,
            &EllipseFragmentStyle,
            &PolygonFragmentStyle,
            &FreeDrawFragmentStyle,
            &LassoFragmentStyle};
}

// Assigns the name lists whole instead of appending, so repeated resets do not lengthen them.
void _ANNO_DEFAULT_DATA_::Reset()
{
    AnchorSize = 24;
    AnchorColor = 0x4B1EDC;
    AnchorTransparency = 50;
    // Index into the list assigned next: 1 picks "Circle", 0 would pick "Rectangle". Reordering
    // the names changes what a stored index means.
    AnchorShape = 1;
    ShapeNames = {QStringLiteral("Rectangle"), QStringLiteral("Circle")};
    UnitNames = {QStringLiteral("Millimetre (mm)"), QStringLiteral("Centimetre (cm)"), QStringLiteral("Inch (in)")};
    LengthUnit = 0;
    ApplyAllTools = 0;
    CommonFont.FontName = QStringLiteral("Segoe UI");
    CommonFont.FontSize = 6;
    CommonFont.FontColor = 0xFFFFFF;
    CommonThickness = 2;
    CommonLineColor = 0xFFFFFF;
    ClearCommandWords();
}

// Zeroes the four words and leaves the other members alone; returning the object lets a caller
// chain another call onto it.
_ANNO_DEFAULT_DATA_ &_ANNO_DEFAULT_DATA_::ClearCommandWords()
{
    for (int &word : CommandWords)
        word = 0;
    return *this;
}
