// What a study opens as with the shipped per-modality defaults: one series fills the window, n
// series (or images) take the smallest grid that holds them, a grid the user picks stays, and
// another view mode takes the grid of its own entries.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QTest>
// Local
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_display_status.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// A viewer whose screen 0 takes the shipped default layouts and view modes.
struct ShippedDefaults : ViewerFixture {
    ShippedDefaults()
    {
        const CIni layouts(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/default_layout.ini"))));
        // As the loader does: the built-in records go before the file is read.
        config.Config.DefaultModalityLayouts.clear();
        ReadDefaultModalityLayouts(&layouts, &config.Config.DefaultModalityLayouts);
        const CIni modes(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/default_study_view_mode.ini"))));
        config.Config.DefaultStudyViewModes = _DEFAULT_STUDY_VIEW_MODE_SET_();
        ReadDefaultStudyViewModes(&modes, &config.Config.DefaultStudyViewModes);
        manager(0)->SetDefaultViewModes(&config.Config.DefaultStudyViewModes);
        manager(0)->SetDefaultLayouts(config.Config.DefaultModalityLayouts);
    }
    // The study the run opened, made current.
    CUIStudyBase *openStudy(const QStringList &relativePaths)
    {
        QStringList paths;
        for (const QString &path : relativePaths)
            paths << testdata::pydicomFile(path);
        if (!main->OpenPathList(paths, 0))
            return nullptr;
        QCoreApplication::processEvents();
        return manager(0)->GetActiveStudy();
    }
};

struct Shape {
    int mode = -1;
    int rows = 0;
    int columns = 0;
    bool operator==(const Shape &) const = default;
};

Shape shapeOf(CUIStudyBase *study)
{
    const CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = s.CurrentLayout();
    return {int(s.m_nViewMode), layout ? layout->m_nRows : 0, layout ? layout->m_nColumns : 0};
}

std::ostream &operator<<(std::ostream &out, const Shape &s)
{
    return out << "mode " << s.mode << ", " << s.rows << " x " << s.columns;
}

} // namespace

TEST(DefaultLayouts, EachModalityOpensWithTheGridThatHoldsItsStudy)
{
    ZAVRIX_REQUIRE_PYDICOM();
    struct Case {
        const char *name;
        QStringList files;
        Shape expected; // on a landscape screen
    };
    const QString mr3 = QStringLiteral("dicomdirtests/98892003/");
    const Case cases[] = {
        {"one-series MR: cross-reference, one cell", {QStringLiteral("MR_small.dcm")}, {30, 1, 1}},
        {"one US image: series view, one cell", {QStringLiteral("ExplVR_BigEnd.dcm")}, {10, 1, 1}},
        {"one-series CT of four images: one cell",
         {QStringLiteral("dicomdirtests/77654033/CT2/17106"), QStringLiteral("dicomdirtests/77654033/CT2/17136"),
          QStringLiteral("dicomdirtests/77654033/CT2/17166"), QStringLiteral("dicomdirtests/77654033/CT2/17196")},
         {30, 1, 1}},
        {"two-series CT: side by side",
         {QStringLiteral("dicomdirtests/98892001/CT2N/6293"), QStringLiteral("dicomdirtests/98892001/CT2N/6924"),
          QStringLiteral("dicomdirtests/98892001/CT5N/2062"), QStringLiteral("dicomdirtests/98892001/CT5N/2392")},
         {30, 1, 2}},
        {"three-series MR: two by two",
         {mr3 + QStringLiteral("MR1/5641"), mr3 + QStringLiteral("MR2/6273"), mr3 + QStringLiteral("MR2/6605"),
          mr3 + QStringLiteral("MR700/4467"), mr3 + QStringLiteral("MR700/4528")},
         {30, 2, 2}},
        {"three CR images: image view, two by two",
         {QStringLiteral("dicomdirtests/77654033/CR1/6154"), QStringLiteral("dicomdirtests/77654033/CR2/6247"),
          QStringLiteral("dicomdirtests/77654033/CR3/6278")},
         {0, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessObjectsScope objects;
        platform::ScriptedMessageBoxService boxes;
        ShippedDefaults viewer;
        CUIStudyBase *study = viewer.openStudy(c.files);
        ASSERT_TRUE(study);
        EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.front().text.toStdString();
        EXPECT_EQ(shapeOf(study), c.expected);
        // One cell fills the study window's cell area: its width is the window's, bar a margin.
        if (c.expected.rows == 1 && c.expected.columns == 1) {
            CUIInstanceBase *cell = study->GetFirstCell();
            ASSERT_TRUE(cell);
            EXPECT_GT(cell->width(), study->width() * 9 / 10);
        }
    }
}

TEST(DefaultLayouts, APickedGridStaysAndAnotherModeTakesItsOwn)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    ShippedDefaults viewer;
    const QString mr3 = QStringLiteral("dicomdirtests/98892003/");
    CUIStudyBase *study = viewer.openStudy({mr3 + QStringLiteral("MR1/5641"), mr3 + QStringLiteral("MR2/6273"),
                                            mr3 + QStringLiteral("MR700/4467")});
    ASSERT_TRUE(study);
    ASSERT_EQ(shapeOf(study), (Shape {30, 2, 2}));
    // The user picks 1 x 3: it stays when the layout is computed again.
    ASSERT_TRUE(study->SetSeriesLayout(1, 3));
    study->RecalcLayout();
    EXPECT_EQ(shapeOf(study), (Shape {30, 1, 3}));
    // Cine takes the grid of its own entries, the three series, not a fixed 3 x 3.
    study->SetViewMode(20);
    EXPECT_EQ(shapeOf(study), (Shape {20, 2, 2}));
}
