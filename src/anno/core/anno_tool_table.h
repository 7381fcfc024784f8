#pragma once

// The tool table of CAnnoContainer: for every creating tool (4 to 95) how a press starts its
// annotation, what the release does with it and the constructor argument of its class. The
// type each tool creates is CAnnoContainer::CreatedTypeId. Internal to the container's mouse.
namespace annotools {

// How a press of a creating tool starts its annotation.
enum class Creation {
    None,            // the press only ends the text edit (reserved tools, ids above 95)
    Point,           // created with the press point as its first point
    PointWhenIdle,   // the same, only while nothing is in progress
    Empty,           // created without a point, collecting, while nothing is in progress
    EmptyNoCollect,  // the angle: the same without the collecting state
    EmptyAlways,     // created without a point whatever is in progress
    Text,            // the point first, then the style, then the in-place editor
    PolygonFragment, // an open polygon takes its next vertex at the release
    PolygonShutter,
    Immediate, // made when the tool is chosen
};

// What the release does with the annotation in progress of a creating tool.
enum class Release {
    Nothing,            // 22, 62, 74 and ids above 95
    PointOrDiscard,     // adds the point (refused: discarded), finishes if complete
    Angle,              // stays until its third point
    UntilRequired,      // stays below the required count; handled once it ends
    UntilRequiredQuiet, // the same, never handled (the multi-line tools)
    PointTool,          // as UntilRequired; the finish also marks it ended
    SpineLabel,         // as PointTool, never handled
    ExactCount,         // ends only at exactly the required count
    AlwaysHandled,      // as UntilRequired, handled at every release
    OfOwnType,          // as UntilRequired, only for its own class (80, 83)
    DiagonalEllipse,    // as UntilRequired; the finish unsets the snap origin
    WholeLine,          // finished as placed by the press, unstamped
    AddOnly,            // adds the point and stays (the curve line)
    AddAndSelect,       // adds the point, selected, and stays (ended by a double click)
    Text,               // the in-place editor finishes it
    FreeDraw,           // as PointOrDiscard, idle before the stamp
    Lasso,              // no point; finished if complete, idle before the stamp
    Shutter,            // as PointOrDiscard into the shutter list, replacing its kind
};

struct ToolRow {
    Creation creation = Creation::None;
    Release release = Release::Nothing;
    int argument = 0; // the constructor argument: variant, number of angles or lines
};

// The row of a tool; pointer states, reserved tools and ids outside 0 to 95 get the empty row
// (they create nothing).
const ToolRow &toolRow(int tool);

} // namespace annotools
