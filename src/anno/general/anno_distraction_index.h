#pragma once

// Local
#include "anno/core/anno_result_panel_utils.h"

// The distraction index (type 214): the femoral head (points 0 to 2) and the acetabulum (3 to
// 5) outlined by three points each; the distance between their centres ("Difference"), the
// head's radius ("Radius") and their quotient ("Distraction Index") listed as rows of a panel
// beside the circles (its centre point 6 comes with the sixth click). With a pixel spacing the
// values are taken on the points scaled per axis, the circles included; the index is the
// quotient of the unrounded values. Pointing at a row shows the line it measures.
//
// Hit parts: a handle, the panel (-5, it moves alone; the row under the pointer becomes the
// active row), the narrower circle first: the head (-3) or the acetabulum (-4), each with its
// points. Record: the common record.
class CAnnoDistractionIndex : public CAnnoResultPanelUtils {
public:
    CAnnoDistractionIndex();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoDistractionIndex() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // The third and sixth clicks need a circle through the two before them.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    // Seven points, both circles formed, their centres apart by more than the tolerance.
    bool IsComplete() const override;

    // The rows as one box per row beside the circles, or at position (display) when it is not
    // (-1, -1); returns the panel's box.
    virtual platform::Rect DrawValuePanel(platform::Graphics &graphics, const QStringList &rows, QPointF position,
                                          const platform::Rect &display, const platform::Rect &image);
    // The circle through three image points, drawn; returns its image box (empty without one).
    QRectF DrawCircleFromImagePoints(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c,
                                     const platform::Rect &display, const platform::Rect &image);
    void ClearValues() { Difference = Radius = Index = 0; }
    double GetDifference() const { return Difference; }
    double GetRadius() const { return Radius; }
    double GetIndex() const { return Index; }
    const QStringList &GetRows() const { return Rows; }
    bool IsHovered() const { return Hovered; }

private:
    bool RowActive(int row);
    bool PanelActive();

    double Difference = 0, Radius = 0, Index = 0;
    QStringList Rows;
    bool Hovered = false;
};
