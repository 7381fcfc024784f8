// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/instance_attribute_info.h"
#include "study_viewer_modes_support.h"
#include "view/layout/full_mouth_geometry.h"
#include "view/layout/study_view_mode_layout_status.h"

using namespace modestest;
using platform::Rect;

TEST(FullMouthLayout, TemplateRectanglesInASixteenByNineBox)
{
    const Rect box(0, 0, 1600, 900);
    const fullmouth::CellSize size = fullmouth::CellSizeFor(box, 2);
    EXPECT_EQ(size.w, 153);
    EXPECT_EQ(size.h, 217);
    const std::vector<Rect> chart = fullmouth::TemplateRects(box, 2);
    ASSERT_EQ(chart.size(), 16u);
    struct Case {
        size_t slot;
        Rect rect;
    };
    for (const Case &c : {Case {0, Rect(643, 4, 796, 221)}, Case {1, Rect(486, 4, 639, 221)},
                          Case {2, Rect(265, 68, 482, 221)}, Case {3, Rect(157, 301, 374, 454)},
                          Case {15, Rect(800, 679, 953, 896)}}) {
        const Rect &r = chart[c.slot];
        EXPECT_EQ(r, c.rect) << "S" << c.slot + 1 << ": " << r.left << "," << r.top << "," << r.right << ","
                             << r.bottom;
    }
    const std::vector<Rect> cameras = fullmouth::TemplateRects(box, 4);
    ASSERT_EQ(cameras.size(), 20u);
    EXPECT_TRUE(std::equal(chart.begin(), chart.end(), cameras.begin()));
    EXPECT_EQ(cameras[16], Rect(386, 239, 796, 454)); // K1
    EXPECT_EQ(cameras[19], Rect(800, 458, 1210, 673)); // K4
    const std::vector<Rect> six = fullmouth::TemplateRects(box, 1);
    ASSERT_EQ(six.size(), 12u);
    EXPECT_EQ(fullmouth::CellSizeFor(box, 1).w, 192);
    EXPECT_EQ(six[2].topLeft(), QPoint(512, 233)); // A, the third slot of template 1

    // Slot counts; templates outside 1..5 lay out nothing.
    const int counts[] = {0, 12, 16, 18, 20, 22, 0, 0, 0, 0};
    for (int t = 0; t <= 9; ++t) {
        EXPECT_EQ(fullmouth::SlotCount(t), counts[t]) << t;
        EXPECT_EQ(int(fullmouth::TemplateRects(box, t).size()), counts[t]) << t;
    }
    // A box too small for a cell hangs nothing.
    EXPECT_TRUE(fullmouth::TemplateRects(Rect(0, 0, 40, 20), 2).empty());
}

TEST(FullMouthLayout, TheBoxKeepsSixteenByNineWithEqualMargins)
{
    // Wider than 16:9: equal margins left and right.
    const Rect wide = fullmouth::FitBox(Rect(0, 0, 2010, 910));
    EXPECT_EQ(wide, Rect(205, 5, 1805, 905));
    EXPECT_EQ(wide.left - 0, 2010 - wide.right);
    // Taller: equal margins top and bottom.
    const Rect tall = fullmouth::FitBox(Rect(0, 0, 1610, 1910));
    EXPECT_EQ(tall, Rect(5, 505, 1605, 1405));
    EXPECT_EQ(tall.top, 1910 - tall.bottom);
}

namespace {

// The protocol names the model reads the positions from (it knows the right-lower molars as
// "RL MOLARS" there).
const char *const kTerms[] = {"RU INCISOR", "RU CANINE", "RU PREMOLAR", "RU MOLAR", "LU INCISOR", "LU CANINE",
                              "LU PREMOLAR", "LU MOLAR", "RL INCISOR", "RL CANINE", "RL PREMOLAR", "RL MOLARS",
                              "LL INCISOR", "LL CANINE", "LL PREMOLAR", "LL MOLAR"};

// An intra-oral study: the sixteen tooth groups, a second RU incisor, an image without a term
// and the four cameras.
class FullMouthStudy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZAVRIX_REQUIRE_PYDICOM();
        ASSERT_TRUE(dir.isValid());
        QStringList files;
        std::vector<QByteArray> protocols;
        for (const char *term : kTerms)
            protocols.emplace_back(term);
        protocols.emplace_back("RU INCISOR");
        protocols.emplace_back("BITEWING");
        for (const char *camera : {"RU CAMERA", "LU CAMERA", "RL CAMERA", "LL CAMERA"})
            protocols.emplace_back(camera);
        for (size_t i = 0; i < protocols.size(); ++i) {
            const QByteArray sop = "1.2.826.0.1.3680043.10.999.31.5.1." + QByteArray::number(int(i + 1));
            Tags t;
            t.studyUid = "1.2.826.0.1.3680043.10.999.31.5";
            t.seriesUid = "1.2.826.0.1.3680043.10.999.31.5.1";
            t.sopUid = sop.constData();
            t.instanceNumber = int(i + 1);
            t.modality = "IO";
            t.protocol = protocols[i].constData();
            files << writeFromMrSmall(dir, QStringLiteral("io%1.dcm").arg(i), t);
        }
        ASSERT_TRUE(viewer.add(files));
        study = viewer.study();
        study->SetViewMode(50);
        study->SetFullMouthTemplate(2);
        study->Relayout();
    }

    // The cell of the n-th image with that position term (n from 0).
    CUIInstanceBase *cellOf(int code, int n = 0) const
    {
        for (CUISeriesBase *window : study->GetSeriesCells()) {
            for (int j = 0; j < window->GetCellCount(); ++j) {
                CUIInstanceBase *cell = window->GetCellAt(j);
                if (cell->GetInstance()->GetAttributeInfo()->dentalPosition == code && n-- == 0)
                    return cell;
            }
        }
        return nullptr;
    }
    Rect placedRect(const CUIInstanceBase *cell) const
    {
        return cell->GetDisplayStatus().windowFlag ? Rect::fromQRect(cell->geometry()) : Rect();
    }

    QTemporaryDir dir;
    Viewer viewer;
    CUIStudyViewer *study = nullptr;
};

} // namespace

TEST_F(FullMouthStudy, SixteenHangsEachToothGroupOnItsSlotAndHidesTheUntermed)
{
    const std::vector<int32_t> codes = FullMouthSlotCodes(2);
    ASSERT_EQ(study->GetCellRects().size(), 16u);
    for (size_t slot = 0; slot < codes.size(); ++slot) {
        const CUIInstanceBase *cell = cellOf(codes[slot]);
        ASSERT_NE(cell, nullptr) << codes[slot];
        EXPECT_EQ(placedRect(cell), study->GetCellRects()[slot]) << "code " << codes[slot];
    }
    // The second RU incisor waits behind the first; the image without a term and the cameras
    // (no slot in this template) are not shown.
    EXPECT_FALSE(cellOf(1, 1)->GetDisplayStatus().windowFlag);
    EXPECT_FALSE(cellOf(0)->GetDisplayStatus().windowFlag);
    EXPECT_FALSE(cellOf(100)->GetDisplayStatus().windowFlag);
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 16);
}

TEST_F(FullMouthStudy, TheActiveRegionStepsThroughItsImages)
{
    CUIInstanceBase *first = cellOf(1);
    study->SelectInstance(0, dynamic_cast<CUISeriesBase *>(first->GetSeriesCell()), first);
    study->Relayout();
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 2"));
    study->StepFullMouthImage(true, QPoint(-1, -1));
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("2 of 2"));
    EXPECT_EQ(placedRect(cellOf(1, 1)), study->GetCellRects()[0]);
    EXPECT_FALSE(first->GetDisplayStatus().windowFlag);
    study->StepFullMouthImage(true, QPoint(-1, -1));
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("2 of 2"));
    study->StepFullMouthImage(false, QPoint(-1, -1));
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 2"));
    // A region with one image does not step.
    CUIInstanceBase *canine = cellOf(2);
    study->SelectInstance(0, dynamic_cast<CUISeriesBase *>(canine->GetSeriesCell()), canine);
    study->Relayout();
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 1"));
    study->StepFullMouthImage(true, QPoint(-1, -1));
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 1"));
}

TEST_F(FullMouthStudy, TwentyHangsTheFourCamerasInTheMiddle)
{
    study->SetFullMouthTemplate(4);
    ASSERT_EQ(study->GetCellRects().size(), 20u);
    const std::vector<Rect> &rects = study->GetCellRects();
    EXPECT_EQ(placedRect(cellOf(100)), rects[16]); // RU camera: K1
    EXPECT_EQ(placedRect(cellOf(102)), rects[17]); // RL camera: K2
    EXPECT_EQ(placedRect(cellOf(101)), rects[18]); // LU camera: K3
    EXPECT_EQ(placedRect(cellOf(103)), rects[19]); // LL camera: K4
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 20);
    EXPECT_TRUE(grabScreen(&viewer.screens.frame(), QStringLiteral("full_mouth_20")));
    // Templates without region codes show no image; an unknown template lays out nothing.
    study->SetFullMouthTemplate(3);
    EXPECT_EQ(study->GetCellRects().size(), 18u);
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 0);
    study->SetFullMouthTemplate(9);
    EXPECT_TRUE(study->GetCellRects().empty());
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 0);
}
