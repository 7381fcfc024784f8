#pragma once

// Qt
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
// std
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"
#include "view/cell/cross_line_data.h"

// Kind codes of a cell; a cell is of kind K when (kindCode & K) == K.
inline constexpr uint32_t kCellKindViewer = 0xFF000001;
inline constexpr uint32_t kCellKindThumbnail = 0xFF000002;
inline constexpr uint32_t kCellKindPrint = 0xFF000010;
inline constexpr uint32_t kCellKindViewerStyle = 0xFF000040;
inline constexpr uint32_t kCellKindEnlarged = 0xFF000080;
// Not a kind: marks a click that came from a viewer cell's frame toolbar.
inline constexpr uint32_t kCellToolbarClick = 0xFF000100;

inline bool isCellKind(uint32_t kindCode, uint32_t kind)
{
    return (kindCode & kind) == kind;
}

// Base of the display records of cells and their owners: a spare word and the kind code.
struct CUIDisplayStatusBase {
    virtual ~CUIDisplayStatusBase() = default;
    int32_t baseWord = 0;
    uint32_t kindCode = kCellKindViewer;
};

// The whole view state of an image cell. Rectangles are client pixels except imageRect,
// which is image space (rows counted upward from the last row). Owners read and write it
// through CUIInstanceBase::GetDisplayStatus on the user-interface thread.
//
// imageRect and imageScreenRect are the pair that maps between image and screen: imageRect
// lies on imageScreenRect. That is the image area itself unless the pan leaves part of an
// image pixel at an edge; it then reaches past the area by that part (what is drawn is
// still clipped to the area, which stays the visible part).
struct CUIInstanceDisplayStatus : CUIDisplayStatusBase {
    CUIInstanceDisplayStatus() { SetDefaults(); }
    void SetDefaults();

    int32_t borderWidth;
    int32_t imageMargin;
    int32_t outlineWidth;
    platform::Rect clientRect;
    platform::Rect cellRect;
    platform::Rect contentRect;
    platform::Rect toolbarStripRect;
    platform::Rect imageArea;
    platform::Rect outputImageRect;
    platform::Rect imageRect;
    platform::Rect imageScreenRect;
    platform::Rect scaleBarBox;
    double displayScale;
    QPointF axisScale; // screen pixels per image pixel along x and along y
    QPointF pan;       // image pixels at zoom 1.0, as exact as the pointer moved it
    double zoomReference;
    double zoomFactor;
    double zoomPercent;
    double gestureStartDistance;
    double gestureCurrentDistance;
    int32_t spareWord1;
    int32_t windowFlag; // set: lay out from the window's client area, else from storedSize
    int32_t spareWord2;
    int32_t cellIndex;
    QSize storedSize;
    int32_t selected;
    int32_t lastSelected;
    int32_t active;
    int32_t interpolationFlag;
    int32_t interpolationMode; // 1 bilinear, 2 bicubic
    int32_t thumbnailFlag;
    int32_t frameToolbarAllowed;
    int32_t frameToolbarFlag;
    int32_t frameIndex;
    int32_t frameRate;
    int32_t playback[4];
    int32_t playbackMore[2];
    int32_t closeButtonEnable;
    int32_t closeButtonFlag;
    // Mouse state, in this order.
    int32_t mouseLeaveTracking;
    int32_t closeButtonPressed;
    int32_t closeButtonHot;
    int32_t leftDrag;
    int32_t rightDrag;
    int32_t rightDragWindow;
    int32_t paletteWindowDrag;
    int32_t rampApplied;
    QPoint lastMousePoint;
    QPoint pressPoint;
    int32_t lensVisible;
    QPoint lensCentre;
    double magnifierFactor;
    std::vector<QPoint> polygonPoints; // at most 1000
    int32_t interactionMode;
    int32_t savedInteractionMode;
    int32_t onScreen;
    int32_t showTexts;
    int32_t showAnnotations;
    int32_t showScaleBar;
    int32_t notifyOnRelease;
    float textScale;
    QString windowCentreText;
    QString windowWidthText;
    QString zoomText;
    float rotationDragAngle;
    int32_t temporaryMode;
    int32_t dropBefore;
    int32_t initialFit;
    // Cross-reference lines, in the display frame of the image: the line of the active image
    // of the selected series, the lines of every image and frame of the other series, and the
    // lines of the other series' active images (filled when the study updates this cell).
    _CROSS_LINE_DATA_ crossLine;
    std::vector<_CROSS_LINE_DATA_> crossLines;
    std::vector<_CROSS_LINE_DATA_> otherCrossLines;
    // 3-D cursor points in the display frame of the image (image-rect coordinates); (0,0) is
    // none. First: placed here by the user; second: placed here by the study for a point
    // placed on another series.
    QPoint firstCrossPoint;
    QPoint secondCrossPoint;
    int32_t markerWord; // the second cross point matched the first one's plane and position
    int32_t spareWords[2];
    // Written by the layout windows, which also use windowFlag as the placed flag (the cell has
    // a rectangle on the current page), storedSize as the nominal cell size and cellIndex as
    // the cell's position in the study window's layout.
    int32_t excluded;   // hidden by the user
    int32_t filterMark; // shown while the study's display filter is on
    uint32_t studyColor;  // COLORREF of the study the image came from, in a study mixing studies
    uint32_t secondColor; // COLORREF beside it

    bool isPlaying() const { return playback[2] != 0; }
};
