#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_result_panel_utils.h"
#include "anno/limb/limb_geometry.h"

// An angle's label as last drawn: its rectangle (display pixels) and value (degrees).
struct _ANGLE_LABEL_ {
    platform::Rect rect;
    double angle = 0;
};

// The limb deformity analysis (type 950, "Limb Deformity Analysis") of a full-leg image: three
// points on the femoral head, the tip of the greater trochanter and the two ends of the distal
// femoral, proximal tibial and distal tibial joint lines (ten clicks). It draws the head disc,
// the mechanical axes and four labelled joint angles (mLPFA, mLDFA, mMPTA, mLDTA), and lists
// JLCA, the femur, tibia and total lengths, MAD, HKA (with 360 - HKA) and GAD in a result panel
// placed along the tibial joint line; the row under the pointer lights its construction. Each
// row keeps the value it shows, a value of exactly 0 included. Values come from
// limbgeo::LimbDeformity (millimetres on the points scaled by the spacings, else whole image
// pixels); the figure stays in image space. Head points without a circle draw no disc and
// leave out what needs the head; a third head click in line with the first two is refused.
//
// Points (image frame): P0-P2 the head, P3 the trochanter, P4-P5, P6-P7, P8-P9 the joint lines
// (medial end first); after the tenth click P10-P13 the four labels' points and P14 the panel's,
// where they stood (a label never drawn starts at its figure, never at the display's origin).
// P0-P9 have handles. The record is the common one (mode 0).
class CAnnoLimbDeformityAnalysis : public CAnnoResultPanelUtils {
public:
    CAnnoLimbDeformityAnalysis();
    ~CAnnoLimbDeformityAnalysis() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    // Exactly its landmarks: more draw no analysis, and left unfinished they would be numbered
    // one by one at every paint.
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override { return GetPointCount() == GetRequiredPointCount(); }

    // The panel of the rows at position, or for (-1, -1) beside the knee along the tibial joint
    // line; sets RowRects (each widened 3 pixels towards the knee).
    virtual platform::Rect DrawResultPanelBox(platform::Graphics &graphics, const QStringList &rows,
                                              QPointF position);
    // The head disc through a, b, c (display); false without a circle.
    bool DrawFemoralHeadCircle(platform::Graphics &graphics, QPointF a, QPointF b, QPointF c, QRectF *bounds);
    // The arc at vertex between the arms and its label (automatic at (-1, -1)) of the value.
    _ANGLE_LABEL_ DrawLabelledAngle(platform::Graphics &graphics, QPointF vertex, QPointF armA, QPointF armB,
                                    const QString &name, double value, QPointF position);
    void ClearResults();
    // The copy for cloning: the CAnno part.
    void CopyFrom(const CAnnoLimbDeformityAnalysis &other);

    // The values of the points as they stand (with pointer as the next point while placing).
    limbgeo::LimbDeformityValues Values(const std::vector<QPointF> &points) const;
    const _ANGLE_LABEL_ &Label(int k) const;
    const std::vector<int> &RowValues() const { return rowValues; }
    static const char *const RowLabels[7];

private:
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawComplete(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The rows of the values computed, in order; rowValues follows.
    QStringList Rows(const limbgeo::LimbDeformityValues &values);
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;
    QPointF ImageOf(int i) const { return QPointF(Points[size_t(i)]); }
    platform::ColorRef HighlightColor();
    void DrawLit(platform::Graphics &graphics, QPointF a, QPointF b, bool lit);
    bool RowLit(int value);

    _ANGLE_LABEL_ mlpfaLabel;
    _ANGLE_LABEL_ mldfaLabel;
    _ANGLE_LABEL_ mmptaLabel;
    _ANGLE_LABEL_ mldtaLabel;
    double jlcaAngle = 0;
    double femurLength = 0;
    double tibiaLength = 0;
    double totalLength = 0;
    double madLength = 0;
    double hkaAngle = 0;
    double gadAngle = 0;
    std::vector<int> rowValues;
};
