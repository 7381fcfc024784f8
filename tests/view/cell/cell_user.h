#pragma once

// Qt
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "model/instance.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

// What a user does to the cell of a placeholder window, for tests that place, show and drag
// annotations in it.
namespace celluser {

inline CAnnoContainer *annotationsOf(PlaceholderWindow &window)
{
    return dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
}

// The file opened in a window of `size`, shown and exposed; false, with the failure added, when
// it does not open or never shows.
inline bool openShown(PlaceholderWindow &window, const QString &file, QSize size)
{
    window.resize(size);
    QString error;
    if (!window.open(file, &error)) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << error.toStdString();
        return false;
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        ADD_FAILURE() << "the window never showed";
        return false;
    }
    return true;
}

// An image point of the cell's image where the cell shows it.
inline QPoint screen(PlaceholderWindow &window, QPoint image)
{
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

// What the user sees: the cell painted as it stands.
inline void paint(PlaceholderWindow &window)
{
    window.cell()->grab();
}

// A drag as the user makes it: the pointer comes over the start first, so that the hover hit
// test finds what lies there.
inline void drag(QWidget *surface, QPoint from, QPoint to)
{
    QTest::mouseMove(surface, from);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

} // namespace celluser
