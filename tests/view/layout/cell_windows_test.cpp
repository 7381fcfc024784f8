#include <gtest/gtest.h>

// std
#include <algorithm>
#include <functional>
#include <set>
#include <string>
// Qt
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "layout_test_support.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "view/cell/cell_surface.h"
#include "view/cell/cell_test_support.h"
#include "view/layout/ui_instance_viewer.h"
#include "viewer_test_support.h"

using namespace layouttest;

namespace {

// A study window of `count` patterned 64 x 48 images of one series, a 2 x 2 grid paging by
// screen, on a shown screen.
struct LongSeries {
    std::vector<std::unique_ptr<CInstance>> images;
    TestScreen screen;
    CUIStudyBase *study = nullptr;
    CUISeriesBase *series = nullptr;

    explicit LongSeries(int count, uint32_t kind = 0)
    {
        study = new CUIStudyBase(&screen);
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        if (kind)
            s.kindCode = kind;
        s.m_bOnPage = 1;
        s.m_szNominalCell = screen.size();
        s.m_bShowTitle = 0;
        s.m_imageLayout.m_bPageByScreen = 1;
        s.m_imageLayout.m_nRows = 2;
        s.m_imageLayout.m_nColumns = 2;
        study->Create(&screen);
        study->setGeometry(screen.rect());
        series = new CUISeriesBase(study);
        series->Create(study);
        study->AddSeriesCell(series);
        for (int k = 0; k < count; ++k) {
            images.push_back(
                celltest::makeInstance(64, 48, 1, [k](int x, int y, int) { return (x * 3 + y * 5 + k) & 0xFF; }));
            auto *cell = new CUIInstanceBase(study);
            cell->Create(study, series);
            cell->setGeometry(QRect());
            EXPECT_EQ(cell->AttachInstance(images.back().get()), 1);
            series->AddCell(cell);
        }
        screen.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
        study->RecalcLayout();
        study->Relayout();
    }
    CUIInstanceBase *cell(int index) const { return series->GetCellAt(index); }
    int windows() const { return int(study->findChildren<CellSurface *>().size()); }
    int shownWindows() const
    {
        // The windows let go of in a step and not taken again are hidden once the events of
        // the step are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        int shown = 0;
        for (const CellSurface *surface : study->findChildren<CellSurface *>())
            shown += surface->isVisible() ? 1 : 0;
        return shown;
    }
    QImage picture(int index)
    {
        CUIInstanceBase *c = cell(index);
        c->repaint();
        return c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST(CellWindows, OnlyTheCellsOnThePageHoldAWindow)
{
    LongSeries scene(60);
    EXPECT_EQ(scene.shownWindows(), 4);
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(scene.cell(k)->Surface() != nullptr, k < 4);
        // Every cell keeps its own geometry and state whether or not it has a window.
        EXPECT_EQ(scene.cell(k)->GetDisplayStatus().windowFlag, k < 4 ? 1 : 0);
    }
    const int afterFirstPage = scene.windows();
    // Paging through every page and back makes no more windows than a page and its spares.
    for (int page = 1; page < 15; ++page) {
        scene.study->NextPage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(scene.shownWindows(), 4);
        EXPECT_NE(scene.cell(page * 4)->Surface(), nullptr);
        EXPECT_EQ(scene.cell(page * 4 - 1)->Surface(), nullptr);
    }
    scene.study->FirstPage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scene.shownWindows(), 4);
    EXPECT_LE(scene.windows(), afterFirstPage + 4);
    // The window under the mouse is the window of the cell the page shows there.
    for (int k = 0; k < 4; ++k) {
        const QPoint centre = scene.cell(k)->mapToGlobal(scene.cell(k)->rect().center());
        EXPECT_EQ(CellSurface::CellOf(QApplication::widgetAt(centre)), scene.cell(k));
    }
}

// A page step hands the windows of the page it leaves to the cells of the page it shows, as
// they stand: a window hidden and shown again under the mouse makes the window system say
// where the pointer is, and what is under it, three times each. A window nobody takes is
// hidden once the step's events are done.
TEST(CellWindows, APageStepHandsTheWindowsOnWithoutHidingThem)
{
    struct ShowsAndHides : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Show || e->type() == QEvent::Hide;
            return false;
        }
    };
    LongSeries scene(10);
    ShowsAndHides watcher;
    for (CellSurface *surface : scene.study->findChildren<CellSurface *>())
        surface->installEventFilter(&watcher);
    const std::set<QWidget *> before = [&] {
        std::set<QWidget *> s;
        for (int k = 0; k < 4; ++k)
            s.insert(scene.cell(k)->Surface());
        return s;
    }();
    scene.study->NextPage();
    std::set<QWidget *> after;
    for (int k = 4; k < 8; ++k)
        after.insert(scene.cell(k)->Surface());
    EXPECT_EQ(after, before);
    EXPECT_EQ(watcher.count, 0);
    EXPECT_EQ(scene.shownWindows(), 4);
    for (int k = 4; k < 8; ++k) {
        SCOPED_TRACE(k);
        QImage fresh(scene.cell(k)->size(), QImage::Format_RGB32);
        scene.cell(k)->Paint(fresh);
        EXPECT_EQ(scene.picture(k), fresh);
    }
    // The last page has two images: the two windows left over go.
    scene.study->NextPage();
    EXPECT_EQ(scene.shownWindows(), 2);
    EXPECT_NE(scene.cell(8)->Surface(), nullptr);
    EXPECT_NE(scene.cell(9)->Surface(), nullptr);
}

// A page step paints the cells it shows into the back buffers of the cells it hides, whole:
// a fresh buffer of a large cell costs the step its page faults.
TEST(CellWindows, APageStepPaintsIntoTheBackBuffersOfThePageItHides)
{
    LongSeries scene(20);
    std::set<qint64> buffers;
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        if (page > 0) {
            scene.study->NextPage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(scene.cell(page * 4 - 1)->GetFrameImage().isNull());
        }
        for (int k = page * 4; k < page * 4 + 4; ++k) {
            CUIInstanceBase *cell = scene.cell(k);
            cell->repaint();
            const QImage &painted = cell->GetFrameImage();
            ASSERT_EQ(painted.size(), cell->size());
            buffers.insert(painted.cacheKey() >> 32); // the buffer's serial number: painting leaves it
            QImage fresh(cell->size(), QImage::Format_RGB32);
            fresh.fill(Qt::red);
            cell->Paint(fresh);
            EXPECT_EQ(painted, fresh);
        }
    }
    EXPECT_EQ(buffers.size(), 4u);
}

// A viewer's page step moves through the series as it stands at the step: a change the study
// was not told of (the model moving entries, a cell closing, a selection) is laid out as a
// full layout would lay it out.
TEST(CellWindows, APageStepShowsTheSeriesAsItStandsNow)
{
    struct Case {
        const char *name;
        std::function<void(LongSeries &)> change;
        std::vector<int> shown; // the second page: the cells by their first index, in page order
    };
    const auto entries = [](LongSeries &s) -> std::vector<ImageCellWindow *> & { return s.series->GetImageCells(); };
    const Case cases[] = {
        {"nothing changed", [](LongSeries &) {}, {4, 5, 6, 7}},
        {"two entries swapped by the model",
         [&](LongSeries &s) { std::swap(entries(s)[5], entries(s)[6]); },
         {4, 6, 5, 7}},
        {"an entry before the page taken out",
         [&](LongSeries &s) { entries(s).erase(entries(s).begin()); },
         {5, 6, 7, 8}},
        {"a cell before the page closing", [](LongSeries &s) { s.cell(2)->DestroyCell(); }, {5, 6, 7, 8}},
        {"a cell on the page selected: the selection follows the page",
         [](LongSeries &s) { s.cell(9)->SetSelectionFlags(1, 1); },
         {4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LongSeries scene(12, kCellKindViewer);
        std::vector<CUIInstanceBase *> cells;
        for (int k = 0; k < 12; ++k)
            cells.push_back(scene.cell(k));
        // Two steps first (the last page shows 8 to 11), then the change, then a step back.
        scene.study->NextPage();
        scene.study->NextPage();
        c.change(scene);
        scene.study->PreviousPage();
        std::vector<CUIInstanceBase *> placed;
        for (CUIInstanceBase *cell : cells) {
            if (cell->IsLive() && cell->GetDisplayStatus().windowFlag)
                placed.push_back(cell);
        }
        // In page order: row by row, left to right.
        std::sort(placed.begin(), placed.end(), [](const CUIInstanceBase *a, const CUIInstanceBase *b) {
            const QRect ga = a->geometry(), gb = b->geometry();
            return std::pair(ga.top(), ga.left()) < std::pair(gb.top(), gb.left());
        });
        std::vector<CUIInstanceBase *> expected;
        for (int k : c.shown)
            expected.push_back(cells[size_t(k)]);
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(scene.shownWindows(), 4);
        if (std::string(c.name).rfind("a cell on the page selected", 0) == 0) {
            EXPECT_FALSE(cells[9]->IsSelected());
            EXPECT_TRUE(cells[4]->IsSelected());
        }
        // A closing cell leaves its series before it goes.
        std::erase_if(entries(scene), [](ImageCellWindow *entry) {
            const auto *cell = dynamic_cast<CUIInstanceBase *>(entry);
            return cell && !cell->IsLive();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(CellWindows, WhatTheUserSetOnACellComesBackWithItsPage)
{
    LongSeries scene(12);
    CUIInstanceBase *cell = scene.cell(1);
    ASSERT_EQ(scene.images[1]->RotateOrFlip(2), 1); // turned right
    _IMAGE_PIXEL_INFO_ window = *cell->GetImageGeometry();
    window.WindowLow = 40;
    window.WindowHigh = 140;
    ASSERT_EQ(cell->SetWindowLevel(window), 1);
    ASSERT_EQ(cell->SetZoom(1.7), 1);
    ASSERT_EQ(cell->SetPan(6, -4), 1);
    cell->SetSelectionFlags(1, 1);
    const CUIInstanceDisplayStatus before = cell->GetDisplayStatus();
    const _IMAGE_PIXEL_INFO_ geometry = *cell->GetImageGeometry();
    const QImage shown = scene.picture(1);
    ASSERT_FALSE(shown.isNull());

    scene.study->LastPage();
    ASSERT_EQ(cell->Surface(), nullptr);
    scene.study->FirstPage();
    ASSERT_NE(cell->Surface(), nullptr);
    const CUIInstanceDisplayStatus &after = cell->GetDisplayStatus();
    EXPECT_EQ(after.zoomFactor, before.zoomFactor);
    EXPECT_EQ(after.pan, before.pan);
    EXPECT_EQ(after.imageRect, before.imageRect);
    EXPECT_EQ(after.selected, 1);
    EXPECT_EQ(cell->GetImageGeometry()->WindowLow, geometry.WindowLow);
    EXPECT_EQ(cell->GetImageGeometry()->WindowHigh, geometry.WindowHigh);
    EXPECT_EQ(scene.picture(1), shown);

    // A click reaches the cell the page shows, whichever window it was given.
    scene.study->NextPage();
    scene.study->FirstPage();
    CUIInstanceBase *third = scene.cell(2);
    QTest::mouseClick(third->Surface(), Qt::LeftButton, Qt::NoModifier, third->rect().center());
    EXPECT_TRUE(third->IsSelected());
    EXPECT_EQ(third->GetDisplayStatus().lastSelected, 1);
    EXPECT_FALSE(cell->IsSelected());
}

TEST(CellWindows, AMultiFrameCellHasItsCineToolbarOnItsPageOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    viewertest::ViewerScreens s;
    ASSERT_EQ(s.open(viewertest::writeFrames(dir, 10, "1.2.826.0.1.3680043.10.999.24.1.1.1")), 1);
    ASSERT_EQ(s.open(viewertest::writeFrames(dir, 12, "1.2.826.0.1.3680043.10.999.24.1.1.2")), 1);
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    ASSERT_TRUE(study);
    study->SetViewModeAll(0); // a US opens in the cine view: the image view shows each image
    ASSERT_TRUE(study->SetSeriesLayout(1, 1));
    study->Relayout();
    study->FirstPage();
    auto *first = qobject_cast<CUIInstanceViewer *>(study->GetLayoutCells().at(0));
    auto *second = qobject_cast<CUIInstanceViewer *>(study->GetLayoutCells().at(1));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->GetCineToolBar());
    EXPECT_FALSE(second->GetCineToolBar());
    const platform::Rect strip = first->GetDisplayStatus().toolbarStripRect;
    ASSERT_TRUE(first->ShowFrame(2));

    study->NextPage();
    EXPECT_FALSE(first->GetCineToolBar());
    ASSERT_TRUE(second->GetCineToolBar());
    EXPECT_EQ(second->GetDisplayStatus().toolbarStripRect, strip);
    study->FirstPage();
    CMyToolBar *bar = first->GetCineToolBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(first->GetDisplayStatus().toolbarStripRect, strip);
    EXPECT_EQ(first->GetDisplayStatus().contentRect.bottom, strip.top - 1);
    // The toolbar built again shows the cell's frame, and its buttons reach the cell.
    auto *counter = dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCineFrameCounter));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Text(), QStringLiteral("4/10 frame"));
    ASSERT_TRUE(bar->GetOwner());
    auto *target = dynamic_cast<platform::CommandTarget *>(bar->GetOwner());
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->onCommand(kCineNext));
    EXPECT_EQ(first->GetDisplayStatus().frameIndex, 3);
}
