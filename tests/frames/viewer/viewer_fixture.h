#pragma once

// std
#include <memory>
// Local
#include "app/frame_params.h"
#include "app/user_param.h"
#include "model/my_viewer_manager.h"

class CAnnoContainer;
class CMainFrameViewer;
class CSubFrameViewer;
class CUIInstanceBase;
class CUIStudyBase;
class CUIStudyViewerManager;

// A main viewer window with `screens` frames side by side (1000 x 600 each), each with its
// study manager and study viewer manager, shown offscreen. The frames are screens `firstScreen`
// onwards: a process holds one study manager per screen, so two fixtures alive at once (two
// viewers) take screens of their own.
class ViewerFixture {
public:
    explicit ViewerFixture(int screens = 1, int firstScreen = 0);
    ~ViewerFixture();

    CSubFrameViewer *frame(int screen) const;
    CUIStudyViewerManager *manager(int screen) const;
    // Opens a pydicom test file on the screen and returns the first cell of its study, with the
    // study's cells selected; null when it did not open.
    CUIInstanceBase *open(const QString &pydicomFile, int screen = 0);
    // The same for a file anywhere.
    CUIInstanceBase *openPath(const QString &path, int screen = 0);
    static CAnnoContainer *containerOf(const CUIInstanceBase *cell);
    // Gives the first screen's frame its thumbnail strip, then opens the paths there as the
    // user does (files and folders); the study window showing them, or null.
    CUIStudyBase *openWithThumbnails(const QStringList &paths);

    _USER_PARAM_ config;
    _VIEWER_FRAME_PARAM_ frameSettings;
    CMyViewerManager viewerManager {&config};
    std::unique_ptr<CMainFrameViewer> main;
};
