#pragma once

// A container driven as the image cell drives it: the pointer moves over the image (each move
// paints, so the placing preview runs), presses and releases. Points are given in the image
// frame and shown at zoom 1 unless a zoom is set: the display and image rectangles are equal
// and image (x, y) shows at (x, height - y).
// GoogleTest
#include <gtest/gtest.h>
// std
#include <vector>
// Qt
#include <QPoint>
#include <QStringList>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"

namespace limbtest {

class Board {
public:
    // thickness: the style's line width, as the tool's style entry would give it. measurer:
    // how the board's paints lay text out; null, the fixed metrics of the recording surface.
    // The container's own paint at each release, which places label points, uses the cells'
    // fonts: a board that compares label points with its previews measures as they do.
    Board(int width, int height, int tool, int thickness = 1, const platform::TextMeasurer *measurer = nullptr)
        : Display(0, 0, width, height)
        , Image(0, 0, width, height)
        , Last(measurer)
    {
        Container.GetPropertyData().Thickness = thickness;
        Container.GetViewData().DisplayRect = Display;
        Container.GetViewData().ImageRect = Image;
        Container.SetImageSizeInt(width, height);
        Container.SetCreator(QStringLiteral("admin"));
        Container.SetTool(tool);
    }

    void SetSpacing(float x, float y) { Container.SetPixelSpacing(x, y); }
    // Zoom about the image's bottom-left corner: the display shows image / zoom of the image.
    void SetImageRect(const platform::Rect &image)
    {
        Image = image;
        Container.SetImageRect(image);
    }

    QPoint Screen(QPoint image) const
    {
        return annogeometry::ImageToScreenPoint(image.x(), image.y(), Display, Image);
    }
    CellAnnotationHost::Mouse At(QPoint image) const { return {0, Screen(image), Display, Image, nullptr}; }

    // The pointer moves to the point and the cell paints.
    void Move(QPoint image)
    {
        Container.OnMouseMove(At(image));
        Paint();
    }
    // A click there; with preview, the pointer moved there first.
    void Click(QPoint image, bool preview = true)
    {
        if (preview)
            Move(image);
        Container.OnLButtonDown(At(image));
        Container.OnLButtonUp(At(image));
    }
    void Clicks(const std::vector<QPoint> &points, bool preview = true)
    {
        for (QPoint p : points)
            Click(p, preview);
    }
    // The image point shown at a display point.
    QPoint ImageAt(QPoint screen) const
    {
        return annogeometry::ScreenToImagePoint(screen.x(), screen.y(), Display, Image);
    }

    // One paint of every annotation; the texts it drew.
    QStringList Paint()
    {
        Last.clear();
        Container.Draw(Last, Display, Image);
        return Last.texts();
    }
    CAnno *Current() const { return Container.GetCurrent(); }
    CAnno *Completed(int i = 0) const { return Container.GetAnnotation(i); }

    platform::Rect Display;
    platform::Rect Image;
    CAnnoContainer Container;
    platform::RecordingGraphics Last;
};

// The annotation of type T the board holds: the one in progress, else the first listed.
template<class T> T *Of(const Board &board)
{
    if (auto *current = dynamic_cast<T *>(board.Current()))
        return current;
    return dynamic_cast<T *>(board.Completed());
}

} // namespace limbtest
