#pragma once

// Qt
#include <QWidget>

namespace platform {

// The nearest of the widget and its ancestors that implements T, or null. Windows reach the
// frame they live in this way whether the frame is the top-level window or sits inside one
// (a captioned main window holding it as its client).
template<class T> T *nearestAncestor(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (T *found = dynamic_cast<T *>(w))
            return found;
    }
    return nullptr;
}

} // namespace platform
