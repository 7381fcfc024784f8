/*
 * Lists the series windows of a study window and lets the user hide or show them. Attach binds the
 * study window; rebuild makes one row per series window, so row i, series window i and hidden flag
 * i of the layout status share an index. Clicks and the two buttons change those flags, and
 * applyToViewer then lays out the study window and its live thumbnail counterpart. The study
 * window may vanish at any time, so the methods fetch it from m_viewer anew and check it for null.
 */
#include "view/layout/my_series_list_dlg.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
// Local
#include "anno/core/my_result_panel_ctrl.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/color_ref.h"
#include "ui/my_flat_color_button.h"
#include "view/cell/cell_text_style.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"

namespace {

// Walks from window to series to record; a null on the way gives an empty text, which the row
// shows as "..." and ContentSize measures as no width.
QString descriptionOf(const CUISeriesBase *window)
{
    const CSeries *series = window ? window->GetSeries() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = series ? series->GetAttributeInfo() : nullptr;
    return record ? record->seriesDescription : QString();
}

// Packs red into the lowest byte and blue into the third: red 0x11, green 0x22, blue 0x33 become
// 0x332211.
int colorRefOf(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

CMySeriesListDlg::CMySeriesListDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    setWindowTitle(QStringLiteral("Series List"));
    m_panel = new CMyResultPanelCtrl(this);
    m_panel->Create(body(), 0);
    m_panel->show();
    m_panel->Colors().OnBackground = 0x404040;
    connect(m_panel, &CMyResultPanelCtrl::elementClicked, this,
            [this](CMyResultElement *element, unsigned) { OnElementClicked(element); });
    m_hideAll = new CMyFlatColorButton(this);
    m_hideAll->CreateButton(body(), kHideAllId, QStringLiteral("Hide All"));
    m_showAll = new CMyFlatColorButton(this);
    m_showAll->CreateButton(body(), kShowAllId, QStringLiteral("Show All"));
    for (CMyFlatColorButton *button : {m_hideAll, m_showAll}) {
        button->SetFaceColor(QColor(0, 0, 0));
        button->SetHotFaceColor(QColor(0x18, 0x18, 0x18));
        button->SetBorderColor(QColor(0x18, 0x18, 0x18));
        button->SetTextColor(Qt::white);
        button->show();
    }
    connect(m_hideAll, &QPushButton::clicked, this, [this] { OnCommand(kHideAllId); });
    connect(m_showAll, &QPushButton::clicked, this, [this] { OnCommand(kShowAllId); });
    // A starting size for the empty list; rebuild and showEvent replace it with ContentSize.
    resize(200, 200);
    layoutControls();
}

CMySeriesListDlg::~CMySeriesListDlg()
{
    // The rows go before the panel so that nothing reads a series list that is being cleared.
    m_seriesList.clear();
    if (m_panel)
        m_panel->RemoveAllElements();
}

// Changes the row height alone. The dialog takes its new size from ContentSize at the next rebuild
// or show.
void CMySeriesListDlg::SetFontSizeRatio(float ratio)
{
    m_panel->SetElementSize(CMyResultPanelCtrl::ElementSizeForRatio(ratio));
}

// A null study window leaves the present binding and rows alone.
void CMySeriesListDlg::Attach(CUIStudyBase *viewer)
{
    if (!viewer)
        return;
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer->GetLayoutStatus();
    if (m_viewer == viewer) {
        if (!layout)
            return;
        // Rows, hidden flags and series windows must agree in number before the rows are kept.
        // Five rows and five flags against six windows lead to a rebuild.
        if (m_panel->GetElementCount() == layout->m_nCount && layout->m_nCount == int(viewer->GetSeriesCells().size())) {
            refreshStates();
            return;
        }
    }
    m_viewer = viewer;
    m_seriesSortOrder = viewer->GetDisplayStatus().m_nSeriesSortOrder;
    // The texts are set again at each binding or rebuild, because their translation comes from the
    // study window.
    setWindowTitle(viewer->TranslateText(QStringLiteral("Series List")));
    m_hideAll->setText(viewer->TranslateText(QStringLiteral("Hide All")));
    m_showAll->setText(viewer->TranslateText(QStringLiteral("Show All")));
    rebuild();
}

// The old rows are dropped before the layout is checked, so a study window without a layout status
// leaves an empty list.
void CMySeriesListDlg::rebuild()
{
    ++m_rebuilds;
    m_seriesList.clear();
    m_panel->RemoveAllElements();
    CUIStudyBase *viewer = m_viewer.data();
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer ? viewer->GetLayoutStatus() : nullptr;
    if (!layout)
        return;
    if (const _STYLE_INFO_ *style = viewer->GetStyleInfo())
        m_panel->Colors().DragBackground = colorRefOf(GetStyleTextColor(style, kCellKindViewer));
    const std::vector<CUISeriesBase *> &windows = viewer->GetSeriesCells();
    for (size_t i = 0; i < windows.size(); ++i) {
        CMyResultElement *row = m_panel->AddElement();
        row->SetToggleMode(true);
        row->SetOn(layout->IsHidden(int(i)) == 0);
        const QString description = descriptionOf(windows[i]);
        const QString number = QStringLiteral("%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'));
        row->SetText(description.isEmpty() ? QStringLiteral("[%1] ...").arg(number)
                                           : QStringLiteral("[%1] %2").arg(number, description));
        // The window's address is stored as a plain number. OnElementClicked compares it with the
        // present windows and does not follow it, so a row whose window has left the list finds no
        // match.
        row->SetData(QVariant::fromValue(quintptr(windows[i])));
        m_seriesList.emplace_back(windows[i]);
    }
    m_statusCopy = viewer->GetDisplayStatus();
    // The size depends on the rows just added. The controls are then placed explicitly, since an
    // unchanged size brings no resize event.
    resize(ContentSize());
    layoutControls();
}

void CMySeriesListDlg::refreshStates()
{
    CUIStudyBase *viewer = m_viewer.data();
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer ? viewer->GetLayoutStatus() : nullptr;
    // Without a row for each flag the indices would not match, so the rows stay as they are.
    if (!layout || m_panel->GetElementCount() != layout->m_nCount)
        return;
    for (int i = 0; i < m_panel->GetElementCount(); ++i)
        m_panel->GetElement(i)->SetOn(layout->IsHidden(i) == 0);
    m_statusCopy = viewer->GetDisplayStatus();
}

void CMySeriesListDlg::applyToViewer()
{
    CUIStudyBase *viewer = m_viewer.data();
    if (!viewer)
        return;
    viewer->UpdateToolbarTexts();
    viewer->Relayout();
    if (CStudy *study = viewer->GetStudy()) {
        // The study's thumbnail view is laid out again too, provided it is a CUIStudyBase and
        // still live, so that both views follow the change.
        if (auto *thumb = dynamic_cast<CUIStudyBase *>(study->GetStudyViewerThumb()); thumb && thumb->IsLive())
            thumb->Relayout();
    }
    // Taken last, so the copy holds the status as the relayout left it.
    m_statusCopy = viewer->GetDisplayStatus();
}

int CMySeriesListDlg::OnElementClicked(CMyResultElement *element)
{
    CUIStudyBase *viewer = m_viewer.data();
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer ? viewer->GetLayoutStatus() : nullptr;
    if (!element || !layout)
        return 0;
    const std::vector<CUISeriesBase *> &windows = viewer->GetSeriesCells();
    const quintptr data = element->GetData().value<quintptr>();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [data](const CUISeriesBase *w) { return quintptr(w) == data; });
    if (found == windows.end())
        return 0;
    // The window's position is the index of its flag: switching off the row of the third window
    // calls SetHidden(2, 1).
    layout->SetHidden(int(found - windows.begin()), element->IsOn() ? 0 : 1);
    applyToViewer();
    return 1;
}

// Sets each flag of the layout, then lays out once instead of once per series, and brings the rows
// into line at the end. Without a layout status neither flags nor rows change.
void CMySeriesListDlg::setAllHidden(bool hidden)
{
    CUIStudyBase *viewer = m_viewer.data();
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = viewer ? viewer->GetLayoutStatus() : nullptr;
    if (!layout)
        return;
    for (int i = 0; i < layout->m_nCount; ++i)
        layout->SetHidden(i, hidden ? 1 : 0);
    applyToViewer();
    if (hidden)
        m_panel->HideAllElements();
    else
        m_panel->ShowAllElements();
}

void CMySeriesListDlg::HideAllSeries()
{
    setAllHidden(true);
}

void CMySeriesListDlg::ShowAllSeries()
{
    setAllHidden(false);
}

// Other ids are ignored, yet the answer is true for them too.
bool CMySeriesListDlg::OnCommand(int id)
{
    if (id == kHideAllId)
        HideAllSeries();
    else if (id == kShowAllId)
        ShowAllSeries();
    return true;
}

QSize CMySeriesListDlg::ContentSize() const
{
    const platform::Rect body = BodyRect();
    // The body's left offset serves as the border width, cut off at zero.
    const int margin = std::max(0, body.left);
    const int caption = GetCaptionHeight();
    const int rows = m_panel->GetElementCount();
    // Four rows of 20 with a caption of 30 and a margin of 2 give 80 + 30 + 6 + 45 = 161.
    const int height = rows * m_panel->GetElementSize() + caption + 3 * margin + 45;
    int widest = 0;
    if (const CUIStudyBase *viewer = m_viewer.data()) {
        const QFontMetrics metrics(QApplication::font());
        for (const CUISeriesBase *window : viewer->GetSeriesCells())
            widest = std::max(widest, metrics.horizontalAdvance(descriptionOf(window)));
    }
    // A widest description of 300 pixels asks for a width of 450; kMinimumWidth holds for short
    // descriptions and for a list without a study window.
    const int width = std::max(kMinimumWidth, int(1.5 * widest));
    return QSize(width, height);
}

void CMySeriesListDlg::layoutControls()
{
    // Body coordinates: the caption and the border are outside the body already.
    QWidget *area = body();
    const int m = std::max(1, BodyRect().left);
    const int w = area->width();
    const int h = area->height();
    const int rows = m_panel->GetElementCount();
    m_panel->setGeometry(0, 0, w, rows * m_panel->GetElementSize() + 10);
    // With w 200 and m 2 each button is 99 wide and the second starts at 101, ending at the body's
    // edge.
    const int buttonWidth = std::max(0, (w - m) / 2);
    m_hideAll->setGeometry(0, h - 30, buttonWidth, 30);
    m_showAll->setGeometry(buttonWidth + m, h - 30, buttonWidth, 30);
}

void CMySeriesListDlg::resizeEvent(QResizeEvent *event)
{
    CMyFlatDialog::resizeEvent(event);
    layoutControls();
}

void CMySeriesListDlg::showEvent(QShowEvent *event)
{
    CMyFlatDialog::showEvent(event);
    // Row height or descriptions may have changed while the list was hidden, so it is measured
    // again at each show.
    resize(ContentSize());
    layoutControls();
}

void CMySeriesListDlg::keyPressEvent(QKeyEvent *event)
{
    // These keys are consumed here, because a Qt dialog would press its default button on Return
    // or Enter and reject itself on Escape.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        CMyFlatDialog::keyPressEvent(event);
    }
}

// Hiding instead of calling the base keeps the rows and the binding for the next Attach, and no
// finished or rejected signal is sent.
void CMySeriesListDlg::reject()
{
    hide();
}
