// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "anno/core/my_result_panel_ctrl.h"
#include "ui/my_flat_color_button.h"
#include "view/cell/cell_surface.h"
#include "view/layout/mammo_view_codes.h"
#include "view/layout/my_series_list_dlg.h"
#include "view/layout/thumbnail_pane_sink.h"
#include "view/layout/ui_instance_viewer_thumb.h"
#include "view/layout/ui_series_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

// open18148 activates the study with this UID, and tests compare the strip's study with it to make
// sure that they look at the right one.
const char *const kStudy18148 = "1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1";

// Records what the strip reports to its pane: the refreshes as a count, the menu requests as
// global positions. A test can then check the reports without a toolbar or a menu that would wait
// for input.
class Pane : public QWidget, public ThumbnailPaneSink {
public:
    explicit Pane(QWidget *parent) : QWidget(parent) { }
    void OnThumbnailToolbarRefresh() override { ++refreshes; }
    void OnThumbnailContextMenu(QPoint global) override { menus.push_back(global); }
    int refreshes = 0;
    std::vector<QPoint> menus;
};

// One screen as the program makes it: the viewer on the right, the strip in a pane at the left.
struct ThumbScreen {
    // Builds the screen from the inside out: configuration, viewer, widgets, the managers of
    // screen 0, and last the connection between them. An mrViewMode of 0 adds no entry and keeps
    // the configured defaults; 30 makes an MR study open in view mode 30.
    explicit ThumbScreen(int mrViewMode = 0, QSize paneSize = QSize(200, 500))
    {
        RegisterStudyViewerManagerFactory();
        if (mrViewMode != 0) {
            _DEFAULT_STUDY_VIEW_MODE_ entry;
            entry.Modality = QStringLiteral("MR");
            entry.ViewMode = mrViewMode;
            config.Config.DefaultStudyViewModes.Entries.push_back(entry);
            // The entry is added and the table rebuilt before the viewer receives the
            // configuration, so the first study that opens already finds its view mode.
            config.Config.DefaultStudyViewModes.Rebuild();
        }
        // The viewer is given the address of config, not a copy made here, so config has to live
        // as long as the viewer.
        viewer = std::make_unique<CMyViewerManager>(&config);
        frame = std::make_unique<TestFrame>();
        // The frame is the Qt parent of pane and host and deletes both. The raw pointers are valid
        // as long as the frame exists.
        pane = new Pane(frame.get());
        pane->setGeometry(QRect(QPoint(0, 0), paneSize));
        host = new QWidget(frame.get());
        host->setGeometry(400, 0, 600, 600);
        viewer->CreateStudyManager(0);
        viewer->CreateStudyViewerManager(0, host);
        // manager() gives null if the created manager is of another class, and this line uses it
        // unchecked, so the factory has to be registered before this point.
        manager()->setGeometry(host->rect());
        viewer->CreateStudyViewerThumbManager(0, pane);
        frame->show();
        // Comes last because both the viewer manager and the thumbnail manager of screen 0 have to
        // exist before they can be connected.
        viewer->ConnectScreens();
    }
    // The viewer goes first, while the frame with its pane and host and the configuration still
    // exist. The order of the members below gives the same result, since C++ destroys them from
    // last to first.
    ~ThumbScreen() { viewer.reset(); }

    CUIStudyViewerManager *manager() const
    {
        return dynamic_cast<CUIStudyViewerManager *>(viewer->GetStudyViewerManager(0));
    }
    CUIStudyViewerThumbManager *thumbs() const
    {
        return dynamic_cast<CUIStudyViewerThumbManager *>(viewer->GetStudyViewerThumbManager(0));
    }
    // Null when no thumbnail study is active, so tests assert the result before they use it.
    CUIStudyViewerThumb *strip() const { return qobject_cast<CUIStudyViewerThumb *>(thumbs()->GetActiveStudy()); }
    CUIStudyBase *viewerStudy() const { return manager()->GetActiveStudy(); }

    // Study ...18148.0.1 of the sample medium: series 1, 2 and 700 with 1, 3 and 7 images.
    void open18148()
    {
        QStringList files;
        for (const QString &file : patientFolderFiles()) {
            if (file.contains(QLatin1String("98892003")))
                files << file;
        }
        // Files are opened on a worker thread. The lambda holds references to locals, so
        // runOnWorker has to return after the work is done, and the refresh below relies on that
        // too.
        runOnWorker([&] {
            for (const QString &file : files) {
                _INSTANCE_ATTRIBUTE_INFO_ record;
                record.filePath = file;
                viewer->OpenFileOnScreen(0, &record, 0);
            }
        });
        // The worker has handed over its files by now; this brings the screen's studies up to date
        // before the loop below looks for the one to activate.
        viewer->RefreshScreenStudies(0);
        for (CUIStudyBase *study : manager()->GetStudies()) {
            if (study->GetStudy()->GetAttributeInfo()->studyInstanceUid == QLatin1String(kStudy18148))
                study->ActivateStudy();
        }
        // Delivers the events queued by opening and activating, so that a test sees the strip
        // after they have been handled.
        QCoreApplication::processEvents();
    }

    _USER_PARAM_ config;
    std::unique_ptr<TestFrame> frame;
    Pane *pane = nullptr;
    QWidget *host = nullptr;
    std::unique_ptr<CMyViewerManager> viewer;
};

// The index counts the shown cells over all pages, so it shifts when a group opens or closes:
// collapsed, series 700 is at 2; expanded, it starts at 4. An index out of range throws from at(),
// and a cell of another class gives null.
CUIInstanceViewerThumb *thumbAt(CUIStudyViewerThumb *strip, int i)
{
    return qobject_cast<CUIInstanceViewerThumb *>(strip->GetShownCells().at(size_t(i)));
}

// The number stored in the image's attributes (1, 2 or 700), not the position of the series.
// SetSeriesOption and m_nFocusedSeries count positions from 0, so series 700 is 2 there.
int seriesNumberOf(const CUIInstanceBase *cell)
{
    return cell->GetInstance()->GetAttributeInfo()->seriesNumber;
}

QImage painted(CUIInstanceBase *cell)
{
    // The image has the cell's current size and starts with undefined pixels, so whatever a test
    // reads from it has to come from Paint.
    QImage image(cell->size(), QImage::Format_RGB32);
    cell->Paint(image);
    return image;
}

// Mean brightness of the image's centre quarter.
double brightness(const QImage &image)
{
    // Takes the middle half in each direction, which leaves out frames and texts near the edge.
    // For a width of 66 the columns run from 66 / 4 = 16 up to but not including 198 / 4 = 49.
    double sum = 0;
    int n = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    // An empty or very small image has no pixel in the range and counts as black instead of
    // dividing by zero.
    return n ? sum / n : 0;
}

// button is the one that changed and buttons are those down afterwards: left and left for a press,
// none and left for a move, left and none for a release. sendEvent returns after the handler has
// run, so the result can be checked at once.
void sendMouse(QWidget *to, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Through the cell's window, as the mouse reaches it.
void sendMouse(CUIInstanceBase *to, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The cell needs a surface at this moment, because the position is mapped to the screen
    // through that widget.
    sendMouse(to->Surface(), type, local, button, buttons);
}

} // namespace

TEST(Thumbnails, ImageModeShowsEveryImageInSeriesGroups)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s;
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->GetStudy()->GetAttributeInfo()->studyInstanceUid, QLatin1String(kStudy18148));
    // 1 + 3 + 7 images: in this view mode the groups start expanded.
    ASSERT_EQ(strip->GetShownCells().size(), 11u);
    EXPECT_TRUE(strip->IsThumbnail());
    // 200 x 500 in Auto: 3 columns of 66.67, 8 rows.
    EXPECT_EQ(strip->GetDisplayStatus().m_imageLayout.m_nColumns, 3);
    // 500 / 66.67 is 7.5 and gives 8 rows, while 130 / 120 = 1.08 in the paging tests gives 1.
    // With 3 x 8 = 24 places the 11 thumbnails fit on one page.
    EXPECT_EQ(strip->GetDisplayStatus().m_imageLayout.m_nRows, 8);

    std::vector<int> positions700;
    QStringList texts;
    for (size_t i = 0; i < strip->GetShownCells().size(); ++i) {
        CUIInstanceViewerThumb *cell = thumbAt(strip, int(i));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->IsThumbnail());
        // The link goes both ways: the instance has to point back to the thumbnail that shows it.
        EXPECT_EQ(cell->GetInstance()->GetThumbView(), cell);
        if (seriesNumberOf(cell) == 700)
            positions700.push_back(cell->GetGroupPosition());
        // The first cell of a group carries the text, so eleven cells give three texts, each the
        // series number and the image count.
        if (!cell->GetGroupText().isEmpty())
            texts << cell->GetGroupText();
    }
    // 1 is the first cell of a group, 2 an inner one and 3 the last: seven images give one 1, five
    // 2s and one 3.
    EXPECT_EQ(positions700, (std::vector<int> {1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(texts, QStringList({"1 / 1", "2 / 3", "700 / 7"}));
    // The picture is the viewer cell's: something lit inside a thumbnail.
    EXPECT_GT(brightness(painted(thumbAt(strip, 0))), 1.0);
}

namespace {

// The windows of cells shown before a layout placed them, as they show (their size and the
// class of the window they show in).
class UnplacedWindowSpy : public QObject {
public:
    // A filter on the application sees the events of its widgets before they do, so surfaces
    // created later are watched without being registered one by one.
    UnplacedWindowSpy() { qApp->installEventFilter(this); }
    ~UnplacedWindowSpy() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Surfaces are recognised by their object name. If that name changed, the spy would record
        // nothing and the test would pass without checking anything.
        if (event->type() != QEvent::Show || object->objectName() != QLatin1String("CellSurface"))
            return false;
        const auto *window = static_cast<const QWidget *>(object);
        const CUIInstanceBase *cell = CellSurface::CellOf(window);
        // A surface without a cell counts as unplaced too. windowFlag tells whether a layout has
        // given the cell its place, and it is read while the Show event is still on its way to the
        // window.
        if (!cell || !cell->GetDisplayStatus().windowFlag)
            shown << QStringLiteral("%1 x %2 in %3")
                         .arg(window->width())
                         .arg(window->height())
                         .arg(QString::fromLatin1(window->parentWidget()->metaObject()->className()));
        // False passes the event on, so watching does not change what is shown.
        return false;
    }
};

} // namespace

// A grey box of about 100 x 30 pixels stood over the first thumbnail's "1/1" after a
// study opened: a cell is shown as it is made for an arriving image, and it had a new window's
// size (100 x 30 at the corner of its study window), so it took a window there and painted a
// small picture of its image over the first thumbnail until a layout placed it. Fixture: the
// medium's study 18148 opening in the viewer and the strip.
TEST(Thumbnails, NoCellShowsAWindowBeforeALayoutPlacesIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s;
    // Installed after the screen is built and before the study opens, so it records what opening
    // shows. It is also destroyed before the screen, which removes the filter before the viewer is
    // torn down.
    UnplacedWindowSpy spy;
    s.open18148();
    ASSERT_TRUE(s.strip());
    EXPECT_TRUE(spy.shown.isEmpty()) << spy.shown.size() << " shown, the first " << spy.shown.value(0).toStdString();
    // Every image's thumbnail is placed and shows.
    ASSERT_EQ(s.strip()->GetShownCells().size(), 11u);
    // The 24 places of the page hold all 11 thumbnails, so none may be hidden for being on another
    // page. isVisible also needs the frame to be shown, which ThumbScreen does.
    for (const CUIInstanceBase *cell : s.strip()->GetShownCells())
        EXPECT_TRUE(cell->GetDisplayStatus().windowFlag && cell->Surface() && cell->Surface()->isVisible());
}

TEST(Thumbnails, OtherViewModesStartCollapsedAndExpandOnTheButton)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s(30);
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    ASSERT_EQ(s.viewerStudy()->GetDisplayStatus().m_nViewMode, 30);
    // Collapsed, each of the three series shows one thumbnail, so index 2 below is series 700.
    ASSERT_EQ(strip->GetShownCells().size(), 3u);
    CUIInstanceViewerThumb *single = thumbAt(strip, 0);
    CUIInstanceViewerThumb *of700 = thumbAt(strip, 2);
    ASSERT_EQ(seriesNumberOf(single), 1);
    ASSERT_EQ(seriesNumberOf(of700), 700);
    // Series 1 has a single image and nothing to expand, so it has no button and its button
    // rectangle is empty.
    EXPECT_FALSE(single->HasExpandButton());
    EXPECT_TRUE(single->ExpandButtonRect().isEmpty());
    ASSERT_TRUE(of700->HasExpandButton());
    // A click on the button opens the group.
    QTest::mouseClick(of700->Surface(), Qt::LeftButton, Qt::NoModifier, of700->ExpandButtonRect().toQRect().center());
    // Series 1 and 2 keep one thumbnail each and series 700 shows its seven: 1 + 1 + 7.
    EXPECT_EQ(strip->GetShownCells().size(), 9u);
    // The result tells whether anything changed, which is why a second ExpandAllSeries below gives
    // false.
    EXPECT_TRUE(strip->CollapseAllSeries());
    EXPECT_EQ(strip->GetShownCells().size(), 3u);
    EXPECT_TRUE(strip->ExpandAllSeries());
    EXPECT_EQ(strip->GetShownCells().size(), 11u);
    EXPECT_FALSE(strip->ExpandAllSeries()); // nothing changed
}

TEST(Thumbnails, FocusedSeriesDimsTheOthersAndAClickMovesIt)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s;
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    CUIInstanceViewerThumb *first = thumbAt(strip, 0); // series 1
    CUIInstanceViewerThumb *second = thumbAt(strip, 1); // series 2
    // Measured before a series is focused, so that the dimming can be checked as a ratio whatever
    // the brightness of the sample image.
    const double before = brightness(painted(first));
    ASSERT_GT(before, 1.0);
    // The option is a position counted from 0, so 1 focuses series 2: its thumbnail stays lit and
    // that of series 1 is dimmed.
    s.viewerStudy()->GetStudy()->SetSeriesOption(1);
    ASSERT_EQ(s.viewerStudy()->GetDisplayStatus().m_nFocusedSeries, 1);
    EXPECT_EQ(strip->GetShownCells().size(), 11u); // the strip still shows every series
    EXPECT_LT(brightness(painted(first)), before * 0.7);
    EXPECT_GT(brightness(painted(second)), 1.0);
    EXPECT_NEAR(brightness(painted(second)), brightness(painted(second)), 0.01);

    // The loop runs on and keeps the last thumbnail of series 700; a click on a later image has to
    // focus the series just as well as one on the first.
    CUIInstanceViewerThumb *of700 = nullptr;
    for (size_t i = 0; i < strip->GetShownCells().size(); ++i) {
        if (seriesNumberOf(thumbAt(strip, int(i))) == 700)
            of700 = thumbAt(strip, int(i));
    }
    ASSERT_TRUE(of700);
    // (5, 5) is near the top left corner, away from the expand button at the bottom right, so the
    // click focuses the series and does not toggle the group.
    QTest::mouseClick(of700->Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(s.viewerStudy()->GetDisplayStatus().m_nFocusedSeries, 2);
}

TEST(Thumbnails, SweepSelectsInBothViews)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s;
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    // Index 3 is the last image of series 2, and 4 and 5 are the first two of series 700, so the
    // sweep crosses from one group into the next.
    CUIInstanceViewerThumb *a = thumbAt(strip, 3);
    CUIInstanceViewerThumb *b = thumbAt(strip, 4);
    CUIInstanceViewerThumb *c = thumbAt(strip, 5);
    // The pressed thumbnail keeps the mouse: every move arrives at a.
    sendMouse(a, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(s.thumbs()->IsLeftButtonHeld());
    // The centre of the other thumbnail is turned into a's coordinates and lies outside a. The
    // sweep has to find the thumbnail under the mouse from the position, not from the receiver of
    // the event.
    for (CUIInstanceViewerThumb *over : {b, c})
        sendMouse(a, QEvent::MouseMove, a->mapFrom(strip, over->geometry().center()), Qt::NoButton, Qt::LeftButton);
    sendMouse(a, QEvent::MouseButtonRelease, a->mapFrom(strip, c->geometry().center()), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(s.thumbs()->IsLeftButtonHeld());
    int selected = 0;
    for (CUIInstanceBase *cell : strip->GetShownCells())
        selected += cell->IsSelected() ? 1 : 0;
    // Counts over the whole strip, so a sweep that selected a neighbour as well would fail here.
    EXPECT_EQ(selected, 3);
    for (CUIInstanceViewerThumb *cell : {a, b, c}) {
        EXPECT_TRUE(cell->IsSelected());
        ASSERT_TRUE(cell->GetMainCell());
        EXPECT_TRUE(cell->GetMainCell()->IsSelected());
    }
    // A move without the held word selects nothing more.
    CUIInstanceViewerThumb *d = thumbAt(strip, 6);
    // The event says that the left button is down, but the manager's held state ended with the
    // release. That state decides, not the buttons in the event.
    sendMouse(d, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(d->IsSelected());
}

TEST(Thumbnails, PagesByWheelAndLayoutAndRightClickOpensThePaneMenu)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s(0, QSize(120, 130));
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    // Auto on 120 x 130: one column of 120, one row: eleven pages.
    EXPECT_EQ(strip->GetDisplayStatus().m_imageLayout.m_nLastPage, 10);
    // Reads the page anew at each call, so it follows the steps below.
    const auto page = [&] { return strip->GetDisplayStatus().m_imageLayout.m_nPage; };
    // A positive angle steps back, and on page 0 the page stays. The -240 below is two notches but
    // still moves one page.
    strip->WheelStep(120);
    EXPECT_EQ(page(), 0);
    strip->WheelStep(-240);
    EXPECT_EQ(page(), 1);
    strip->WheelStep(0);
    EXPECT_EQ(page(), 1);
    strip->WheelStep(120);
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(strip->ScrollToCell(strip->GetShownCells().back()));
    // One thumbnail per page puts the eleventh cell, position 10, on page 10.
    EXPECT_EQ(page(), 10);

    EXPECT_TRUE(s.thumbs()->SetThumbnailLayout(7));
    EXPECT_EQ(s.thumbs()->GetThumbnailLayout(), 3);
    // 7 and -1 both end up as layout 3. This call returns true although the layout is already 3,
    // so the result does not tell whether it changed.
    EXPECT_TRUE(s.thumbs()->SetThumbnailLayout(-1));
    EXPECT_EQ(s.thumbs()->GetThumbnailLayout(), 3);
    EXPECT_FALSE(s.thumbs()->SetRawMouseState(nullptr));
    EXPECT_GT(s.pane->refreshes, 0);

    CUIInstanceBase *cell = strip->GetShownCells().front();
    s.thumbs()->SetThumbnailLayout(0);
    // The click goes to the strip widget itself, not to a thumbnail's surface, and has to reach
    // the pane as exactly one menu request.
    QTest::mouseClick(strip, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(s.pane->menus.size(), 1u);
    EXPECT_TRUE(cell);
}

TEST(Thumbnails, PagesNextToTheShownOneKeepTheirPictures)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s(0, QSize(120, 130));
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    // One thumbnail a page.
    ASSERT_EQ(strip->GetDisplayStatus().m_imageLayout.m_nLastPage, 10);
    CUIInstanceViewerThumb *first = thumbAt(strip, 0);
    CUIInstanceBase *main = first->GetMainCell();
    ASSERT_TRUE(main);
    const QImage shown = painted(first);
    // Read after painting, since painting is what makes the reduced picture. A key of 0 means that
    // the thumbnail keeps none.
    const qint64 reduced = first->KeptPictureKey();
    ASSERT_NE(reduced, 0);
    // The picture has to be clearly lit, or the check for black further down would prove nothing.
    ASSERT_GT(brightness(shown), 20);

    // A page on and back: the first thumbnail paints the picture it reduced before.
    ASSERT_TRUE(strip->Page(true));
    painted(thumbAt(strip, 1));
    ASSERT_TRUE(strip->Page(false));
    EXPECT_EQ(painted(first), shown);
    // Equal pixels could also come from a picture reduced again; the unchanged key shows that the
    // kept one was used.
    EXPECT_EQ(first->KeptPictureKey(), reduced);

    // The viewer cell renders another window while the thumbnail is off its page: back on it,
    // the thumbnail shows the new picture, not the one it kept.
    ASSERT_TRUE(strip->Page(true));
    _IMAGE_PIXEL_INFO_ dark = *main->GetImageGeometry();
    // The window starts above 65535, the largest 16-bit value, so the picture is expected to turn
    // black.
    dark.WindowLow = 70000;
    dark.WindowHigh = 80000;
    // The change comes while page 1 is shown, so the thumbnail has to notice it on its return
    // instead of trusting the picture it kept.
    ASSERT_EQ(main->SetWindowLevel(dark), 1);
    ASSERT_TRUE(strip->Page(false));
    EXPECT_LT(brightness(painted(first)), 1);
    EXPECT_NE(first->KeptPictureKey(), reduced);

    // Two pages away it keeps none; a thumbnail that leaves the strip keeps none either.
    ASSERT_TRUE(strip->Page(true));
    ASSERT_TRUE(strip->Page(true));
    // Page 2 is shown and the first thumbnail is on page 0. One page away it kept its picture, two
    // pages away it has let go of it, which limits the memory a long strip takes.
    EXPECT_EQ(first->KeptPictureKey(), 0);
    ASSERT_TRUE(strip->Page(false));
    ASSERT_TRUE(strip->Page(false));
    // The second image of series 2 (series 1, 2 and 700 hold 1, 3 and 7 images).
    CUIInstanceViewerThumb *inner = thumbAt(strip, 2);
    ASSERT_EQ(inner->GetGroupPosition(), 2);
    ASSERT_TRUE(strip->ScrollToCell(inner));
    strip->Relayout();
    painted(inner);
    ASSERT_NE(inner->KeptPictureKey(), 0);
    EXPECT_TRUE(strip->CollapseAllSeries());
    // Collapsing takes the thumbnail out of the shown cells but does not destroy it, so it can
    // still be asked for its key.
    EXPECT_EQ(inner->KeptPictureKey(), 0);
}

TEST(Thumbnails, NarrowPaneShowsNothingAndNoSeriesIsNoCrash)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Auto needs a width of at least 64, so 63 gives a grid without columns.
    ThumbScreen s(0, QSize(63, 400));
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    // The cells may stay in the list of shown cells; what counts is that they get an empty
    // rectangle.
    for (CUIInstanceBase *cell : strip->GetShownCells())
        EXPECT_TRUE(cell->geometry().isEmpty());
    // Now the width would be enough, and the missing height alone has to leave the grid empty.
    s.pane->resize(200, 0);
    QCoreApplication::processEvents();
    for (CUIInstanceBase *cell : strip->GetShownCells())
        EXPECT_TRUE(cell->geometry().isEmpty());

    // A strip study without series windows: paging, scrolling and sweeping do nothing.
    CUIStudyViewerThumb empty;
    EXPECT_FALSE(empty.Page(true));
    EXPECT_FALSE(empty.ScrollToCell(nullptr));
    empty.SweepTo(QPoint(1, 1));
    EXPECT_FALSE(empty.ExpandAllSeries());
    EXPECT_EQ(empty.GetLinkedStatus(), nullptr);
}

TEST(Thumbnails, PictureFollowsTheViewerCellAndGoesBlackWithIt)
{
    // Declared before the screen, so the folder and its file are deleted after the viewer is gone.
    QTemporaryDir dir;
    ImageSpec spec;
    // 8 rows of 32 columns make a picture four times as wide as high, so a quarter turn shows
    // clearly in its rectangle. The constant value 3000 leaves the window alone to decide between
    // black and white.
    spec.rows = 8;
    spec.columns = 32;
    spec.modality = "OT";
    spec.pixels = samples16(std::vector<int>(size_t(spec.rows * spec.columns), 3000));
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.28.5");
    ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.28.5.1");
    ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.999.28.5.1.1");
    // A centre of 1500 and a width of 3000 span about 0 to 3000, so the value 3000 is at the top
    // and shows white.
    ds->putAndInsertString(DCM_WindowCenter, "1500");
    ds->putAndInsertString(DCM_WindowWidth, "3000");
    const QString path = dir.filePath(QStringLiteral("wide.dcm"));
    ASSERT_TRUE(file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good());

    ThumbScreen s;
    int opened = 0;
    runOnWorker([&] {
        _INSTANCE_ATTRIBUTE_INFO_ record;
        record.filePath = path;
        opened = s.viewer->OpenFileOnScreen(0, &record, 0);
    });
    ASSERT_EQ(opened, 1);
    s.viewer->RefreshScreenStudies(0);
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->GetShownCells().size(), 1u);
    CUIInstanceViewerThumb *thumb = thumbAt(strip, 0);
    CUIInstanceBase *main = thumb->GetMainCell();
    ASSERT_TRUE(main);
    const QRectF wide = thumb->PictureRect();
    // The exact ratio is 4; asking for more than 3 leaves room for rounding.
    EXPECT_GT(wide.width(), 3 * wide.height());
    const QImage first = painted(thumb);
    EXPECT_GT(qGray(first.pixel(wide.center().toPoint())), 200);

    // A window that puts the image's value at its top shows it black in the viewer cell's
    // buffer, rendered into the same buffer: the thumbnail shows it at once, and the white
    // again after the window comes back.
    const _IMAGE_PIXEL_INFO_ original = *main->GetImageGeometry();
    _IMAGE_PIXEL_INFO_ dark = original;
    // 3000 lies below the whole window from 3500 to 4000, so the image turns black.
    dark.WindowLow = 3500;
    dark.WindowHigh = 4000;
    ASSERT_EQ(main->SetWindowLevel(dark), 1);
    EXPECT_LT(qGray(painted(thumb).pixel(wide.center().toPoint())), 50);
    // original is a copy taken before the change, so it still holds the first window.
    ASSERT_EQ(main->SetWindowLevel(original), 1);
    EXPECT_GT(qGray(painted(thumb).pixel(wide.center().toPoint())), 200);

    // A quarter turn reallocates the viewer cell's buffer: the thumbnail shows the new picture.
    const QSize before = main->GetDisplayImage().size();
    ASSERT_TRUE(thumb->GetInstance()->RotateOrFlip(kOpTurnRight));
    // The swapped size proves that the viewer cell has a new buffer, without which the checks
    // below would not test the change of buffer.
    ASSERT_EQ(main->GetDisplayImage().size(), before.transposed());
    const QRectF tall = thumb->PictureRect();
    EXPECT_GT(tall.height(), 3 * tall.width());
    const QImage turned = painted(thumb);
    EXPECT_GT(qGray(turned.pixel(tall.center().toPoint())), 200);
    // Left of the tall picture, where the wide one was, is black now.
    EXPECT_EQ(qGray(turned.pixel(int(tall.left()) - 4, int(tall.center().y()))), 0);

    // The viewer cell goes: the thumbnail is black.
    auto *series = dynamic_cast<CUISeriesBase *>(main->GetSeriesCell());
    ASSERT_TRUE(series);
    series->RemoveImageCell(main);
    // Objects released with deleteLater go when such events are delivered, so this forces it here.
    // main must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(thumb->GetMainCell(), nullptr);
    EXPECT_TRUE(thumb->PictureRect().isEmpty());
    // Both the place of the upright picture and that of the wide one have to be black, so neither
    // may leave remains.
    const QImage gone = painted(thumb);
    EXPECT_EQ(qGray(gone.pixel(tall.center().toPoint())), 0);
    EXPECT_EQ(qGray(gone.pixel(wide.center().toPoint())), 0);
}

TEST(SeriesListPopup, RowsFollowTheHiddenSeriesAndTheClicks)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ThumbScreen s(30);
    s.open18148();
    CUIStudyBase *viewer = s.viewerStudy();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(viewer && strip);
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer->GetLayoutStatus();
    ASSERT_TRUE(layout);
    viewer->Relayout();
    // The hidden flags are kept per series, so the layout needs three entries before entry 1 is
    // set.
    if (layout->m_nCount != 3)
        layout->Allocate(3);
    // Entry 1 is series 2. In view mode 30 the groups are collapsed, so hiding it leaves two
    // thumbnails of three.
    layout->SetHidden(1, 1);
    strip->Relayout();
    EXPECT_EQ(strip->GetShownCells().size(), 2u);

    CMySeriesListDlg dialog;
    dialog.Attach(viewer);
    CMyResultPanelCtrl *panel = dialog.GetPanel();
    ASSERT_EQ(panel->GetElementCount(), 3);
    // Puts text and state of each row in one string, so a single comparison checks order, texts
    // and states.
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < panel->GetElementCount(); ++i)
            out << QStringLiteral("%1 %2").arg(panel->GetElement(i)->GetText(), panel->GetElement(i)->IsOn() ? "on" : "off");
        return out;
    };
    // The number in brackets is the position counted from 1, not the series number: series 700 is
    // [03].
    EXPECT_EQ(rows(), QStringList({"[01] FAST LOCALIZER on", "[02] T/S/C RF FAST PILOT off",
                                   "[03] ANGIO Projected from   C on"}));
    EXPECT_GE(dialog.ContentSize().width(), CMySeriesListDlg::kMinimumWidth);

    // Its click shows it, in the viewer's layout and in the strip.
    CMyResultElement *second = panel->GetElement(1);
    // The row gets its new state before the click is reported, and the layout has to follow that
    // state.
    second->SetOn(true);
    EXPECT_EQ(dialog.OnElementClicked(second), 1);
    EXPECT_EQ(layout->IsHidden(1), 0);
    EXPECT_EQ(strip->GetShownCells().size(), 3u);

    EXPECT_TRUE(dialog.OnCommand(CMySeriesListDlg::kHideAllId));
    EXPECT_EQ(rows(), QStringList({"[01] FAST LOCALIZER off", "[02] T/S/C RF FAST PILOT off",
                                   "[03] ANGIO Projected from   C off"}));
    EXPECT_EQ(strip->GetShownCells().size(), 0u);
    EXPECT_TRUE(dialog.OnCommand(CMySeriesListDlg::kShowAllId));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layout->IsHidden(i), 0);
        EXPECT_TRUE(panel->GetElement(i)->IsOn());
    }
    EXPECT_TRUE(dialog.OnCommand(1)); // IDOK is swallowed
    EXPECT_EQ(dialog.GetStatusCopy().m_nViewMode, 30);

    // Rows are rebuilt only when the count changes.
    layout->SetHidden(2, 1);
    // Taken before attaching the same viewer again: with three series as before the rows are
    // reused, yet the row of the series just hidden has to turn off.
    const int builds = dialog.GetRebuildCount();
    dialog.Attach(viewer);
    EXPECT_EQ(dialog.GetRebuildCount(), builds);
    EXPECT_FALSE(panel->GetElement(2)->IsOn());
}

TEST(SeriesListPopup, EmptyDescriptionsAndNoViewerStayUsable)
{
    ViewerScreens s;
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.10.999.28.7");
    _INSTANCE_ATTRIBUTE_INFO_ a = generatedStudy(uid, QStringLiteral("CT"), uid + QStringLiteral(".1.1"));
    a.seriesDescription = QStringLiteral("AXIAL");
    _INSTANCE_ATTRIBUTE_INFO_ b = generatedStudy(uid, QStringLiteral("CT"), uid + QStringLiteral(".2.1"));
    // Its own series UID under the same study UID makes this a second series of one study, so the
    // list gets two rows.
    b.seriesInstanceUid = uid + QStringLiteral(".2");
    b.seriesDescription.clear();
    ASSERT_EQ(s.add(a), 1);
    ASSERT_EQ(s.add(b), 1);
    CUIStudyBase *viewer = s.manager()->GetStudyAt(0);
    viewer->Relayout();

    CMySeriesListDlg dialog;
    // Nothing is attached yet, so the null element and the hide request below also check the
    // dialog without a viewer.
    EXPECT_EQ(dialog.OnElementClicked(nullptr), 0);
    dialog.HideAllSeries(); // no viewer: nothing
    dialog.Attach(nullptr);
    EXPECT_EQ(dialog.GetPanel()->GetElementCount(), 0);
    EXPECT_EQ(dialog.ContentSize().width(), CMySeriesListDlg::kMinimumWidth);
    dialog.Attach(viewer);
    ASSERT_EQ(dialog.GetPanel()->GetElementCount(), 2);
    // A series without a description shows three dots after its number, so the row is not left
    // without a text.
    EXPECT_EQ(dialog.GetPanel()->GetElement(1)->GetText(), QStringLiteral("[02] ..."));
    EXPECT_GE(dialog.ContentSize().width(), CMySeriesListDlg::kMinimumWidth);
    // Escape and Enter do nothing; closing hides.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // reject() is called directly here and does hide the dialog, so the keys above have to be
    // stopped before they lead to it.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// With ZAVRIX_SCREENSHOT_DIR set, saves the strip as thumbnail_strip.png there: the cross-reference
// view, series 700 opened, series 2 focused in the viewer.
TEST(Thumbnails, StripScreenshot)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString folder = qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR");
    // Without the variable the test is skipped and writes nothing. The folder has to exist, since
    // saving does not create it.
    if (folder.isEmpty())
        GTEST_SKIP() << "ZAVRIX_SCREENSHOT_DIR not set";
    ThumbScreen s(30, QSize(200, 500));
    s.open18148();
    CUIStudyViewerThumb *strip = s.strip();
    ASSERT_TRUE(strip);
    for (size_t i = 0; i < strip->GetShownCells().size(); ++i) {
        if (seriesNumberOf(thumbAt(strip, int(i))) == 700) {
            thumbAt(strip, int(i))->ToggleGroupExpanded(2);
            // Toggling changes the list that the loop walks through, and a second toggle on the
            // same group would undo the first, so the loop stops here.
            break;
        }
    }
    ASSERT_EQ(strip->GetShownCells().size(), 9u);
    s.viewerStudy()->GetStudy()->SetSeriesOption(1);
    // Lets the pending updates run, so that the saved picture shows the opened group and the
    // focus.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.pane->grab().save(QDir(folder).filePath(QStringLiteral("thumbnail_strip.png"))));
}

TEST(Thumbnails, MammographyGroupsByViewType)
{
    ThumbScreen s;
    const QString uid = QStringLiteral("1.2.826.0.1.3680043.10.999.28.9");
    // Two CC images (left and right) and one MLO image, in one series.
    const struct {
        const char *sop;
        // The first and third image share a code and the second has another. They arrive mixed, so
        // the strip has to bring the two that belong together next to each other.
        const char *code;
    } images[] = {{"1", "R-10242"}, {"2", "R-10226"}, {"3", "R-10242"}};
    for (const auto &image : images) {
        _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(uid, QStringLiteral("MG"), uid + QStringLiteral(".1.") + image.sop);
        record.viewCode.codeValue = QString::fromLatin1(image.code);
        record.viewCode.codingSchemeDesignator = QStringLiteral("SRT");
        ASSERT_EQ(s.viewer->GetStudyManager(0)->AddStudy(&record), 1);
    }
    // The three records share one study UID, so they are merged into a single study.
    ASSERT_EQ(s.manager()->GetStudyCount(), 1);
    s.manager()->GetStudyAt(0)->ActivateStudy();
    auto *strip = qobject_cast<CUIStudyViewerThumb *>(s.thumbs()->GetStudyAt(0));
    CUIStudyBase *viewer = s.manager()->GetStudyAt(0);
    ASSERT_TRUE(strip && viewer);
    // A reference into the viewer's own status, so the changes below reach the strip without being
    // set back.
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &mammo = viewer->GetDisplayStatus().m_mammoLayout;
    mammo.Allocate(1);
    mammo.m_viewTypes = {MAMMO_VIEW_CC, MAMMO_VIEW_MLO};
    // Makes room for one hidden flag per view type; index 1 of m_pViewHidden then belongs to
    // MAMMO_VIEW_MLO.
    mammo.AllocateViews(2);
    viewer->SetViewModeValue(60);
    strip->Relayout();
    // The CC group opens with both images, then the MLO group.
    ASSERT_EQ(strip->GetShownCells().size(), 3u);
    EXPECT_EQ(thumbAt(strip, 0)->GetGroupPosition(), 1);
    // A group of two has a first and a last cell and no inner one: 1, then 3. The single MLO image
    // after it is a first cell again.
    EXPECT_EQ(thumbAt(strip, 1)->GetGroupPosition(), 3);
    EXPECT_EQ(thumbAt(strip, 2)->GetGroupPosition(), 1);
    EXPECT_EQ(strip->GetMammoGroupCount(MAMMO_VIEW_CC), 2);
    EXPECT_TRUE(thumbAt(strip, 0)->HasExpandButton());
    EXPECT_FALSE(thumbAt(strip, 2)->HasExpandButton());
    // Closing the CC group leaves its first image; hiding the MLO view group removes it.
    EXPECT_TRUE(thumbAt(strip, 0)->ToggleGroupExpanded(2));
    // The first CC image and the MLO image remain.
    EXPECT_EQ(strip->GetShownCells().size(), 2u);
    // The flag is written straight into the status, so the strip needs the Relayout below to take
    // it up. One thumbnail is left, that of the closed CC group.
    mammo.m_pViewHidden[1] = 1;
    strip->Relayout();
    EXPECT_EQ(strip->GetShownCells().size(), 1u);
}
