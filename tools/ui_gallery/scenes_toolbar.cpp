// Scenes of the toolbar family: a toolbar wide and narrow with its overflow menu open, a combo
// list opening below and, near a monitor's bottom, above, and the grid picker at 3x4.

// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
// Local
#include "app/desktop_geometry.h"
#include "platform/command_target.h"
#include "platform/cursor_service.h"
#include "platform/message.h"
#include "scene_registry.h"
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button_popup_menu.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"

using namespace gallery;

namespace {

// Commands of the study viewer manager's toolbar, as the scenes use them.
enum : int {
    kCloseAll = 19630,
    kStudyLayout = 19610,
    kExams = 19620,
    kPrevious = 19680,
    kNext = 19690,
    kCounter = 19700,
    kSync = 19710,
    kLink = 19720,
    kCine = 19730,
    kReset = 19740
};

class Owner : public QWidget, public platform::CommandTarget, public platform::MessageReceiver {
public:
    // Link is reported as checked and next as disabled, which the probes of the wide scene look
    // for at items 10 and 6. For other ids the answer is false and the state is left untouched.
    bool updateCommand(int id, platform::CommandState &state) override
    {
        if (id == kLink)
            state.checked = true;
        else if (id == kNext)
            state.enabled = false;
        else
            return false;
        return true;
    }
    qintptr onMessage(const platform::Message &) override { return 1; }
};

// Sixteen-pixel glyphs in light grey: close, previous, next, sync, link, cine, reset.
QImage glyphStrip()
{
    // The count must match the glyphs drawn below, and their order gives the image numbers 0 to 6
    // that the ToolBarScene constructor passes to its buttons.
    const int n = 7;
    QImage strip(16 * n, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 220, 220), 1.6));
    p.setBrush(Qt::NoBrush);
    // Turns a point inside glyph i into a point of the strip: at(2, 6, 3) is (38, 3), as glyph 2
    // starts at x = 32.
    auto at = [](int i, qreal x, qreal y) { return QPointF(16 * i + x, y); };
    p.drawLine(at(0, 4, 4), at(0, 12, 12)); // close
    p.drawLine(at(0, 12, 4), at(0, 4, 12));
    p.drawPolyline(QPolygonF {at(1, 10, 3), at(1, 5, 8), at(1, 10, 13)}); // previous
    p.drawPolyline(QPolygonF {at(2, 6, 3), at(2, 11, 8), at(2, 6, 13)});  // next
    p.drawEllipse(QRectF(at(3, 3, 3), QSizeF(10, 10)));                   // sync
    p.drawLine(at(3, 8, 1), at(3, 8, 6));
    p.drawRoundedRect(QRectF(at(4, 2, 6), QSizeF(7, 4)), 2, 2); // link
    p.drawRoundedRect(QRectF(at(4, 7, 6), QSizeF(7, 4)), 2, 2);
    p.setBrush(QColor(220, 220, 220));
    p.drawPolygon(QPolygonF {at(5, 5, 3), at(5, 13, 8), at(5, 5, 13)}); // cine
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 30 to 330 degrees and leaves a gap of 60 degrees on the right.
    p.drawArc(QRectF(at(6, 3, 3), QSizeF(10, 10)), 30 * 16, 300 * 16); // reset
    return strip;
}

// Holds a shown toolbar for the life of one scene. The bar is a child of the owner, and the two
// button pointers only refer to buttons handed over to the bar, so none of the three may be used
// once the scene is gone.
struct ToolBarScene {
    Owner owner;
    CMyToolBar *bar = nullptr;
    CMyToolBarComboBoxButton *exams = nullptr;
    CMyToolBarLayoutButton *layout = nullptr;

    // The position is that of the owner window on the desktop. A narrow width makes buttons
    // overflow, and the item count sets how long the exams list is.
    explicit ToolBarScene(int width, QPoint pos = QPoint(40, 40), int items = 4)
    {
        // The table is one shared instance, so these texts outlast the scene; each new scene
        // writes the same ones again.
        CommandTextTable &texts = CommandTextTable::instance();
        texts.setText(kExams, QStringLiteral("Open studies\nAvailable Exams"));
        texts.setText(kStudyLayout, QStringLiteral("Rows and columns of studies\nStudy Layout"));
        texts.setText(kCloseAll, QStringLiteral("Close every open study\nClose All Exams"));
        texts.setText(kPrevious, QStringLiteral("Show the previous study\nPrevious Exam"));
        texts.setText(kNext, QStringLiteral("Show the next study\nNext Exam"));
        texts.setText(kSync, QStringLiteral("Synchronise the studies\nSynchronize"));
        texts.setText(kLink, QStringLiteral("Link the series\nLink Series"));
        texts.setText(kCine, QStringLiteral("Play the series\nCine"));
        texts.setText(kReset, QStringLiteral("Reset the views\nReset"));
        owner.setGeometry(QRect(pos, QSize(width, 40)));
        owner.setAutoFillBackground(true);
        owner.setPalette(QPalette(QColor(51, 51, 51)));
        bar = new CMyToolBar(&owner);
        bar->LoadImageStrip(glyphStrip(), QSize(16, 16));
        // Separators count as items. The resulting order is close 0, separator 1, layout 2, exams
        // 3, separator 4, previous 5, next 6, counter 7, separator 8, sync 9, link 10, cine 11,
        // reset 12. The scenes address items by these numbers, so an insertion in the middle
        // shifts their probes and hover targets.
        bar->InsertButton(CMyToolBarButton(kCloseAll, 0));
        bar->InsertSeparator();
        // The box starts at 2 rows by 3 columns, and its picker offers 4 by 4. The plain pointer
        // is kept for the scenes, while the unique_ptr made from it passes ownership to the bar.
        layout = new CMyToolBarLayoutButton(kStudyLayout, -1, QString(), CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 60,
                                            2, 3, 4, 4);
        bar->InsertButton(std::unique_ptr<ToolBarButton>(layout));
        auto combo = std::make_unique<CMyToolBarComboBoxButton>(kExams, -1, QString(),
                                                                CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 190);
        const char *names[] = {"DOE^JOHN        CT  2024-03-05", "ROE^JANE        MR  2024-02-11",
                               "POE^EDGAR       CR  2023-12-24", "MOE^ANNA        US  2023-11-02"};
        // The names repeat after four, so a request for 12 items gives each name three times.
        for (int i = 0; i < items; ++i)
            combo->AddItem(QString::fromLatin1(names[i % 4]));
        // The address must be taken before the move, which leaves the local pointer empty.
        exams = combo.get();
        bar->InsertButton(std::move(combo));
        bar->InsertSeparator();
        bar->InsertButton(CMyToolBarButton(kPrevious, 1));
        bar->InsertButton(CMyToolBarButton(kNext, 2));
        bar->InsertButton(CMyToolBarTextButton(kCounter, -1, QStringLiteral("1/4 Study")));
        bar->InsertSeparator();
        bar->InsertButton(CMyToolBarButton(kSync, 3));
        bar->InsertButton(CMyToolBarButton(kLink, 4));
        bar->InsertButton(CMyToolBarButton(kCine, 5));
        bar->InsertButton(CMyToolBarButton(kReset, 6));
        bar->EnableCustomizeButton(true, -1, QString());
        bar->setGeometry(0, 0, width, bar->GetRowHeight() + 2);
        // The owner started with a provisional height of 40 and now shrinks or grows to the bar,
        // whose row height is known only after the buttons are in.
        owner.resize(width, bar->height());
        owner.show();
        QApplication::processEvents();
    }
    // Sends a mouse move straight to the bar, aimed at the middle of the item, so the hot state
    // does not depend on where the real pointer is. The event is handled before the call returns.
    void hover(int index)
    {
        const QPoint at = bar->GetItemRect(index).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
};

// The windows as they lie on the desktop, on a dark grey ground.
QImage composite(const std::vector<QWidget *> &windows, QPoint *origin = nullptr)
{
    QRect area;
    // The rectangle starts out null, and uniting a null rectangle with another gives the other, so
    // the first window needs no special case.
    for (QWidget *w : windows)
        area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    area.adjust(-8, -8, 8, 8);
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(51, 51, 51));
    QPainter painter(&image);
    for (QWidget *w : windows)
        painter.drawImage(w->mapToGlobal(QPoint(0, 0)) - area.topLeft(), grabWidget(w));
    // The origin is the desktop point that became pixel (0, 0), and the probes subtract it from
    // global positions. With a bar at (40, 40) and the margin of 8 it is (32, 32), so the bar's
    // point (2, 2) lies at (10, 10) in the image.
    if (origin)
        *origin = area.topLeft();
    return image;
}

// Scenes call this once their image and probes are finished, as the popup pointers must not be
// used afterwards. The loop ends when no menu is active.
void closeAll()
{
    while (ToolBarPopupMenu *popup = ToolBarPopupMenu::GetActiveMenu())
        popup->CloseMenu(false);
    // Deferred deletions normally wait for the event loop. Delivering them here, for all objects,
    // removes the closed popups while the scene's toolbar still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPoint centerIn(QWidget *w, const QRect &local, QPoint origin)
{
    return w->mapToGlobal(local.center()) - origin;
}

const RegisterScene
    wideToolBar("toolbar_wide",
                "Toolbar with room for all: close, 2x3 layout box, exams box, previous, next (disabled), counter, "
                "sync (hot), link (checked), cine, reset",
                [] {
                    ToolBarScene scene(560);
                    // Item 9 is the sync button. The hover has to come before the composite, or
                    // the hot colour would not be in the picture.
                    scene.hover(9);
                    QPoint origin;
                    Shot shot {composite({scene.bar}, &origin), {}};
                    CMyToolBar *bar = scene.bar;
                    const QRect sep = bar->GetItemRect(1);
                    // Aims at the pixel just left of the middle: a separator 8 pixels wide gives
                    // an offset of 3.
                    const QPoint sepLine(sep.x() + sep.width() / 2 - 1, sep.y() + sep.height() / 2);
                    shot.probes = {
                        {bar->mapToGlobal(QPoint(2, 2)) - origin, QColor(0, 0, 0), QStringLiteral("black bar")},
                        {bar->mapToGlobal(sepLine) - origin, QColor(23, 23, 23), QStringLiteral("separator line")},
                        {bar->mapToGlobal(bar->GetItemRect(9).topLeft() + QPoint(2, 2)) - origin, QColor(97, 97, 97),
                         QStringLiteral("hot button")},
                        {bar->mapToGlobal(bar->GetItemRect(10).topLeft() + QPoint(2, 2)) - origin,
                         QColor(127, 127, 127), QStringLiteral("checked button")},
                        {bar->mapToGlobal(bar->GetItemRect(6).topLeft() + QPoint(2, 2)) - origin, QColor(53, 53, 53),
                         QStringLiteral("disabled button")},
                    };
                    return shot;
                });

const RegisterScene narrowToolBar(
    "toolbar_overflow",
    "The same toolbar 180 pixels wide: the overflow menu lists the hidden buttons, the exams box as a "
    "working item labelled with its tip",
    [] {
        ToolBarScene scene(180);
        CMyCustomizeButton *overflow = scene.bar->GetCustomizeButton();
        overflow->OnClick(scene.bar, false);
        // The cast gives null when no menu opened or one of another kind is active; the scene then
        // returns an empty shot.
        auto *popup = qobject_cast<CMyCustomizeButtonPopupMenu *>(ToolBarPopupMenu::GetActiveMenu());
        if (!popup)
            return Shot {};
        QPoint origin;
        Shot shot {composite({scene.bar, popup}, &origin), {}};
        shot.probes = {
            {popup->mapToGlobal(QPoint(0, 5)) - origin, QColor(118, 118, 118), QStringLiteral("menu border")},
            {popup->mapToGlobal(QPoint(4, 4)) - origin, QColor(43, 43, 43), QStringLiteral("menu face")},
        };
        closeAll();
        return shot;
    });

// Opens the exams list on a made-up desktop, so that the side it opens on does not depend on the
// machine's real monitors, and checks that it is the side asked for.
Shot comboScene(QPoint pos, bool above)
{
    DesktopGeometry desktop;
    desktop.WorkArea = DesktopRect {0, 0, 1920, 1040};
    desktop.Monitors = {DesktopRect {0, 0, 1920, 1080}};
    desktop.WorkAreas = {desktop.WorkArea};
    // The override must be in place before the list opens, since it is there to decide the side.
    SetDesktopGeometryOverride(desktop);
    ToolBarScene scene(560, pos, above ? 12 : 4);
    // Items count from 0, so this is the second row.
    scene.exams->SelectItem(1);
    scene.exams->OpenPopup();
    auto *popup = qobject_cast<CMyToolBarComboBoxButtonPopupMenu *>(ToolBarPopupMenu::GetActiveMenu());
    // The override is global. It is dropped before the early return below, so that later scenes do
    // not inherit it.
    SetDesktopGeometryOverride(std::nullopt);
    if (!popup)
        return Shot {};
    QPoint origin;
    Shot shot {composite({scene.bar, popup}, &origin), {}};
    const QRect combo = scene.exams->GetComboRect();
    shot.probes = {
        {scene.bar->mapToGlobal(combo.topLeft() + QPoint(4, 4)) - origin, QColor(0, 0, 0),
         QStringLiteral("black box interior")},
        {popup->mapToGlobal(QPoint(0, popup->height() / 2)) - origin, QColor(118, 118, 118),
         QStringLiteral("list border")},
    };
    // Both values are desktop coordinates: the list counts as flipped when its last pixel row lies
    // above the top of the box.
    const bool flipped = popup->geometry().bottom() < scene.bar->mapToGlobal(combo.topLeft()).y();
    // A wrong side is reported through a probe that cannot match: pixel (0, 0) lies in the margin
    // of the composite, whose ground is (51, 51, 51), while the probe expects (1, 2, 3).
    if (flipped != above)
        shot.probes.push_back({QPoint(0, 0), QColor(1, 2, 3), QStringLiteral("list on the wrong side")});
    closeAll();
    return shot;
}

const RegisterScene comboBelow("toolbar_combo_below", "The exams box with its list open below, row 2 current",
                               [] { return comboScene(QPoint(40, 40), false); });
// At y = 1050 only 30 pixels of the monitor remain below the bar's top, and the work area has
// already ended at 1040, so 12 rows cannot fit below.
const RegisterScene comboAbove("toolbar_combo_above",
                               "The exams box near the bottom of a 1080-pixel monitor: 12 rows open above it",
                               [] { return comboScene(QPoint(40, 1050), true); });

const RegisterScene
    layoutGrid("toolbar_layout_grid", "The 4x4 study-layout picker with the mouse over row 3, column 4", [] {
        ToolBarScene scene(560);
        scene.layout->OpenPopup();
        auto *popup = qobject_cast<CMyToolBarLayoutButtonPopupMenu *>(ToolBarPopupMenu::GetActiveMenu());
        if (!popup)
            return Shot {};
        CMyRibbonLayoutCtrl *grid = popup->GetLayoutCtrl();
        // The grid has put the cursor on the button's layout; the mouse
        // then moves on from there.
        QApplication::processEvents();
        // Rows and columns count from 1 here, so (3, 4) is the third row and the last column of
        // the 4x4 grid.
        const QPoint at = grid->CellCenter(3, 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(grid->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
        QPoint origin;
        Shot shot {composite({scene.bar, popup}, &origin), {}};
        // Rebuilds a 15-pixel cell around its centre: a centre of (50, 30) gives the top left
        // corner (43, 23), and the rectangle's own centre is (50, 30) again.
        const QRect cell = QRect(grid->CellCenter(3, 4) - QPoint(7, 7), QSize(15, 15));
        // Row 4 lies below the hovered row 3, so this cell is outside the chosen block and keeps
        // the grey frame.
        const QRect free = QRect(grid->CellCenter(4, 4) - QPoint(7, 7), QSize(15, 15));
        shot.probes = {
            {grid->mapToGlobal(cell.topLeft()) - origin, QColor(255, 255, 0), QStringLiteral("block cell frame")},
            {grid->mapToGlobal(cell.topLeft() - QPoint(1, 1)) - origin, QColor(255, 255, 0),
             QStringLiteral("block frame's second pixel")},
            {grid->mapToGlobal(free.topLeft()) - origin, QColor(128, 128, 128), QStringLiteral("free cell frame")},
            {centerIn(grid, cell, origin), QColor(0, 0, 0), QStringLiteral("black inside a cell")},
        };
        // The grid belongs to the popup, so the popup may close only after the probes have been
        // mapped through it.
        closeAll();
        return shot;
    });

} // namespace
