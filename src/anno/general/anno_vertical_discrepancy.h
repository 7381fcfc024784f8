#pragma once

// Local
#include "anno/general/anno_labelled_pair.h"

// The height difference between two points (type 500): a short solid stub from each point to
// the middle between them, the stubs joined by a dotted connector across the difference, and
// a label at the connector's middle with the difference (mm, cm or in with a pixel spacing,
// whole image pixels "pt" without). The rotation flag, toggled by every quarter turn of the
// image, takes the difference across x instead of y, so the figure turns with the image.
//
// Points as CAnnoLabelledPair's; a handle drag moves the label by half the drag; the stubs are
// the figure's body (the connector does not count). Record: the common record, mode 1, with
// "%d|" (the rotation flag) after the style fields; mode 0 lacks it.
class CAnnoVerticalDiscrepancy : public CAnnoLabelledPair {
public:
    CAnnoVerticalDiscrepancy();
    ~CAnnoVerticalDiscrepancy() override;

    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    QString FormatExtra() const override;

    // The difference between image points i0 and i1 across y (flag 0) or x (flag 1).
    QString ValueText(QPoint i0, QPoint i1, int rotationFlag);
    // The copy for cloning: the CAnno part, the label box and the rotation flag.
    void CopyFrom(const CAnnoVerticalDiscrepancy &other);

protected:
    Figure DrawFigure(platform::Graphics &graphics, QPoint p0, QPoint p, QPoint pi, bool placing) override;
    bool PreviewLabelLeftwards(QPoint p0, QPoint mouse) const override;
    bool NearFigure(QPoint screen, QPoint p0, QPoint p1, int tolerance) override;
    QPoint LabelStep(int point, QPoint d) const override;
};
