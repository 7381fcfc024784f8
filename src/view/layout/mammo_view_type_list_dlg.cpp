/*
 * Lists the view types found among a study window's layout cells and lets the user hide or show
 * each group. ShowForStudy binds the window and either rebuilds the rows or refreshes their
 * states. A click or a button writes the hidden flags straight into the window's own mammography
 * layout status, and applyToStudy then makes the window lay itself out again. Row i and
 * m_viewTypes[i] belong together, so both are filled and cleared in step.
 */
#include "view/layout/mammo_view_type_list_dlg.h"

// Qt
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPalette>
// std
#include <algorithm>
// Local
#include "anno/core/my_result_panel_ctrl.h"
#include "model/instance.h"
#include "ui/my_flat_color_button.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/mammo_view_codes.h"
#include "view/layout/ui_study_viewer.h"

namespace {

constexpr int kPanelId = 1000;
constexpr int kButtonHeight = 30;
constexpr int kMargin = 4;

} // namespace

CMyMammoViewTypeListDlg::CMyMammoViewTypeListDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    // The caption names what the rows are: view types, not series.
    const auto text = [parent](const char *s) {
        auto *viewer = qobject_cast<CUIStudyViewer *>(parent);
        return viewer ? viewer->FormatCellText(QString::fromLatin1(s)) : QString::fromLatin1(s);
    };
    setWindowTitle(text("View Type List"));
    setWindowFlag(Qt::Tool, true);
    m_panel = new CMyResultPanelCtrl();
    m_panel->Create(body(), kPanelId);
    m_panel->show();
    m_hideAll = new CMyFlatColorButton();
    m_showAll = new CMyFlatColorButton();
    m_hideAll->CreateButton(body(), kHideAll, text("Hide All"));
    m_showAll->CreateButton(body(), kShowAll, text("Show All"));
    for (CMyFlatColorButton *button : {m_hideAll, m_showAll}) {
        button->SetFaceColor(QColor(0, 0, 0));
        button->SetHotFaceColor(QColor(0x18, 0x18, 0x18));
        button->SetBorderColor(QColor(0x18, 0x18, 0x18));
        button->SetTextColor(Qt::white);
    }
    connect(m_hideAll, &QPushButton::clicked, this, [this] { OnCommand(kHideAll); });
    connect(m_showAll, &QPushButton::clicked, this, [this] { OnCommand(kShowAll); });
    connect(m_panel, &CMyResultPanelCtrl::elementClicked, this,
            [this](CMyResultElement *element, unsigned) { OnElementClicked(element); });
}

CMyMammoViewTypeListDlg::~CMyMammoViewTypeListDlg() = default;

void CMyMammoViewTypeListDlg::ShowForStudy(CUIStudyViewer *viewer)
{
    if (!viewer)
        return;
    // The rows are kept while the window is the same and their number equals the number of view
    // groups, so showing the list again costs no rebuild.
    if (m_viewer == viewer && m_panel->GetElementCount() == viewer->GetDisplayStatus().m_mammoLayout.m_nViewCount) {
        refreshStates();
        return;
    }
    m_viewer = viewer;
    rebuild();
}

// The old rows go first, even when the study window has gone, so an unbound list ends up empty.
void CMyMammoViewTypeListDlg::rebuild()
{
    m_viewTypes.clear();
    m_panel->RemoveAllElements();
    if (!m_viewer)
        return;
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_viewer->GetDisplayStatus().m_mammoLayout;
    const std::vector<CUIInstanceBase *> &cells = m_viewer->GetLayoutCells();
    for (size_t b = 0; b < cells.size(); ++b) {
        const CUIInstanceBase *cell = cells[b];
        if (!cell || !cell->GetInstance())
            continue;
        const int view = m_viewer->GetMammoViewIndex(cell->GetInstance());
        // The first cell of a view type makes its row and later ones are skipped. The bracketed
        // number is the cell's position, not the row's: cells CC, CC, MLO give "[01] CC" and "[03]
        // MLO".
        if (std::find(m_viewTypes.begin(), m_viewTypes.end(), view) != m_viewTypes.end())
            continue;
        CMyResultElement *element = m_panel->AddElement();
        element->SetToggleMode(true);
        element->SetOn(layout.IsViewHidden(layout.IndexOfViewType(view)) == 0);
        const QString name = GetMammoViewName(view);
        element->SetText(name.isEmpty() ? QStringLiteral("[%1] ...").arg(b + 1, 2, 10, QLatin1Char('0'))
                                        : QStringLiteral("[%1] %2").arg(b + 1, 2, 10, QLatin1Char('0')).arg(name));
        element->SetData(view);
        m_viewTypes.push_back(view);
    }
    layoutControls();
}

// Copies the hidden flags onto the existing rows; when the number of groups no longer matches, the
// rows are left as they are until a rebuild.
void CMyMammoViewTypeListDlg::refreshStates()
{
    if (!m_viewer)
        return;
    const _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_viewer->GetDisplayStatus().m_mammoLayout;
    if (m_panel->GetElementCount() != layout.m_nViewCount)
        return;
    for (int i = 0; i < m_panel->GetElementCount(); ++i) {
        CMyResultElement *element = m_panel->GetElement(i);
        element->SetOn(layout.IsViewHidden(layout.IndexOfViewType(ViewTypeOf(element))) == 0);
    }
}

// Finds the row by its address and returns the view type at the same index; a null element ends
// the loop at once and gives 0.
int CMyMammoViewTypeListDlg::ViewTypeOf(const CMyResultElement *element) const
{
    for (int i = 0; element && i < m_panel->GetElementCount() && size_t(i) < m_viewTypes.size(); ++i) {
        if (m_panel->GetElement(i) == element)
            return m_viewTypes[size_t(i)];
    }
    return 0;
}

void CMyMammoViewTypeListDlg::applyToStudy()
{
    if (!m_viewer)
        return;
    m_viewer->UpdateToolbarTexts();
    m_viewer->Relayout();
}

int CMyMammoViewTypeListDlg::OnElementClicked(CMyResultElement *element)
{
    if (!element || !m_viewer)
        return 0;
    const int view = ViewTypeOf(element);
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_viewer->GetDisplayStatus().m_mammoLayout;
    const int group = layout.IndexOfViewType(view);
    // A view type without a group, or a group beyond the flags, changes nothing and causes no new
    // layout.
    if (group < 0 || size_t(group) >= layout.m_pViewHidden.size())
        return 0;
    // The row's own state is the source here: on clears the group's flag, off sets it.
    layout.m_pViewHidden[size_t(group)] = element->IsOn() ? 0 : 1;
    applyToStudy();
    return 1;
}

bool CMyMammoViewTypeListDlg::OnCommand(int id)
{
    if ((id != kHideAll && id != kShowAll) || !m_viewer)
        return true;
    const int hidden = id == kHideAll ? 1 : 0;
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ &layout = m_viewer->GetDisplayStatus().m_mammoLayout;
    // All flags are written before the single relayout, and the panel's rows follow afterwards.
    std::fill(layout.m_pViewHidden.begin(), layout.m_pViewHidden.end(), hidden);
    applyToStudy();
    if (hidden)
        m_panel->HideAllElements();
    else
        m_panel->ShowAllElements();
    return true;
}

void CMyMammoViewTypeListDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape would end the dialog; the list stays until its close button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CMyFlatDialog::keyPressEvent(event);
}

// The window is fitted to its rows at each show; rows rebuilt while it is open are laid out within
// the present size.
void CMyMammoViewTypeListDlg::showEvent(QShowEvent *event)
{
    CMyFlatDialog::showEvent(event);
    sizeToRows();
}

void CMyMammoViewTypeListDlg::resizeEvent(QResizeEvent *event)
{
    CMyFlatDialog::resizeEvent(event);
    layoutControls();
}

// The names are measured without their "[01] " prefix, which has to fit in the extra half. A
// widest name of 80 pixels gives 120 and is raised to 150; one of 120 gives 180. With a caption of
// 30 and four rows of 20 the height is 30 + 12 + 80 + 45 = 167.
void CMyMammoViewTypeListDlg::sizeToRows()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int view : m_viewTypes)
        widest = std::max(widest, metrics.horizontalAdvance(GetMammoViewName(view)));
    int width = int(widest * 1.5);
    if (width <= 150)
        width = 150;
    const int rows = m_panel->GetElementCount() * m_panel->GetElementSize();
    const int height = GetCaptionHeight() + 3 * kMargin + rows + 45;
    resize(width, height);
    // Qt sends no resize event when the size stays the same, so the controls are placed here as
    // well.
    layoutControls();
}

void CMyMammoViewTypeListDlg::layoutControls()
{
    const QRect area = body()->rect();
    const int w = area.width();
    const int rows = m_panel->GetElementCount() * m_panel->GetElementSize() + 10;
    // The panel stops above the buttons: in a body 200 high it gets at most 200 - 30 - 4 = 166,
    // and never a negative height.
    m_panel->setGeometry(0, 0, w, std::max(0, std::min(rows, area.height() - kButtonHeight - kMargin)));
    // With a body 150 wide each button gets 73 pixels and the second starts at 77.
    const int buttonWidth = std::max(0, (w - kMargin) / 2);
    const int top = area.height() - kButtonHeight;
    m_hideAll->setGeometry(0, top, buttonWidth, kButtonHeight);
    m_showAll->setGeometry(buttonWidth + kMargin, top, buttonWidth, kButtonHeight);
}
