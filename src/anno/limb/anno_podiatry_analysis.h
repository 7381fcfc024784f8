#pragma once

// std
#include <vector>
// Local
#include "anno/limb/anno_axis_angle.h"
#include "anno/limb/limb_geometry.h"

// The podiatry analysis (type 800, "Podiatry Analysis"): from 30 landmarks of a foot it builds
// five axes (A to E, each through the middles of two transverse segments) and a few lines, and
// measures eight angles, HVIA, HVA, MPVA, IMA, DMAA, PMAA, MAA and MBA, listed as rows of a
// result panel beside the construction; a click on a row shows that angle's construction lit,
// with a leader from the row. Each row keeps the value it shows (a value of 0.0 has its row).
// Parallel lines read the angle between their directions. Values are taken on the points
// scaled by the spacings when they differ (limbgeo::PodiatryAngles); the figure is drawn in
// image space.
//
// Points (image frame): 0-3 axis A, 4-7 axis B, 8 and 10 a line, 9 an arm of the angle at 21,
// 11-14 axis C, 15-16 a line, 17-20 axis D (17 also ends the line to 29), 21 the vertex, 22-25
// axis E, 26 the other arm, 27-28 a line, 29; 30 the panel's point, inserted after the 30th
// click at the panel's place (its default place, 100 display pixels beside point 0 at half the
// display height, when it was never drawn). Record: the axis-angle block (mode 2) with
// "flip|rotate|" before the points; a record of another axis count is refused.
class CAnnoPodiatryAnalysis : public CAnnoAxisAngle {
public:
    CAnnoPodiatryAnalysis();
    ~CAnnoPodiatryAnalysis() override;

    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    QString FormatExtra() const override;
    bool AppendPaintKey(QByteArray &key) const override;
    void AppendRecordPaintKey(QByteArray &key) const override;
    using CAnnoResultPanelUtils::GetPanelRect;
    // The panel of the rows about anchor, or for (-1, -1) its default place; drawn only while the
    // view shows result panels. Sets RowRects (each widened 3 pixels towards the figure).
    platform::Rect GetPanelRect(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image, const QStringList &rows, QPointF anchor);
    // The axis alone, solid.
    _AXIS_LINE_ DrawAxis(platform::Graphics &graphics, QPointF s0, QPointF s1, QPointF s2, QPointF s3) override;
    virtual _AXIS_LINE_ GetAxisLine(QPointF p0, QPointF p1, QPointF p2, QPointF p3) const;

    // The values of the points as they stand.
    limbgeo::PodiatryValues Values() const;
    // The value index of each row as last drawn.
    const std::vector<int> &RowValues() const { return rowValues; }
    static const char *const RowLabels[8];

protected:
    // The construction of the values whose bits drawMask sets (display points).
    void DrawConstructions(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The two lines' continuations to their crossing and its arc; the arc's middle (the middle
    // of the far ends for parallel lines).
    QPointF DrawLineAngle(platform::Graphics &graphics, QPointF a1, QPointF a2, QPointF b1, QPointF b2);
    QPointF DrawVertexAngle(platform::Graphics &graphics, QPointF v, QPointF p1, QPointF p2);
    // One value's construction, lit; the leader's target.
    QPointF DrawHighlight(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                          int value);
    QPointF DrawHighlightHVIA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightHVA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightMPVA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightIMA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightDMAA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightPMAA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightMAA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    QPointF DrawHighlightMBA(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);

private:
    // An axis with both segments dotted (the base's figure), as a lit construction shows it.
    _AXIS_LINE_ DrawFullAxis(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i, int first);
    // The screen ends of axis k's line (first point index first).
    _AXIS_LINE_ AxisOf(int first, const platform::Rect &display, const platform::Rect &image) const;
    // The MAA construction's two lines on the display, ordered by the rotate state.
    void MaaLines(const platform::Rect &display, const platform::Rect &image, QPointF q[4]) const;
    // The panel's default place: 100 pixels beside point 0, away from point 1, at half the
    // display height.
    QPointF DefaultPanelPlace(const platform::Rect &display, const platform::Rect &image) const;
    // Where a panel of a text of that size starts on its own: from the default place, moved,
    // outward first, until its box leaves every placed point and every line the finished
    // analysis draws of them free, on the shown image where it finds room there.
    QPointF PanelPlaceOnItsOwn(const platform::Rect &display, const platform::Rect &image, QSizeF text) const;

    std::vector<int> rowValues;
    int drawMask = 0; // bit k: the construction of value k is drawn
};
