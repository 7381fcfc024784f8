// Scenes of the print format editors: the custom format dialog in order mode over six
// thumbnails, and the standard format dialog.

// Qt
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
// Local
#include "dialogs/editors/custom_layout_geometry.h"
#include "dialogs/editors/my_custom_layout_designer.h"
#include "dialogs/editors/my_custom_layout_edit_dlg.h"
#include "dialogs/editors/my_custom_layout_preview_panel.h"
#include "dialogs/editors/my_image_layout_edit_dlg.h"
#include "scene_registry.h"

using namespace gallery;

namespace gallery {
// Declared here and defined at the end of the file, outside the unnamed namespace, so that it has
// external linkage and other source files can call it.
int showCustomFormats();
}

namespace {

// A format of rows x columns whose listed blocks (row, column, rows, columns) are merged.
_CUSTOM_IMAGE_LAYOUT_INFO_ format(const char *alias, int rows, int columns,
                                   std::initializer_list<std::array<int, 4>> blocks)
{
    _CUSTOM_IMAGE_LAYOUT_INFO_ layout;
    layout.Alias = QString::fromLatin1(alias);
    layout.Rows = rows;
    layout.Columns = columns;
    // The cells are made for the current Rows and Columns, so both are set first; cellAt() below
    // depends on those cells.
    customlayout::Rebuild(layout);
    customlayout::RecalcLayout(layout, {0, 0, 100, 100}, false);
    for (const auto &b : blocks) {
        // Each block starts from an empty selection. Otherwise cells still selected from the block
        // before could be drawn into the next merge, as with the two blocks of a 4 x 4 format.
        customlayout::SelectBlock(layout, nullptr);
        // The last two numbers are counts, not end positions: {0, 2, 2, 1} selects rows 0 and 1 of
        // column 2.
        for (int r = b[0]; r < b[0] + b[2]; ++r)
            for (int c = b[1]; c < b[1] + b[3]; ++c)
                customlayout::cellAt(layout, r, c).Selected = 1;
        // A selection that cannot be merged is passed over without any report, and its cells stay
        // single.
        if (customlayout::CanMerge(layout))
            customlayout::Merge(layout);
    }
    return layout;
}

void click(QWidget *widget, QPoint at)
{
    // A whole left click, delivered synchronously to the widget, with the point in the widget's
    // own coordinates. The press lists the left button as held; the release names it as the button
    // that changed but lists none as held, which is how Qt reports a real click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QPoint centre(CMyCustomLayoutElement *element, int row, int column)
{
    // The midpoint between the cell's edges, in whole pixels, in the element's own coordinates as
    // click() expects them.
    const customlayout::Edges e = customlayout::edgesOf(customlayout::cellAt(*element, row, column));
    return QPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

// The dialog with six formats, a merged 3 x 3 in the designer and two of its four blocks
// ordered, the third thumbnail chosen.
void stage(CMyCustomLayoutEditDlg &dialog)
{
    CMyCustomLayoutEditDlg::Layouts sources;
    // The lists read row, column, rows, columns: {0, 0, 1, 2} joins the top row of the 2 x 2
    // format, leaving three blocks. Knees joins two opposite 2 x 2 corners of a 4 x 4 and so goes
    // from 16 cells to 10 blocks.
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("Chest PA", 2, 2, {{0, 0, 1, 2}})));
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("Hands", 2, 3, {{0, 2, 2, 1}})));
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("Spine", 3, 3, {{0, 0, 3, 1}})));
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("", 3, 2, {{1, 0, 2, 2}})));
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("Knees", 4, 4, {{0, 0, 2, 2}, {2, 2, 2, 2}})));
    sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(format("Feet", 2, 4, {{0, 0, 2, 2}})));
    dialog.SetSourceLayouts(sources);
    dialog.show();
    // Lets the pending show and layout events run, so that the designer and the thumbnails have
    // their real sizes before any cell centre is computed or clicked.
    QApplication::processEvents();
    // Index 1 stands for three in both boxes; the steps below use cells up to row 2 and column 2.
    // The grid has to be chosen first, since the cells selected next belong to it.
    dialog.RowsBox()->setCurrentIndex(1);
    dialog.ColumnsBox()->setCurrentIndex(1);
    CMyCustomLayoutDesigner *designer = dialog.Designer();
    // The cells are marked directly instead of being clicked, and OnMerge() then works on whatever
    // is marked. The first merge joins the 2 x 2 corner, the second the pair (1, 2) and (2, 2);
    // cells (0, 2), (2, 0) and (2, 1) stay single.
    for (const auto &[r, c] : {std::pair(0, 0), std::pair(0, 1), std::pair(1, 0), std::pair(1, 1)})
        customlayout::cellAt(*designer, r, c).Selected = 1;
    dialog.OnMerge();
    customlayout::cellAt(*designer, 1, 2).Selected = 1;
    customlayout::cellAt(*designer, 2, 2).Selected = 1;
    dialog.OnMerge();
    click(dialog.Panel()->GetElement(2), QPoint(5, 5));
    // Order mode is entered only after the merging is done. From here a click in the designer
    // gives a block its place in the order: the lower left cell comes first, then the merged
    // corner, so the order shown differs from reading order.
    dialog.OnOrder();
    click(designer, centre(designer, 2, 0));
    click(designer, centre(designer, 0, 0));
}

const RegisterScene customFormats("custom_format_dialog",
                                  "Custom formats: a merged 3 x 3 being ordered, six thumbnails, one chosen", [] {
                                      CMyCustomLayoutEditDlg dialog;
                                      stage(dialog);
                                      Shot shot {grabWidget(&dialog), {}};
                                      // The image is of the whole dialog, so a point inside a
                                      // child must be mapped to the dialog's coordinates before it
                                      // can be probed. Each point is a pixel or two in from the
                                      // child's corner.
                                      const QPoint designer = dialog.Designer()->mapTo(&dialog, QPoint(1, 1));
                                      const QPoint panel = dialog.Panel()->mapTo(&dialog, QPoint(2, 2));
                                      shot.probes = {
                                          {designer, QColor(51, 153, 255), QStringLiteral("designer frame in order mode"), 40},
                                          {panel, QColor(0, 0, 0), QStringLiteral("black panel")},
                                      };
                                      dialog.close();
                                      return shot;
                                  });

const RegisterScene standardFormats("standard_format_dialog", "Standard formats: the ten formats a new print page starts with", [] {
    CMyImageLayoutEditDlg dialog;
    dialog.SetTitle(QStringLiteral("Image Display Format"));
    CMyImageLayoutEditDlg::Formats formats;
    // These pairs are columns first, then rows, the reverse of format() above: (2, 1) is two
    // columns in one row. The casts to short are needed because braces do not accept a narrowing
    // int.
    for (const auto &[c, r] : {std::pair(1, 1), std::pair(2, 1), std::pair(1, 2), std::pair(2, 2), std::pair(3, 2),
                               std::pair(2, 3), std::pair(3, 3), std::pair(3, 4), std::pair(4, 3), std::pair(4, 4)})
        formats.push_back({short(c), short(r)});
    dialog.SetLayouts(formats);
    dialog.SetMinCount(3);
    dialog.SetMaxCount(30);
    dialog.show();
    QApplication::processEvents();
    Shot shot {grabWidget(&dialog), {}};
    shot.probes = {{QPoint(dialog.width() / 2, dialog.height() - 4), QColor(51, 51, 51), QStringLiteral("grey body")}};
    dialog.close();
    return shot;
});

} // namespace

namespace gallery {

// The custom format dialog staged as in its scene, to try by hand.
int showCustomFormats()
{
    CMyCustomLayoutEditDlg dialog;
    stage(dialog);
    // The dialog is staged exactly as for the picture, then runs until the user closes it. The
    // result of DoModal() is handed to the caller.
    return dialog.DoModal();
}

} // namespace gallery
