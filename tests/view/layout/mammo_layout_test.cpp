// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/my_result_panel_ctrl.h"
#include "model/instance_attribute_info.h"
#include "study_viewer_modes_support.h"
#include "view/layout/mammo_view_type_list_dlg.h"
#include "view/layout/ui_instance_viewer.h"

using namespace modestest;
using platform::Rect;

namespace {

constexpr const char *kCC = "399162004";
constexpr const char *kMLO = "399368009";

// A mammography study: right and left CC, then right and left MLO (SCT codes), one series, on
// a 2 x 2 grid of the mammography view.
class MammoLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZAVRIX_REQUIRE_PYDICOM();
        ASSERT_TRUE(dir.isValid());
        struct Image {
            const char *side;
            const char *code;
        };
        const Image images[] = {{"R", kCC}, {"L", kCC}, {"R", kMLO}, {"L", kMLO}};
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QByteArray sop = "1.2.826.0.1.3680043.10.999.31.6.1." + QByteArray::number(i + 1);
            Tags t;
            t.studyUid = "1.2.826.0.1.3680043.10.999.31.6";
            t.seriesUid = "1.2.826.0.1.3680043.10.999.31.6.1";
            t.sopUid = sop.constData();
            t.instanceNumber = i + 1;
            t.modality = "MG";
            t.laterality = images[i].side;
            t.viewCode = images[i].code;
            t.viewScheme = "SCT";
            files << writeFromMrSmall(dir, QStringLiteral("mg%1.dcm").arg(i), t);
        }
        ASSERT_TRUE(viewer.add(files));
        study = viewer.study();
        study->SetViewMode(60);
        ASSERT_TRUE(study->SetSeriesLayout(2, 2));
        study->Relayout();
    }
    CUIInstanceBase *cell(int i) const { return study->GetSeriesCells()[0]->GetCellAt(i); }
    Rect placed(int i) const
    {
        return cell(i)->GetDisplayStatus().windowFlag ? Rect::fromQRect(cell(i)->geometry()) : Rect();
    }

    QTemporaryDir dir;
    Viewer viewer;
    CUIStudyViewer *study = nullptr;
};

} // namespace

TEST_F(MammoLayout, EachViewTypeHangsInItsOwnRow)
{
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_mammoLayout;
    ASSERT_EQ(layout.m_viewTypes, std::vector<int32_t>({5, 2})); // CC, MLO in first-appearance order
    const std::vector<Rect> &rects = study->GetCellRects();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(placed(0), rects[0]); // R CC
    EXPECT_EQ(placed(1), rects[1]); // L CC
    EXPECT_EQ(placed(2), rects[2]); // R MLO
    EXPECT_EQ(placed(3), rects[3]); // L MLO
    // The two sides of a row meet at their chest walls: right breast on the left, left breast on
    // the right, each cell told its side.
    EXPECT_EQ(placed(0).right, placed(1).left);
    auto *right = dynamic_cast<CUIInstanceViewer *>(cell(0));
    auto *left = dynamic_cast<CUIInstanceViewer *>(cell(1));
    ASSERT_TRUE(right && left);
    EXPECT_EQ(right->GetMammoSide(), 1);
    EXPECT_EQ(left->GetMammoSide(), 2);
    // Chest walls to the middle: the right breast's image is drawn against its cell's right
    // edge (black on the left), the left one's against its cell's left edge.
    const QImage r = right->grab().toImage();
    const QImage l = left->grab().toImage();
    const int y = r.height() / 2;
    EXPECT_EQ(qGray(r.pixel(30, y)), 0);
    EXPECT_GT(r.pixel(r.width() - 30, y) & 0xFFFFFF, 0u);
    EXPECT_GT(l.pixel(30, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(qGray(l.pixel(l.width() - 30, y)), 0);
    EXPECT_EQ(layout.m_pViewValue3, std::vector<int32_t>({2, 2}));
    EXPECT_TRUE(grabScreen(&viewer.screens.frame(), QStringLiteral("mammography")));
}

TEST_F(MammoLayout, HidingTheCcRowLiftsTheMloRowThroughTheViewTypeList)
{
    CMyMammoViewTypeListDlg *list = study->GetMammoViewTypeList(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("View Type List"));
    list->ShowForStudy(study);
    // Two CC images give one row.
    ASSERT_EQ(list->Panel()->GetElementCount(), 2);
    EXPECT_EQ(list->Panel()->GetElement(0)->GetText(), QStringLiteral("[01] CC"));
    EXPECT_EQ(list->Panel()->GetElement(1)->GetText(), QStringLiteral("[03] MLO"));
    CMyResultElement *cc = list->Panel()->GetElement(0);
    cc->SetOn(false);
    EXPECT_EQ(list->OnElementClicked(cc), 1);
    const std::vector<Rect> &rects = study->GetCellRects();
    EXPECT_FALSE(cell(0)->GetDisplayStatus().windowFlag);
    EXPECT_FALSE(cell(1)->GetDisplayStatus().windowFlag);
    EXPECT_EQ(placed(2), rects[0]);
    EXPECT_EQ(placed(3), rects[1]);
    EXPECT_TRUE(study->GetDisplayStatus().m_mammoLayout.IsViewHidden(0));
    // Show All brings both rows back; Hide All empties the page.
    list->OnCommand(CMyMammoViewTypeListDlg::kShowAll);
    EXPECT_EQ(placed(0), rects[0]);
    EXPECT_EQ(placed(2), rects[2]);
    EXPECT_TRUE(list->Panel()->GetElement(0)->IsOn());
    list->OnCommand(CMyMammoViewTypeListDlg::kHideAll);
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 0);
    EXPECT_FALSE(list->Panel()->GetElement(1)->IsOn());
}

TEST_F(MammoLayout, GroupsTheRowsDoNotReachCountAsNotPlaced)
{
    // One row: only the CC group is placed; the MLO group was placed on the 2 x 2 page before.
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_mammoLayout;
    ASSERT_EQ(layout.m_pViewValue1, std::vector<int32_t>({1, 1}));
    ASSERT_TRUE(study->SetSeriesLayout(1, 2));
    study->Relayout();
    EXPECT_EQ(layout.m_pViewValue1, std::vector<int32_t>({1, 0}));
    EXPECT_FALSE(cell(2)->GetDisplayStatus().windowFlag);
    // Selecting an MLO image, a group not on the page, makes it the first group shown.
    study->SelectInstance(0, study->GetSeriesCells()[0], cell(3));
    study->Relayout();
    EXPECT_EQ(layout.m_nOption1, 1);
    EXPECT_TRUE(cell(3)->GetDisplayStatus().windowFlag);
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("2 of 2"));
}

TEST_F(MammoLayout, TheWheelPagesAGroupAndRunsIntoTheNextOne)
{
    // One column per row: a group shows one image at a time.
    ASSERT_TRUE(study->SetSeriesLayout(2, 1));
    study->SelectInstance(0, study->GetSeriesCells()[0], cell(0));
    study->Relayout();
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_mammoLayout;
    const QPoint ccRow = study->mapToGlobal(layout.m_pViewRect[0].center());
    EXPECT_TRUE(cell(0)->GetDisplayStatus().windowFlag);
    EXPECT_FALSE(cell(1)->GetDisplayStatus().windowFlag);
    study->PageMammoGroupAt(true, ccRow);
    EXPECT_FALSE(cell(0)->GetDisplayStatus().windowFlag);
    EXPECT_TRUE(cell(1)->GetDisplayStatus().windowFlag);
    // At the group's end the next group's first image becomes the selection.
    study->PageMammoGroupAt(true, ccRow);
    EXPECT_TRUE(cell(2)->GetDisplayStatus().selected);
    EXPECT_FALSE(cell(0)->GetDisplayStatus().selected);
    // Unknown view codes form a group of their own; a point outside every group does nothing.
    study->PageMammoGroupAt(true, QPoint(-100, -100));
}
