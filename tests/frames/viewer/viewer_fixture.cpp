/*
 * Builds real viewer windows for tests and opens image files in them. The constructor gives each
 * screen a frame, a study manager and a study viewer manager under one shared viewer manager; the
 * open methods go through that manager and hand back the cell or study it then shows. Their
 * results are null when a step fails, so callers check them before use. Teardown destroys the
 * screens first and the main window after them.
 */
#include "viewer_fixture.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

ViewerFixture::ViewerFixture(int screens, int firstScreen)
{
    RegisterStudyViewerManagerFactory();
    RegisterExpansiveWindowFactory();
    main = std::make_unique<CMainFrameViewer>(&viewerManager, &config);
    // Screen numbers start at firstScreen but positions start at 0: with screens = 2 and
    // firstScreen = 3, frames 3 and 4 sit at x = 0 and x = 1000.
    for (int screen = firstScreen; screen < firstScreen + screens; ++screen) {
        auto *frame = new CSubFrameViewer(&viewerManager, screen);
        main->RegisterSubFrame(frame, screen);
        viewerManager.CreateStudyManager(screen);
        viewerManager.CreateStudyViewerManager(screen, frame->GetViewWindow());
        frame->OnActivateCategory(10850);
        frame->setGeometry((screen - firstScreen) * 1000, 0, 1000, 600);
        frame->show();
    }
    // Connected after the loop, when all the screens have their managers.
    viewerManager.ConnectScreens();
    main->resize(1000 * screens, 600);
    main->show();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the function
    // and do not compile in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
}

ViewerFixture::~ViewerFixture()
{
    // The explicit order matters: main is declared after viewerManager, so plain member
    // destruction would delete the window and its frames before the screens were destroyed.
    viewerManager.DestroyScreens();
    main.reset();
}

CSubFrameViewer *ViewerFixture::frame(int screen) const
{
    return main->GetSubFrame(screen);
}

CUIStudyViewerManager *ViewerFixture::manager(int screen) const
{
    return dynamic_cast<CUIStudyViewerManager *>(viewerManager.GetStudyViewerManager(screen));
}

CUIInstanceBase *ViewerFixture::open(const QString &pydicomFile, int screen)
{
    return openPath(testdata::pydicomFile(pydicomFile), screen);
}

CUIInstanceBase *ViewerFixture::openPath(const QString &path, int screen)
{
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.filePath = path;
    // Success is exactly 1; any other result is reported to the caller as null.
    if (viewerManager.OpenFileOnScreen(screen, &record, 0) != 1)
        return nullptr;
    viewerManager.RefreshScreenStudies(screen);
    CUIStudyBase *study = manager(screen) ? manager(screen)->GetActiveStudy() : nullptr;
    if (!study)
        return nullptr;
    study->SelectAllCells();
    return study->GetFirstCell();
}

CUIStudyBase *ViewerFixture::openWithThumbnails(const QStringList &paths)
{
    // The pane is created after the constructor connected the screens, which is why they are
    // connected a second time before the paths are opened.
    if (!frame(0)->CreateThumbnailPane(&viewerManager, &frameSettings))
        return nullptr;
    viewerManager.ConnectScreens();
    if (!main->OpenPathList(paths, 0))
        return nullptr;
    // Lets queued events run before the active study is read.
    QCoreApplication::processEvents();
    return manager(0) ? manager(0)->GetActiveStudy() : nullptr;
}

CAnnoContainer *ViewerFixture::containerOf(const CUIInstanceBase *cell)
{
    const CInstance *instance = cell ? cell->GetInstance() : nullptr;
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}
