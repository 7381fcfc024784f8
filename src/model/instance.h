#pragma once

// std
#include <cstdint>
#include <memory>
#include <vector>
// Qt
#include <QList>
#include <QString>

#include "model/image_pixel_info.h"

class AnnoContainerInterface;
class CSeries;
class ImageCellWindow;
class _INSTANCE_PIXEL_DATA_;
struct _INSTANCE_ATTRIBUTE_INFO_;

using _IMAGE_FILTER_TYPE_ = int;

// One image, or one frame of a multi-frame image, of the open-study tree
// (CStudyManager > CStudy > CSeries > CInstance). Owns its attribute record, its annotation
// container and its frame instances; holds its pixel-data object either alone (private) or
// together with the other screens that show the same generated image (shared, from the
// pixel cache). Knows the two cells that show it and forwards image changes to them.
//
// Threads: built, decoded and restored on the loading worker before it joins the tree;
// afterwards user-interface thread only. Cells are called only while live and of the
// right kind.
class CInstance
{
public:
    // Private pixel data.
    CInstance(int screenIndex, CSeries *series);
    // Pixel data from the pixel cache through the series (Deferred, UIDs from the record);
    // without a series a private object.
    CInstance(int screenIndex, CSeries *series, const _INSTANCE_ATTRIBUTE_INFO_ &record);
    virtual ~CInstance();
    CInstance(const CInstance &) = delete;
    CInstance &operator=(const CInstance &) = delete;

    // A private copy for a real-size window: record, pixels, annotations, colour map and
    // filters; no views, frames or series links.
    void CopyFrom(const CInstance &other);

    int GetScreenIndex() const { return ScreenIndex; }

    // Views. AttachView takes a thumbnail as the thumbnail and any other cell as the image
    // view; a cell that is not live is refused.
    int AttachView(ImageCellWindow *cell);
    int AdoptViews(CInstance *other);
    int SetImageView(ImageCellWindow *cell);
    int SetThumbView(ImageCellWindow *cell);
    void DetachImageView() { ImageView = nullptr; }
    void DetachThumbView() { ThumbView = nullptr; }
    ImageCellWindow *GetImageView() const { return ImageView; }
    ImageCellWindow *GetThumbView() const { return ThumbView; }

    // Frames: the first frame owns the instances of the further frames.
    int AddFrame(CInstance *frame); // takes ownership; 0 for null
    int DeleteFrames();
    std::vector<CInstance *> GetFrameList() const;
    int GetFrameListCount() const { return static_cast<int>(Frames.size()); }
    CInstance *GetFrame(int index) const;
    CInstance *GetParentInstance() const { return ParentInstance; }
    int IsMultiFrame() const { return !Frames.empty() || ParentInstance ? 1 : 0; }
    int IsChildFrame() const { return ParentInstance ? 1 : 0; }
    int CountLoadedFrames() const;
    int AreFramesLoaded() const;
    void SyncFrameCount();
    int AreFramesComplete() const { return FramesComplete; }
    void SetFramesComplete(int complete) { FramesComplete = complete; }

    int ResetImage();
    int ResetAll();
    // op: kOpMirrorLeftRight, kOpMirrorTopBottom, kOpTurnRight, kOpTurnLeft. 0 (nothing
    // changed) when the pixels cannot be turned or mirrored.
    int RotateOrFlip(unsigned int op);
    // The pixels were turned or mirrored by op through another instance that shares them: the
    // annotations and the views of this one follow.
    void TransformAnnotations(unsigned int op);
    int SetRotationAngle(float degrees);
    int ClearFiltersInView();
    int ApplyFilterInView(_IMAGE_FILTER_TYPE_ filter);

    _INSTANCE_ATTRIBUTE_INFO_ *GetAttributeInfo() const { return Attributes.get(); }
    _INSTANCE_PIXEL_DATA_ *GetPixelData() const { return PixelData.get(); }
    // For cells that draw the pixels: keeps the object alive while they hold it.
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> GetPixelDataShared() const { return PixelData; }
    int HasSharedPixels() const { return SharedPixels; }
    AnnoContainerInterface *GetAnnoContainer() const { return Annotations.get(); }

    void SetSeries(CSeries *series) { Series = series; }
    CSeries *GetSeries() const { return Series; }
    void SetLinkedSeries(CSeries *series) { LinkedSeries = series; }
    CSeries *GetLinkedSeries() const { return LinkedSeries; }
    // Asks the series to remove this instance; 1 without a series. The instance is deleted
    // when the series takes it: do not touch it after a call that returned 1 with a series.
    int RemoveFromSeries();

    // Notifications to the cells.
    int SetSelectionState(int selected, int focused);
    void SetSelectedAndRefresh(int selected);
    int RescaleWindowToBits(const _IMAGE_PIXEL_INFO_ &info);
    int SetZoom(double factor);
    int SetPan(int x, int y);
    int ToggleInvert();
    int ResetZoomPan();
    void SetRedraw(bool on);
    void NotifyViews(int code);
    void NotifyThumbnail(int code);

    // Spacing in millimetres per pixel: x along a row (column spacing), y down a column
    // (row spacing). 0 and the outputs untouched when the record has none.
    int GetPixelSpacing(double *x, double *y) const;
    // The same in the frame the pixels are turned to now: after an odd number of quarter turns
    // x is the original row spacing. What the annotations measure with.
    int GetPixelSpacingInCurrentFrame(double *x, double *y) const;
    int GetDetectorPixelSpacing(double *x, double *y) const;
    // The spacings a calibration scales: the detector's, or 1 and 1 for an image without.
    void GetUncalibratedSpacing(double *x, double *y) const;
    // The calibration (the number SetCalibration takes: the calibrated column spacing) that
    // makes the line from..to, in image pixels of the current frame, lengthMm long. Both
    // spacings scale by one factor, so non-square pixels keep their shape. 0 when the line
    // has no length.
    double CalibrationFor(double lengthMm, QPointF from, QPointF to) const;
    int HasAnyPixelSpacing() const;
    int HasMagnificationOverride() const;
    int HasUsablePixelSpacing() const;
    void SetCalibration(float millimetresPerPixel);
    void ApplySpacingToAnnotations();

    int ZoomToRect(int width, int height);
    float ZoomForImageHeight(float heightMm) const;
    int SetImageHeightZoom(int heightMm);
    // Zooms so that one centimetre of the patient spans `pixelsPerCm` screen pixels of the
    // image view (the step of its scale bar) and keeps the scale in the record, so that fitting
    // returns to it. -10 for a scale of 0 or less (nothing changes); 0 when the image has no
    // spacing or the view no area yet (the scale is kept all the same).
    int SetZoomScale(int pixelsPerCm);
    float ZoomForScale(int pixelsPerCm) const;

    void SetLoadRequest(int value);

    // Saved view state of the record, applied after loading in this order.
    int RestoreImageState();
    int RestoreColorMapAndFilters();
    int RestoreAnnotations();
    // Turns or mirrors pixels and annotations from state 1 into a saved orientation state.
    void ApplySavedOrientation(unsigned int state);
    // The operations that lead from state 1 to the state, in order (none for 1 or an unknown state).
    static QList<unsigned int> OrientationOpsFromFirstState(unsigned int state);

    // Colour map of ColorMapSize entries of red, green, blue.
    void SetColorMap(const unsigned char *map);
    int HasColorMap() const { return !ColorMap.empty(); }
    const unsigned char *GetColorMap() const { return ColorMap.empty() ? nullptr : ColorMap.data(); }
    void ClearColorMap() { ColorMap.clear(); }
    QString ColorMapToText() const;

    int HasFilters() const { return !Filters.isEmpty(); }
    const QList<_IMAGE_FILTER_TYPE_> &GetFilterArray() const { return Filters; }
    QString FiltersToText() const;
    int AddFilter(_IMAGE_FILTER_TYPE_ filter, int skip = 0);
    void AppendFilters(const QList<_IMAGE_FILTER_TYPE_> &filters);
    void ClearFilters();
    int GetFilterApplied() const { return FilterApplied; }
    void SetFilterApplied(int applied) { FilterApplied = applied; }

    // Plane geometry and orientation labels (instance_plane.cpp).
    int HasOrientation() const;
    QString UpperEdgeLetters() const;
    QString LowerEdgeLetters() const;
    QString LeftEdgeLetters() const;
    QString RightEdgeLetters() const;
    QString GetTopLabel() const;
    QString GetBottomLabel() const;
    QString GetLeftLabel() const;
    QString GetRightLabel() const;
    int IsSamePlane(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    int IsSamePosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    CInstance *FindFrameByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    void UpdatePlaneCorners();

    // The user name given to new annotations (the program's identity, set at start-up).
    static void SetCreatorName(const QString &name);
    static QString CreatorName();

    static constexpr int ColorMapSize = 256;

private:
    bool imageViewLive() const;
    bool thumbViewLive() const;
    void followOrientation(unsigned int op, int width, int height);

    int ScreenIndex = 0;
    std::unique_ptr<AnnoContainerInterface> Annotations;
    CInstance *ParentInstance = nullptr;
    CSeries *Series = nullptr;
    CSeries *LinkedSeries = nullptr;
    ImageCellWindow *ImageView = nullptr;
    ImageCellWindow *ThumbView = nullptr;
    std::vector<std::unique_ptr<CInstance>> Frames;
    int FramesComplete = 1;
    std::unique_ptr<_INSTANCE_ATTRIBUTE_INFO_> Attributes;
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> PixelData;
    int SharedPixels = 0;
    std::vector<unsigned char> ColorMap;
    QList<_IMAGE_FILTER_TYPE_> Filters;
    int FilterApplied = 0;
};
