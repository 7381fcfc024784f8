#pragma once

// std
#include <optional>
// Local
#include "anno/core/anno_ex.h"
#include "anno/spine/spine_lines_geometry.h"

// The cervical curve (type 602; the lumbar curve, 608, is the same with another radius): a
// reference arc of a set radius (millimetres) through the two landmarks that bound the curve,
// and a two-line label at a third point: the vertical span of the landmarks averaged with the
// radius, and the arc's angle averaged with 60 degrees. Without a pixel spacing the radius is the
// span itself and the length is in image pixels.
//
// Points (image frame): 0 and 1 the landmarks, 2 the label; the label has no handle and is
// dragged alone, the arc moves the whole curve. Turning the image toggles `rotated`, which
// takes the span across x. The arc is drawn on the screen as a circle of the radius scaled by
// the vertical spacing; the values are taken in millimetres. No circle of the radius fits a
// chord longer than the diameter: then no arc, no angle, no arc hit.
//
// Record: the common one (mode 2) with "arc side|radius|rotated|"; mode 1 lacks `rotated`,
// mode 0 all three.
class CAnnoCervicalSpineCurve : public CAnnoEx {
public:
    CAnnoCervicalSpineCurve();
    ~CAnnoCervicalSpineCurve() override;

    // "Radius in mm" of the annotation properties: stored as given.
    void SetRadiusMm(int radius) { RadiusMm = radius; }
    int GetRadiusMm() const { return RadiusMm; }
    // Landmark 0 to landmark 1: millimetres with a pixel spacing, else whole image pixels.
    float GetChordLength();
    int GetArcSide() const { return ArcSide; }
    bool IsRotated() const { return Rotated; }
    platform::Rect GetLabelRect() const { return LabelRect; }
    void CopyFrom(const CAnnoCervicalSpineCurve &other);

    QPointF GetCircleCentre(QPointF p1, QPointF p2, double r, int flag) const;
    std::optional<spinegeo::ArcData> ComputeArc(QPointF e1, QPointF e2, double r) const;
    bool HitTestArc(QPointF p, QPointF landmark0, QPointF landmark1, double r) const;
    // The label's lines: the length, and the angle when there is a circle.
    QStringList LabelLines();

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a mode above 2 or a record that does not hold three points.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    QString FormatExtra() const override;

protected:
    explicit CAnnoCervicalSpineCurve(int type, int radius);

private:
    // The radius on the screen; 0 falls back to the landmarks' span.
    double DisplayRadius(const platform::Rect &display, const platform::Rect &image) const;
    // The arc's ends on the screen as drawn: by the arc side once placed, else by the pointer.
    std::pair<QPointF, QPointF> ArcEnds(const platform::Rect &display, const platform::Rect &image);
    double SpanOf(QPointF a, QPointF b) const;

    bool Rotated = false;
    int ArcSide = 0;
    platform::Rect LabelRect;
    int RadiusMm = 170;
};

// The lumbar curve (type 608): the cervical curve with a radius of 220 mm.
class CAnnoLumbarSpineCurve : public CAnnoCervicalSpineCurve {
public:
    CAnnoLumbarSpineCurve();
    ~CAnnoLumbarSpineCurve() override;
};
