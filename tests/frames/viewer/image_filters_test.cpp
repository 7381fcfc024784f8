// The Filter menu on a real CT: picked with the mouse from the ribbon, a filter changes the
// shown pixels as its kernel says, names itself in the image's view state and comes off with
// "Clear Filters".
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/image_view_state_collector.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/image_filters.h"
#include "model/instance.h"
#include "model/view_state_info.h"
#include "test_data.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "view/cell/filtered_image_cache.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

CMyRibbonBaseElement *filterButton(CMyRibbonBar *bar)
{
    for (int i = 0; i < bar->GetCategoryCount(); ++i) {
        CMyRibbonCategory *category = bar->GetCategory(i);
        for (int p = 0; category->GetKey() == 10850 && p < category->GetPanelCount(); ++p)
            for (CMyRibbonBaseElement *e : category->GetPanel(p)->GetElements())
                if (e->GetText() == QLatin1String("Filter"))
                    return e;
    }
    return nullptr;
}

// Opens the Filter menu with a click and clicks the item of the command.
bool pickFilter(CMyRibbonBar *bar, int command)
{
    CMyRibbonBaseElement *button = filterButton(bar);
    if (!button || button->GetRect().isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, button->GetRect().center());
    CMyPopupMenu *menu = nullptr;
    for (CMyPopupMenu *each : bar->findChildren<CMyPopupMenu *>())
        if (each->isVisible())
            menu = each;
    if (!menu)
        return false;
    for (QAction *action : menu->actions())
        if (CMyPopupMenu::CommandId(action) == command) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}

} // namespace

TEST(ImageFilterCommands, SharpenedByMouseChangesThePixelsAsItsKernelSays)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    filteredimage::Clear();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CMyRibbonBar *bar = viewer.frame(0)->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10850));
    QCoreApplication::processEvents();
    const QImage plain = cell->GetDisplayImage().copy();
    ASSERT_FALSE(plain.isNull());

    ASSERT_TRUE(pickFilter(bar, 14978));
    // What the kernel makes of the plain display, computed apart from the cell.
    QImage expected = plain.copy();
    ASSERT_EQ(imagefilter::Apply(10, expected.bits(), expected.width(), expected.height(), int(expected.bytesPerLine()), 1), 1);
    const QImage shown = cell->GetDisplayImage();
    EXPECT_TRUE(std::equal(expected.constBits(), expected.constBits() + expected.sizeInBytes(), shown.constBits()));
    EXPECT_FALSE(std::equal(plain.constBits(), plain.constBits() + plain.sizeInBytes(), shown.constBits()));
    // Kept with the image: the review file gets "10," and the list comes back on a re-render.
    KIMAGESTATEInfoEx state;
    ASSERT_TRUE(CollectImageViewState(cell->GetInstance(), &state));
    EXPECT_EQ(state.FilterList, QStringLiteral("10,"));
    EXPECT_EQ(cell->GetInstance()->GetFilterArray(), QList<int>({10}));
    // Drawn again unchanged: the result comes from the cache, the same pixels.
    const int cached = filteredimage::CachedCount();
    cell->RefreshDisplayBuffer(0);
    EXPECT_EQ(filteredimage::CachedCount(), cached);
    EXPECT_TRUE(std::equal(expected.constBits(), expected.constBits() + expected.sizeInBytes(),
                           cell->GetDisplayImage().constBits()));

    ASSERT_TRUE(pickFilter(bar, 14975));
    EXPECT_TRUE(std::equal(plain.constBits(), plain.constBits() + plain.sizeInBytes(),
                           cell->GetDisplayImage().constBits()));
    EXPECT_TRUE(cell->GetInstance()->GetFilterArray().isEmpty());
}

// A filter is part of what the review file keeps of an image: a fresh viewer that reads the
// file shows the image filtered again.
TEST(ImageFilterCommands, AFilterComesBackFromTheReviewFile)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    filteredimage::Clear();
    QTemporaryDir folder;
    const QString file = folder.filePath(QLatin1String(kReviewStudyFileName));
    const QString path = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    const struct {
        int command;
        QList<int> codes;
    } cases[] = {{14978, {10}}, {14981, {0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QImage filtered;
        {
            ViewerFixture f;
            f.main->ReviewRecords().SetSaver([&] { saveReviewStudyFile(file, f.config.Config.ReviewStudyTable); });
            ASSERT_TRUE(f.main->OpenPathList({path}, 0));
            QCoreApplication::processEvents();
            CUIInstanceBase *cell = f.manager(0)->GetActiveStudy()->GetFirstCell();
            ASSERT_TRUE(cell);
            f.manager(0)->GetActiveStudy()->SelectAllCells();
            CMyRibbonBar *bar = f.frame(0)->GetRibbonBar();
            ASSERT_TRUE(bar->ActivateCategoryByKey(10850));
            QCoreApplication::processEvents();
            ASSERT_TRUE(pickFilter(bar, c.command));
            ASSERT_EQ(cell->GetInstance()->GetFilterArray(), c.codes);
            filtered = cell->GetDisplayImage().copy();
            ASSERT_TRUE(f.main->CollectReviewStates(false, true));
        }
        ViewerFixture again;
        ASSERT_TRUE(readReviewStudyFile(file, again.config.Config.ReviewStudyTable));
        ASSERT_TRUE(again.main->OpenPathList({path}, 0));
        QCoreApplication::processEvents();
        CUIInstanceBase *cell = again.manager(0)->GetActiveStudy()->GetFirstCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->GetInstance()->GetFilterArray(), c.codes);
        const QImage shown = cell->GetDisplayImage();
        ASSERT_EQ(shown.size(), filtered.size());
        EXPECT_TRUE(std::equal(filtered.constBits(), filtered.constBits() + filtered.sizeInBytes(), shown.constBits()));
    }
}
