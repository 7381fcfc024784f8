#pragma once

// Local
#include "anno/core/anno_ex.h"

namespace annorecord {
class Reader;
}

// What the text (type 5) and the mark (type 7) share: a text laid into a box of four corners
// that the user drags open. Points (image frame): P0 and P3 diagonal, P1 = (P3.x, P0.y),
// P2 = (P0.x, P3.y). The box is moved, resized by its corner handles (the fixed corner becomes
// P0 at the commit), flipped and turned with the image while the letters stay upright, and the
// record is "%d|" type, stamp, style, the text, the points (no mode field).
class CAnnoBoxText : public CAnnoEx {
public:
    explicit CAnnoBoxText(int type);

    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // The first corner, then the three others; a third point empties the box and is refused.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool CommitTrackedPoints() override;
    bool ResetTrackPoint() override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    // Handles 2, sides 1, inside the box InsideResult().
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // Four points, both sides longer than the tolerance.
    bool IsComplete() const override;
    QString FormatExtra() const override;

    virtual void SetText(const QString &text) { m_text = text; }
    virtual QString GetText() const { return m_text; }
    // The copy of a clone: the CAnno part and the text.
    void CopyBoxFrom(const CAnnoBoxText &other);

protected:
    // What a press inside the box means: 3 opens the text editor, 1 moves.
    virtual int InsideResult() const = 0;
    // The frame and the text while the box is dragged or moved, between two display corners;
    // fitted: the font may shrink to the box (a drag), else it keeps its size (a move).
    virtual void DrawTracking(platform::Graphics &graphics, QPoint a, QPoint b, bool fitted) = 0;
    // Reads type, stamp, style, the text and the points of a box record; false, nothing
    // changed, when a field is missing or the record does not hold four points.
    bool ReadBoxRecord(annorecord::Reader &reader);
    // The record without a trailer: type, stamp, style, text, points.
    QString BoxRecord() const;
    // The display corners of P0 and P3.
    void ScreenCorners(const platform::Rect &display, const platform::Rect &image, QPoint *s0, QPoint *s3) const;
    // The handle under a drag, at its display position, while state 2.
    void DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);

    QString m_text;
    QPoint m_tracked[2];
};
