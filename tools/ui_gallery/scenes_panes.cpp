// Scenes of the style of Qt's own controls, the docking panes and their menu, the property grid,
// the symbols and the splash.

// Qt
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QSplitter>
#include <QStandardItemModel>
// Local
#include "platform/clock.h"
#include "platform/qpainter_graphics.h"
#include "scene_registry.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_popup_menu.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/my_splash_screen_wnd.h"
#include "ui/my_visual_manager.h"
#include "ui/symbol_draw_utils.h"

using namespace gallery;

namespace {

// Makes a centred label that stands in for a pane's content. It comes back without a parent, so
// the caller must hand it to a container that takes it over, as each call in these scenes does.
QLabel *document(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // A label does not normally paint its own background. With this set it fills itself with the
    // palette's Window colour, which is why the black below has an effect.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0));
    p.setColor(QPalette::WindowText, QColor(160, 160, 160));
    label->setPalette(p);
    return label;
}

const RegisterScene panes(
    "panes",
    "A frame with a pane docked left (docked size 200) and one at the bottom; right of it the same pane "
    "floating in its frame, and the pane menu of the floating pane",
    [] {
        QMainWindow frame;
        frame.setCentralWidget(document(QStringLiteral("document area")));
        frame.resize(640, 400);
        auto *left = new CMyDockablePane;
        left->setWidget(document(QStringLiteral("thumbnails")));
        // The rectangle asks for a width of 160, while the steps below set a docked width of 200,
        // so the picture shows which of the two the pane comes back with.
        left->Create(QStringLiteral("Thumbnails of the study with a long name"), &frame, QRect(0, 0, 160, 300), true, 1,
                     Qt::LeftDockWidgetArea);
        auto *bottom = new CMyDockablePane;
        bottom->setWidget(document(QStringLiteral("series")));
        bottom->Create(QStringLiteral("Series"), &frame, QRect(0, 0, 400, 90), true, 2, Qt::BottomDockWidgetArea);
        frame.show();
        // The pane is floated, given a docked size, and docked again. The order matters: the size
        // is set while the pane is loose, so it is the docking call that has to apply it.
        left->FloatPane();
        left->SetDockedSize(QSize(200, 200));
        left->DockToFrameWindow(Qt::LeftDockWidgetArea);
        const QImage docked = grabWidget(&frame);

        // This second window only serves as the floating pane's owner. It is shown but never
        // grabbed; just the pane loosened from it goes into the picture.
        QMainWindow site;
        site.setCentralWidget(document(QString()));
        auto *floating = new CMyDockablePane;
        floating->setWidget(document(QStringLiteral("floating")));
        floating->Create(QStringLiteral("Floating pane"), &site, QRect(0, 0, 200, 200), true, 3);
        site.show();
        floating->FloatPane();
        floating->resize(200, 200);
        const QImage loose = grabWidget(floating);

        CMyPopupMenu menu;
        // The menu is built after FloatPane(), so its entries are those of a pane that is floating
        // at that moment.
        menu.Fill(floating->BuildControlBarMenu());
        menu.PopupAt(QPoint(0, 0));
        const QImage menuShot = grabWidget(&menu);
        menu.close();

        // The width is the docked frame, a gap of 20, the wider of the floating pane and the menu,
        // and a margin of 10. The height is the taller of the frame and the right-hand column.
        // With a 640-pixel frame and a pane 200 high, the pane lands at x = 660 and the menu below
        // it at y = 220.
        QImage image(docked.width() + 20 + std::max(loose.width(), menuShot.width()) + 10,
                     std::max(docked.height(), loose.height() + 20 + menuShot.height()), QImage::Format_ARGB32);
        image.fill(QColor(51, 51, 51));
        {
            // The three pictures are drawn in a block of their own, so the painter has finished
            // before the image is copied into the Shot.
            QPainter painter(&image);
            painter.drawImage(0, 0, docked);
            painter.drawImage(docked.width() + 20, 0, loose);
            painter.drawImage(docked.width() + 20, loose.height() + 20, menuShot);
        }
        const int x = docked.width() + 20;
        // A docked pane's geometry is relative to the main window, whose picture was drawn at (0,
        // 0), so it can be used in the joined image unchanged. Points in the floating pane need x
        // added instead.
        const QRect paneRect = left->geometry();
        return Shot {image,
                     {
                         {QPoint(paneRect.right() - 3, paneRect.top() + 3), QColor(0, 0, 0),
                          QStringLiteral("docked caption is black")},
                         {QPoint(x, loose.height() / 2), QColor(33, 33, 33), QStringLiteral("floating frame rim")},
                         {QPoint(x + loose.width() - 1, loose.height() / 2), QColor(33, 33, 33),
                          QStringLiteral("floating frame rim, right")},
                         {QPoint(x + loose.width() / 2, 3), QColor(0, 0, 0),
                          QStringLiteral("floating frame caption band")},
                     }};
    });

const RegisterScene propertyGrid(
    "property_grid",
    "Property grid: a group of every kind of row (text, boolean, bounded number, spin, password, colour, "
    "options) and a second group, with the spin row open for editing",
    [] {
        CMyPropertyGridCtrl grid;
        // The probes pin down two of these: the first colour is the background and the last the
        // border line. Two colours in between are passed as invalid QColor values.
        grid.SetCustomColors(QColor(20, 20, 20), QColor(230, 230, 230), QColor(46, 46, 46), QColor(255, 255, 255),
                             QColor(), QColor(), QColor(118, 118, 118));
        auto *group = new CMyPropertyGridProperty(QStringLiteral("Display"));
        group->AddSubItem(new CMyPropertyGridProperty(QStringLiteral("Name"), QStringLiteral("Left monitor")));
        group->AddSubItem(new CMyPropertyGridProperty(QStringLiteral("Enabled"), true));
        // The value is 2 and the bounds are 1 and 10. The Opacity row below sets its limits
        // differently, through EnableSpinControl(), with 60 between 0 and 100.
        group->AddSubItem(new CBoundedNumberSubProp(QStringLiteral("Rows"), 2, 1, 10));
        auto *spin = new CMyPropertyGridProperty(QStringLiteral("Opacity"), 60);
        spin->EnableSpinControl(true, 0, 100);
        group->AddSubItem(spin);
        auto *secret = new CMyPropertyGridProperty(QStringLiteral("Password"), QStringLiteral("secret"));
        secret->SetPasswordMode(true);
        group->AddSubItem(secret);
        group->AddSubItem(new CMyPropertyGridColorProperty(QStringLiteral("Colour"), QColor(255, 128, 0)));
        auto *options = new CMyPropertyGridProperty(QStringLiteral("Layout"), QStringLiteral("2 x 2"));
        for (const char *o : {"1 x 1", "1 x 2", "2 x 2"})
            options->AddOption(QString::fromLatin1(o));
        options->AllowEdit(false);
        group->AddSubItem(options);
        auto *more = new CMyPropertyGridProperty(QStringLiteral("Position"));
        more->AddSubItem(new CMyPropertyGridProperty(QStringLiteral("X"), 0));
        more->AddSubItem(new CMyPropertyGridProperty(QStringLiteral("Y"), 1080));
        // Both groups are given all their rows before they are added, so the grid receives
        // complete groups.
        grid.AddProperty(group);
        grid.AddProperty(more);
        grid.resize(360, 330);
        grid.show();
        grid.setColumnWidth(0, 150);
        // The row is selected and then opened for editing, after the grid is shown and its column
        // width set, so the editor opens at the final place. The picture is taken with it still
        // open.
        grid.SetCurSel(spin);
        grid.EditItem(spin);
        Shot shot {grabWidget(&grid), {}};
        // Neighbouring pixels in one row: x = 0 must be the border line and x = 1 already the
        // background, so the border is exactly one pixel wide.
        shot.probes = {
            {QPoint(0, 100), QColor(118, 118, 118), QStringLiteral("border line")},
            {QPoint(1, 100), QColor(20, 20, 20), QStringLiteral("border inside, background colour")},
        };
        return shot;
    });

const RegisterScene checkBoxes(
    "check_boxes_headers",
    "Qt check boxes through the style: unchecked, checked, checked and held, indeterminate, disabled checked; "
    "a header; header faces regular, hovered, pressed; a splitter handle and tool-bar separators",
    [] {
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(560, 200);
        const char *names[] = {"Unchecked", "Checked", "Held", "Partly", "Disabled"};
        std::vector<QCheckBox *> boxes;
        for (int i = 0; i < 5; ++i) {
            auto *box = new QCheckBox(QString::fromLatin1(names[i]), &page);
            // The boxes start at 10, 118, 226, 334 and 442; the last ends at 542, inside the page
            // of 560.
            box->setGeometry(10 + i * 108, 10, 100, 24);
            boxes.push_back(box);
        }
        boxes[1]->setChecked(true);
        boxes[2]->setChecked(true);
        // Checked and held at once: setDown() gives the pressed look without a mouse event, and
        // the probe expects the tick to be gone while the box is held.
        boxes[2]->setDown(true);
        boxes[3]->setTristate(true);
        boxes[3]->setCheckState(Qt::PartiallyChecked);
        boxes[4]->setChecked(true);
        boxes[4]->setEnabled(false);
        auto *header = new QHeaderView(Qt::Horizontal, &page);
        // A header view does not take ownership of its model, so the header is made the model's
        // parent and deletes it with itself.
        auto *model = new QStandardItemModel(0, 3, header);
        model->setHorizontalHeaderLabels(
            {QStringLiteral("Patient"), QStringLiteral("Study Date"), QStringLiteral("Modality")});
        header->setModel(model);
        header->setGeometry(10, 50, 360, 24);
        header->resizeSection(0, 140);
        header->resizeSection(1, 120);
        auto *splitter = new QSplitter(Qt::Horizontal, &page);
        splitter->addWidget(document(QStringLiteral("left")));
        splitter->addWidget(document(QStringLiteral("right")));
        splitter->setHandleWidth(6);
        splitter->setGeometry(10, 130, 360, 60);
        Shot shot {grabWidget(&page), {}};
        {
            // The faces and separators are painted straight onto the picture already grabbed,
            // because they come from drawing functions and not from widgets. They use the free
            // area between and beside the real controls, and the block ends the painter before the
            // Shot is returned.
            QPainter painter(&shot.image);
            platform::QPainterGraphics g(painter);
            using VM = CMyVisualManagerWindows7Ex;
            // The first flag is pressed and the second hovered, so the three calls give the
            // regular, hovered and pressed face. The rectangles touch, at x = 10, 110 and 210; the
            // visible gap is part of each face's drawing, which is why the probe at x = 110
            // expects the gap colour.
            VM::OnDrawHeaderCtrlBorder(g, QRect(10, 90, 100, 24), false, false);
            VM::OnDrawHeaderCtrlBorder(g, QRect(110, 90, 100, 24), false, true);
            VM::OnDrawHeaderCtrlBorder(g, QRect(210, 90, 100, 24), true, false);
            // The last flag is true for an upright separator and false for a lying one, matching
            // the 8 x 40 and 120 x 8 rectangles.
            VM::OnDrawSeparator(g, QRect(400, 50, 8, 40), true);
            VM::OnDrawSeparator(g, QRect(420, 60, 120, 8), false);
        }
        // Asks the style where it puts the indicator instead of assuming a place. The rectangle is
        // relative to the check box, so the box's position on the page is added to get a point in
        // the picture.
        const auto centre = [&](int i) {
            QStyleOptionButton option;
            option.initFrom(boxes[size_t(i)]);
            return boxes[size_t(i)]->geometry().topLeft()
                + page.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, boxes[size_t(i)]).center();
        };
        // The tick is probed one pixel off the centre, the other boxes at the centre. Held and
        // partly checked boxes expect the same face colour as the unchecked one, so any mark drawn
        // through their centre would be noticed.
        shot.probes = {
            {centre(0), QColor(13, 13, 13), QStringLiteral("unchecked face")},
            {centre(1) + QPoint(1, 1), QColor(230, 230, 230), QStringLiteral("checked tick")},
            {centre(2), QColor(13, 13, 13), QStringLiteral("held: no mark")},
            {centre(3), QColor(13, 13, 13), QStringLiteral("indeterminate: no mark")},
            {centre(4), QColor(82, 82, 82), QStringLiteral("disabled")},
            {QPoint(12, 56), QColor(89, 89, 89), QStringLiteral("first header section")},
            {QPoint(12, 95), QColor(89, 89, 89), QStringLiteral("regular face")},
            {QPoint(110, 95), QColor(51, 51, 51), QStringLiteral("one-pixel gap left of the next face")},
            {QPoint(214, 95), QColor(51, 51, 51), QStringLiteral("pressed face")},
            {QPoint(403, 70), QColor(30, 30, 30), QStringLiteral("vertical separator")},
        };
        return shot;
    });

const RegisterScene symbols(
    "symbols",
    "The symbols 539, 540, 541, 546, 547, 548 (and turned left, up, down), 564 and 572 at 24, 48 and 96 pixels; "
    "the bottom row at 60 % opacity",
    [] {
        const int sizes[] = {24, 48, 96};
        const int columns = 11;
        // A cell is 8 pixels larger than the largest symbol, which leaves (104 - 96) / 2 = 4
        // pixels on each side. The whole sheet is 11 x 104 = 1144 wide and 4 x 104 = 416 high.
        const int cell = 104;
        QImage image(columns * cell, 4 * cell, QImage::Format_ARGB32);
        image.fill(QColor(128, 128, 128));
        {
            QPainter painter(&image);
            platform::QPainterGraphics g(painter);
            for (int row = 0; row < 4; ++row) {
                // A fresh object for each row, so the 60 % opacity of the last row cannot carry
                // over to another.
                CSymbolDrawUtils utils;
                utils.SetOpacity(row == 3 ? 60 : 100);
                // The size table has three entries for four rows. The last row must not index it
                // and repeats 48 instead, so it can be compared with the second row at full
                // opacity.
                const int size = row == 3 ? 48 : sizes[row];
                for (int column = 0; column < columns; ++column) {
                    const QRectF box(column * cell + (cell - size) / 2, row * cell + (cell - size) / 2, size, size);
                    // The column number picks the symbol, in the order of the scene's description.
                    // The default branch is column 10, the last; a twelfth column would repeat
                    // that symbol unless a case is added.
                    switch (column) {
                    case 0:
                        utils.DrawSymbol539(g, box);
                        break;
                    case 1:
                        utils.DrawSymbol540(g, box);
                        break;
                    case 2:
                        utils.DrawSymbol541(g, box);
                        break;
                    case 3:
                        utils.DrawSymbol546(g, box);
                        break;
                    case 4:
                        utils.DrawSymbol547(g, box);
                        break;
                    case 5:
                        utils.DrawSymbol548(g, box);
                        break;
                    case 6:
                        utils.DrawSymbol548Rotated180(g, box);
                        break;
                    case 7:
                        utils.DrawSymbol548RotatedLeft(g, box);
                        break;
                    case 8:
                        utils.DrawSymbol548RotatedRight(g, box);
                        break;
                    case 9:
                        utils.DrawSymbol564(g, box, 1.0f);
                        break;
                    default:
                        utils.DrawSymbol572(g, box, 0.8f);
                        break;
                    }
                }
            }
        }
        // Inside the veiled box of 546 but clear of the picture: grey 128 under black of alpha
        // 102 is 128 x (255 - 102) / 255 = 77.
        const QPoint veiled(3 * cell + (cell - 48) / 2 + 1, 3 * cell + (cell - 48) / 2 + 1);
        // The veiled point is x = y = 3 x 104 + 28 + 1 = 341: column 3 is symbol 546, row 3 the
        // faded row, and the 1 steps just inside the box.
        return Shot {image,
                     {
                         {veiled, QColor(77, 77, 77), QStringLiteral("60 % veil")},
                         {QPoint(2, 2), QColor(128, 128, 128), QStringLiteral("background")},
                     }};
    });

const RegisterScene splash("splash", "The splash in mid-animation with its status text", [] {
    // The animation runs on a clock moved by hand, so it is caught at the same moment each time.
    // The clock is declared before the window that keeps its address and is destroyed after it.
    platform::ManualClock clock;
    CMySplashScreenWnd window;
    window.Create(nullptr, 0);
    // The clock is set before Start(), so the animation takes its starting time from it and
    // advance() below can drive it.
    window.SetClock(&clock);
    window.SetMessageText(QStringLiteral("Starting Portable Program"));
    window.Start();
    clock.advance(560);
    // Taken while the animation is still running; stopping it first could change what the window
    // shows. Stop() then ends it before the window goes away.
    Shot shot {grabWidget(&window), {}};
    window.Stop();
    shot.probes = {
        {QPoint(5, 5), QColor(0, 0, 0), QStringLiteral("black around the sectors")},
    };
    return shot;
});

} // namespace
