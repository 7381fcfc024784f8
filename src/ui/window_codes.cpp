/*
 * Turns hit-test answers and system commands into calls on Qt's top-level windows. A hit-test code
 * can go to CursorForHitTest for the pointer's shape and to StartSystemMoveOrResize for the drag;
 * both treat a corner as its two edges together. The functions keep no state.
 */
#include "ui/window_codes.h"

// Qt
#include <QFont>
#include <QWidget>
#include <QWindow>

bool ApplySystemCommand(QWidget *window, int command)
{
    if (!window)
        return false;
    QWidget *top = window->window();
    switch (command) {
    case SC_CLOSE:
        // The answer of close() is not passed on: true means the command was known, even if the
        // window refused to close.
        top->close();
        return true;
    case SC_MINIMIZE:
        top->showMinimized();
        return true;
    case SC_MAXIMIZE:
        top->showMaximized();
        return true;
    case SC_RESTORE:
        top->showNormal();
        return true;
    default:
        return false;
    }
}

bool StartSystemMoveOrResize(QWidget *widget, int hitTest)
{
    if (!widget)
        return false;
    QWindow *handle = widget->window()->windowHandle();
    // A window has no handle until its native window has been created.
    if (!handle)
        return false;
    if (hitTest == HTCAPTION)
        return handle->startSystemMove();
    Qt::Edges edges;
    switch (hitTest) {
    case HTLEFT:
        edges = Qt::LeftEdge;
        break;
    case HTRIGHT:
        edges = Qt::RightEdge;
        break;
    case HTTOP:
        edges = Qt::TopEdge;
        break;
    case HTBOTTOM:
        edges = Qt::BottomEdge;
        break;
    case HTTOPLEFT:
        edges = Qt::TopEdge | Qt::LeftEdge;
        break;
    case HTTOPRIGHT:
        edges = Qt::TopEdge | Qt::RightEdge;
        break;
    case HTBOTTOMLEFT:
        edges = Qt::BottomEdge | Qt::LeftEdge;
        break;
    case HTBOTTOMRIGHT:
        edges = Qt::BottomEdge | Qt::RightEdge;
        break;
    default:
        return false;
    }
    return handle->startSystemResize(edges);
}

Qt::CursorShape CursorForHitTest(int hitTest)
{
    switch (hitTest) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        // One diagonal joins the top left and bottom right corners, the other the remaining two.
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void SetFontOnAll(QWidget *window, const QFont &font)
{
    if (!window)
        return;
    window->setFont(font);
    // The search goes through all levels. Setting the font on each child also reaches those with a
    // font of their own, which would not take the window's.
    for (QWidget *child : window->findChildren<QWidget *>())
        child->setFont(font);
}
