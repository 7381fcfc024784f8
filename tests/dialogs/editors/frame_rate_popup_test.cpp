// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
// Local
#include "dialogs/editors/my_multi_frame_tool_bar_dlg.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/frame_rate_request.h"
#include "view/layout/study_viewer_commands.h"
#include "model/study.h"
#include "view/layout/viewer_test_support.h"

using namespace viewertest;

namespace {

CMyMultiFrameToolBarDlg *openPopup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<CMyMultiFrameToolBarDlg *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A study of one generated image in the cine view, with its view-mode toolbar.
struct CineStudy {
    CineStudy()
    {
        EXPECT_EQ(screens.add(generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.31.1"))), 1);
        study = qobject_cast<CUIStudyViewer *>(screens.manager()->GetStudyAt(0));
        study->SetViewModeAll(20);
    }
    ViewerScreens screens;
    CUIStudyViewer *study = nullptr;
};

} // namespace

TEST(FrameRatePopup, TheSpinSetsTheStudyRateAtOnceAndRefusesAHundred)
{
    RegisterFrameRatePopup();
    CineStudy s;
    ASSERT_TRUE(s.study);
    CMyToolBar *bar = s.study->GetViewModeToolBar();
    ASSERT_TRUE(bar);
    s.screens.frame().resize(1200, 600);
    s.screens.manager()->setGeometry(s.screens.frame().rect());
    QApplication::processEvents();
    ASSERT_TRUE(s.study->onCommand(studyviewer::kCmdCineRateText));
    CMyMultiFrameToolBarDlg *dialog = openPopup();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsFrameRatePopupOpen());
    // It lies over the toolbar from the rate button to the toolbar's end.
    const QRect button = bar->GetItemRect(bar->CommandToIndex(studyviewer::kCmdCineRateText));
    EXPECT_EQ(dialog->PopupRect().left(), bar->mapToGlobal(QPoint(0, 0)).x() + button.left());
    EXPECT_EQ(dialog->PopupRect().right(), bar->mapToGlobal(QPoint(bar->width() - 1, 0)).x());
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("10"));
    EXPECT_TRUE(dialog->Edit()->isReadOnly());
    // A second request while it is open opens nothing more.
    EXPECT_FALSE(OpenFrameRatePopup(s.study, bar));

    dialog->Spin()->stepUp();
    EXPECT_EQ(s.study->GetCineRate(), 11u);
    dialog->Spin()->setValue(30);
    EXPECT_EQ(s.study->GetCineRate(), 30u);
    dialog->ApplyRateText(QStringLiteral("100"));
    EXPECT_EQ(s.study->GetCineRate(), 30u);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("30"));
    dialog->ApplyRateText(QString());
    EXPECT_EQ(s.study->GetCineRate(), 1u);
    dialog->Spin()->setValue(99);
    dialog->Spin()->stepUp();
    EXPECT_EQ(dialog->Spin()->value(), 99);
    EXPECT_EQ(s.study->GetCineRate(), 99u);

    // Closing keeps the rate and lets the next request open again.
    const QPointer<CMyMultiFrameToolBarDlg> guard(dialog);
    dialog->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(IsFrameRatePopupOpen());
    EXPECT_EQ(s.study->GetCineRate(), 99u);
    EXPECT_TRUE(OpenFrameRatePopup(s.study, bar));
    ASSERT_TRUE(openPopup());
    openPopup()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The keys go where the window system sends them: to the pop-up's window, which hands them to
// its focus widget. Up steps the rate at once, without a click into the pop-up first; Down
// steps it back.
TEST(FrameRatePopup, TheArrowKeysStepTheRateAsSoonAsItOpens)
{
    RegisterFrameRatePopup();
    CineStudy s;
    ASSERT_TRUE(s.study);
    s.screens.frame().resize(1200, 600);
    s.screens.manager()->setGeometry(s.screens.frame().rect());
    QApplication::processEvents();
    ASSERT_TRUE(s.study->onCommand(studyviewer::kCmdCineRateText));
    CMyMultiFrameToolBarDlg *dialog = openPopup();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->windowHandle());
    ASSERT_EQ(s.study->GetCineRate(), 10u);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(s.study->GetCineRate(), 13u);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("13"));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(s.study->GetCineRate(), 12u);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FrameRatePopup, ANarrowToolbarOrAMissingPartGivesNoPopup)
{
    RegisterFrameRatePopup();
    CineStudy s;
    ASSERT_TRUE(s.study);
    CMyToolBar *bar = s.study->GetViewModeToolBar();
    ASSERT_TRUE(bar);
    // Less than 40 pixels of toolbar.
    bar->resize(30, bar->height());
    CMyMultiFrameToolBarDlg dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.SetOwnerView(s.study);
    dialog.SetToolBar(bar);
    EXPECT_FALSE(dialog.Prepare());
    EXPECT_FALSE(OpenFrameRatePopup(s.study, nullptr));
    EXPECT_FALSE(OpenFrameRatePopup(nullptr, bar));
    EXPECT_FALSE(IsFrameRatePopupOpen());
}
