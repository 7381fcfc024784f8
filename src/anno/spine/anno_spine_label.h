#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_result_panel_utils.h"

// The spine-label tool (type 603): one click per vertebra or per disc, each click named after
// the next level from a chosen first level ("C1" ... "S5", or "C1-C2" ... "S4-S5"). Also the
// base of the spine analysis (607) and of George's line with label (609), which use its level
// tables, its stepping, its options and its label boxes.
//
// Points (image frame): one per label, in placing order; the label list has one entry per
// point after every operation of this class. Nothing but the label boxes is drawn: no lines,
// no handles; a box is hit and dragged alone. Options: disc labels (else vertebrae), C8 and L6
// counted (spinegeo::NextVertebraLevel), the first level. The tool takes them from the
// creating tool's spine-label words, in the order disc labels, C8, L6, first level.
//
// Record: the common header, stamp and style, "disc|C8|L6|first|", the points, then one
// "level#font#size#colour|" per label (the font the label was placed with). At most 32 labels.
class CAnnoSpineLabel : public CAnnoResultPanelUtils {
public:
    struct _LABEL_INFO_ {
        int level = 0;
        QString fontName = QStringLiteral("Segoe UI");
        int fontSize = 6;                    // tenths of a point
        platform::ColorRef fontColor = 0xFFFFFF;
        bool operator==(const _LABEL_INFO_ &) const = default;
    };
    static constexpr int kMaxLabels = 32;

    CAnnoSpineLabel();
    ~CAnnoSpineLabel() override;

    static QString GetVertebraName(int level);
    static QString GetDiscName(int level);
    // The next level by this label's C8 and L6 options; -1 outside the table.
    int GetNextVertebraLevel(int level) const;
    int GetNextDiscLevel(int level) const;
    // The labels from the first level to the end of the spine; at least 1, so that a first
    // level outside the table still ends with one (unnamed) label.
    int GetRequiredPointCount() const override;

    void SetDiscLabels(int flag) { DiscLabels = flag; }
    int GetDiscLabels() const { return DiscLabels; }
    void SetIncludeC8(bool include) { IncludeC8 = include; }
    void SetIncludeL6(bool include) { IncludeL6 = include; }
    bool GetIncludeC8() const { return IncludeC8; }
    bool GetIncludeL6() const { return IncludeL6; }
    // The first level and the level the next point receives.
    void SetFirstLevel(int level);
    int GetFirstLevel() const { return FirstLevel; }
    int GetNextLevel() const { return NextLevel; }
    const std::vector<_LABEL_INFO_> &GetLabels() const { return Labels; }
    // The screen box of label i as last drawn; empty when not drawn.
    platform::Rect GetLabelBox(int i) const;
    // The copy for cloning: the CAnno part, the options and the labels (not the boxes).
    void CopyFrom(const CAnnoSpineLabel &other);

    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    // The removed point's level becomes the next level again.
    QPoint RemoveLastPoint() override;
    bool SetSelected(bool selected) override;
    // True when at least two points exist and one of them lies in r (image frame).
    bool AllPointsInRect(platform::Rect r) const override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool AddImagePoint(int x, int y) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // 1 with the label's index as the selected point when a label box holds the point; else 0.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not fit: a count outside 1..32, fields
    // missing or left over, a label token that is not "level#font#size#colour".
    bool FromString(const QString &record) override;
    // One label at least, whatever the first level asks for.
    PointCountRange RecordPointCounts() const override { return {1, UnboundedPointCount}; }
    bool IsComplete() const override { return true; }
    QString FormatExtra() const override;

protected:
    explicit CAnnoSpineLabel(int type);
    // The label's name by the disc option.
    QString LevelName(int level) const;

    int DiscLabels = 1;
    bool IncludeC8 = false;
    bool IncludeL6 = false;
    int FirstLevel = 0;
    int NextLevel = 0;
    std::vector<_LABEL_INFO_> Labels;
    std::vector<platform::Rect> LabelBoxes; // screen, as last drawn; the subclasses size them
};
