#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

namespace {

enum class Keys { All, LineOnly, NoLine };

struct ToolSection {
    const char *name;
    _FONT_LINE_STYLE_ _STYLE_INFO_::*style;
    Keys keys;
};

// The tool sections in reading order, with the keys each one holds.
const ToolSection kToolSections[] = {
        {"PointStyle", &_STYLE_INFO_::PointStyle, Keys::LineOnly},
        {"CenterPointStyle", &_STYLE_INFO_::CenterPointStyle, Keys::LineOnly},
        {"LineStyle", &_STYLE_INFO_::LineStyle, Keys::LineOnly},
        {"HorizontalLineStyle", &_STYLE_INFO_::HorizontalLineStyle, Keys::LineOnly},
        {"VerticalLineStyle", &_STYLE_INFO_::VerticalLineStyle, Keys::LineOnly},
        {"ExtendedLineStyle", &_STYLE_INFO_::ExtendedLineStyle, Keys::LineOnly},
        {"GridLineStyle", &_STYLE_INFO_::GridLineStyle, Keys::LineOnly},
        {"TextStyle", &_STYLE_INFO_::TextStyle, Keys::NoLine},
        {"MarkStyle", &_STYLE_INFO_::MarkStyle, Keys::NoLine},
        {"ArrowStyle", &_STYLE_INFO_::ArrowStyle, Keys::All},
        {"FreeLineStyle", &_STYLE_INFO_::FreeLineStyle, Keys::All},
        {"CurveLineStyle", &_STYLE_INFO_::CurveLineStyle, Keys::All},
        {"RectStyle", &_STYLE_INFO_::RectStyle, Keys::All},
        {"EllipseStyle", &_STYLE_INFO_::EllipseStyle, Keys::All},
        {"CircleStyle", &_STYLE_INFO_::CircleStyle, Keys::LineOnly},
        {"ExtendedDistStyle", &_STYLE_INFO_::ExtendedDistStyle, Keys::All},
        {"TibialPlateauLevelingOsteotomyStyle", &_STYLE_INFO_::TibialPlateauLevelingOsteotomyStyle, Keys::All},
        {"TibialTuberosityAdvancementStyle", &_STYLE_INFO_::TibialTuberosityAdvancementStyle, Keys::All},
        {"NorbergAngleStyle", &_STYLE_INFO_::NorbergAngleStyle, Keys::All},
        {"PercentCoverageStyle", &_STYLE_INFO_::PercentCoverageStyle, Keys::All},
        {"DistractionIndexStyle", &_STYLE_INFO_::DistractionIndexStyle, Keys::All},
        {"VertebralHeartScoreStyle", &_STYLE_INFO_::VertebralHeartScoreStyle, Keys::All},
        {"ClockFaceStyle", &_STYLE_INFO_::ClockFaceStyle, Keys::All},
        {"LineFragmentStyle", &_STYLE_INFO_::LineFragmentStyle, Keys::All},
        {"EllipseFragmentStyle", &_STYLE_INFO_::EllipseFragmentStyle, Keys::All},
        {"PolygonFragmentStyle", &_STYLE_INFO_::PolygonFragmentStyle, Keys::All},
        {"FreeDrawFragmentStyle", &_STYLE_INFO_::FreeDrawFragmentStyle, Keys::All},
        {"LassoFragmentStyle", &_STYLE_INFO_::LassoFragmentStyle, Keys::All},
        {"AngleStyle", &_STYLE_INFO_::AngleStyle, Keys::All},
        {"HorizontalOrthogonalStyle", &_STYLE_INFO_::HorizontalOrthogonalStyle, Keys::All},
        {"VerticalOrthogonalStyle", &_STYLE_INFO_::VerticalOrthogonalStyle, Keys::All},
        {"CrossAngleStyle", &_STYLE_INFO_::CrossAngleStyle, Keys::All},
        {"CrossAngleWith3LinesStyle", &_STYLE_INFO_::CrossAngleWith3LinesStyle, Keys::All},
        {"CrossAngleWith5LinesStyle", &_STYLE_INFO_::CrossAngleWith5LinesStyle, Keys::All},
        {"FreeCrossAngleStyle", &_STYLE_INFO_::FreeCrossAngleStyle, Keys::All},
        {"AxisAngleStyle", &_STYLE_INFO_::AxisAngleStyle, Keys::All},
        {"AxisAngleWith3LinesStyle", &_STYLE_INFO_::AxisAngleWith3LinesStyle, Keys::All},
        {"AxisAngleWith5LinesStyle", &_STYLE_INFO_::AxisAngleWith5LinesStyle, Keys::All},
        {"MiddleAngleStyle", &_STYLE_INFO_::MiddleAngleStyle, Keys::All},
        {"DistanceStyle", &_STYLE_INFO_::DistanceStyle, Keys::All},
        {"VerticalDiscrepancyStyle", &_STYLE_INFO_::VerticalDiscrepancyStyle, Keys::All},
        {"HorizontalLevelStyle", &_STYLE_INFO_::HorizontalLevelStyle, Keys::All},
        {"VerticalLevelStyle", &_STYLE_INFO_::VerticalLevelStyle, Keys::All},
        {"4PointsRatioStyle", &_STYLE_INFO_::FourPointsRatioStyle, Keys::All},
        {"3PointsRatioStyle", &_STYLE_INFO_::ThreePointsRatioStyle, Keys::All},
        {"CTRatioStyle", &_STYLE_INFO_::CTRatioStyle, Keys::All},
        {"SpineAnalysisStyle", &_STYLE_INFO_::SpineAnalysisStyle, Keys::All},
        {"GeorgesLineStyle", &_STYLE_INFO_::GeorgesLineStyle, Keys::All},
        {"GeorgesLineWithLabelStyle", &_STYLE_INFO_::GeorgesLineWithLabelStyle, Keys::All},
        {"VertebralLineStyle", &_STYLE_INFO_::VertebralLineStyle, Keys::All},
        {"CobbAngleStyle", &_STYLE_INFO_::CobbAngleStyle, Keys::All},
        {"CobbAngleWith3LinesStyle", &_STYLE_INFO_::CobbAngleWith3LinesStyle, Keys::All},
        {"CobbAngleWith5LinesStyle", &_STYLE_INFO_::CobbAngleWith5LinesStyle, Keys::All},
        {"CobbAngleWith8LinesStyle", &_STYLE_INFO_::CobbAngleWith8LinesStyle, Keys::All},
        {"SpineCurveStyle", &_STYLE_INFO_::SpineCurveStyle, Keys::All},
        {"LumbarSpineCurveStyle", &_STYLE_INFO_::LumbarSpineCurveStyle, Keys::All},
        {"SpineLabelStyle", &_STYLE_INFO_::SpineLabelStyle, Keys::All},
        {"SagittalSpineAlignmentAnalysisStyle", &_STYLE_INFO_::SagittalSpineAlignmentAnalysisStyle, Keys::All},
        {"PelvicParametersStyle", &_STYLE_INFO_::PelvicParametersStyle, Keys::All},
        {"SpondylolisthesisStyle", &_STYLE_INFO_::SpondylolisthesisStyle, Keys::All},
        {"HighTibialOsteotomyStyle", &_STYLE_INFO_::HighTibialOsteotomyStyle, Keys::All},
        {"MetaphysealDiapysealAngleStyle", &_STYLE_INFO_::MetaphysealDiapysealAngleStyle, Keys::All},
        {"PelvisAnalysisStyle", &_STYLE_INFO_::PelvisAnalysisStyle, Keys::All},
        {"LegLengthDiscrepancyStyle", &_STYLE_INFO_::LegLengthDiscrepancyStyle, Keys::All},
        {"AcetabularAngleStyle", &_STYLE_INFO_::AcetabularAngleStyle, Keys::All},
        {"IliacAngleStyle", &_STYLE_INFO_::IliacAngleStyle, Keys::All},
        {"TangentialAngleStyle", &_STYLE_INFO_::TangentialAngleStyle, Keys::All},
        {"CenterEdgeAngleStyle", &_STYLE_INFO_::CenterEdgeAngleStyle, Keys::All},
        {"FemoralSymmetryStyle", &_STYLE_INFO_::FemoralSymmetryStyle, Keys::All},
        {"HeadShaftAngleStyle", &_STYLE_INFO_::HeadShaftAngleStyle, Keys::All},
        {"PodiatryAnalysisStyle", &_STYLE_INFO_::PodiatryAnalysisStyle, Keys::All},
        {"HalluxValgusInterphalangeusAngleStyle", &_STYLE_INFO_::HalluxValgusInterphalangeusAngleStyle, Keys::All},
        {"HalluxValgusAngleStyle", &_STYLE_INFO_::HalluxValgusAngleStyle, Keys::All},
        {"IntermetatarsalAngleStyle", &_STYLE_INFO_::IntermetatarsalAngleStyle, Keys::All},
        {"DistalMetatarsalArticularAngleStyle", &_STYLE_INFO_::DistalMetatarsalArticularAngleStyle, Keys::All},
        {"ProximalMetatarsalArticularAngleStyle", &_STYLE_INFO_::ProximalMetatarsalArticularAngleStyle, Keys::All},
        {"LimbDeformityAnalysisStyle", &_STYLE_INFO_::LimbDeformityAnalysisStyle, Keys::All},
};

void readFont(const CIni &ini, const QString &section, _FONT_STYLE_ &font, bool withColour)
{
    readInto(ini, section, QStringLiteral("FontName"), font.FontName);
    readInto(ini, section, QStringLiteral("FontSize"), font.FontSize);
    if (withColour)
        readColorInto(ini, section, QStringLiteral("FontColor"), font.FontColor);
}

void readTool(const CIni &ini, const QString &section, _FONT_LINE_STYLE_ &style, Keys keys)
{
    if (keys != Keys::LineOnly) {
        readInto(ini, section, QStringLiteral("FontName"), style.FontName);
        readInto(ini, section, QStringLiteral("FontSize"), style.FontSize);
        readColorInto(ini, section, QStringLiteral("FontColor"), style.FontColor);
        readInto(ini, section, QStringLiteral("Thickness"), style.Thickness);
        if (keys == Keys::All)
            readColorInto(ini, section, QStringLiteral("LineColor"), style.LineColor);
        return;
    }
    readColorInto(ini, section, QStringLiteral("LineColor"), style.LineColor);
    readInto(ini, section, QStringLiteral("Thickness"), style.Thickness);
}

// Further keys of a few tool sections, read right after the section's own keys.
void readToolExtras(const CIni &ini, const QString &section, _STYLE_INFO_ &style)
{
    if (section == QLatin1String("GridLineStyle")) {
        readInto(ini, section, QStringLiteral("DashStyle"), style.GridDashStyle);
        readInto(ini, section, QStringLiteral("LineTransparency"), style.GridLineTransparency);
        readInto(ini, section, QStringLiteral("Orientation"), style.GridOrientation);
        readInto(ini, section, QStringLiteral("SpacingInMM"), style.GridSpacingInMM);
    } else if (section == QLatin1String("MarkStyle")) {
        readBoolInto(ini, section, QStringLiteral("UseMarkBackground"), style.UseMarkBackground);
    } else if (section == QLatin1String("SpineAnalysisStyle")) {
        readColorInto(ini, section, QStringLiteral("SubLineColor"), style.SpineSubLineColor);
        readBoolInto(ini, section, QStringLiteral("ShowCenterLine"), style.SpineShowCenterLine);
        readInto(ini, section, QStringLiteral("CenterLineThickness"), style.SpineCenterLineThickness);
        readBoolInto(ini, section, QStringLiteral("ShowExtendedLine"), style.SpineShowExtendedLine);
    } else if (section == QLatin1String("TibialPlateauLevelingOsteotomyStyle")) {
        readColorInto(ini, section, QStringLiteral("TibialPlateauColor"), style.TibialPlateauColor);
        readColorInto(ini, section, QStringLiteral("TibialAxisColor"), style.TibialAxisColor);
        readBoolInto(ini, section, QStringLiteral("UseCircleShape"), style.UseCircleShape);
    }
}

} // namespace

int ReadKeepingAnnotationTools(const CIni *ini, std::vector<unsigned> *tools, const QString &section)
{
    if (!ini || !tools)
        return 0;
    tools->clear();
    const QString text = readText(*ini, section, QStringLiteral("KeepingAnnotationTools"), QStringLiteral("300;353;"));
    for (const QString &item : splitSkipEmpty(text, QStringLiteral(";")))
        tools->push_back(static_cast<unsigned>(leadingInt(item.left(16))));
    return 1;
}

int ReadStyleInfo(const CIni *ini, _STYLE_INFO_ *style)
{
    if (!ini || !style)
        return 0;
    const QString list = QStringLiteral("ListStyleOption");
    readBoolInto(*ini, list, QStringLiteral("UseRibbonStyle"), style->UseRibbonStyle);
    readColorInto(*ini, list, QStringLiteral("ListSelectedColor"), style->ListSelectedColor);
    readFont(*ini, QStringLiteral("StudyListStyle"), style->StudyListStyle, false);
    readFont(*ini, QStringLiteral("SeriesListStyle"), style->SeriesListStyle, false);
    readFont(*ini, QStringLiteral("QueryListStyle"), style->QueryListStyle, false);
    readFont(*ini, QStringLiteral("QueueListStyle"), style->QueueListStyle, false);
    readFont(*ini, QStringLiteral("DirListStyle"), style->DirListStyle, false);

    const QString viewer = QStringLiteral("ViewerStyle");
    readFont(*ini, viewer, style->ViewerStyle, true);
    readColorInto(*ini, viewer, QStringLiteral("ScaleBar"), style->ViewerScaleBar);
    readColorInto(*ini, viewer, QStringLiteral("SelectedColor"), style->ViewerSelectedColor);
    const QString crossRef = QStringLiteral("ViewerCrossRefLines");
    readColorInto(*ini, crossRef, QStringLiteral("LineColor"), style->CrossRefLineColor);
    readInto(*ini, crossRef, QStringLiteral("Thickness"), style->CrossRefThickness);
    readInto(*ini, crossRef, QStringLiteral("Transparency"), style->CrossRefTransparency);
    const QString allCrossRef = QStringLiteral("ViewerAllCrossRefLines");
    readColorInto(*ini, allCrossRef, QStringLiteral("LineColor"), style->AllCrossRefLineColor);
    readInto(*ini, allCrossRef, QStringLiteral("Thickness"), style->AllCrossRefThickness);
    readInto(*ini, allCrossRef, QStringLiteral("Transparency"), style->AllCrossRefTransparency);
    const QString cursor = QStringLiteral("Viewer3DCursorLines");
    readColorInto(*ini, cursor, QStringLiteral("ControlLineColor"), style->CursorControlLineColor);
    readColorInto(*ini, cursor, QStringLiteral("MatchedLineColor"), style->CursorMatchedLineColor);
    readColorInto(*ini, cursor, QStringLiteral("UnmatchedLineColor"), style->CursorUnmatchedLineColor);
    readInto(*ini, cursor, QStringLiteral("Thickness"), style->CursorThickness);
    readInto(*ini, cursor, QStringLiteral("Length"), style->CursorLength);
    readInto(*ini, cursor, QStringLiteral("Transparency"), style->CursorTransparency);
    const QString print = QStringLiteral("PrintStyle");
    readFont(*ini, print, style->PrintStyle, true);
    readColorInto(*ini, print, QStringLiteral("ScaleBar"), style->PrintScaleBar);
    readColorInto(*ini, print, QStringLiteral("SelectedColor"), style->PrintSelectedColor);
    const QString stitch = QStringLiteral("StitchStyle");
    readColorInto(*ini, stitch, QStringLiteral("SelectedColor"), style->StitchSelectedColor);
    readColorInto(*ini, stitch, QStringLiteral("UnselectedColor"), style->StitchUnselectedColor);
    readColorInto(*ini, stitch, QStringLiteral("CropLineColor"), style->StitchCropLineColor);

    for (const ToolSection &tool : kToolSections) {
        const QString section = QLatin1String(tool.name);
        readTool(*ini, section, style->*(tool.style), tool.keys);
        readToolExtras(*ini, section, *style);
    }
    return ReadKeepingAnnotationTools(ini, &style->KeepingAnnotationTools, QStringLiteral("StyleOptions"));
}
