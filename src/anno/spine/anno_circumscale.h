#pragma once

// std
#include <optional>
#include <utility>
#include <vector>
// Local
#include "anno/spine/anno_nucca.h"

// The circumscale (type 550, tool 40): a radius gauge around the reference point R, confined to
// a strip as wide as its innermost circle (the base radius, 30 mm). The first family of 19 arcs
// is concentric with R (30 to 120 mm, solid at whole centimetres with their labels, dashed
// between); the second, of 7 arcs (20 to 50 mm), is centred 20 mm toward the gauge's opening.
// The flip state turns the gauge to open toward the top (0), bottom (1), right (2) or left (3).
// Grabbed anywhere inside its scale area and moved whole.
class CAnnoCircumscale : public CAnnoNucca {
public:
    static constexpr float kBaseRadius = 30;

    CAnnoCircumscale();
    ~CAnnoCircumscale() override;

    // The CAnno part and the base radius.
    void CopyFrom(const CAnnoCircumscale &other);
    float GetBaseRadius() const { return BaseRadius; }
    void SetBaseRadius(float radius) { BaseRadius = radius; }

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    void DrawRadiusArcs(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                        QPointF r);
    void DrawOffsetArcs(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                        QPointF r);
    // The bounds of where the strip's edges meet the outermost arc of each family: from the
    // first family's crossing on the opening side to the second's on R's side; empty while a
    // crossing is missing.
    QRectF GetScaleArea() const;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;

    // What the last draw built (screen).
    const std::vector<_ARC_DATA_> &RadiusArcs() const { return FirstArcs; }
    const std::vector<_ARC_DATA_> &OffsetArcs() const { return SecondArcs; }

private:
    // The strip lines and the outermost squares for the point as it stands.
    void Layout(const platform::Rect &display, const platform::Rect &image, QPointF r);

    float BaseRadius = kBaseRadius;
    QRectF BaseCircle;
    std::pair<QPointF, QPointF> FirstStrip, SecondStrip;
    QRectF OuterFirst, OuterSecond;
    std::vector<_ARC_DATA_> FirstArcs, SecondArcs;
};
