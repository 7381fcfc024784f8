#pragma once

// Qt
#include <QSize>

struct _IMAGE_PIXEL_INFO_;
class CInstance;
class SeriesCellWindow;

// The model's view of one image cell: the full image view or the thumbnail of an instance.
// The image-cell subsystem implements it; the model only calls it on the user-interface
// thread and only while IsLive() holds. The model never owns a cell: a cell that closes
// detaches itself from its instance (CInstance::DetachImageView / DetachThumbView).
class ImageCellWindow
{
public:
    virtual ~ImageCellWindow() = default;

    // The cell has a window and may be called.
    virtual bool IsLive() const = 0;
    // Thumbnail cell (true) or full image view (false).
    virtual bool IsThumbnail() const = 0;

    // Refresh request; the cell passes the code on to its own redraw.
    virtual void Redraw(int code) = 0;
    virtual int SetSelectionState(int selected, int focused) = 0;
    // Gives both cells of the shown instance this selection state.
    virtual void SelectInstance(int selected, int focused) = 0;
    virtual bool IsSelected() const = 0;
    // Takes the descriptor's window as the display window and renders again.
    virtual int SetWindowLevel(const _IMAGE_PIXEL_INFO_ &info) = 0;
    virtual int SetZoom(double factor) = 0;
    virtual int SetPan(int x, int y) = 0;
    // Back to the descriptor (size, window, rotation), zoom 1 and no pan.
    virtual int ResetGeometry(const _IMAGE_PIXEL_INFO_ &info) = 0;
    virtual int SetInvert(const _IMAGE_PIXEL_INFO_ &info) = 0;
    virtual int ResetZoomPan() = 0;
    // Applies the descriptor's size, orientation and free rotation and renders again.
    virtual int SetOrientation(const _IMAGE_PIXEL_INFO_ &info) = 0;
    virtual int ClearFilters() = 0;
    virtual int AddFilter(int filter) = 0;
    // Size of the area the image is drawn in, in device pixels (empty when not laid out).
    virtual QSize ImageAreaSize() const = 0;
    // Called in this order before the instance resets its pixels to the loaded state.
    virtual void OnImageResetStart() = 0;
    virtual void OnImageResetLayers() = 0;
    // After the pixels were turned or mirrored by an orientation operation (0..3): the cell
    // maps its stored pan offset, then its reference points, into the new orientation.
    virtual void RemapPanForOrientation(unsigned int op) = 0;
    virtual void RemapReferencePointsForOrientation(unsigned int op) = 0;
    // After ResetImage or an orientation operation changed the image.
    virtual void OnImageChanged() = 0;
    virtual void SetRedraw(bool on) = 0;

    virtual SeriesCellWindow *GetSeriesCell() const = 0;
    virtual void SetSeriesCell(SeriesCellWindow *cell) = 0;
};
