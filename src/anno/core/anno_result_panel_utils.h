#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// The base of the measurements that show their results as rows of text in a panel beside the
// image rather than as labels on the figure. It formats the rows, keeps the display
// rectangles of the rows the subclass lays out, draws a dotted leader with an arrowhead from
// a point of the figure to a row, and highlights the figure while its row is pointed at.
//
// Rows read "label : value" (the label through TranslateAnnoText) while the view record shows
// labels, else the value alone; without a view record the labels show. Numbers are written
// with '.' as the decimal point. Rectangles and points are display pixels.
class CAnnoResultPanelUtils : public CAnnoEx {
public:
    // Type 0; each subclass sets its own.
    CAnnoResultPanelUtils();
    ~CAnnoResultPanelUtils() override;

    virtual void SetPanelAnchor(int row);
    // "%.2f"; an empty row for exactly 0.
    virtual QString FormatValueRow(const QString &label, double value);
    // A length through FormatLength with a pixel spacing, else "%.0f pt"; empty for exactly 0.
    virtual QString FormatDistanceRow(const QString &label, double value);
    // "%4.1f" and the degree sign: " 7.3°", "123.4°".
    virtual QString FormatAngleRow(const QString &label, double degrees);
    // The angle and its complement to 360 in brackets: " 0.0° (360.0°)".
    virtual QString FormatAngleRowPair(const QString &label, double degrees);
    // The panel's rectangle as the subclass lays it out; the base has none (empty).
    virtual platform::Rect GetPanelRect(platform::Graphics &graphics);
    // A yellow dotted Bezier with an arrowhead from start to the middle of the row's left
    // (right, with LeaderToRight) edge; nothing for an anchored panel or a row not laid out.
    virtual void DrawResultLeader(platform::Graphics &graphics, QPointF start, int row);
    // Yellow, and 2.5 (below 3) or 1.5 times as thick, truncated; returns the new thickness.
    // Unhighlight puts both back. A highlight is undone before the next.
    virtual int Highlight();
    virtual void Unhighlight();
    virtual bool IsPanelAnchoredAt(int row);
    // The view record shows result panels and the panel is laid out or anchored.
    virtual bool IsPanelShown();

    // What the subclasses lay out.
    platform::Rect PanelRect;
    std::vector<platform::Rect> RowRects; // in row order
    bool PanelShown = false;
    bool PanelAnchored = false;
    int AnchorRow = -1;
    bool LeaderToRight = false;
    int PanelValue = 0; // for the subclasses


protected:
    // What every such measurement is drawn by: its record, the state of its drawing
    // (AppendDrawingPaintKey) and the panel's anchored row and value (where the panel stands,
    // its rows and its leader are laid out again at every paint).
    void AppendPanelPaintKey(QByteArray &key) const;
    // The value alone, or after the translated label and " : ".
    QString WithLabel(const QString &label, const QString &value) const;

    // The rows one under another, centred on `centre` (display pixels), laid out in RowRects
    // (each widened by 3 on the leader's side). While the view shows result panels it draws the
    // rounded box in the line colour and each row over its own halo with DrawPanelText, and
    // returns the bounds of the rows drawn; else the rectangle from the truncated centre as large
    // as the joined rows. Nothing, and an empty rectangle, without rows.
    platform::Rect DrawResultRows(platform::Graphics &graphics, const QStringList &rows, QPointF centre);
    // The rectangle to draw the rounded box of these rows about (DrawRoundedTextBox reaches 5
    // pixels past it): `text`, the rows' joined box, widened where the halo of a row would
    // stick out of the box.
    QRectF PanelBoxAbout(platform::Graphics &graphics, const QStringList &rows, const QRectF &text);
    // One text of a panel at `centre`, in PanelTextColor.
    platform::Rect DrawPanelText(platform::Graphics &graphics, QPointF centre, const QString &text);
    // The font colour as a panel shows it. The text stands on the labels' dark halo laid over the
    // box, so a font colour without a contrast of 4.5:1 there takes its inverse, or white when the
    // inverse has none either.
    platform::ColorRef PanelTextColor();

    platform::ColorRef SavedLineColor;
    int SavedThickness;
};
