// Scenes of the toolkit's controls: caption buttons, flat buttons, group boxes, the HTML host,
// the popup menu and the tooltip.

// Qt
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
// Local
#include "platform/qpainter_graphics.h"
#include "scene_registry.h"
#include "ui/k_color_group_box.h"
#include "ui/menu_spec.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_popup_menu.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/my_visual_manager.h"
#include "ui/web_browser_internet_explorer_activex.h"
#include "ui/window_codes.h"

using namespace gallery;
using State = CMyVisualManagerWindows7Ex::ButtonState;

namespace {

// The constant exists for its constructor, which takes the scene's name, its description and a
// lambda. The lambda builds the picture and returns a Shot: an image plus probes, each a pixel,
// the colour expected there and a label saying what it hits. Widgets may only be built once a
// QApplication exists, while namespace-scope constants are built before main(), so every widget of
// a scene has to stay inside its lambda.
const RegisterScene captionButtons(
    "caption_buttons",
    "Caption buttons: rows regular, hovered, pressed, then inactive; "
    "columns minimise, maximise, restore, close",
    [] {
        const int size = 28;
        const int gap = 6;
        const int commands[] = {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE};
        // Highlighted appears twice on purpose: the fourth row is drawn with the hovered state
        // too, but the last argument of DrawNcBtn, row < 3, is false there. That row therefore
        // shows what a hovered button looks like in an inactive window.
        const State states[] = {State::Regular, State::Highlighted, State::Pressed, State::Highlighted};
        // Four buttons and five gaps each way: 4 x (28 + 6) + 6 = 142 pixels square. The trailing
        // gap gives the right and bottom edges the same margin as the left and top.
        QImage image(4 * (size + gap) + gap, 4 * (size + gap) + gap, QImage::Format_ARGB32);
        image.fill(QColor(51, 51, 51));
        {
            // The block ends the painter before the image is copied into the Shot. The graphics
            // wrapper is declared after the painter it draws through, so it also goes first.
            QPainter painter(&image);
            platform::QPainterGraphics g(painter);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    CMyVisualManagerWindows7Ex::DrawNcBtn(g,
                                                          QRect(gap + column * (size + gap), gap + row * (size + gap),
                                                                size, size),
                                                          commands[column], states[row], row < 3);
        }
        // Gives the pixel one step inside a button's top left corner, where the face shows without
        // the glyph. For column 3, row 1 that is x = 6 + 3 x 34 + 1 = 109 and y = 6 + 34 + 1 = 41.
        // Changing the size or the gap moves these probes along with the buttons.
        auto at = [&](int column, int row) {
            return QPoint(gap + column * (size + gap) + 1, gap + row * (size + gap) + 1);
        };
        // The last probe takes the centre of the button instead of its corner, (122, 122), because
        // that is where the strokes of a close glyph would cross. Finding the plain face colour
        // there shows that the inactive button has no glyph.
        return Shot {image,
                     {
                         {at(0, 0), QColor(0, 0, 0), QStringLiteral("regular face")},
                         {at(1, 1), QColor(33, 33, 33), QStringLiteral("hovered face")},
                         {at(3, 1), QColor(191, 30, 46), QStringLiteral("hovered close")},
                         {at(2, 2), QColor(46, 46, 46), QStringLiteral("pressed face")},
                         {QPoint(gap + 3 * (size + gap) + size / 2, gap + 3 * (size + gap) + size / 2),
                          QColor(191, 30, 46), QStringLiteral("inactive close: no glyph across its face")},
                     }};
    });

const RegisterScene flatButtons("flat_buttons", "Flat buttons: normal, held, disabled, and as a message box has them",
                                [] {
                                    QWidget row;
                                    row.setAutoFillBackground(true);
                                    row.setPalette(QPalette(QColor(51, 51, 51)));
                                    // The width is four buttons of 100, three gaps of 10 and a
                                    // margin of 10 at each end, 450 in all. The height is a
                                    // 24-pixel button with 10 above and below.
                                    row.resize(4 * 100 + 50, 44);
                                    const char *texts[] = {"Apply", "Held", "Disabled", "Yes"};
                                    std::vector<CMyFlatColorButton *> buttons;
                                    for (int i = 0; i < 4; ++i) {
                                        auto *button = new CMyFlatColorButton;
                                        button->CreateButton(&row, 1000 + i, QString::fromLatin1(texts[i]));
                                        // The left edges fall at 10, 120, 230 and 340. The probes
                                        // below are written as plain numbers from these positions,
                                        // so a change here must be carried over to them.
                                        button->setGeometry(10 + i * 110, 10, 100, 24);
                                        buttons.push_back(button);
                                    }
                                    // setDown() gives the held look without a mouse event and
                                    // without emitting pressed or clicked, so the button stays
                                    // down until the picture is taken.
                                    buttons[1]->setDown(true);
                                    buttons[2]->setEnabled(false);
                                    // Only the fourth button gets colours of its own; the other
                                    // three keep the class defaults, which is what their probes
                                    // check.
                                    buttons[3]->SetFaceColor(QColor(0, 0, 0));
                                    buttons[3]->SetHotFaceColor(QColor(24, 24, 24));
                                    buttons[3]->SetTextColor(QColor(255, 255, 255));
                                    // The picture is taken when the Shot is built, so the state
                                    // and colours of the buttons must all be set before this line.
                                    // The probes are filled in afterwards and do not touch the
                                    // image.
                                    Shot shot {grabWidget(&row), {}};
                                    // Most points lie two pixels inside a button's top left
                                    // corner, for example 122 = 120 + 2 for the held one. The rim
                                    // probe at (230, 10) is the corner pixel of the disabled
                                    // button itself, and (232, 12) then reads the face behind that
                                    // rim.
                                    shot.probes = {
                                        {QPoint(12, 12), QColor(222, 223, 236), QStringLiteral("face")},
                                        {QPoint(122, 12), QColor(200, 200, 200), QStringLiteral("held: hot face")},
                                        {QPoint(230, 10), QColor(32, 32, 32), QStringLiteral("disabled rim")},
                                        {QPoint(232, 12), QColor(222, 223, 236), QStringLiteral("disabled face")},
                                        {QPoint(342, 12), QColor(0, 0, 0), QStringLiteral("message-box face")},
                                    };
                                    return shot;
                                });

const RegisterScene groupBoxes("group_boxes", "Group boxes: classic frame, then header style", [] {
    QWidget page;
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(QColor(0, 0, 0)));
    page.resize(440, 150);
    auto *classic = new KColorGroupBox(&page);
    // The classic box covers x 10 to 209 and the header box x 230 to 429, which leaves margins of
    // 10 and a gap of 20 on the 440-pixel page.
    classic->setGeometry(10, 10, 200, 120);
    classic->SetTitle(QStringLiteral("Annotation Text"));
    classic->SetBackgroundColor(QColor(0, 0, 0));
    classic->SetBorderColor(QColor(118, 118, 118));
    classic->SetTextColor(QColor(230, 230, 230));
    auto *header = new KColorGroupBox(&page);
    header->setGeometry(230, 10, 200, 120);
    // Style 1 is the header look. The first box never sets a style, so it shows the default one,
    // the classic frame.
    header->SetBoxStyle(1);
    header->SetTitle(QStringLiteral("Display"));
    header->SetFontBold(true);
    // The first colour is the one expected in the band under the title, the second the one
    // expected in the body. The two probes in this box tell them apart, so swapped arguments would
    // show up in both.
    header->SetBackgroundColors(QColor(46, 70, 110), QColor(33, 33, 33));
    header->SetBorderColor(QColor(118, 118, 118));
    header->SetTextColor(QColor(255, 255, 255));
    Shot shot {grabWidget(&page), {}};
    // The header box starts at (230, 10), so (420, 16) is 6 pixels below its top and 10 from its
    // right edge, in the band, while (330, 100) is half way across and far down in the body.
    shot.probes = {
        {QPoint(330, 100), QColor(33, 33, 33), QStringLiteral("header body")},
        {QPoint(420, 16), QColor(46, 70, 110), QStringLiteral("header band")},
        {QPoint(110, 90), QColor(0, 0, 0), QStringLiteral("classic inside")},
    };
    return shot;
});

const RegisterScene htmlHost("html_host", "The HTML view with a report", [] {
    // Declared first and so destroyed last: the directory and the report in it are removed only
    // after the view that loaded the file is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.html"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("<html><body><h2>Basic Text SR</h2><table border='1' cellpadding='3'>"
                   "<tr><th>Patient</th><td>DOE^JANE</td></tr><tr><th>Finding</th>"
                   "<td>No acute cardiopulmonary process.</td></tr></table></body></html>");
    // Closing writes out what QFile still holds in its buffer. It has to happen before Navigate(),
    // or the view could read an empty or partial page.
    file.close();
    QWidget host;
    host.resize(420, 200);
    CWebBrowserInternetExplorerActiveX view;
    // The rectangle is the whole host, so the grabbed picture holds nothing but the page.
    view.Create(&host, 1207, QRect(0, 0, 420, 200));
    view.Navigate(path);
    Shot shot {grabWidget(&host), {}};
    // Twenty pixels in from the right and bottom edges, away from the heading and the small table,
    // which start at the top left.
    shot.probes = {{QPoint(400, 180), QColor(255, 255, 255), QStringLiteral("page background")}};
    return shot;
});

const RegisterScene
    popupMenu("popup_menu", "A context menu: check, shortcut, separator, disabled, default, submenu", [] {
        // The submenu is filled before the main menu because AppendSubmenu() is handed the
        // finished list.
        MenuSpec measure;
        measure.AppendItem(15310, QStringLiteral("Distance")).AppendItem(15340, QStringLiteral("Angle"));
        MenuSpec spec;
        // In the texts, & marks the access key and the tab parts the label from the shortcut. The
        // two optional flags are the check and the enabled state, in that order: Paste passes
        // false, false to be unchecked and disabled, Show Annotations passes true to be checked.
        spec.AppendItem(15592, QStringLiteral("&Copy\tCtrl+C"))
            .AppendItem(15594, QStringLiteral("&Paste\tCtrl+V"), false, false)
            .AppendSeparator()
            .AppendItem(15612, QStringLiteral("Show Annotations"), true)
            .AppendItem(15613, QStringLiteral("Properties..."))
            .AppendSubmenu(QStringLiteral("Measurement"), measure);
        // The default item is named by its command number, not its position: 15613 is
        // Properties..., the entry after the checked one.
        spec.SetDefaultItem(15613);
        CMyPopupMenu menu;
        menu.Fill(spec);
        menu.PopupAt(QPoint(0, 0));
        Shot shot {grabWidget(&menu), {}};
        // Two rings of one pixel are checked at the left edge, x = 0 and x = 1. In the far corner
        // the last column is width - 1, so width - 2 and height - 2 lie on the inner ring. The
        // size is read while the menu is still open.
        shot.probes = {
            {QPoint(0, 10), QColor(118, 118, 118), QStringLiteral("outer border")},
            {QPoint(1, 10), QColor(43, 43, 43), QStringLiteral("inner border")},
            {QPoint(menu.width() - 2, menu.height() - 2), QColor(43, 43, 43), QStringLiteral("inner border corner")},
        };
        menu.close();
        return shot;
    });

const RegisterScene toolTip("tooltip", "A tooltip with a description under a separator", [] {
    CMyToolTipCtrl tip;
    tip.SetLabel(QStringLiteral("Window Level"));
    tip.SetDescription(QStringLiteral("Drag up and down for the level,\nleft and right for the width."));
    tip.SetParams({true, true, true});
    // The size is computed from the tip's content, so the label, the description and the flags are
    // all set before it is asked for.
    tip.resize(tip.ComputeSize());
    Shot shot {grabWidget(&tip), {}};
    // The last row is height - 1, so (2, height - 3) lies two pixels in from the left and bottom
    // edges: past the border line, and below the text.
    shot.probes = {
        {QPoint(0, 0), QColor(190, 190, 190), QStringLiteral("border")},
        {QPoint(2, tip.height() - 3), QColor(41, 41, 41), QStringLiteral("face")},
    };
    return shot;
});

} // namespace
