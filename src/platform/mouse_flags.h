#pragma once

// Qt
#include <Qt>

// Mouse key flags as the handlers of mouse messages take them: the buttons held and the keys
// down, numbered as the platform's mouse messages number them.
enum MouseFlag : unsigned {
    MkLButton = 0x1,
    MkRButton = 0x2,
    MkShift = 0x4,
    MkControl = 0x8,
    MkMButton = 0x10,
    // Keys the platform's mouse messages do not carry: read with the event here.
    MkAlt = 0x1000,
    MkPanModifier = 0x2000, // the key of the image cell's temporary pan is down
};

// The MouseFlag bits of the buttons held and the keys down (MkPanModifier aside).
inline unsigned MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MkLButton;
    if (buttons & Qt::RightButton)
        flags |= MkRButton;
    if (buttons & Qt::MiddleButton)
        flags |= MkMButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= MkShift;
    if (modifiers & Qt::ControlModifier)
        flags |= MkControl;
    if (modifiers & Qt::AltModifier)
        flags |= MkAlt;
    return flags;
}
