#pragma once

// Local
#include "anno/core/anno_ex.h"

// The high tibial osteotomy plan (type 901, "High Tibial Osteotomy") on a full-leg image: three
// points of the hip circle (its centre the hip centre C), the knee joint line, the ankle joint
// line and the osteotomy line (hinge, then far end). It draws the current axis C to the ankle
// centre E, the target axis from E through F (62.5 % of the way from the knee line's second end
// to its first) carried on, the correction angle at F between the target axis and the ray to C
// with its label, and the opening wedge of that angle hinged on the osteotomy line, across which
// the target axis is broken. The label reads the angle on the points scaled by the spacings
// when they differ; the wedge opens by the angle of the figure as drawn. Without a hip circle
// (three points in a line, from a record or a drag) the angle and the wedge are left out.
//
// Points (image frame): P0-P2 the circle, P3-P4 the knee line, P5-P6 the ankle line, P7 the
// label point (inserted after the seventh click; no handle), P8 the hinge, P9 the far end. A
// third circle click in line with the first two is refused. The record is the common one.
class CAnnoTypeHighTibialOsteotomy : public CAnnoEx {
public:
    CAnnoTypeHighTibialOsteotomy();
    ~CAnnoTypeHighTibialOsteotomy() override;

    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    // Exactly its ten points: more draw no plan, and left unfinished they would be numbered one
    // by one at every paint.
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override { return GetPointCount() == GetRequiredPointCount(); }

    // The hip circle through three display points, filled and outlined; false without a circle.
    bool DrawCenterCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c, QRectF *bounds);
    // The arc at F between D and C and the label of value at labelPoint; at (-1, -1) the label
    // goes beyond the arc, as near as it leaves the figure's `handles` and `strokes` (screen)
    // free.
    platform::Rect DrawCorrectionAngle(platform::Graphics &graphics, QPointF F, QPointF D, QPointF C,
                                       QPointF labelPoint, double value, const std::vector<QPointF> &handles = {},
                                       const std::vector<QLineF> &strokes = {});
    // The osteotomy line H-M and the wedge of apex angle theta (degrees) about it.
    void DrawWedge(platform::Graphics &graphics, QPointF H, QPointF M, double theta);
    // The target axis F-E, broken where it crosses the last wedge's legs.
    void DrawTargetAxis(platform::Graphics &graphics, QPointF F, QPointF E);

    // The value the label shows: the correction angle of the points as they stand.
    bool CorrectionAngle(double *degrees) const;
    const QPointF *WedgePoints() const { return wedgePoints; }
    platform::Rect GetLabelRect() const { return labelRect; }

private:
    // The figure's points on the display: C (false without a circle), F, E and D.
    struct Axes {
        bool hasCentre = false;
        QPointF C, F, E, D;
    };
    Axes AxesOf(QPointF s0, QPointF s1, QPointF s2, QPointF s3, QPointF s4, QPointF s5, QPointF s6,
                platform::Graphics *graphics);
    double ValueWith(const std::vector<QPointF> &imagePoints, bool *defined) const;
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;
    void DrawDottedLine(platform::Graphics &graphics, QPointF a, QPointF b);

    platform::Rect labelRect;
    double correctionAngle = 0;
    QPointF wedgePoints[3];
};
