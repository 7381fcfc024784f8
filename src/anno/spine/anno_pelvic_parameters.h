#pragma once

// std
#include <optional>
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// Pelvic parameters (type 605): pelvic tilt, pelvic incidence and sacral slope on a lateral
// image. Three contour points outline each femoral head (circles through them), two clicks the
// sacral plate; the hip axis H is the midpoint of the head centres, M the middle of the plate.
// The tilt is taken at H from the patient's up to M, the incidence at M from the plate's caudal
// perpendicular to H, the slope at S1 from the patient's horizontal to the plate; each is a
// dotted arc with a label on a leader that can be dragged.
//
// Points (image frame): 0-2 head 1, 3-5 head 2, 6 S1, 7 S2, then the labels: 8 incidence, 9
// tilt, 10 slope, added with the eighth click where the placing showed them (no handles). The
// directions follow the flip state (the slope's also the rotate state, once complete), so the
// values stay with the patient through mirrors and turns; they are taken in millimetres, head
// circles included, while the figure is drawn on the screen. An angle that is not defined
// (coincident plate ends, the hip axis on the plate centre) has no label.
//
// Hit codes: a handle (2), the labels -6 incidence, -7 tilt, -8 slope, inside head 1 -3 or head
// 2 -4, the plate -5 (it moves with the labels). Record: the common one (mode 1) with
// "flip|rotate|"; mode 0 lacks the rotate state.
class CAnnoPelvicParameters : public CAnnoEx {
public:
    CAnnoPelvicParameters();
    ~CAnnoPelvicParameters() override;

    // The three values in degrees as the labels show them; none where undefined.
    std::optional<double> TiltValue() const;
    std::optional<double> IncidenceValue() const;
    std::optional<double> SlopeValue() const;
    platform::Rect GetIncidenceLabelRect() const { return IncidenceLabelRect; }
    platform::Rect GetTiltLabelRect() const { return TiltLabelRect; }
    platform::Rect GetSlopeLabelRect() const { return SlopeLabelRect; }

    // The reference points of the figure (screen).
    QPointF GetTiltReferencePoint(QPointF h, const platform::Rect &display) const;
    QPointF GetPlatePerpendicularPoint(QPointF s1, QPointF s2, QPointF m, QPointF h) const;
    QPointF GetSlopeReferencePoint(QPointF s1, QPointF s2) const;
    // One angle at v between the rays to a and b with its label (value and, with the names
    // shown, the name) at p, or where the placing puts it when p is (-1, -1), inside the view;
    // the label's box.
    // Nothing drawn without a value.
    platform::Rect DrawAngleLabel(platform::Graphics &graphics, QPointF v, QPointF a, QPointF b, const QString &name,
                                  QPointF p, std::optional<double> value);

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Refuses the third (sixth) point when the head's three points give no circle of a radius
    // up to 20000 pixels.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a mode above 1, a record without exactly 11 points or with
    // states out of range.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    QString FormatExtra() const override;

private:
    struct Values {
        std::optional<double> tilt, incidence, slope;
    };
    Values ComputeValues(const std::vector<QPoint> &points, bool complete) const;
    // The figure from the plate on, S2 given (the pointer while placing); the three labels at
    // their points, or placed anew when placing.
    void DrawPlateFigure(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         QPointF h, QPointF s1, QPointF s2, bool placing);

    platform::Rect IncidenceLabelRect;
    platform::Rect TiltLabelRect;
    platform::Rect SlopeLabelRect;
    // What a label placed anew keeps off, gathered by the figure's pass: its placed points and
    // the pointer, the lines drawn so far and the labels already drawn (screen).
    struct LabelClearance {
        platform::Rect display, image;
        std::vector<QPointF> points;
        std::vector<QLineF> lines;
        std::vector<QRectF> labels;
    } Clearance;
};
