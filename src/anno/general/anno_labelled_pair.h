#pragma once

// Local
#include "anno/core/anno_ex.h"

// Two clicks and a label: what the level tools and the height difference share. Points (image
// frame): 0 and 1 the clicks, 2 the label point, which comes with the second click and has no
// handle. The rotation flag toggles with every quarter turn of the image, so that the figure
// turns with it. Hit parts: a handle, the figure (-1, all moves), the label (-2, it moves
// alone). A class draws its figure and says where its label hangs, what the figure's body is
// for the hit test and how the label follows a dragged handle.
class CAnnoLabelledPair : public CAnnoEx {
public:
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoLabelledPair() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Turns every point, the label's included, and toggles the rotation flag; the recorded
    // flip and rotate states stay.
    bool RotatePoints(bool direction, int width, int height) override;
    // The second point brings the label point: the centre of the label box the preview drew
    // for that click, or would have drawn.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // Three points, the first two more than the tolerance apart in x or y.
    bool IsComplete() const override;

    int GetRotationFlag() const { return RotationFlag; }
    platform::Rect GetLabelRect() const { return LabelRect; }

protected:
    explicit CAnnoLabelledPair(int type);
    // The CAnno part, the label box and the rotation flag.
    void CopyFrom(const CAnnoLabelledPair &other);

    struct Figure {
        QPoint labelAt; // where the label's leader starts, display
        QString text;
    };
    // The figure from p0 to p (display), pi being p in the image; placing: p is the pointer
    // while the second point is chosen.
    virtual Figure DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p, QPoint pi, bool placing) = 0;
    // Whether the preview's label stands left of where its leader starts.
    virtual bool PreviewLabelLeftwards(QPoint p0, QPoint mouse) const = 0;
    // Whether screen lies within the tolerance of the figure's body from p0 to p1 (display).
    virtual bool NearFigure(QPoint screen, QPoint p0, QPoint p1, int tolerance) = 0;
    // How far the label point moves when handle `point` moves by d (image).
    virtual QPoint LabelStep(int point, QPoint d) const = 0;

    platform::Rect LabelRect; // as last drawn, display
    int RotationFlag = 0;

private:
    // The preview while the second point is chosen, mouse on the display.
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint mouse);

    bool PreviewDrawn = false; // LabelRect is the preview's for PreviewPointer
    QPoint PreviewPointer;
};
