/*
 * Puts a cell's view state back to its starting values: a viewer cell with no image placed, zoom
 * 1.0, no pan, nothing selected and no drag running. The record's constructor relies on it, and
 * the plain number fields have no initialisers of their own, so a number field added to the struct
 * needs a line here or it starts indeterminate. A later call on a record in use also empties its
 * polygon points and cross-reference lines.
 */
#include "view/cell/ui_instance_display_status.h"

void CUIInstanceDisplayStatus::SetDefaults()
{
    // The base's fields are reset too, so a record of another kind needs its kindCode set again
    // after this call.
    baseWord = 0;
    kindCode = kCellKindViewer;
    borderWidth = 1;
    imageMargin = 3;
    outlineWidth = 2;
    clientRect = cellRect = contentRect = toolbarStripRect = imageArea = outputImageRect = imageRect = imageScreenRect
        = scaleBarBox = platform::Rect();
    displayScale = 1.0;
    axisScale = QPointF(1.0, 1.0);
    pan = QPointF();
    zoomReference = 0;
    zoomFactor = 1.0;
    zoomPercent = 0;
    gestureStartDistance = gestureCurrentDistance = 0;
    spareWord1 = 0;
    windowFlag = 0;
    spareWord2 = 0;
    cellIndex = -1;
    storedSize = QSize(0, 0);
    selected = lastSelected = active = 0;
    interpolationFlag = 0;
    interpolationMode = 1;
    thumbnailFlag = 0;
    frameToolbarAllowed = 1;
    frameToolbarFlag = 0;
    frameIndex = -1;
    frameRate = 0;
    // Element 2 is the one isPlaying() reads, so a reset cell is stopped.
    playback[0] = 0;
    playback[1] = 1;
    playback[2] = 0;
    playback[3] = 1;
    playbackMore[0] = playbackMore[1] = 0;
    closeButtonEnable = 1;
    closeButtonFlag = 1;
    mouseLeaveTracking = closeButtonPressed = closeButtonHot = leftDrag = rightDrag = rightDragWindow =
        paletteWindowDrag = rampApplied = 0;
    lastMousePoint = pressPoint = QPoint();
    lensVisible = 0;
    lensCentre = QPoint();
    magnifierFactor = 4.0;
    polygonPoints.clear();
    interactionMode = 0;
    savedInteractionMode = 0;
    onScreen = 1;
    showTexts = 1;
    showAnnotations = 1;
    showScaleBar = 1;
    notifyOnRelease = 0;
    textScale = 1.0f;
    windowCentreText.clear();
    windowWidthText.clear();
    zoomText.clear();
    rotationDragAngle = 0;
    temporaryMode = 0;
    dropBefore = 0;
    initialFit = 0;
    crossLine.Reset();
    crossLines.clear();
    otherCrossLines.clear();
    firstCrossPoint = secondCrossPoint = QPoint();
    markerWord = 0;
    spareWords[0] = spareWords[1] = -1;
    excluded = 0;
    filterMark = 0;
    studyColor = 0;
    secondColor = 0;
}
