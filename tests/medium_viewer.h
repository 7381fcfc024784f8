#pragma once

// Qt
#include <QPoint>
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <initializer_list>
#include <memory>
// Local
#include "app/desktop_geometry.h"
#include "app/user_param.h"

class CAnnoContainer;
class CInstance;
class CMainFrameViewer;
class CSubFrameViewer;
class CUIInstanceBase;
class CUIStudyViewerManager;
class ViewerWindows;

namespace testdata {

// The viewer's windows as the program makes them, on one scripted monitor, with the program's
// input filter, the files opened as a medium is: the host of the tests where one process
// measures and a fresh one finds the measurements.
class MediumViewer {
public:
    explicit MediumViewer(_USER_PARAM_ *config, DesktopRect monitor = {0, 0, 1200, 700});
    ~MediumViewer();
    MediumViewer(const MediumViewer &) = delete;
    MediumViewer &operator=(const MediumViewer &) = delete;

    bool started() const { return m_started; }
    ViewerWindows &windows() const { return *m_windows; }
    CMainFrameViewer *window() const;
    CSubFrameViewer *frame() const;
    CUIStudyViewerManager *manager() const;
    void setReviewSaver(std::function<void()> saver);

    // The main window shown; false when the windows did not start or it was never exposed.
    bool show();
    // Each file opened as a medium, until the loading has ended.
    bool load(const QStringList &files);
    // Shown, loaded, and the files side by side, one cell each; false when one did not show.
    bool open(const QStringList &files);

    // The image of that file (null: not open), its cell and its annotations.
    CInstance *instanceOf(const QString &file) const;
    CUIInstanceBase *cellOf(const QString &file) const;
    CAnnoContainer *annotationsOf(const QString &file) const;
    // An image point of the file's cell where it shows on the cell.
    QPoint screen(const QString &file, QPoint image) const;
    // Each image's records, then the texts its annotations draw, one line each ("missing" for
    // a file not shown).
    QString describe(const QStringList &files) const;

private:
    std::unique_ptr<ViewerWindows> m_windows;
    bool m_started = false;
};

} // namespace testdata
