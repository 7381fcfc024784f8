/*
 * Lists the tools whose font and line style can be edited, in three constant tables, and finds the
 * tool an edited row belongs to. The three table functions hand out a pointer to the first row and
 * the row count; FindToolStyle goes through the same functions, so a row added to a table is found
 * without further changes. Each row points to its entry in the style record through a member
 * pointer, so one piece of code can edit any tool on any record.
 */
#include "dialogs/settings/tool_style_table.h"

// std
#include <iterator>

namespace {

using S = _STYLE_INFO_;
using X = ToolStyleRow::Extras;

// Rows of one category stand together and in grid order. Base ids lie at least 10 apart, while a
// tool uses base+0 to base+4; a new row must keep its five ids clear of those in all three tables,
// or FindToolStyle returns whichever row comes first. Where the last field is left out, `extras`
// is None.
constexpr ToolStyleRow kMeasurement[] = {
    {"Common Angle", "Angle", 6000, &S::AngleStyle},
    {"Common Angle", "Horizontal Orthogonal", 6010, &S::HorizontalOrthogonalStyle},
    {"Common Angle", "Vertical Orthogonal", 6020, &S::VerticalOrthogonalStyle},
    {"Common Angle", "Cross Angle", 6100, &S::CrossAngleStyle},
    {"Common Angle", "Cross with 3 lines", 6110, &S::CrossAngleWith3LinesStyle},
    {"Common Angle", "Cross with 5 lines", 6120, &S::CrossAngleWith5LinesStyle},
    {"Common Angle", "Cross with unlimited", 6130, &S::FreeCrossAngleStyle},
    {"Common Angle", "Axis Angle", 6200, &S::AxisAngleStyle},
    {"Common Angle", "Axis with 3 lines", 6210, &S::AxisAngleWith3LinesStyle},
    {"Common Angle", "Axis with 5 lines", 6220, &S::AxisAngleWith5LinesStyle},
    {"Common Angle", "Middle Angle", 6300, &S::MiddleAngleStyle},
    {"Difference", "Distance", 7000, &S::DistanceStyle},
    {"Difference", "Extended Distance", 7010, &S::ExtendedDistStyle},
    {"Difference", "Vertical Discrepancy", 7100, &S::VerticalDiscrepancyStyle},
    {"Difference", "Horizontal Level", 7200, &S::HorizontalLevelStyle},
    {"Difference", "Vertical Level", 7300, &S::VerticalLevelStyle},
    {"Difference", "4 Points Ratio", 7400, &S::FourPointsRatioStyle},
    {"Difference", "3 Points Ratio", 7410, &S::ThreePointsRatioStyle},
    {"Difference", "CT Ratio", 7420, &S::CTRatioStyle},
    {"Spine", "Spine Analysis", 8000, &S::SpineAnalysisStyle, X::SpineAnalysis},
    {"Spine", "George's Line", 8100, &S::GeorgesLineStyle},
    {"Spine", "George's Line with Label", 8150, &S::GeorgesLineWithLabelStyle},
    {"Spine", "Vertebral Line", 8200, &S::VertebralLineStyle},
    {"Spine", "Cobb Angle", 8300, &S::CobbAngleStyle},
    {"Spine", "Cobb with 3 Lines", 8310, &S::CobbAngleWith3LinesStyle},
    {"Spine", "Cobb with 5 Lines", 8320, &S::CobbAngleWith5LinesStyle},
    {"Spine", "Cobb with 8 Lines", 8330, &S::CobbAngleWith8LinesStyle},
    {"Spine", "Cervical Spine Curve", 8400, &S::SpineCurveStyle},
    {"Spine", "Lumbar Spine Curve", 8450, &S::LumbarSpineCurveStyle},
    {"Spine", "Spine Label", 8500, &S::SpineLabelStyle},
    {"Spine", "Sagittal Spine Alignment Analysis", 8550, &S::SagittalSpineAlignmentAnalysisStyle},
    {"Spine", "Pelvic Parameters", 8600, &S::PelvicParametersStyle},
    {"Spine", "Spondylolisthesis", 8700, &S::SpondylolisthesisStyle},
    {"Knee", "High Tibial Osteotomy", 9000, &S::HighTibialOsteotomyStyle},
    {"Knee", "Metaphyseal-Diapyseal Angle", 9100, &S::MetaphysealDiapysealAngleStyle},
    {"Hip", "Pelvis Analysis", 10000, &S::PelvisAnalysisStyle, X::PelvisGuideLine},
    {"Hip", "Leg Length Discrepancy", 10100, &S::LegLengthDiscrepancyStyle},
    {"Hip", "Acetabular Angle", 10200, &S::AcetabularAngleStyle},
    {"Hip", "Iliac Angle", 10300, &S::IliacAngleStyle},
    {"Hip", "Center Edge Angle", 11000, &S::CenterEdgeAngleStyle},
    {"Hip", "Femoral Symmetry", 11100, &S::FemoralSymmetryStyle},
    {"Hip", "Head Shaft Angle", 11200, &S::HeadShaftAngleStyle},
    {"Hip", "Tangential Angle", 11300, &S::TangentialAngleStyle},
    {"Foot", "Podiatry Analysis", 12000, &S::PodiatryAnalysisStyle},
    {"Foot", "Hallux Valgus Interphalangeus Angle", 12110, &S::HalluxValgusInterphalangeusAngleStyle},
    {"Foot", "Hallux Valgus Angle", 12120, &S::HalluxValgusAngleStyle},
    {"Foot", "Intermetatarsal Angle", 12130, &S::IntermetatarsalAngleStyle},
    {"Foot", "Distal Metatarsal Articular Angle", 12140, &S::DistalMetatarsalArticularAngleStyle},
    {"Foot", "Proximal Metatarsal Articular Angle", 12150, &S::ProximalMetatarsalArticularAngleStyle},
    {"Special", "Limb Deformity Analysis", 13000, &S::LimbDeformityAnalysisStyle},
};

// "Hip" is also a category of the measurement tools, so a category name identifies a group only
// together with its table. The ids here run from 3800 to 3914, below those of the other two
// tables.
constexpr ToolStyleRow kVeterinary[] = {
    {"Hip", "Norberg Angle", 3800, &S::NorbergAngleStyle},
    {"Hip", "Percent Coverage", 3810, &S::PercentCoverageStyle},
    {"Hip", "Distraction Index", 3820, &S::DistractionIndexStyle},
    {"Heart", "Vertebral Heart Score", 3850, &S::VertebralHeartScoreStyle,
     X::VertebraCount},
    {"Heart", "Clock Face", 3860, &S::ClockFaceStyle},
    {"Dynamic Stabilization Procedures", "Tibial Tuberosity Advancement", 3900, &S::TibialTuberosityAdvancementStyle},
    {"Dynamic Stabilization Procedures", "Tibial Plateau Leveling Osteotomy", 3910,
     &S::TibialPlateauLevelingOsteotomyStyle, X::TibialPlateau},
};

// The steps of 100 leave room for further tools; the last id in use is 14304.
constexpr ToolStyleRow kFragment[] = {
    {"Fragment Tools", "Line", 14000, &S::LineFragmentStyle},
    {"Fragment Tools", "Ellipse", 14100, &S::EllipseFragmentStyle},
    {"Fragment Tools", "Polygon", 14200, &S::PolygonFragmentStyle},
    {"Fragment Tools", "Free Draw", 14300, &S::FreeDrawFragmentStyle},
};

// N is deduced from the array itself, so the count follows the table when rows are added or
// removed. It takes the array by reference because a plain pointer would have lost the size.
template <std::size_t N>
const ToolStyleRow *rows(const ToolStyleRow (&table)[N], int *count)
{
    // A caller that wants just the first row may pass null for the count.
    if (count)
        *count = int(N);
    // The tables are constants at namespace scope, so the pointer stays valid for the whole run
    // and must not be deleted.
    return table;
}

} // namespace

const ToolStyleRow *MeasurementToolStyles(int *count)
{
    return rows(kMeasurement, count);
}

const ToolStyleRow *VeterinaryToolStyles(int *count)
{
    return rows(kVeterinary, count);
}

const ToolStyleRow *FragmentToolStyles(int *count)
{
    return rows(kFragment, count);
}

// Id 6113 gives the row with base 6110, "Cross with 3 lines", and 6113 - 6110 = 3 tells the caller
// it is the thickness. Id 6115 lies between two tools and gives null.
const ToolStyleRow *FindToolStyle(int id)
{
    // The list holds function pointers, which works because the three functions share one
    // signature.
    for (auto *table : {MeasurementToolStyles, VeterinaryToolStyles, FragmentToolStyles}) {
        int count = 0;
        const ToolStyleRow *first = table(&count);
        for (const ToolStyleRow *row = first; row != first + count; ++row)
            if (id >= row->baseId && id <= row->baseId + 4)
                return row;
    }
    // Ids outside the five of a tool end here, so callers must test the result before using it.
    return nullptr;
}
