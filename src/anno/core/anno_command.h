#pragma once

// Qt
#include <QPoint>
#include <QString>
// std
#include <vector>
// Local
#include "platform/color_ref.h"
#include "platform/rect.h"

struct _ANNO_PROPERTY_DATA_;
struct _USER_CLOCK_FACE_ATTRIBUTE_;

// Why a construction under way could not take the click its AddPoint refused: a part drawn
// within a stray click (TooSmall), a part of no length or points with no circle through them
// (MeasuresNothing), a point the construction has no place for (NoPlace). None where the figure
// refused the click for another reason (it holds all it can take).
enum class AnnoClickRefusal { None, TooSmall, MeasuresNothing, NoPlace };

// What the container asks of one family of annotations beyond what every annotation does:
// the mouse-side switches of some classes, the first vertebra of the spine tools and the
// commands of the annotation context menu. The container calls CAnno::RunCommand and never
// includes the family's class; a class answers the commands of its family and leaves the rest
// to the base, which answers 0 and changes nothing. Queries answer the family's value (0 or
// 1 for a flag), actions answer 1 when they acted.
enum class AnnoCommand {
    // The mouse (value: 1 on, 0 off).
    SetButtonDown,      // curve line: a handle is pressed
    SetDragging,        // clock face: the dial is dragged; also forgets the last drag point
    AdvanceSegmentMode, // conjunctive line: flag set -> mode = value; else the next mode
    PrepareTextBox,     // text: 1 when the box placed so far can hold a text (display, image)
    // Spine analysis (607) and George's line with labels (609).
    GetFirstSpine,
    SetFirstSpine, // value: the vertebra (or disc) index
    GetIncludeC8,
    GetIncludeL6,
    // Curve line (9): a point at `point` (screen; display, image), or the selected point out.
    InsertCurvePoint,
    DeleteCurvePoint,
    // Tibial plateau levelling osteotomy (200).
    IsTploLockedToCenter,
    LockTploToCenter,
    UnlockTploFromCenter,
    IsTploSawSizeLocked,
    LockTploSawSize,
    UnlockTploSawSize,
    IsTploSawBladeShown,
    ShowTploSawBlade,
    HideTploSawBlade,
    IsTploRotating,
    StartTploRotation,
    StopTploRotation,
    IsTploRotationHandleActive,
    // Tibial tuberosity advancement (201).
    IsTtaFragmentMoving,
    StartTtaFragmentMove,
    StopTtaFragmentMove,
    // Bone fragments (250 to 254).
    IsFragmentMoving,
    IsLineFragmentMovingRight,
    IsLineFragmentMovingLeft,
    MoveLineFragmentLeft,
    MoveLineFragmentRight,
    StopFragmentMove,
    ResetFragmentPosition,
    StoreFragmentPosition,
    IsLassoFixingPoints,
    BeginLassoFixPoints,
    EndLassoFixPoints,
    IsLassoSofteningPoints,
    BeginLassoSoftenPoints,
    EndLassoSoftenPoints,
    IsFragmentImageDragged,
    // Sagittal spine alignment (604).
    IsSpineShapeShown,
    SetSpineShapeShown, // value 1 show, 0 hide
    IsSpineShapeKept,
    ToggleKeepSpineShape,
    // Conjunctive line (354): 1 while a piece is open (its points beyond the finished pieces).
    IsSegmentOpen,
};

struct AnnoCommandArgs {
    int value = 0;
    bool flag = false;
    QPoint point;           // screen
    platform::Rect display; // the owner cell's display rectangle
    platform::Rect image;   // the image rectangle it shows
};

// What a creating tool hands a new annotation besides the style of the property record
// (CAnno::ApplyProperty): the options some classes read when they are created. Valid for the
// call only. CAnno::ApplyToolSettings receives it after SetViewData and before SetScale.
struct AnnoToolSettings {
    int tool = 0;
    const _ANNO_PROPERTY_DATA_ *property = nullptr; // mark text, grid spacing, vertebra count,
                                                    // spine analysis switches
    int useMarkBackground = 0;
    const int *spineLabelWords = nullptr; // 4: disc labels, C8 present, L6 present, first vertebra
    platform::ColorRef plateauColor = 0xFFFFFF;
    platform::ColorRef axisColor = 0xFFFFFF;
    int useCircleShape = 0;
    const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> *clockFaceSectors = nullptr;
    int imageWidth = 0; // of the view record, pixels
};

// Arguments holding a value only.
inline AnnoCommandArgs AnnoValueArgs(int value)
{
    AnnoCommandArgs args;
    args.value = value;
    return args;
}
