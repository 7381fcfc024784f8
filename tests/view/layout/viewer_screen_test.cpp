// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
// Local
#include "model/instance.h"
#include "model/pixel_cache.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/recording_graphics.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

// The title's text as the study window draws it.
QString titleOf(CUIStudyBase *study)
{
    // Recording the paint as primitives lets the text be read back without looking at pixels. The
    // first text primitive is taken as the title, so the helper depends on Paint drawing the title
    // before other text. A study that draws no text gives an empty string.
    platform::RecordingGraphics g;
    study->Paint(g);
    const std::vector<platform::Primitive> texts = g.ofKind(platform::Primitive::Kind::Text);
    return texts.empty() ? QString() : texts.front().text;
}

// findChildren searches the whole widget tree below the screen, so nested cells count too. A cell
// without an instance is skipped before its attributes are read.
int cellsShowing(const QWidget *screen, const QString &studyInstanceUid)
{
    int count = 0;
    for (const CUIInstanceBase *cell : screen->findChildren<CUIInstanceBase *>()) {
        const CInstance *instance = cell->GetInstance();
        if (instance && instance->GetAttributeInfo()->studyInstanceUid == studyInstanceUid)
            ++count;
    }
    return count;
}

} // namespace

TEST(ViewerScreen, TheMediumsPatientFoldersLoadPageSwitchAndClose)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    const QStringList files = patientFolderFiles();
    ASSERT_EQ(files.size(), 31);
    // The loading worker reads; the tree and the windows change on this thread only.
    int opened = 0;
    // `opened` is captured by reference and written only on the worker. Reading it afterwards
    // needs no lock because runOnWorker joins the thread before it returns.
    runOnWorker([&] {
        for (const QString &file : files)
            opened += s.open(file);
    });
    ASSERT_EQ(opened, 31);
    EXPECT_GT(s.frame().currentStudyNotices, 0);
    // Together with the check above this shows that notices did arrive and that none of them
    // arrived on the loading worker.
    EXPECT_EQ(s.frame().offThreadCalls, 0);
    s.viewer->RefreshScreenStudies(0);

    ASSERT_EQ(s.model()->GetStudyCount(), 6);
    ASSERT_EQ(m->GetStudyCount(), 6);
    QStringList counts;
    for (CUIStudyBase *study : m->GetStudies())
        counts << study->GetDisplayStatus().m_strStatusText;
    // The order of the studies is part of the expectation. The image counts add up to the files
    // opened: 3 + 4 + 7 + 2 + 4 + 11 = 31.
    EXPECT_EQ(counts,
              QStringList({"Srs:3 Img:3", "Srs:1 Img:4", "Srs:2 Img:7", "Srs:2 Img:2", "Srs:2 Img:4", "Srs:3 Img:11"}));

    // `st` is a reference held for the rest of the test, so each later check reads the status as
    // the preceding command left it.
    const CUIStudyManagerDisplayStatus &st = m->GetDisplayStatus();
    ASSERT_EQ(m->GetActiveStudy(), m->GetStudyAt(0));
    EXPECT_TRUE(titleOf(m->GetStudyAt(0)).startsWith(QStringLiteral("* ")));
    EXPECT_TRUE(m->onCommand(kCmdNextStudy));
    // With one study to a page, the page and the active position move together. They part once the
    // grid below holds more.
    EXPECT_EQ(st.m_strPageText, QStringLiteral("2 of 6"));
    EXPECT_EQ(st.m_strActiveText, QStringLiteral("2 of 6"));
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(1));
    EXPECT_TRUE(titleOf(m->GetStudyAt(1)).startsWith(QStringLiteral("* ")));
    EXPECT_FALSE(titleOf(m->GetStudyAt(0)).startsWith(QStringLiteral("* ")));

    ASSERT_TRUE(m->SetStudyLayout(2, 2));
    // A 2 x 2 grid holds four studies, so six studies need two pages. The study at index 1 stays
    // active and lies on the first of them.
    EXPECT_EQ(st.m_strPageText, QStringLiteral("1 of 2"));
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(1));

    // Closing the active study: the frame hears of it, the study after it becomes active.
    const QPointer<CUIStudyBase> closing = m->GetStudyAt(1);
    // Both identifiers are copied out before the close, because the study they are read from does
    // not survive it.
    const QString closedUid = closing->GetStudy()->GetAttributeInfo()->studyInstanceUid;
    const QString closedId = closing->GetStudy()->GetAttributeInfo()->patientId;
    // This pointer has to be taken before the close: the study at index 2 moves to index 1
    // afterwards, which is why the text becomes "2 of 5".
    CUIStudyBase *following = m->GetStudyAt(2);
    ASSERT_TRUE(m->CloseActiveStudy());
    // Comparing the whole list also proves that closing a single study sends no "begin" or "end".
    EXPECT_EQ(s.frame().events, QStringList({"closing " + closedId, "closed " + closedId}));
    EXPECT_EQ(s.model()->GetStudyCount(), 5);
    EXPECT_EQ(m->GetActiveStudy(), following);
    EXPECT_EQ(st.m_strActiveText, QStringLiteral("2 of 5"));
    EXPECT_EQ(cellsShowing(m, closedUid), 0);
    // Objects given to deleteLater wait for a DeferredDelete event, and no event loop runs here to
    // deliver it. Without this call the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST(ViewerScreen, AGeneratedStudyOnTwoScreensSharesItsPixelsUntilBothClose)
{
    ViewerScreens s(2);
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.10.999.24.7");
    QStringList keys;
    for (int screen = 0; screen < 2; ++screen) {
        for (int i = 0; i < 3; ++i) {
            // The three records differ only in their SOP instance UID, so they form one series of
            // one study. Both screens get the same three UIDs, which is why the keys are gathered
            // on the first pass alone.
            _INSTANCE_ATTRIBUTE_INFO_ record
                = generatedStudy(uid, QStringLiteral("CT"), uid + QStringLiteral(".1.%1").arg(i));
            if (screen == 0)
                keys << record.sopInstanceUid;
            ASSERT_EQ(s.add(record, screen), 1);
        }
    }
    for (const QString &key : keys)
        EXPECT_EQ(CStudyManager::Cache().UserCount(key), 2) << key.toStdString();

    // Closing on one screen must give up exactly one use of each image, leaving the pixels for the
    // other.
    ASSERT_TRUE(s.manager(0)->CloseActiveStudy());
    for (const QString &key : keys)
        EXPECT_EQ(CStudyManager::Cache().UserCount(key), 1) << key.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Screen 1 still paints every image of the study.
    CUIStudyViewerManager *other = s.manager(1);
    other->SetStudyLayout(2, 2);
    other->GetStudyAt(0)->SetSeriesLayout(2, 2);
    int painted = 0;
    for (CUISeriesBase *series : other->GetStudyAt(0)->GetSeriesCells()) {
        for (int i = 0; i < series->GetCellCount(); ++i) {
            CUIInstanceBase *cell = series->GetCellAt(i);
            // A cell may have no size yet, and a QImage of zero width or height is null and cannot
            // be painted on. The lower bound of 8 x 8 rules that out.
            QImage target(cell->size().expandedTo(QSize(8, 8)), QImage::Format_RGB32);
            painted += cell->Paint(target);
            EXPECT_FALSE(cell->LastRenderFailed());
        }
    }
    // The sum of the Paint results must equal the number of images, so cells without an image may
    // add nothing to it.
    EXPECT_EQ(painted, 3);
    other->grab();

    EXPECT_EQ(other->CloseAllStudies(true), 1);
    for (const QString &key : keys)
        EXPECT_FALSE(CStudyManager::Cache().Contains(key)) << key.toStdString();
    EXPECT_TRUE(CStudyManager::Cache().IsNotPending(uid));
}

TEST(ViewerScreen, ClosingAScreenGivesItsGridBackToTheConfiguration)
{
    ViewerScreens s;
    ASSERT_TRUE(s.manager()->SetStudyLayout(2, 3));
    s.manager()->GetDisplayStatus().m_bShowScaleBar = 0;
    EXPECT_EQ(s.viewer->CloseScreen(0), 1);
    // Rows and columns differ, 2 and 3, so a mix-up between them would show here.
    const _STUDY_BASE_MANAGER_PARAM_ &saved = s.config.Config.ViewerFrames[0].StudyBaseManagers[0];
    EXPECT_EQ(saved.StudyRow, 2);
    EXPECT_EQ(saved.StudyCol, 3);
    EXPECT_EQ(saved.ShowScaleBar, 0);
    EXPECT_EQ(s.viewer->GetStudyViewerManager(0), nullptr);
    EXPECT_EQ(s.viewer->GetStudyManager(0), nullptr);
    EXPECT_EQ(CStudyManager::FindByScreen(0), nullptr);
    // A new screen 0 starts from what was given back.
    ASSERT_EQ(s.viewer->CreateStudyManager(0), 1);
    ASSERT_EQ(s.viewer->CreateStudyViewerManager(0, &s.frame()), 1);
    // Nothing has set a layout on the new manager, so three columns can only have come from the
    // saved record.
    EXPECT_EQ(s.manager()->GetDisplayStatus().m_nStudyColumns, 3);
}
