#pragma once

// Local
#include "anno/general/anno_labelled_pair.h"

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
// vertical of the turned image. Points as CAnnoLabelledPair's; a handle drag moves the label
// with the corner; the line is the figure's body. Record: the common record, mode 2, with
// "%d|%d|" (rotation flag, orientation flag) after the style fields; modes 0 and 1 lack them.
class CAnnoHorizontalLevel : public CAnnoLabelledPair {
public:
    CAnnoHorizontalLevel();
    ~CAnnoHorizontalLevel() override;

    QString ToString() const override;
    // False, nothing changed, for a record that does not read. Flags load as written.
    bool FromString(const QString &record) override;
    QString FormatExtra() const override;

    // The two-line label: p0 and p are point 0 and the second point (or the pointer) on the
    // display, pi the second point in the image; vertical: measure against the vertical.
    QString FormatLevelText(QPoint p0, QPoint p, QPoint pi, bool vertical);
    // Orientation flag XOR rotation flag: true measures against the vertical.
    bool MeasuresVertically() const { return ((OrientationFlag ^ RotationFlag) & 1) != 0; }
    int GetOrientationFlag() const { return OrientationFlag; }
    // The copy for cloning: the CAnno part, the label box and both flags.
    void CopyFrom(const CAnnoHorizontalLevel &other);

protected:
    CAnnoHorizontalLevel(int type, int orientation);

    Figure DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p, QPoint pi, bool placing) override;
    bool PreviewLabelLeftwards(QPoint p0, QPoint mouse) const override;
    bool NearFigure(QPoint screen, QPoint p0, QPoint p1, int tolerance) override;
    QPoint LabelStep(int point, QPoint d) const override;

private:
    int OrientationFlag = 0;
};

// The same tool measuring against the vertical.
class CAnnoVerticalLevel : public CAnnoHorizontalLevel {
public:
    CAnnoVerticalLevel();
};
