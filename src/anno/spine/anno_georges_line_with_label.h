#pragma once

// std
#include <optional>
#include <vector>
// Local
#include "anno/spine/anno_spine_label.h"

// George's line with level labels (type 609): one short line per vertebra, two clicks each,
// along the posterior vertebral bodies. Each gap from the end of one line to the start of the
// next shows its length on a leader label beside the lines; once the first level is chosen,
// every line is named after its vertebra (a first level 0..30) or every gap after its disc
// (above 30: 31 + the position in the first-vertebra choice's disc lists).
//
// Points (image frame), four per line k: 4k start, 4k + 1 end, 4k + 2 the label point of the
// gap after the line, 4k + 3 its level label point; the derived two start at the end point and
// have no handles. The labels stand on the side of the first click: the left half of the
// image (SetImageWidth) puts them left of lines drawn from top to bottom. Gap lengths are in
// millimetres with a pixel spacing, else in image pixels ("pt").
//
// Hit codes: a handle (2), a line (-1), a gap label (-2), a level label (-3); dragging an end
// moves the labels beside it by half as much. Record: the common header and stamp, the line
// count, the style, "image width|labels left|first level|chosen|label offset|label kind|C8|L6|",
// the points.
class CAnnoGeorgesLineWithLabel : public CAnnoSpineLabel {
public:
    static constexpr int kPointsPerLine = 4;
    static constexpr int kMaxLines = 1000;

    CAnnoGeorgesLineWithLabel();
    ~CAnnoGeorgesLineWithLabel() override;

    // Stores the first level and places the level label points beside the lines.
    void SetFirstSpine(int level);
    int GetFirstSpine() const { return FirstLevel; }
    bool IsFirstSpineChosen() const { return FirstLevelChosen; }
    void SetImageWidth(int width) { ImageWidth = width; }
    int GetImageWidth() const { return ImageWidth; }
    bool GetLabelsOnLeft() const { return LabelsOnLeft; }
    int GetLineCount() const { return LineCount; }
    int GetLabelOffset() const { return LabelOffset; }
    int GetPickedLine() const { return PickedLine; }
    // The screen box of the gap label after line k as last drawn; empty when not drawn.
    platform::Rect GetGapBox(int k) const;
    // "2.50 mm" with a pixel spacing, else "5 pt" (image pixels), between two image points.
    QString GetGapText(QPointF from, QPointF to);
    void CopyFrom(const CAnnoGeorgesLineWithLabel &other);

    int GetRequiredPointCount() const override { return kPointsPerLine; }
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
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
    // False, nothing changed, for a record that does not fit: a line count outside 1..1000 or
    // not a quarter of the points, fields missing or left over.
    bool FromString(const QString &record) override;
    // Whole lines, as many as were placed: not the labels' rule.
    PointCountRange RecordPointCounts() const override { return CAnno::RecordPointCounts(); }
    bool IsComplete() const override;
    QString FormatExtra() const override;
    bool IsIndexListed(int i) const override;

protected:
    // The label points as the last paint laid them out.
    void TakeLayout() override;

private:
    // Places the label of the gap from the last complete line to the line just started as the
    // placing draws it, in `points` (the record's at a click, the paint's layout while the
    // pointer moves); its box when drawn and the label offset it asks for (image pixels).
    struct PlacedGap {
        platform::Rect box;
        int offset = 0;
    };
    PlacedGap PlaceGapLabel(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            bool draw, std::vector<QPoint> &points);
    // The name of the level label of line k (of the gap after it, for discs) once the first
    // level is chosen: none past the lines named, empty past the last level.
    std::vector<std::optional<QString>> LevelTexts();
    void DrawLevelLabels(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // Moves the automatically placed labels in `points` clear of the lines, the handles, each
    // other and the image's edges, from where they stand: every gap and level label the user
    // did not place when a layout is due (a line was completed or a level chosen), else only
    // the label of the gap being placed. A label that stands clear keeps its point.
    void LayOutLabels(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                      bool all, std::vector<QPoint> &points);
    // Whether the user dragged the label at point i to where it stands (a record's labels count
    // as placed).
    bool IsUserPlaced(int i) const;
    void SetUserPlaced(int i, bool placed);
    // The points as the last paint laid them out, which the hit tests read; the record's before
    // any paint.
    const std::vector<QPoint> &ShownPoints() const;
    void MovePoint(int i, QPoint by);

    int LineCount = 0;
    int PickedLine = 0;
    int ImageWidth = 0;
    std::vector<platform::Rect> GapBoxes;
    bool LabelsOnLeft = false;
    bool FirstLevelChosen = false;
    int LabelOffset = 0; // image pixels
    // The points as this view shows them: the record's, the labels laid out after an edit.
    std::vector<QPoint> Laid;
    // Per point: a label the user placed, which automatic placement leaves where it stands.
    std::vector<bool> UserPlaced;
    // A handle drag: where the dragged point started and how far its labels have followed.
    std::optional<QPoint> DragOrigin;
    QPoint DragHalfApplied;
};
