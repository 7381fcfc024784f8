#pragma once

// std
#include <array>
#include <optional>
#include <utility>
#include <vector>
// Local
#include "anno/spine/anno_spine_label.h"
#include "anno/spine/spine_geometry.h"

// The segmental spine analysis (type 607): the user marks a run of vertebrae, each by its four
// corners. Each vertebra shows as a translucent quadrilateral with its upper and lower edges
// (optionally extended across the view, dotted), a smooth centre line joins the vertebra
// centres, and once the first vertebra is chosen every vertebra gets its level label and a text
// block lists the angle between the first and the last vertebra, the angle of each neighbouring
// pair and the gap of each pair measured at its left and its right side. Hovering a row shows
// in yellow what it measures, with a leader from the row.
//
// Points (image frame), six per vertebra k: 6k .. 6k + 3 the corners in click order, 6k + 4 the
// centre (mean of the corners), 6k + 5 the label anchor (the centre moved right by the widest
// horizontal corner offset); the derived two have no handles. The text block's centre is kept
// apart (image frame). Which edges a value uses follows the flip and rotate states, so the
// values and their sides stay with the patient through mirrors and turns; angles are taken on
// the points scaled to millimetres when the spacings differ.
//
// Hit codes: a corner handle (2), the text block (-3, the hovered row), a label (-2), a vertebra
// body (-1). Record: the common header (mode 2), stamp and style, "segments|chosen|first|flip|
// extended|centre line|its thickness|rotate|", the points, the text block's centre. Mode 0 and
// 1 records lack the last fields.
class CAnnoSpineAnalysis : public CAnnoSpineLabel {
public:
    static constexpr int kPointsPerVertebra = 6;
    static constexpr int kMaxVertebrae = 1000;

    CAnnoSpineAnalysis();
    ~CAnnoSpineAnalysis() override;

    // The first vertebra's level (0..30); setting it names the vertebrae from it.
    void SetFirstSpine(int vertebra);
    int GetFirstSpine() const { return FirstVertebra; }
    bool IsFirstSpineChosen() const { return FirstVertebraChosen; }
    void SetShowExtendedLine(bool show) { ShowExtendedLine = show; }
    bool GetShowExtendedLine() const { return ShowExtendedLine; }
    void SetShowCenterLine(bool show) { ShowCenterLine = show; }
    bool GetShowCenterLine() const { return ShowCenterLine; }
    void SetCenterLineThickness(int thickness) { CenterLineThickness = thickness; }
    int GetCenterLineThickness() const { return CenterLineThickness; }
    int GetSegmentCount() const { return SegmentCount; }
    QPoint GetTextAnchor() const { return TextAnchor; }
    int GetHoveredRow() const { return HoveredRow; }
    // The copy for cloning (not the hovered row).
    void CopyFrom(const CAnnoSpineAnalysis &other);

    // The Cobb angle between two lines, 0 to 180 (the difference of their normal directions,
    // not folded): the normal directions (a vertical line 0, a horizontal one 90) come back in
    // dir1 <= dir2 when given.
    static double CalcCobbAngle(int x1a, int y1a, int x1b, int y1b, int x2a, int y2a, int x2b, int y2b,
                                double *dir1 = nullptr, double *dir2 = nullptr);
    // The corners of vertebra k classified in the image frame; false for a vertebra not placed.
    bool GetVertebraCorners(int k, spinegeo::Corners *corners) const;

    // The group a double click drops when it ends a started vertebra.
    int GetRequiredPointCount() const override { return kPointsPerVertebra; }
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool AddImagePoint(int x, int y) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool AppendPaintKey(QByteArray &key) const override;
    // False, nothing changed, for a record that does not fit: a mode above 2, a segment count
    // outside 1..1000 or not a sixth of the points, a flip or rotate state out of range,
    // fields missing or left over.
    bool FromString(const QString &record) override;
    // Whole vertebrae, as many as were placed: not the labels' rule.
    PointCountRange RecordPointCounts() const override { return CAnno::RecordPointCounts(); }
    bool IsComplete() const override;
    QString FormatExtra() const override;
    bool IsIndexListed(int i) const override;

protected:
    // The labels and the first block's place as the last paint laid them out.
    void TakeLayout() override;

private:
    // What a row of the text block measures.
    struct Row {
        enum Kind { Total, PairAngle, Left, Right } kind = Total;
        int pair = 0; // the first vertebra of the pair (Total: 0)
    };
    std::array<QPointF, 4> ScreenCorners(int k, const platform::Rect &display, const platform::Rect &image) const;
    void DrawVertebra(platform::Graphics &graphics, const std::array<QPointF, 4> &screen, bool tentative,
                      const platform::Rect &display);
    void DrawExtendedLine(platform::Graphics &graphics, QPointF p1, QPointF p2, const platform::Rect &display);
    void DrawLabels(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The rows (into the string list) and what each measures.
    void BuildRows();
    void DrawTextBlock(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawHighlight(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    QString DistanceText(QPointF a, QPointF b);

    int SegmentCount = 0;
    int MovingSegment = 0;
    int MovingLabel = 0;
    QPoint TentativeCentre;
    bool FirstVertebraChosen = false;
    int FirstVertebra = 0;
    bool ShowExtendedLine = false;
    bool ShowCenterLine = true;
    int CenterLineThickness = 2;
    int HoveredRow = -1;
    QPoint TextAnchor;
    // The text block has stood somewhere already (laid out after the first vertebra, read,
    // copied or dragged): only a new analysis's first block is moved off the vertebrae.
    bool TextPlaced = false;
    // What the last paint laid out: vertebra labels moved off what they would cover, and the
    // first block's place.
    std::vector<std::pair<int, QPoint>> LaidLabels;
    std::optional<QPoint> LaidTextAnchor;
    int ReachedLevel = -1;  // the level of the last labelled vertebra
    std::vector<Row> RowKinds;
    std::vector<int> RowLines; // the line of the text block each row stands on
};
