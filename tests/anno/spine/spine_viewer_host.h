#pragma once

// Qt
#include <QPoint>
#include <QString>
// std
#include <vector>
// Local
#include "medium_viewer.h"

namespace spinetest {

// The viewer's windows as `main` makes them, on one monitor of 1200 x 700, with the clicks of
// the spine's tools.
class ViewerHost : public testdata::MediumViewer {
public:
    explicit ViewerHost(_USER_PARAM_ *config)
        : MediumViewer(config)
    { }
    // A click at each image point of the file's cell, the mouse moved there first; a double click.
    void clicks(const QString &file, const std::vector<QPoint> &image);
    void doubleClick(const QString &file, QPoint image);
};

// Runs this test binary again with only `filter` and the variable set to value; true when it
// ran and passed one test.
bool runChild(const QString &filter, const char *variable, const QString &value);

} // namespace spinetest
