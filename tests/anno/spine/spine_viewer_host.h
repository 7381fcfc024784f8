#pragma once

// Qt
#include <QPoint>
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <memory>
#include <vector>
// Local
#include "app/user_param.h"

class CAnnoContainer;
class CInstance;
class CMainFrameViewer;
class CSubFrameViewer;
class CUIInstanceBase;
class ViewerWindows;

namespace spinetest {

// The viewer's windows as `main` makes them, on one monitor of 1200 x 700, with the program's
// input filter; images opened through the medium path and laid out side by side.
class ViewerHost {
public:
    explicit ViewerHost(_USER_PARAM_ *config);
    ~ViewerHost();
    bool started() const { return m_started; }
    CMainFrameViewer *window() const;
    CSubFrameViewer *frame() const;
    // Opens the files, one cell each in a row; false when one did not show.
    bool open(const QStringList &files);
    CInstance *instanceOf(const QString &file) const;
    CUIInstanceBase *cellOf(const QString &file) const;
    CAnnoContainer *annotationsOf(const QString &file) const;
    void setReviewSaver(std::function<void()> saver);
    // Image points of the file's cell: where they show, a click there, a double click.
    QPoint screen(const QString &file, QPoint image) const;
    void clicks(const QString &file, const std::vector<QPoint> &image);
    void doubleClick(const QString &file, QPoint image);
    // Each image's records, then the texts its annotations draw, one line each.
    QString describe(const QStringList &files) const;

private:
    std::unique_ptr<ViewerWindows> m_windows;
    bool m_started = false;
};

// Runs this test binary again with only `filter` and the variable set to value; true when it
// ran and passed one test.
bool runChild(const QString &filter, const char *variable, const QString &value);

} // namespace spinetest
