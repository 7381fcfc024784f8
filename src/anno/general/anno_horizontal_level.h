#pragma once

// Local
#include "anno/core/anno_ex.h"

// The level tools: how far a line deviates from the horizontal (CAnnoHorizontalLevel, type
// 501) or the vertical (CAnnoVerticalLevel, 502). The line from the first click to the
// second, a dotted reference from the first point along the horizontal (vertical) to the
// corner below or beside the second, and a label at that corner: the angle against the
// reference ("%.2f" with its last digit cut and a degree sign) over the offset of the second
// point from the reference (mm, cm or in with a pixel spacing, whole image pixels "pt"
// without). Both values are taken in millimetres where the spacings differ.
//
// Orientation: the orientation flag (0 horizontal, 1 vertical) XOR the rotation flag, which
// every quarter turn of the image toggles, so a turned horizontal level measures against the
// vertical of the turned image. Points (image frame): 0 the first click, 1 the second, 2 the
// label point, which comes with the second click and has no handle; a handle drag moves the
// label with the corner. Hit parts: a handle, the line (-1, all moves), the label (-2, it
// moves alone). Record: the common record, mode 2, with "%d|%d|" (rotation flag, orientation
// flag) after the style fields; modes 0 and 1 lack them.
class CAnnoHorizontalLevel : public CAnnoEx {
public:
    CAnnoHorizontalLevel();
    ~CAnnoHorizontalLevel() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Turns every point, the label's included, and toggles the rotation flag; the recorded
    // flip and rotate states stay.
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
    // False, nothing changed, for a record that does not read. Flags load as written.
    bool FromString(const QString &record) override;
    // Three points, the first two more than the tolerance apart in x or y.
    bool IsComplete() const override;
    QString FormatExtra() const override;

    // The two-line label: p0 and p are point 0 and the second point (or the pointer) on the
    // display, pi the second point in the image; vertical: measure against the vertical.
    QString FormatLevelText(QPoint p0, QPoint p, QPoint pi, bool vertical);
    // Orientation flag XOR rotation flag: true measures against the vertical.
    bool MeasuresVertically() const { return ((OrientationFlag ^ RotationFlag) & 1) != 0; }
    int GetRotationFlag() const { return RotationFlag; }
    int GetOrientationFlag() const { return OrientationFlag; }
    platform::Rect GetLabelRect() const { return LabelRect; }
    // The copy for cloning: the CAnno part, the label box and both flags.
    void CopyFrom(const CAnnoHorizontalLevel &other);

protected:
    CAnnoHorizontalLevel(int type, int orientation);

private:
    // The preview while the second point is chosen, mouse on the display.
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint mouse);

    platform::Rect LabelRect; // as last drawn, display
    int RotationFlag = 0;
    int OrientationFlag = 0;
    bool PreviewDrawn = false; // LabelRect is the preview's for PreviewPointer
    QPoint PreviewPointer;
};

// The same tool measuring against the vertical.
class CAnnoVerticalLevel : public CAnnoHorizontalLevel {
public:
    CAnnoVerticalLevel();
};
