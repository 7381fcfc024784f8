#pragma once

// std
#include <optional>
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// George's line (type 600): a chain of short segments along the backs of the vertebrae, two
// clicks each, the gap from the end of one segment to the start of the next labelled with its
// length on a leader. The labels go on the side of the first click: left of the image's middle
// column puts them left of a chain drawn from top to bottom. Lengths are millimetres with a
// pixel spacing, else image pixels ("pt").
//
// Points (image frame), three per segment k: 3k and 3k + 1 its ends, 3k + 2 the label of the
// gap after it (no handle). Hit codes: a handle (2), a segment (-1), a gap label (-2); dragging
// an end moves the gap label beside it by half as much. Record: the common header and stamp,
// the segment count, the style, the points.
class CAnnoGeorgesLine : public CAnnoEx {
public:
    static constexpr int kPointsPerSegment = 3;
    static constexpr int kMaxSegments = 1000;

    CAnnoGeorgesLine();
    ~CAnnoGeorgesLine() override;

    void SetImageWidth(int width) { ImageWidth = width; }
    int GetSegmentCount() const { return SegmentCount; }
    bool GetLabelsOnLeft() const { return LabelsOnLeft; }
    int GetSelectedSegment() const { return SelectedSegment; }
    platform::Rect GetGapBox(int k) const;
    // From the end of one segment to the start of the next, image points.
    QString GetGapText(QPointF from, QPointF to);
    void CopyFrom(const CAnnoGeorgesLine &other);

    // The group a double click drops when it ends a started segment.
    int GetRequiredPointCount() const override { return kPointsPerSegment; }
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool AddImagePoint(int x, int y) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool ResetTrackPoint() override;
    QString ToString() const override;
    // False, nothing changed, for a segment count outside 1..1000 or not a third of the points.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    bool IsIndexListed(int i) const override;

private:
    // The label of the gap from the last complete segment to the one just started, placed as
    // the placing draws it (the diagonal of its text beside the gap's middle), in `points` (the
    // record's at a click, a paint's own copy while the pointer moves); its box.
    platform::Rect PlaceGapLabel(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image, bool draw, std::vector<QPoint> &points);
    void MovePoint(int i, QPoint by);

    int SegmentCount = 0;
    int SelectedSegment = 0;
    int ImageWidth = 0;
    std::vector<platform::Rect> GapBoxes;
    bool LabelsOnLeft = false;
    std::optional<QPoint> DragOrigin;
    QPoint DragHalfApplied;
};
