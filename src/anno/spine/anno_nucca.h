#pragma once

// std
#include <optional>
#include <vector>
// Local
#include "anno/core/anno_ex.h"
#include "anno/spine/nucca_geometry.h"

// The base of the upper-cervical instruments: transparent measuring instruments laid at true
// size over a skull image, a face of scales, grids and arcs given in millimetres around one
// reference point. Choosing the tool creates the instrument at once (state 4); it follows the
// cursor and a click places it. They measure nothing and show no rows.
//
// The flip state (0..3) follows the image's mirrors and turns (CAnno::UpdateFlipState): a
// top-to-bottom mirror toggles 0 and 1, a left-to-right one 2 and 3, a clockwise quarter turn
// maps 0 to 2, 2 to 1, 1 to 3 and 3 to 0. Record: the common one (mode 0) with "flip|" and
// exactly one point.
class CAnnoNucca : public CAnnoEx {
public:
    using _ARC_DATA_ = nucca::_ARC_DATA_;
    static constexpr double kMarker = -10000;

    explicit CAnnoNucca(int type);
    ~CAnnoNucca() override;

    // Millimetres as screen pixels with this annotation's spacing (nucca_geometry.h).
    float MillimetresToScreen(const platform::Rect &display, const platform::Rect &image, double mm) const;
    double MillimetresToScreenY(const platform::Rect &display, const platform::Rect &image, double mm) const;
    // The number ("%d") vertically centred on the point, in the annotation's font and alignment.
    void DrawScaleLabel(platform::Graphics &graphics, QPointF at, int number);
    QPointF GetPlacementMarker() const { return PlacementMarker; }

    // The reference point on the screen: the cursor while placing, else point 0; none without.
    std::optional<QPointF> ReferencePoint(const platform::Rect &display, const platform::Rect &image) const;

    // In state 2 the grabbed point follows (x, y) (screen); the anchor becomes (x, y) except on
    // a tool's first frame while placing, which it draws at the placement marker.
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    // The whole tool moves (index -2; always while it is being created).
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a record without exactly one point or with a flip state
    // outside 0..3.
    bool FromString(const QString &record) override;
    bool IsComplete() const override { return GetPointCount() == RequiredPoints; }
    QString FormatExtra() const override;

protected:
    // The cephalometer and the circumscale keep their first frame out of the view.
    bool UsesPlacementMarker = false;
    QPointF PlacementMarker {kMarker, kMarker};
};

// The relatoscope (type 552, tool 42): a symmetric ruler around the reference point R: a
// centre line, inch bars with fine graduations (24 to the first inch each side; 19ths to the
// right and 15ths to the left for the two inches beyond), centimetre columns and a frame, the
// same in every flip state. Grabbed anywhere inside its frame and moved whole.
class CAnnoRelatoscope : public CAnnoNucca {
public:
    CAnnoRelatoscope();
    ~CAnnoRelatoscope() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // The face about (x, y) (screen).
    void DrawFace(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, float x,
                  float y);
    // The frame about (x, y): ±(3 in + 40 mm + 50 mm) across, ±2.85 in up and down.
    QRectF FrameRect(const platform::Rect &display, const platform::Rect &image, QPointF at) const;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
};

// The vertex square (type 553, tool 43): only its name at the cursor. Never hit, always
// complete, and it saves nothing (an empty record, which the image's list leaves out).
class CAnnoVertexSquare : public CAnnoNucca {
public:
    CAnnoVertexSquare();
    ~CAnnoVertexSquare() override;

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return QString(); }
    bool FromString(const QString &) override { return true; }
    bool IsComplete() const override { return true; }
    QString FormatExtra() const override { return QString(); }
};
