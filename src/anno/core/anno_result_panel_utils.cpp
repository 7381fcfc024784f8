// Self
#include "anno/core/anno_result_panel_utils.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/core/anno_paint_key.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"
#include "platform/color_ref.h"

namespace {

const QChar kDegree(0x00B0);

// printf's "%4.1f": one decimal, padded with blanks to four characters.
QString angleText(double degrees)
{
    // The width is a minimum: 7.5 gets one blank in front, while 123.4 takes its five characters
    // uncut.
    return QStringLiteral("%1").arg(degrees, 4, 'f', 1);
}

// Relative luminance of a colour on the screen (sRGB).
double luminance(const QColor &c)
{
    // Undoes the sRGB gamma of one channel, since the weighted sum below holds for linear light.
    // The weights add up to 1, so black gives 0 and white 1.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the arguments does not matter. The result runs from 1 for equal luminance to 21 for
// black and white, (1 + 0.05) / (0 + 0.05); the added 0.05 also keeps the divisor above zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 4.5;

} // namespace

// The saved style starts as the style the base constructor set, so an Unhighlight with no
// Highlight before it puts back those values.
CAnnoResultPanelUtils::CAnnoResultPanelUtils()
    : CAnnoEx(0)
    , SavedLineColor(LineColor)
    , SavedThickness(Thickness)
{ }

CAnnoResultPanelUtils::~CAnnoResultPanelUtils() = default;

// Anchoring makes IsPanelShown true without PanelShown, and stops DrawResultLeader from drawing.
void CAnnoResultPanelUtils::SetPanelAnchor(int row)
{
    PanelAnchored = true;
    AnchorRow = row;
}

QString CAnnoResultPanelUtils::WithLabel(const QString &label, const QString &value) const
{
    // Without view data the label is shown. The label is translated here, so callers pass the
    // untranslated text; the value goes in as it is.
    if (ViewData && !ViewData->ShowLabels)
        return value;
    return TranslateAnnoText(label) + QStringLiteral(" : ") + value;
}

QString CAnnoResultPanelUtils::FormatValueRow(const QString &label, double value)
{
    // Only an exact 0 counts as no value and gives an empty row; 0.001 still gives "0.00".
    if (value == 0)
        return QString();
    return WithLabel(label, QString::number(value, 'f', 2));
}

QString CAnnoResultPanelUtils::FormatDistanceRow(const QString &label, double value)
{
    if (value == 0)
        return QString();
    // Without a pixel spacing there is no real length to give, so the distance stays a whole
    // number of points: 12.4 becomes "12 pt".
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
    // The second figure is the rest of the full turn: 120 degrees gives "120.0° (240.0°)".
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
    // RowRects is filled by DrawResultRows, so that must run first; before it, or after a call
    // with no rows, there is nothing to point at.
    if (PanelAnchored || RowRects.empty() || row < 0 || row >= int(RowRects.size()))
        return;
    const platform::Rect &r = RowRects[size_t(row)];
    const QPointF end(float(LeaderToRight ? r.right : r.left), float(r.top) + float(r.height()) / 2);
    platform::Pen pen = platform::Pen::of(QColor(255, 255, 0), 0.5f, platform::DashStyle::Dot);
    pen.endArrow = platform::ArrowCap {3, 3, true};
    // The control points lie 30 degrees off the straight line, the second with a negative radius
    // and so on the other side, which bends the leader into an S. Their distance is a fifth of the
    // length, at most 30: a leader of 100 gets 20, one of 400 gets 30.
    const double a = GetLineAngleF(start, end);
    const float d = float(std::min(GetPixelDistanceF(start, end) / 5, 30.0));
    graphics.drawBeziers(pen,
                         QPolygonF {start, GetPointOnCircleF(float(a + 30), start.x(), start.y(), d),
                                    GetPointOnCircleF(float(a + 30), end.x(), end.y(), -d), end});
}

// Must be followed by Unhighlight before it is called again: a second call would save the
// highlight style as the one to restore.
int CAnnoResultPanelUtils::Highlight()
{
    SavedLineColor = LineColor;
    SavedThickness = Thickness;
    LineColor = 0x00FFFF; // yellow
    // Thin lines grow by the larger factor so that the change shows; the result is truncated, so 1
    // becomes 2, 2 becomes 5 and 3 becomes 4.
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
    // The view's switch wins over both flags, so even an anchored panel is hidden by it.
    if (ViewData && !ViewData->ShowResultPanels)
        return false;
    return PanelShown || PanelAnchored;
}

// Panel state that changes the drawing has to be in the key, or a change of it would leave the key
// equal to that of the previous paint.
void CAnnoResultPanelUtils::AppendPanelPaintKey(QByteArray &key) const
{
    AppendRecordPaintKey(key);
    AppendDrawingPaintKey(key);
    annokey::appendAll(key, PanelAnchored, AnchorRow, PanelValue);
}

platform::ColorRef CAnnoResultPanelUtils::PanelTextColor()
{
    // The backdrop of the letters: the black halo at its alpha over a box of the line colour.
    const QColor line = platform::colorFromRef(LineColor);
    // The share of the line colour that shows through the halo: at a halo alpha of 0.6, a red of
    // 200 leaves 80.
    const double keep = 1.0 - HaloColor().alphaF();
    const QColor backdrop(int(line.red() * keep), int(line.green() * keep), int(line.blue() * keep));
    const platform::ColorRef inverse = InvertColorRef(FontColor);
    // The font's own colour is preferred, then its inverse; white is the last resort and is not
    // tested.
    if (contrast(platform::colorFromRef(FontColor), backdrop) >= kReadableContrast)
        return FontColor;
    if (contrast(platform::colorFromRef(inverse), backdrop) >= kReadableContrast)
        return inverse;
    return 0xFFFFFF;
}

platform::Rect CAnnoResultPanelUtils::DrawPanelText(platform::Graphics &graphics, QPointF centre, const QString &text)
{
    const platform::ColorRef font = FontColor;
    // DrawTextF is given no colour, so the member is swapped for the call and put back before
    // returning; otherwise the changed colour would stay with the annotation.
    FontColor = PanelTextColor();
    const platform::Rect drawn = DrawTextF(graphics, centre, text);
    FontColor = font;
    return drawn;
}

QRectF CAnnoResultPanelUtils::PanelBoxAbout(platform::Graphics &graphics, const QStringList &rows, const QRectF &text)
{
    double widest = text.width(), reach = 0;
    for (const QString &row : rows) {
        const QSizeF size = MeasureTextF(graphics, row);
        widest = std::max(widest, size.width());
        // A row's halo is a bar as thick as the row and 2, its round ends a quarter of that
        // past the letters.
        reach = std::max(reach, (size.height() + 2) / 4);
    }
    // The rounded box reaches 5 pixels past the rectangle it is given.
    const double half = std::max(widest / 2 + reach - 4, text.width() / 2);
    // Only the width changes. With rows 100 wide and 18 high, reach is 5 and half is 51; the box
    // drawn 5 pixels further out ends at 56 from the centre, 1 past the halo.
    return QRectF(text.center().x() - half, text.top(), 2 * half, text.height());
}

platform::Rect CAnnoResultPanelUtils::DrawResultRows(platform::Graphics &graphics, const QStringList &rows,
                                                     QPointF centre)
{
    // Cleared before the empty check, so that rectangles of an earlier drawing do not outlive
    // their rows.
    RowRects.clear();
    if (rows.isEmpty())
        return platform::Rect();
    const QSize size = MeasureText(graphics, rows.join(QLatin1Char('\n')));
    const int W = size.width(), H = size.height();
    const int top = annogeometry::truncToInt(centre.y()) - H / 2;
    std::vector<QPointF> rowCentres;
    for (int j = 0; j < rows.size(); ++j) {
        const QSizeF row = MeasureTextF(graphics, rows[j]);
        platform::Rect r(0, 0, annogeometry::truncToInt(row.width()), annogeometry::truncToInt(row.height()));
        // Each row is placed by its index times its own height, which lines up because the rows
        // share one font.
        r.offset(annogeometry::truncToInt(centre.x() - row.width() / 2),
                 annogeometry::truncToInt(j * row.height() + top));
        rowCentres.emplace_back(centre.x(), top + j * row.height() + row.height() / 2);
        // Widened towards the figure, where the leader starts.
        if (LeaderToRight)
            r.right += 3;
        else
            r.left -= 3;
        RowRects.push_back(r);
    }
    const int cx = annogeometry::truncToInt(centre.x()), cy = annogeometry::truncToInt(centre.y());
    // A hidden panel paints nothing, but RowRects has been filled by now.
    if (ViewData && !ViewData->ShowResultPanels)
        return platform::Rect(cx, cy, cx + W, cy + H);
    QColor box = platform::colorFromRef(LineColor);
    ApplyFadeAlpha(box);
    DrawRoundedTextBox(graphics, PanelBoxAbout(graphics, rows, QRectF(centre.x() - W / 2, centre.y() - H / 2, W, H)),
                       box);
    // Row by row, each over its own halo: one halo as tall as the panel would be a disc that
    // leaves the corner letters on the box.
    platform::Rect drawn;
    for (int j = 0; j < rows.size(); ++j) {
        // An empty row is not painted, yet it keeps its height and its entry in RowRects, so row
        // numbers still match the list.
        if (rows[j].isEmpty())
            continue;
        const platform::Rect r = DrawPanelText(graphics, rowCentres[size_t(j)], rows[j]);
        // The first rectangle is taken as it is, so the result does not hang on how united treats
        // an empty one.
        drawn = drawn.isEmpty() ? r : drawn.united(r);
    }
    return drawn;
}
