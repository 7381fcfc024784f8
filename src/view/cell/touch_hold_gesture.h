#pragma once

// Qt
#include <Qt>

// The press-and-hold of a touch screen: one finger held still on a cell for the tap-and-hold
// time (QTapAndHoldGesture::timeout) stands for the right button. Qt's own tap-and-hold
// recogniser reacts to the mouse as well, which turned every still left press (the start of a
// slow window/level drag) into a context menu; this one sees touch events only. The gesture's
// hot spot is where the finger is (global coordinates).
//
// The type, registered with the application on first use (user-interface thread).
Qt::GestureType TouchHoldGestureType();
