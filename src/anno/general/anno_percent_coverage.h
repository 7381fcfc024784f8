#pragma once

// std
#include <array>
// Local
#include "anno/general/anno_hip_heads.h"

// The percent coverage (type 211): both femoral heads outlined by three points each and the
// acetabular rim point beside each; per head its diameter, the covered length from its inner
// edge (the one facing the other head, chosen by the image's rotate state) to the rim point,
// and that length as a share of the diameter, "%.2f %%". With a pixel spacing the lengths are
// millimetres taken on the points scaled per axis, the circles included; without, image
// pixels "pt". Rim lines and arrows follow the flip state.
//
// Points (image frame): 0 to 2 the first head, 3 its rim, 4 to 6 the second head, 7 its rim;
// 8 to 10 the first head's percentage, diameter and length labels, 11 to 13 the second's,
// which come with the eighth click and have no handles. Hit parts: a handle (a rim's
// percentage label goes with it), a label (-5, -6, -7, -10, -11, -12), a head with its rim
// and labels (-4, -9), a rim line with its rim and percentage (-3, -8). Record: the common
// record, mode 2, with "%d|%d|" (flip state, rotate state) after the style fields.
class CAnnoPercentCoverage : public CAnnoHipHeads {
public:
    CAnnoPercentCoverage();
    ~CAnnoPercentCoverage() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read; states load as written (mode 0
    // and 1 lack them).
    bool FromString(const QString &record) override;
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    QString FormatExtra() const override;
    // A line p1-p2 (display) with an outward arrowhead at each end and a bar across each.
    virtual void DrawDoubleArrow(platform::Graphics &graphics, QPoint p1, QPoint p2, double length);

    // Diameter, covered length and percent of a head (second: the head of points 4 to 7), in
    // millimetres with a pixel spacing, else image pixels. With only two outline points placed
    // the pointer is the third and only the diameter comes; false without a circle.
    bool ComputeCoverage(bool second, const platform::Rect &display, const platform::Rect &image, double *diameter,
                         double *length, double *percent);
    QString FormatCoverageLength(double value);
    platform::Rect GetLabelRect(int label) const { return LabelRects[size_t(label)]; }

private:
    void DrawHead(platform::Graphics &graphics, bool second, const platform::Rect &display,
                  const platform::Rect &image);

    std::array<platform::Rect, 6> LabelRects {};
};
