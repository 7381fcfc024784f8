#include <gtest/gtest.h>

// Qt
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include "layout_test_support.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "platform/recording_graphics.h"
#include "platform/cursor_service.h"
#include "view/layout/study_layout_geometry.h"

using namespace layouttest;

namespace {

// A cursor that stays where the test puts it (the offscreen platform has none).
class FixedCursor : public CursorService {
public:
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return {}; }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }
};

// The MR study of the sample medium (Doe^Peter, 98890234): series of 1, 3 and 7 images in a
// 1001 x 600 window that pages by screen; with a thumbnail window of the same study on request.
class MrStudy : public ::testing::Test {
protected:
    void load(bool withThumbnails)
    {
        const QStringList files = mrStudyFiles();
        ASSERT_EQ(files.size(), 11);
        screens = std::make_unique<Screens>(withThumbnails);
        screens->viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screens->viewer.get()));
        for (const QString &file : files)
            ASSERT_EQ(screens->add(readRecord(file)), 1) << qPrintable(file);
        study = screens->study();
        ASSERT_NE(study, nullptr);
        // While loading, only the first page is laid out; the manager lays the study out once
        // the load is done.
        study->Relayout();
    }
    void SetUp() override
    {
        ZAVRIX_REQUIRE_PYDICOM();
        load(false);
    }

    const CUIStudyDisplayStatus &status() const { return study->GetDisplayStatus(); }
    QString pageText() const { return status().m_strPageText; }
    const std::vector<CUIInstanceBase *> &cells() const { return study->GetLayoutCells(); }
    // Positions in the laid-out cells of the placed cells, in order.
    std::vector<int> placed() const
    {
        std::vector<int> out;
        for (size_t i = 0; i < cells().size(); ++i) {
            if (cells()[i]->GetDisplayStatus().windowFlag)
                out.push_back(int(i));
        }
        return out;
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF local = QPointF(500, 300))
    {
        QWheelEvent event(local, study->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(study, &event);
    }

    std::unique_ptr<Screens> screens;
    CUIStudyBase *study = nullptr;
};

} // namespace

TEST_F(MrStudy, CountsPagesAndPlacesCellsOnTheGrid)
{
    EXPECT_EQ(status().m_strStatusText, QStringLiteral("Srs:3 Img:11"));
    EXPECT_EQ(study->GetSeriesCells().size(), 3u);
    ASSERT_EQ(cells().size(), 11u);
    EXPECT_EQ(pageText(), QStringLiteral("1 of 11"));
    EXPECT_EQ(placed(), (std::vector<int> {0}));

    ASSERT_TRUE(study->SetSeriesLayout(2, 2));
    EXPECT_EQ(pageText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(placed(), (std::vector<int> {0, 1, 2, 3}));

    ASSERT_TRUE(study->SetSeriesLayout(3, 4));
    EXPECT_EQ(pageText(), QStringLiteral("1 of 1"));
    EXPECT_EQ(status().m_nPlacedCount, 11);
    // Every cell on the rectangle the pure function gives for the window; the twelfth stays
    // empty.
    studylayout::CellAreaInput input;
    input.client = input.area = platform::Rect(0, 0, 1001, 600);
    input.nominalCell = QSize(1001, 600);
    input.grid = {3, 4};
    const studylayout::CellAreaLayout expected = studylayout::CalcCellArea(input);
    ASSERT_EQ(study->GetCellRects(), expected.cells);
    for (size_t i = 0; i < cells().size(); ++i)
        EXPECT_EQ(cells()[i]->geometry(), expected.cells[i].toQRect()) << i;
    const QRect twelfth = expected.cells[11].toQRect();
    for (CUIInstanceBase *cell : study->findChildren<CUIInstanceBase *>())
        EXPECT_FALSE(cell->geometry().intersects(twelfth));

    // Grids outside 1..10 are clamped.
    ASSERT_TRUE(study->SetSeriesLayout(0, 25));
    EXPECT_EQ(status().m_imageLayout.m_nRows, 1);
    EXPECT_EQ(status().m_imageLayout.m_nColumns, 10);
}

TEST_F(MrStudy, PagesByCommandWheelAndToTheFocusedCell)
{
    ASSERT_TRUE(study->SetSeriesLayout(2, 2));
    study->NextPage();
    EXPECT_EQ(pageText(), QStringLiteral("2 of 3"));
    EXPECT_EQ(placed(), (std::vector<int> {4, 5, 6, 7}));
    study->NextPage();
    EXPECT_EQ(placed(), (std::vector<int> {8, 9, 10}));
    study->NextPage(); // past the last page: nothing
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    study->PreviousPage();
    EXPECT_EQ(pageText(), QStringLiteral("2 of 3"));
    study->FirstPage();
    EXPECT_EQ(pageText(), QStringLiteral("1 of 3"));
    study->LastPage();
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    study->SetPage(5); // above the last page: nothing
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    study->SetPage(1);
    EXPECT_EQ(pageText(), QStringLiteral("2 of 3"));

    // Towards the user pages forward, away from the user back.
    wheel(-120);
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    wheel(120);
    wheel(120);
    EXPECT_EQ(pageText(), QStringLiteral("1 of 3"));

    // Selecting a cell off the page pages to it; ShowFocusedPage returns there.
    CUIInstanceBase *ninth = cells()[9];
    ninth->NotifyCellEvent(status().kindCode);
    EXPECT_EQ(study->GetFocusedCell(), ninth);
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    EXPECT_EQ(ninth->GetDisplayStatus().windowFlag, 1);
    study->FirstPage();
    EXPECT_EQ(ninth->GetDisplayStatus().windowFlag, 0);
    study->ShowFocusedPage();
    EXPECT_EQ(pageText(), QStringLiteral("3 of 3"));
    EXPECT_EQ(ninth->GetDisplayStatus().windowFlag, 1);
}

TEST_F(MrStudy, ShiftWheelWalksThePresetGridsAndCtrlWheelZooms)
{
    ASSERT_TRUE(study->SetSeriesLayout(3, 4));
    const auto grid = [&] {
        return QStringLiteral("%1x%2").arg(status().m_imageLayout.m_nRows).arg(status().m_imageLayout.m_nColumns);
    };
    // Presets 1 x 1, 1 x 2, 2 x 2.
    const std::pair<int, const char *> walk[] = {
        {-120, "2x2"}, {-120, "2x2"}, {120, "1x2"}, {120, "1x1"}, {120, "1x1"}, {-120, "1x2"},
    };
    for (const auto &[delta, expected] : walk) {
        wheel(delta, Qt::ShiftModifier);
        EXPECT_EQ(grid(), QLatin1String(expected)) << delta;
    }
    // Without presets Shift+wheel does nothing.
    screens->viewer->presets.clear();
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(grid(), QStringLiteral("1x2"));

    // Ctrl+wheel zooms the selected cells and the one under the wheel's point, wherever the pointer
    // was last seen.
    FixedCursor cursor;
    CursorService::install(&cursor);
    CUIInstanceBase *focused = study->GetFocusedCell();
    ASSERT_NE(focused, nullptr);
    CUIInstanceBase *other = cells()[1];
    const QPoint under = other->mapToGlobal(other->rect().center());
    ASSERT_EQ(QApplication::widgetAt(under), other->Surface());
    cursor.at = focused->mapToGlobal(focused->rect().center());
    const QPointF local = study->mapFromGlobal(QPointF(under));
    wheel(120, Qt::ControlModifier, local);
    EXPECT_NEAR(focused->GetDisplayStatus().zoomFactor, 1.1, 1e-9);
    EXPECT_NEAR(other->GetDisplayStatus().zoomFactor, 1.1, 1e-9);
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier, local);
    EXPECT_NEAR(focused->GetDisplayStatus().zoomFactor, 1.09, 1e-9);
    CursorService::install(nullptr);
}

namespace {

class MrStudyWithThumbnails : public MrStudy {
protected:
    void SetUp() override
    {
        ZAVRIX_REQUIRE_PYDICOM();
        load(true);
        ASSERT_TRUE(study->SetSeriesLayout(3, 4));
    }
    // Laid-out positions of the selected cells, and the focused one (-1 none), checked against
    // the thumbnail cells of the same images.
    std::vector<int> selected()
    {
        std::vector<int> out;
        for (size_t i = 0; i < cells().size(); ++i) {
            const CUIInstanceDisplayStatus &s = cells()[i]->GetDisplayStatus();
            auto *thumb = dynamic_cast<CUIInstanceBase *>(cells()[i]->GetInstance()->GetThumbView());
            EXPECT_NE(thumb, nullptr);
            if (thumb) {
                EXPECT_EQ(thumb->GetDisplayStatus().selected, s.selected) << i;
                EXPECT_EQ(thumb->GetDisplayStatus().lastSelected, s.lastSelected) << i;
            }
            if (s.selected)
                out.push_back(int(i));
        }
        return out;
    }
    int focused()
    {
        const auto found = std::find(cells().begin(), cells().end(), study->GetFocusedCell());
        return found == cells().end() ? -1 : int(found - cells().begin());
    }
    void click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CUIInstanceBase *cell = cells()[size_t(index)];
        QTest::mouseClick(cell->Surface(), Qt::LeftButton, modifiers, cell->rect().center());
    }
};

} // namespace

TEST_F(MrStudyWithThumbnails, ClicksSelectPlainShiftAndCtrlInBothWindows)
{
    ASSERT_NE(screens->thumbs->study(), nullptr);
    EXPECT_EQ(screens->thumbs->study()->GetImageCellCount(), 11);

    click(5);
    EXPECT_EQ(selected(), (std::vector<int> {5}));
    EXPECT_EQ(focused(), 5);

    // Anchor on the second cell of series window 1, Shift on the third of series window 2:
    // the range crosses the series boundary and the anchor keeps the focus.
    click(2);
    click(6, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int> {2, 3, 4, 5, 6}));
    EXPECT_EQ(focused(), 2);
    // Backwards from the anchor as well.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(focused(), 2);

    // Ctrl on the only selected cell keeps it, focused.
    click(3);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int> {3}));
    EXPECT_EQ(focused(), 3);
    click(5, Qt::ControlModifier);
    click(8, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int> {3, 5, 8}));
    EXPECT_EQ(focused(), 8);
    // Ctrl on one of three deselects it; the selected cell found last becomes the focus.
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int> {3, 8}));
    EXPECT_EQ(focused(), 8);
    click(8, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int> {3}));
    EXPECT_EQ(focused(), 3);

    // A selection in the thumbnail window shows in the viewer window.
    auto *thumb = dynamic_cast<CUIInstanceBase *>(cells()[7]->GetInstance()->GetThumbView());
    ASSERT_NE(thumb, nullptr);
    thumb->NotifyCellEvent(kCellKindThumbnail);
    EXPECT_EQ(selected(), (std::vector<int> {7}));
    EXPECT_EQ(focused(), 7);
}

TEST_F(MrStudy, InvertOverAllSelectedRunsOnTheInterfaceThreadAndStops)
{
    ASSERT_TRUE(study->RunImageOperation(0)); // select all
    EXPECT_EQ(status().m_nSelectedCount, 11);
    const auto inverted = [&] {
        int n = 0;
        for (CUIInstanceBase *cell : cells())
            n += cell->GetInstance()->GetPixelData()->Info.Invert;
        return n;
    };
    ASSERT_EQ(inverted(), 0);

    TestScreen &frame = *screens->viewer;
    ASSERT_TRUE(study->RunImageOperation(4));
    QStringList expected {QStringLiteral("begin(11)")};
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("step(%1)").arg(i);
    expected << QStringLiteral("end");
    EXPECT_EQ(frame.progress, expected);
    EXPECT_EQ(frame.offThread, 0);
    EXPECT_EQ(inverted(), 11);

    // Back to upright, then a stop after four cells leaves exactly four inverted.
    ASSERT_TRUE(study->RunImageOperation(4));
    ASSERT_EQ(inverted(), 0);
    frame.progress.clear();
    frame.steps = 0;
    frame.stopAfter = 4;
    study->RunImageOperation(4);
    EXPECT_EQ(inverted(), 4);
    EXPECT_EQ(frame.progress.size(), 6); // begin, four steps, end
    EXPECT_EQ(frame.progress.back(), QStringLiteral("end"));

    // One image concerned: the property goes to it directly, without a bar.
    frame.progress.clear();
    frame.stopAfter = -1;
    study->SetApplyScope(1);
    cells()[4]->NotifyCellEvent(status().kindCode);
    EXPECT_EQ(status().m_nSelectedCount, 1);
    EXPECT_TRUE(study->PropagateCellProperty(3, cells()[4]));
    EXPECT_TRUE(frame.progress.isEmpty());
    EXPECT_TRUE(study->PropagateCellProperty(10, cells()[4]));
    EXPECT_FALSE(study->RunImageOperation(26));
}

TEST_F(MrStudy, TitleShowsTheStudyAndMarksTheActiveOne)
{
    CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    s.m_bShowTitle = 1;
    s.m_bShowPinButton = 1;
    ASSERT_TRUE(study->RecalcLayout());
    study->Relayout();
    ASSERT_FALSE(s.m_rcTitle.isEmpty());
    const _INSTANCE_ATTRIBUTE_INFO_ &record = *study->GetStudy()->GetAttributeInfo();
    ASSERT_FALSE(record.studyDateTimeText.isEmpty());
    // The model shows the name with its component separators as blanks.
    ASSERT_EQ(record.patientName, QStringLiteral("Doe Peter"));
    const QString text = QStringLiteral("%1 - 98890234 - Doe Peter").arg(record.studyDateTimeText);

    // The texts as drawn (before any ellipsis), one call.
    const auto title = [&](bool active) {
        study->SetActive(active);
        platform::RecordingGraphics g;
        study->Paint(g);
        std::vector<std::string> texts;
        for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
            texts.push_back(p.text.toStdString());
        return texts;
    };
    EXPECT_EQ(title(true), std::vector<std::string> {"* " + text.toStdString()});
    EXPECT_EQ(title(false), std::vector<std::string> {text.toStdString()});

    // The title sits above the cells, and the cells start below it.
    EXPECT_GE(study->GetCellRects().front().top, s.m_rcTitle.bottom);
    // The pin button flips its state with each press.
    const QPoint pin = study->PinButtonRect().center();
    QTest::mouseClick(study, Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_EQ(s.m_bPinned, 1);
    QTest::mouseClick(study, Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_EQ(s.m_bPinned, 0);
}

TEST_F(MrStudy, FilterShowsTheMarkedCellsInItsGridAndGivesBackTheSelection)
{
    ASSERT_TRUE(study->SetSeriesLayout(3, 4));
    cells()[3]->NotifyCellEvent(status().kindCode);
    QTest::mouseClick(cells()[9]->Surface(), Qt::LeftButton, Qt::ControlModifier, cells()[9]->rect().center());
    CUIInstanceBase *third = cells()[3];
    CUIInstanceBase *ninth = cells()[9];
    study->SetFilterModeAll(1);
    EXPECT_EQ(status().m_nFilterMode, 1);
    EXPECT_EQ(status().m_imageLayout.m_nRows, 1); // two marked in a landscape window: 1 x 2
    EXPECT_EQ(status().m_imageLayout.m_nColumns, 2);
    EXPECT_EQ(cells(), (std::vector<CUIInstanceBase *> {third, ninth}));

    study->ClearFilterModeAll();
    EXPECT_EQ(status().m_nFilterMode, 0);
    EXPECT_EQ(status().m_imageLayout.m_nRows, 3);
    EXPECT_EQ(status().m_imageLayout.m_nColumns, 4);
    EXPECT_EQ(cells().size(), 11u);
    EXPECT_TRUE(third->GetDisplayStatus().selected);
    EXPECT_TRUE(ninth->GetDisplayStatus().selected);
    EXPECT_EQ(study->GetFocusedCell(), ninth);
}

TEST_F(MrStudy, AnUnknownViewModeLaysNothingOutAndImageModeComesBack)
{
    ASSERT_TRUE(study->SetSeriesLayout(2, 2));
    study->SetViewMode(7);
    EXPECT_TRUE(study->findChildren<CUIInstanceBase *>().size() == 11);
    for (CUIInstanceBase *cell : study->findChildren<CUIInstanceBase *>())
        EXPECT_EQ(cell->GetDisplayStatus().windowFlag, 0);
    EXPECT_FALSE(study->RecalcLayout());
    study->SetViewMode(0);
    EXPECT_EQ(placed(), (std::vector<int> {0, 1, 2, 3}));
}

TEST_F(MrStudy, ADamagedFileLeavesTheLayoutAsItWas)
{
    ASSERT_TRUE(study->SetSeriesLayout(2, 2));
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.dcm"));
    QFile::copy(mrStudyFiles().front(), broken);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(broken);
    record.sopInstanceUid += QStringLiteral(".99");
    file.resize(file.size() / 2); // pixel data cut short
    file.close();
    EXPECT_EQ(screens->add(record), 0);
    EXPECT_EQ(study->GetImageCellCount(), 11);
    EXPECT_EQ(pageText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(placed(), (std::vector<int> {0, 1, 2, 3}));
}

TEST(StudyWindow, AStudyWithoutImagesShowsOneOfOne)
{
    TestScreen screen;
    auto *study = new CUIStudyBase(&screen);
    study->GetDisplayStatus().m_bOnPage = 1;
    study->GetDisplayStatus().m_imageLayout.m_nRows = 2;
    study->GetDisplayStatus().m_imageLayout.m_nColumns = 2;
    study->Create(&screen);
    study->setGeometry(screen.rect());
    study->UpdateStatusText();
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 1"));
    EXPECT_EQ(study->GetDisplayStatus().m_strStatusText, QStringLiteral("Srs:0 Img:0"));
    // Without a manager nothing is laid out.
    CUIStudyBase orphan;
    orphan.GetDisplayStatus().m_imageLayout.m_nRows = 2;
    orphan.GetDisplayStatus().m_imageLayout.m_nColumns = 2;
    EXPECT_FALSE(orphan.RecalcLayout());
}

namespace {

bool uniformlyBlack(const QImage &image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

} // namespace

// The window as a user sees it at 2 x 2 and 3 x 4, with its title bar: every placed cell shows
// its image, the rectangle without an image stays black. With ZAVRIX_LAYOUT_SCREENSHOTS set to a folder the
// two pictures are written there.
TEST_F(MrStudy, RendersTheGridsOnScreen)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_LAYOUT_SCREENSHOTS");
    CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    s.m_bShowTitle = s.m_bShowPinButton = s.m_bShowCloseButton = 1;
    cells()[2]->NotifyCellEvent(s.kindCode);
    for (const auto &[rows, columns] : {std::pair {2, 2}, std::pair {3, 4}}) {
        SCOPED_TRACE(rows * 10 + columns);
        ASSERT_TRUE(study->SetSeriesLayout(rows, columns));
        const QImage shot = screens->viewer->grab().toImage();
        const std::vector<platform::Rect> &rects = study->GetCellRects();
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRect r = rects[i].toQRect();
            EXPECT_EQ(uniformlyBlack(shot, r), i >= cells().size()) << i;
        }
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QStringLiteral("study_%1x%2.png").arg(rows).arg(columns)));
    }
}
