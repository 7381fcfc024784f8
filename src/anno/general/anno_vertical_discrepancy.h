#pragma once

// Local
#include "anno/core/anno_ex.h"

// The height difference between two points (type 500): a short solid stub from each point to
// the middle between them, the stubs joined by a dotted connector across the difference, and
// a label at the connector's middle with the difference (mm, cm or in with a pixel spacing,
// whole image pixels "pt" without). The rotation flag, toggled by every quarter turn of the
// image, takes the difference across x instead of y, so the figure turns with the image.
//
// Points (image frame): 0 and 1 the clicks; 2 the label point, which comes with the second
// click and has no handle; a handle drag moves the label by half the drag. Hit parts: a
// handle, a stub (-1, all moves; the connector does not count), the label (-2, it moves
// alone). Record: the common record, mode 1, with "%d|" (the rotation flag) after the style
// fields; mode 0 lacks it.
class CAnnoVerticalDiscrepancy : public CAnnoEx {
public:
    CAnnoVerticalDiscrepancy();
    ~CAnnoVerticalDiscrepancy() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Turns every point and toggles the rotation flag; the recorded states stay.
    bool RotatePoints(bool direction, int width, int height) override;
    // The second point brings the label point: the centre of the label box the preview drew
    // for that click, or would have drawn.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool Draw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    // Three points, the first two more than the tolerance apart in x or y.
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // The difference between image points i0 and i1 across y (flag 0) or x (flag 1).
    QString ValueText(QPoint i0, QPoint i1, int rotationFlag);
    int GetRotationFlag() const { return RotationFlag; }
    platform::Rect GetLabelRect() const { return LabelRect; }
    // The copy for cloning: the CAnno part, the label box and the rotation flag.
    void CopyFrom(const CAnnoVerticalDiscrepancy &other);

private:
    void DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p1, int rotationFlag);
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint mouse);

    platform::Rect LabelRect; // as last drawn, display
    int RotationFlag = 0;
    bool PreviewDrawn = false; // LabelRect is the preview's for PreviewPointer
    QPoint PreviewPointer;
};
