#pragma once

// Local
#include "anno/basic/anno_box_text.h"

namespace platform {
class TextMeasurer;
}

// A text (type 5): a note typed into a box on the image through the in-place editor
// (CAnnoEdit) and drawn word-wrapped inside it with a one-pixel black outline around the
// letters. The font shrinks only so that one line fits the box height; a triangle at P0 warns,
// while the text is not selected, that the text as drawn does not fit the box. A press inside
// the box reopens the editor (hit result 3).
class CAnnoText : public CAnnoBoxText {
public:
    CAnnoText();

    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record or one without four points.
    bool FromString(const QString &record) override;
    // As a box text; a press on the text where it shows beyond its box (grown to hold it) is
    // inside it too.
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // The four corners of its box.
    PointCountRange RecordPointCounts() const override { return {4, 4}; }
    // PrepareTextBox: 1 when the box is larger than an "A" of the text's font in both
    // directions (args.display, args.image).
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;

    // Measures an "A" at trunc(font size x scale) tenths with the measurer of the surface that
    // drew the text last (the screen's before any), turns its width into the tolerance and its
    // height into the minimum text height in image units, and tells whether the box exceeds
    // both.
    bool PrepareTextBox(const platform::Rect &image, const platform::Rect &display);
    // The font size in tenths at which the text fits one line into the height between two
    // display corners: size unchanged when an "A" fits, else size x box height / "A" height.
    int FitFontSize(int size, const platform::Graphics &graphics, QPoint a, QPoint b) const;
    // The text word-wrapped into the box between two display corners, whole lines only, with
    // a black outline; records whether it fitted (IsOverflowing).
    void DrawTextInBox(platform::Graphics &graphics, QPoint a, QPoint b, const QString &text, int size);
    // Where a paint at rest shows the text between two display corners: the box, grown across
    // as far as its lines need within `view` (the part of the display that shows) so that they
    // break at words (basicgeo::NoteBoxAcross), then down to hold every line the text wraps to at
    // that width, and moved up, no higher than the view's top, where that passes the bottom of
    // the view. The record keeps its box.
    QRect ShownBox(platform::Graphics &graphics, QPoint a, QPoint b, int size, const QRect &view) const;
    // The frame of a drag: the box inflated by 4, black 3 pixels wide under the line colour 1 wide.
    void DrawTrackingBox(platform::Graphics &graphics, QPoint a, QPoint b);
    bool IsOverflowing() const { return m_overflow; }
    // The font size the editor and the drawing start from: trunc(font size x scale) tenths.
    int ScaledFontSize() const;
    // Where the editor lies: the normalised display box, one pixel wider and higher. Empty
    // without four points or with a rectangle without area.
    platform::Rect EditorBox(const platform::Rect &display, const platform::Rect &image) const;
    // The box the text was last shown in, for those rectangles; else its box as placed.
    QRectF WrittenBox(const platform::Rect &display, const platform::Rect &image) const override;
    int GetMinTextHeight() const { return m_minTextHeight; }
    int GetTolerance() const { return Tolerance; }

protected:
    int InsideResult() const override { return 3; }
    void DrawTracking(platform::Graphics &graphics, QPoint a, QPoint b, bool fitted) override;

private:
    platform::Font BoxFont(int size) const;

    int m_minTextHeight;
    bool m_overflow = false;
    const platform::TextMeasurer *m_measurer = nullptr;
    // Where the last paint showed the text, and for which rectangles.
    QRect m_shown;
    platform::Rect m_shownDisplay, m_shownImage;
};
