#pragma once

// std
#include <optional>
#include <vector>
// Qt
#include <QLineF>

// Local
#include "anno/core/anno_ex.h"

// The vertebral heart score (type 212): a reference line along the spine over a number of
// vertebrae (5 unless the tool says otherwise), the long and the short axis of the heart; the
// average vertebra (the reference over the count) and the score, both axes in average
// vertebrae added. Lengths are millimetres with a pixel spacing (both spacings applied), whole
// pixels without. The score shows only where the axes cross, and never for a reference of no
// length.
//
// Points (image frame): 0, 1 the reference line; 2, 3 the long axis; 4, 5 the short axis; 6
// and 7 the labels, which come with the sixth click and have no handles. Hit parts: a handle,
// the average (-3) or score (-4) label, the reference with its label (-5), the long (-6) or
// short (-7) axis. Record: the common record, mode 1, with the vertebra count ("%d|") after the
// style fields; a mode-0 record reads as 5 vertebrae.
class CAnnoVertebralHeartScore : public CAnnoEx {
public:
    CAnnoVertebralHeartScore();
    ~CAnnoVertebralHeartScore() override;

    // The vertebra count of the creating tool's property record.
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read; a count below 1 reads as 1.
    bool FromString(const QString &record) override;
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override;
    QString FormatExtra() const override;

    virtual int GetVertebraCount() const { return VertebraCount; }
    // Below 1: 1.
    virtual void SetVertebraCount(int n) { VertebraCount = n >= 1 ? n : 1; }
    QString AverageText(double average) const;
    QString ScoreText(double score) const;
    platform::Rect GetLabelRect(int label) const { return label == 0 ? FirstLabel : SecondLabel; }
    // The copy for cloning: the CAnno part and the vertebra count.
    void CopyFrom(const CAnnoVertebralHeartScore &other);

private:
    QPoint AverageLabelPoint(QPoint a, QPoint b, const platform::Rect &image);
    // The reference a-b (display) with its first-vertebra dimension line and average label.
    // The reference line, its first division and the average's label at `label` (display
    // pixels); without a label place, beside the division, off `placed` and `lines`.
    void DrawReference(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, QPoint a,
                       QPoint b, double average, std::optional<QPointF> label, const std::vector<QPointF> &placed = {},
                       const std::vector<QLineF> &lines = {});

    int VertebraCount = 5;
    platform::Rect FirstLabel, SecondLabel;
    // Where the last placing draw put the average's label (display pixels), and at how many
    // points: the sixth click keeps it there.
    QPointF AveragePlace;
    int AveragePlaceFor = 0;
    // Where the same draw put the score, when it showed one (display pixels).
    std::optional<QPointF> ScorePlace;
};
