#pragma once

// Qt
#include <QtGlobal>
// Local
#include "ui/window_codes.h"

// Numbers the toolbar family sends to its owners (platform::Message ids and parameters), as the
// windows that own toolbars know them. WM_COMMAND itself is in window_codes.h.

enum ToolBarMessage : int {
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONUP = 0x0205,
    // A rows-by-columns grid outside a layout popup tells its parent of a pick: wParam the grid's
    // control id, lParam MakeLParam(rows, columns).
    WM_LAYOUT_CTRL_PICKED = 6124,
};

// The notification code of a combo-box or layout pick, in the high word of WM_COMMAND's wParam.
constexpr int CBN_SELENDOK = 9;

// wParam of the WM_LBUTTONUP notice a toolbar posts to its button-up window: no key state, but a
// word the receiver can tell from a real mouse message.
constexpr quintptr kToolBarButtonUpNotice = 0xFF000100;

// Two 16-bit words in one parameter, low word first.
constexpr quintptr MakeWParam(int low, int high)
{
    return quintptr((quint32(quint16(low)) | (quint32(quint16(high)) << 16)));
}
constexpr qintptr MakeLParam(int low, int high)
{
    return qintptr(quint32(quint16(low)) | (quint32(quint16(high)) << 16));
}
constexpr int LowWord(qint64 value)
{
    return int(quint16(quint64(value) & 0xFFFF));
}
constexpr int HighWord(qint64 value)
{
    return int(quint16((quint64(value) >> 16) & 0xFFFF));
}
