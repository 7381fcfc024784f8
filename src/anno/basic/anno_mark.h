#pragma once

// Local
#include "anno/basic/anno_box_text.h"

// A mark (type 7): a short fixed text that comes with the mark tool (a side or position
// letter), stamped into a box the user drags open. The bold, aliased letters are as high as
// the box and narrowed until the text is at most one pixel wider than it, with a one-pixel
// black outline. A press inside the box moves it. The record ends with the use-background
// flag after the points. An empty mark is never made and draws nothing when loaded.
class CAnnoMark : public CAnnoBoxText {
public:
    CAnnoMark();
    explicit CAnnoMark(const QString &text);

    // The mark text of the tool and the container's mark background option.
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    // Refused while the mark has no text.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a damaged record or one without four points.
    bool FromString(const QString &record) override;
    // The four corners of its box.
    PointCountRange RecordPointCounts() const override { return {4, 4}; }

    virtual void SetUseBackground(bool use) { m_useBackground = use; }
    bool GetUseBackground() const { return m_useBackground; }
    // The stretched letters in the box between two display corners; nothing for an empty text.
    void DrawMarkInBox(platform::Graphics &graphics, QPoint a, QPoint b, const QString &text);
    // The character width the letters are drawn with in a box of width w and height h: w / n
    // (n counting a Latin-1 character once and any other twice), narrowed by one until the
    // text's extent is at most w + 1, never below 1. 0 for an empty text.
    int FitCharWidth(const platform::Graphics &graphics, const QString &text, int w, int h) const;
    // The exact frame between two display corners: black 3 pixels wide under the line colour.
    void DrawTrackingBox(platform::Graphics &graphics, QPoint a, QPoint b);
    void CopyFrom(const CAnnoMark &other);

protected:
    int InsideResult() const override { return StateWhole; }
    void DrawTracking(platform::Graphics &graphics, QPoint a, QPoint b, bool fitted) override;

private:
    platform::Font MarkFont(const platform::Graphics &graphics, int height, int charWidth) const;

    bool m_useBackground = false; // kept and saved; the drawing does not use it
};
