// Self
#include "anno/core/anno_result_panel_utils.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"

namespace {

const QChar kDegree(0x00B0);

// printf's "%4.1f": one decimal, padded with blanks to four characters.
QString angleText(double degrees)
{
    return QStringLiteral("%1").arg(degrees, 4, 'f', 1);
}

} // namespace

CAnnoResultPanelUtils::CAnnoResultPanelUtils()
    : CAnnoEx(0)
    , SavedLineColor(LineColor)
    , SavedThickness(Thickness)
{ }

CAnnoResultPanelUtils::~CAnnoResultPanelUtils() = default;

void CAnnoResultPanelUtils::SetPanelAnchor(int row)
{
    PanelAnchored = true;
    AnchorRow = row;
}

QString CAnnoResultPanelUtils::WithLabel(const QString &label, const QString &value) const
{
    if (ViewData && !ViewData->ShowLabels)
        return value;
    return TranslateAnnoText(label) + QStringLiteral(" : ") + value;
}

QString CAnnoResultPanelUtils::FormatValueRow(const QString &label, double value)
{
    if (value == 0)
        return QString();
    return WithLabel(label, QString::number(value, 'f', 2));
}

QString CAnnoResultPanelUtils::FormatDistanceRow(const QString &label, double value)
{
    if (value == 0)
        return QString();
    if (HasPixelSpacing())
        return WithLabel(label, FormatLength(value));
    return WithLabel(label, QString::number(value, 'f', 0) + QStringLiteral(" pt"));
}

QString CAnnoResultPanelUtils::FormatAngleRow(const QString &label, double degrees)
{
    return WithLabel(label, angleText(degrees) + kDegree);
}

QString CAnnoResultPanelUtils::FormatAngleRowPair(const QString &label, double degrees)
{
    const QString value = angleText(degrees) + kDegree + QStringLiteral(" (") + angleText(360 - degrees) + kDegree
        + QStringLiteral(")");
    return WithLabel(label, value);
}

platform::Rect CAnnoResultPanelUtils::GetPanelRect(platform::Graphics &)
{
    return platform::Rect();
}

void CAnnoResultPanelUtils::DrawResultLeader(platform::Graphics &graphics, QPointF start, int row)
{
    if (PanelAnchored || RowRects.empty() || row < 0 || row >= int(RowRects.size()))
        return;
    const platform::Rect &r = RowRects[size_t(row)];
    const QPointF end(float(LeaderToRight ? r.right : r.left), float(r.top) + float(r.height()) / 2);
    platform::Pen pen = platform::Pen::of(QColor(255, 255, 0), 0.5f, platform::DashStyle::Dot);
    pen.endArrow = platform::ArrowCap {3, 3, true};
    const double a = GetLineAngleF(start, end);
    const float d = float(std::min(GetPixelDistanceF(start, end) / 5, 30.0));
    graphics.drawBeziers(pen,
                         QPolygonF {start, GetPointOnCircleF(float(a + 30), start.x(), start.y(), d),
                                    GetPointOnCircleF(float(a + 30), end.x(), end.y(), -d), end});
}

int CAnnoResultPanelUtils::Highlight()
{
    SavedLineColor = LineColor;
    SavedThickness = Thickness;
    LineColor = 0x00FFFF; // yellow
    Thickness = int(float(Thickness) * (Thickness < 3 ? 2.5f : 1.5f));
    return Thickness;
}

void CAnnoResultPanelUtils::Unhighlight()
{
    LineColor = SavedLineColor;
    Thickness = SavedThickness;
}

bool CAnnoResultPanelUtils::IsPanelAnchoredAt(int row)
{
    return IsPanelShown() && row == AnchorRow;
}

bool CAnnoResultPanelUtils::IsPanelShown()
{
    if (ViewData && !ViewData->ShowResultPanels)
        return false;
    return PanelShown || PanelAnchored;
}

void CAnnoResultPanelUtils::AppendPanelPaintKey(QByteArray &key) const
{
    const platform::Font font = TextFont();
    annokey::appendAll(key, ToString(), Type, Mode, Points, RequiredPoints, IndexList, IndexList2, Selected, Creating,
                       State, SelectedPoint, Faded, Scale, CarriedFlag, AnchorSize, AnchorColor, AnchorTransparency,
                       AnchorShape, FontName, FontSize, FontColor, Thickness, DashStyle, LineColor, ExtraColor,
                       SecondColor, SpacingX, SpacingY, OrientationAngle, ShutterTransparency, LengthUnit, Tolerance,
                       FlipState, RotateState, SmoothingMode, TextRenderingHint, TextAlignment, m_crRegion, m_bEnded,
                       font.family, font.size, font.bold, PanelAnchored, AnchorRow, PanelValue);
}
