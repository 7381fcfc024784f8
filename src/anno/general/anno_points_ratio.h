#pragma once

// std
#include <array>
#include <vector>
// Qt
#include <QLineF>
// Local
#include "anno/core/anno_ex.h"

// The segment ratios. CAnno3PointsRatio (type 503): A, B, C make two adjoining segments AB and
// BC, each labelled with its length and its share of AB + BC, " (%.2f %%)"; no share when
// AB + BC is 0. CAnno4PointsRatio (type 504): two segments, each with its length, and a third
// label with the first as a percentage of the second. Lengths are millimetres with a pixel
// spacing (both spacings applied), whole pixels "pt" without; the percentages come from them.
//
// Points (image frame). 3 points: 0 A, 1 B, 2 the label of AB (with B's click), 3 C, 4 the
// label of BC and 5 a copy of B (with C's click). 4 points: 0, 1 the first segment, 2 its label,
// 3, 4 the second, 5 its label, 6 the ratio's. Each label point is where the preview of its
// click showed the label: beside its segment (the ratio between both), off the segments, their
// end bars and the labels before it. Labels have no handles. Hit parts: a handle
// (labels go with their ends), a label (-5, -6, -7), a segment (-3, -4). Record: the common
// record.
class CAnnoPointsRatio : public CAnnoEx {
public:
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoPointsRatio() override;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;
    // All points, each segment beyond a stray click: a share of a segment of no length, or a
    // ratio over one, measures nothing.
    bool IsComplete() const override;

    QString FormatSegmentLength(QPoint a, QPoint b);
    platform::Rect GetLabelRect(int label) const { return LabelRects[size_t(label)]; }

    static constexpr int kBarSize = 10;

protected:
    explicit CAnnoPointsRatio(int type);
    // Points of the segments (first, second) and which label and what follow each drag.
    virtual QPoint SecondSegmentStart() const = 0;
    virtual QPoint SecondSegmentEnd() const = 0;
    // The preview of the click to come, pointer at P (display).
    virtual void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             QPoint P)
        = 0;
    // An end bar: the bar drawn.
    QLineF Bar(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, QPoint p,
               QPoint q);
    // A placing draw's segment (display), drawn and kept with those strokes.
    void Segment(platform::Graphics &graphics, QPoint p, QPoint q);
    // Where label k of `text` starts while placing: at `at` when that leaves the strokes drawn so
    // far, their ends and the labels before it free, else as near it as it does, first towards
    // `prefer`, on the image.
    QPointF PlaceLabel(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                       int k, QPoint at, QPointF prefer, const QString &text);
    QPoint Screen(int i, const platform::Rect &display, const platform::Rect &image) const;
    // Runs the preview for a click that came without one.
    void PrepareLabels(QPoint screen, const platform::Rect &display, const platform::Rect &image);

    std::array<platform::Rect, 3> LabelRects {};
    // The segments and bars of the placing draw under way (display).
    std::vector<QLineF> Strokes;
    bool PreviewDrawn = false;
    QPoint PreviewPointer;
};

class CAnno3PointsRatio : public CAnnoPointsRatio {
public:
    CAnno3PointsRatio();

    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    // " (%.2f %%)" of AB (second false) or BC in AB + BC; empty when that is 0.
    QString FormatSegmentShare(QPoint a, QPoint b, QPoint c, bool second);

protected:
    QPoint SecondSegmentStart() const override { return Points[1]; }
    QPoint SecondSegmentEnd() const override { return Points[3]; }
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint P) override;
};

class CAnno4PointsRatio : public CAnnoPointsRatio {
public:
    CAnno4PointsRatio();

    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    // "%.2f %%" of a-b in c-d; 0 when c-d has no length.
    QString FormatRatioText(QPoint a, QPoint b, QPoint c, QPoint d);

protected:
    QPoint SecondSegmentStart() const override { return Points[3]; }
    QPoint SecondSegmentEnd() const override { return Points[4]; }
    void DrawPlacing(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint P) override;
};
