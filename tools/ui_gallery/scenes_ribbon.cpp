// Scenes of the ribbon: a table ribbon wide, narrow, minimised and with key tips, and a status
// bar with a running progress bar and a slider. `--show ribbon` opens the same ribbon live.

// Qt
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
// Local
#include "app/frame_params.h"
#include "platform/command_target.h"
#include "scene_registry.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/ribbon/ribbon_table.h"

using namespace gallery;

namespace {

// A viewer frame standing in for the real one: ribbon on top, status bar at the bottom.
class GalleryFrame : public QWidget, public RibbonHost, public platform::CommandTarget {
public:
    // The layout stacks three children from top to bottom: ribbon, black view, status bar. The
    // frame is the ribbon's host and the status bar's command target as well as their parent
    // widget, so commands and state queries come back to onCommand and updateCommand below.
    GalleryFrame()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new CMyRibbonBar(this, false, this);
        layout->addWidget(bar);
        auto *view = new QWidget(this);
        view->setAutoFillBackground(true);
        QPalette p = view->palette();
        p.setColor(QPalette::Window, Qt::black);
        view->setPalette(p);
        // The stretch factor of 1 gives the view the height that the ribbon and the 26-pixel
        // status bar leave over, so a minimised ribbon makes the view taller and the status bar
        // stays at the bottom.
        layout->addWidget(view, 1);
        status = new CMyRibbonStatusBar(this);
        status->SetCommandTarget(this);
        status->setFixedHeight(26);
        layout->addWidget(status);
        // The list names each element of the array by hand, so an array made longer needs its new
        // elements added here. The values are in place before makeFrame builds the ribbon from the
        // table.
        for (_TOOLBAR_PARAM_ *t : {&toolbars[0], &toolbars[1], &toolbars[2]})
            t->Word = 1;
    }
    FrameKind RibbonFrameKind() const override { return FrameKind::Viewer; }
    platform::CommandTarget *RibbonCommandTarget() override { return this; }
    // The enum value is used as the index without a check, so it must lie between 0 and 2. The
    // pointer leads into the frame itself and is valid only as long as the frame lives.
    _TOOLBAR_PARAM_ *RibbonToolbarConfig(ToolbarConfig which) override { return &toolbars[which]; }
    // No real command runs: the id appears in the status bar, which makes a click visible in the
    // live ribbon. Id 0 clears the text, and each id counts as handled.
    bool onCommand(int id) override
    {
        status->SetInformation(id ? QStringLiteral("Command %1").arg(id) : QString());
        return true;
    }
    // The states are fixed by id so that the pictures show them: 14870 (Locked) is disabled, 14810
    // (Pan) and 14830 (Show Info) are checked. These ids must stay the same as in table().
    bool updateCommand(int id, platform::CommandState &state) override
    {
        state.enabled = id != 14870;
        state.checked = id == 14830 || id == 14810;
        return true;
    }
    // Both widgets are children of the frame through its layout, so Qt deletes them with it;
    // nothing else may delete them.
    CMyRibbonBar *bar = nullptr;
    CMyRibbonStatusBar *status = nullptr;
    _TOOLBAR_PARAM_ toolbars[3];
};

// Draws eight coloured tiles into two strips, with the same index having the same colour in both.
// Tile 3, for example, has hue 135 and starts at x = 50 in the small strip and x = 100 in the
// large one.
RibbonImageStrips images()
{
    RibbonImageStrips s;
    s.small = QImage(16 * 8, 16, QImage::Format_ARGB32);
    s.large = QImage(32 * 8, 32, QImage::Format_ARGB32);
    // A QImage made from a size holds undefined pixels, so both strips are cleared before the
    // tiles are painted; otherwise the gaps around the tiles would show garbage.
    s.small.fill(Qt::transparent);
    s.large.fill(Qt::transparent);
    for (int i = 0; i < 8; ++i) {
        const QColor c = QColor::fromHsv(i * 45, 150, 235);
        QPainter sp(&s.small);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setBrush(c);
        sp.setPen(Qt::NoPen);
        sp.drawRoundedRect(QRectF(i * 16 + 2, 2, 12, 12), 3, 3);
        QPainter lp(&s.large);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setBrush(c);
        lp.setPen(Qt::NoPen);
        lp.drawRoundedRect(QRectF(i * 32 + 4, 4, 24, 24), 6, 6);
    }
    return s;
}

// The order of the rows carries the structure: a category is followed by its panels, and a panel
// by its elements. The part of a text after the line break is its key tip, such as the V that the
// key-tip scene presses. Several ids are repeated in updateCommand and makeFrame, so a change here
// must be made there too.
std::vector<RibbonTableRow> table()
{
    using K = RibbonTableRow::Kind;
    MenuSpec presets;
    presets.AppendItem(14761, QStringLiteral("Lung")).AppendItem(14762, QStringLiteral("Bone"));
    return {
        {K::Category, 10850, QStringLiteral("Viewer\nV")},
        {K::Panel, 0, QStringLiteral("Tools\nZT")},
        {K::Large, 14800, QStringLiteral("Zoom\nZ"), 0, 0, QStringLiteral("Zoom"), QStringLiteral("Zoom the image")},
        {K::Large, 14810, QStringLiteral("Pan\nN"), 1, 1},
        {K::Split, 14760, QStringLiteral("Window Level\nW"), 2, 2, {}, {}, 0, presets},
        {K::Large, 14870, QStringLiteral("Locked\nL"), 7, 7},
        {K::Panel, 0, QStringLiteral("Image\nZI")},
        {K::Small, 14820, QStringLiteral("Flip\nF"), 3},
        {K::Small, 14821, QStringLiteral("Rotate\nR"), 4},
        {K::Check, 14830, QStringLiteral("Show Info\nI")},
        {K::Separator, 0},
        {K::Combo, 14840, QStringLiteral("Layout\nY"), -1, -1, {}, {}, 70, {}, {"1x1", "1x2", "2x2", "3x3"}},
        {K::Text, 14841, QStringLiteral("Cells")},
        {K::Panel, 0, QStringLiteral("Study\nZS")},
        {K::Slider, 14850, QStringLiteral("Zoom level\nS"), -1, -1, {}, {}, 110},
        {K::DateTime, 14860, QStringLiteral("Date\nD"), -1, -1, {}, {}, 130},
        {K::Category, 10860, QStringLiteral("Print\nP")},
        {K::Panel, 0, QStringLiteral("Film\nZF")},
        {K::Large, 16000, QStringLiteral("Print\nR"), 4, 4},
        {K::Small, 16010, QStringLiteral("Setup\nU"), 5},
    };
}

// Builds the filled frame that the scenes and the live window share. The content goes in first,
// then the frame is shown and laid out, and the command states are fetched last, when the elements
// exist.
std::unique_ptr<GalleryFrame> makeFrame(int width)
{
    auto frame = std::make_unique<GalleryFrame>();
    const std::vector<RibbonTableRow> rows = table();
    BuildRibbonFromTable(*frame->bar, rows, images());
    frame->bar->GetApplicationButton().SetText(QStringLiteral("File\nF"));
    frame->bar->SetAccessList(1, {14800, 14810, 0, 14850});
    frame->bar->ApplyQuickAccessListForKey(10850);
    // A missing id or an element of another type gives null here, and the selection is then
    // skipped.
    if (auto *combo = dynamic_cast<CMyRibbonComboBox *>(frame->bar->FindByID(14840)))
        combo->SelectItem(2);
    frame->status->AddElement(std::make_unique<CMyRibbonStatusBarPane>(10500, QStringLiteral("Ready"), true));
    // The slider is set up completely before it is moved into the status bar, because the local
    // pointer is empty afterwards.
    auto slider = std::make_unique<CMyRibbonSlider>(10510, 120);
    slider->SetZoomButtons();
    slider->SetPos(40);
    frame->status->AddExtendedElement(std::move(slider));
    frame->resize(width, 260);
    frame->show();
    QApplication::processEvents();
    // The pending show and resize events have been handled by now, so the layout is worked out for
    // the real width.
    frame->bar->ForceRecalcLayout();
    frame->bar->UpdateCommandStates();
    return frame;
}

// The optional step changes the finished frame before the picture is taken. The frame dies on
// return, so the shot keeps only the image and its probe points.
Shot ribbonShot(int width, const std::function<void(GalleryFrame &)> &prepare = {})
{
    std::unique_ptr<GalleryFrame> frame = makeFrame(width);
    if (prepare)
        prepare(*frame);
    QApplication::processEvents();
    Shot shot {grabWidget(frame.get()), {}};
    // The probe sits at the right edge, at x = 997 for a width of 1000. A minimised ribbon has an
    // empty category rectangle, so the point moves to y = 2 in the tab row and expects the darker
    // colour.
    shot.probes.push_back({QPoint(width - 3, frame->bar->CategoryRect().isEmpty() ? 2
                                                                                  : frame->bar->CategoryRect().top() + 3),
                           frame->bar->CategoryRect().isEmpty() ? QColor(33, 33, 33) : QColor(51, 51, 51),
                           QStringLiteral("category face (or tab row when minimised)")});
    shot.probes.push_back({QPoint(width - 3, frame->height() - 3), QColor(33, 33, 33), QStringLiteral("status bar")});
    return shot;
}

// The widgets are created inside the lambda because this object is constructed during static
// initialisation, before a QApplication can be relied on.
const RegisterScene wide("ribbon_wide", "The table ribbon at 1000 pixels: every panel open",
                         [] { return ribbonShot(1000); });
const RegisterScene narrow("ribbon_narrow", "The table ribbon at 420 pixels: panels reduced and collapsed from the right",
                           [] { return ribbonShot(420); });
const RegisterScene minimised("ribbon_minimised", "The table ribbon minimised, the toolbar below it",
                              [] {
                                  return ribbonShot(800, [](GalleryFrame &f) {
                                      f.bar->SetQuickAccessToolbarOnTop(false);
                                      f.bar->SetMinimized(true);
                                  });
                              });
const RegisterScene keyTips("ribbon_key_tips", "Key tips: Alt, then V shows the tips of the Viewer tab's elements",
                            [] {
                                return ribbonShot(1000, [](GalleryFrame &f) {
                                    // This call takes the place of the Alt key; the next one
                                    // passes V as both key code and text, to go from the tabs to
                                    // the Viewer tab's elements.
                                    f.bar->ShowKeyTips();
                                    f.bar->ProcessKeyTipKey(Qt::Key_V, QStringLiteral("V"));
                                });
                            });
const RegisterScene statusBar("status_bar_progress", "Status bar with a running load (progress at 60 %, Stop) and a slider",
                              [] {
                                  auto frame = makeFrame(700);
                                  auto progress = std::make_unique<CMyRibbonProgressBar>(10502, 250, 22);
                                  // Position 6 in a range of 0 to 10 gives the 60 % of the
                                  // description.
                                  progress->SetRange(0, 10);
                                  progress->SetPos(6, false);
                                  frame->status->AddDynamicElement(std::move(progress));
                                  frame->status->AddDynamicElement(
                                      std::make_unique<CMyRibbonStatusBarPane>(10503, QStringLiteral("Stop")));
                                  // The two elements were added after makeFrame had laid
                                  // everything out, so the bar needs a new layout before it is
                                  // grabbed.
                                  frame->status->RecalcLayout();
                                  QApplication::processEvents();
                                  QImage image = grabWidget(frame->status);
                                  // Only the status bar is grabbed, so the probe counts from its
                                  // own corner and not from the frame's.
                                  return Shot {image, {{QPoint(image.width() - 3, 2), QColor(33, 33, 33),
                                                        QStringLiteral("status bar face")}}};
                              });

} // namespace

namespace gallery {

// Opens the table ribbon and its status bar for a person to try; returns when it is closed.
int showRibbon()
{
    std::unique_ptr<GalleryFrame> frame = makeFrame(1000);
    frame->setWindowTitle(QStringLiteral("Ribbon"));
    // The unique_ptr owns the frame. If closing the window deleted it too, it would be destroyed
    // twice.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return QApplication::exec();
}

} // namespace gallery
