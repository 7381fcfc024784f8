#pragma once

// std
#include <vector>
// Qt
#include <QPointF>
#include <QRectF>
// Local
#include "anno/core/anno_ex.h"

// The tibial sesamoid position template (type 806, "Tibial Sesamoid Position"): two clicks lay
// a reference line; seven circles sit along it, the middle one on its midpoint, the outer ones
// shifted sideways in opposite directions, against which the sesamoid's position is read. The
// line is dotted with solid extensions of a fifth of its length beyond both ends. It measures
// nothing. The circle size (percent of a ninth of the line) and the gap between circles
// (display pixels) are properties the annotation property dialog sets; a record keeps them as
// written.
//
// Points (image frame): P0, P1 the line's ends. Record: the common one with
// "ratio|space|" before the points. Complete when the ends lie more than the tolerance apart
// on either axis. Circles whose size or place lies beyond 20000 display pixels (values from a
// record) are not drawn, as no line of that reach is.
class CAnnoTibialSesamoidPosition : public CAnnoEx {
public:
    CAnnoTibialSesamoidPosition();
    ~CAnnoTibialSesamoidPosition() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override;
    // The two ends of the line, no more: further points would only be numbered at every paint.
    PointCountRange RecordPointCounts() const override { return {2, 2}; }
    bool IsComplete() const override;
    QString FormatExtra() const override;

    int GetRatioInPercentage() const { return ratioInPercentage; }
    // Kept within 10 to 200.
    void SetRatioInPercentage(int ratio);
    int GetSpaceInPixel() const { return spaceInPixel; }
    void SetSpaceInPixel(int space) { spaceInPixel = space; }
    // The copy for cloning: the CAnno part and the two properties.
    void CopyFrom(const CAnnoTibialSesamoidPosition &other);

    // The template for the display line a-b: stations, circle centres and squares.
    void BuildSesamoidTemplate(QPointF a, QPointF b);
    void DrawTemplateCircles(platform::Graphics &graphics);
    void DrawReferenceLine(platform::Graphics &graphics, QPointF a, QPointF b);
    const std::vector<QPointF> &StationPoints() const { return stationPoints; }
    const std::vector<QPointF> &CircleCentres() const { return circleCentres; }
    const std::vector<QRectF> &CircleRects() const { return circleRects; }

private:
    int ratioInPercentage = 100;
    int spaceInPixel = 5;
    std::vector<QPointF> stationPoints;
    std::vector<QPointF> circleCentres;
    std::vector<QRectF> circleRects;
};
