#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

struct _USER_CLOCK_FACE_ATTRIBUTE_;

// One sector of a dial: an arc from a start hour over a span of hours, drawn as wide as the
// line thickness plus an offset, with a description beside it. The fields pass one to one
// to and from the configuration's sector record (_USER_CLOCK_FACE_ATTRIBUTE_).
struct CClockFaceData {
    short StartHour = 0; // 1 to 12; a sector outside is kept but not drawn
    short HourSpan = 0;  // the arc covers HourSpan x 30 degrees
    short ArcWidthOffset = 1;
    QString Description;

    bool operator==(const CClockFaceData &) const = default;
};

// The clock face (type 213): a dial laid over the image on a diameter whose first click is
// the 12 o'clock end and whose second the 6 o'clock end: the circle, the dotted diameter,
// twelve hour ticks, the numbers 3, 6, 9 and 12, and the sectors of the user clock face chosen
// with the tool, each an arc with its description inside the circle. The hours run clockwise
// on the display, counter-clockwise on a mirrored dial (a flipped one, the mirror image of the
// unflipped), which the record keeps in its mode field (1 mirrored).
//
// Points (image frame): 0 the 12 o'clock end, 1 the 6 o'clock end; the label of each sector
// has a position of its own (image frame), kept, dragged and saved; where the record holds none,
// each paint places the label for its view (inside the arc), and that place enters the record
// only after an edit of the dial (its making, a handle, the dial or a label dragged). The point tolerance is 50: the ends must lie more than 50 image pixels
// apart in x or y. Hit parts: a handle (the labels move with it), a label (-3, alone), the
// dial (-2, all moves). Record: the common record, then the sectors ("%d|" count, "%d|%d|%d|%s|"
// each) and the label positions ("%d|" count, "%d|%d|" each).
class CAnnoClockFace : public CAnnoEx {
public:
    CAnnoClockFace();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoClockFace() override;

    // The sectors of the creating tool's clock face.
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Points and label positions mirrored, the mirror flag toggled; the recorded states stay.
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // The second end placed finishes the dial: its first paint's label places enter the record.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read or whose counts do not fit it.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    // SetDragging.
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;

    void SetSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> *sectors);
    const std::vector<CClockFaceData> &GetSectors() const { return Sectors; }
    // The container's point-picking tool holds the dial: flag, and the drag start forgotten.
    void SetDragging(bool dragging);
    bool IsMirrored() const { return MirrorFlag != 0; }
    // The label places the record holds.
    const std::vector<QPoint> &GetLabelPositions() const { return LabelPositions; }
    // Where the last paint placed each sector's label (image frame): the record's place, or the
    // view's own where the record holds none.
    const std::vector<QPoint> &GetShownLabelPositions() const { return ShownLabelPositions; }
    platform::Rect GetLabelRect(int sector) const;
    platform::Rect GetDialRect() const { return DialRect; }
    // Hour h's direction from the centre, degrees clockwise on the display; tick ends.
    float GetHourAngle(int hour) const { return Ticks.angle[(hour + 11) % 12]; }
    QPointF GetOuterTickEnd(int hour) const { return Ticks.outer[(hour + 11) % 12]; }
    QPointF GetInnerTickEnd(int hour) const { return Ticks.inner[(hour + 11) % 12]; }
    // The dial between the 12 o'clock point p0 and the 6 o'clock point p1 (display).
    void DrawDial(platform::Graphics &graphics, QPoint p0, QPoint p1);
    void BuildTicks(QPoint p0, QPoint p1);
    void DrawTicks(platform::Graphics &graphics);
    void DrawSectors(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     QPoint p0, QPoint p1);
    // The copy for cloning: the CAnno part, sectors, label positions and both flags.
    void CopyFrom(const CAnnoClockFace &other);

protected:
    // The label places the last paint made up enter the record after the ones it holds.
    void TakeLayout() override;

private:
    struct TickSet {
        QPointF inner[12], outer[12];
        float angle[12] = {};
    };

    std::vector<CClockFaceData> Sectors;
    platform::Rect DialRect;
    TickSet Ticks;
    bool HasTicks = false;
    int SelectedLabel = -1;
    std::vector<QPoint> LabelPositions;      // image, as the record holds them
    std::vector<QPoint> ShownLabelPositions; // image, as the last paint placed them
    std::vector<platform::Rect> LabelRects; // display, as last drawn
    int MirrorFlag = 0;
    int Dragging = 0;
    QPoint DragStart;
};
