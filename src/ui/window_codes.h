#pragma once

// Qt
#include <Qt>

class QFont;
class QWidget;

// Numbers the toolkit's windows exchange, as the rest of the program knows them (hit-test
// answers, system commands and the messages that carry them), and the small helpers the window
// bases share.

// Where a point of a window lies, as the hit tests answer.
enum HitTestCode : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

// True for the answers that size the window (HTLEFT to HTBOTTOMRIGHT).
constexpr bool IsSizingHitTest(int code)
{
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

// System commands of the caption buttons.
enum SystemCommand : int {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
    SC_CONTEXTHELP = 0xF180,
};

// Messages of the window bases (platform::Message ids).
enum WindowMessage : int {
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112, // wParam: the system command
};

// Carries out a system command on a top-level window: close, minimise, maximise or restore.
// False for another command or a null window.
bool ApplySystemCommand(QWidget *window, int command);

// Starts the window manager's move (HTCAPTION) or resize (a sizing answer) of the window that
// holds widget, as a press at that hit-test answer would. False when the answer asks for
// neither, or when the platform has no window manager to do it (offscreen).
bool StartSystemMoveOrResize(QWidget *widget, int hitTest);

// The mouse cursor over a hit-test answer: a sizing arrow on edges and corners, else the arrow.
Qt::CursorShape CursorForHitTest(int hitTest);

// Sets the font of a window and of every widget inside it.
void SetFontOnAll(QWidget *window, const QFont &font);
