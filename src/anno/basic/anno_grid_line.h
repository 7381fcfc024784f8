#pragma once

// Local
#include "anno/core/anno_ex.h"

// A grid of lines a set number of millimetres apart (type 355 over the whole display area,
// 356 over a region the user spans). The spacing becomes image pixels through the pixel
// spacing (each axis its own when the two differ; image pixels themselves without one) and
// display pixels through the zoom, so the grid keeps its physical size at every zoom. It may
// be turned by the orientation angle (degrees, +x towards +y); every line is clipped to the
// grid rectangle and no band of it wider than a step stays bare. The pen has the line colour
// at the alpha of the line transparency, the thickness and the dash style.
//
// Points (image frame): 0 = (x0, y0), 1 = (x1, y0), 2 = (x0, y1), 3 = (x1, y1), not
// normalised. The whole-image grid takes its corners from the display rectangle at every
// draw, so it follows pan and zoom; it has no outline, no handle hits and never moves. Hits
// are on the border only. Record: the shared record with the extras dash style, orientation,
// transparency, spacing and the whole-image flag.
class CAnnoGridLine : public CAnnoEx {
public:
    CAnnoGridLine();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    // The style of the record without its handle settings, which stay the grid's own.
    void ApplyProperty(const _ANNO_PROPERTY_DATA_ &property) override;
    // The spacing of the tool's property record.
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    // (-1, -1) makes the whole-image grid from the display corners; otherwise the first
    // corner, then the opposite one with the two others; a third click is refused.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a record that is short or not numeric where it must be;
    // values are kept as read (the drawing bounds them).
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    QString FormatExtra() const override;

    float GetSpacingInMM() const { return SpacingInMM; }
    void SetSpacingInMM(float mm) { SpacingInMM = mm; }
    bool IsWholeImage() const { return WholeImage != 0; }
    // The grid between two display corners.
    void DrawGrid(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, QPoint a,
                  QPoint b);
    void CopyFrom(const CAnnoGridLine &other);

private:
    // The display's corners as image points: where a grid over the whole image stands in this
    // view (top left, top right, bottom left, bottom right).
    static std::vector<QPoint> CornersFromDisplay(const platform::Rect &display, const platform::Rect &image);

    float SpacingInMM = 20.0f;
    int WholeImage = 0;
};

class CAnnoRoiGridLine : public CAnnoGridLine {
public:
    CAnnoRoiGridLine();
};
