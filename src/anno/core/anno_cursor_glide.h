#pragma once

// Qt
#include <QPoint>

class QObject;

// Glides the mouse cursor from where it is onto `target` (global coordinates) in `steps`
// steps, then puts it on the target. Step i (from 0) goes (i + 1) / steps of the way, each
// coordinate truncated, and is followed by a wait of 5 * i milliseconds, as the measurement
// tools have always moved it; the waits run on a timer, so the user-interface thread never
// sleeps. The moves go through CursorService (a no-op where the platform refuses them).
//
// The glide lives as a child of `owner` and stops when the owner goes; starting another glide
// with the same owner ends the one running. Returns the glide object (null without an owner
// or steps), which deletes itself when done.
QObject *startCursorGlide(QObject *owner, QPoint target, int steps);
