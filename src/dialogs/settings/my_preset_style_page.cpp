/*
 * Builds the style settings page on first show and routes each edit into the records the page
 * holds. Every grid reports through one signal, tagged with the grid's id, to OnPropertyChanged,
 * which picks the handler for that grid and raises the changed flag when the handler accepts the
 * row. The group builders read the font names, the size limits and the records, so those must be
 * ready before the first builder runs. The kept-tools list takes a path of its own: the event
 * filter catches a double-click, the row's mark flips, and the list of kept tools is rebuilt from
 * the marks.
 */
#include "dialogs/settings/my_preset_style_page.h"

// Qt
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
// Local
#include "anno/basic/anno_rect.h"
#include "app/process_objects.h"
#include "app/utilities.h"
#include "ui/preset_page_grid.h"
#include "dialogs/settings/preset_page_host.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

namespace {

// Holds the one enumerator shared by every page. The static is made on the first call, so it can
// be set before any page exists, and the reference lets SetFontEnumerator replace it in place.
std::function<bool(QStringList *)> &fontEnumerator()
{
    static std::function<bool(QStringList *)> enumerate;
    return enumerate;
}

// The tools of the kept-tools list, in the order the list shows them. The position after
// "Horizontal Line" shows "Vertical Line"; no id stands twice, so no tool can enter the kept
// list twice.
constexpr int kKeptToolSequence[] = {
    300, 301, 350, 351, 352, 353, 356, 6,   8,   9,   0,   1,   10,  100, 101, 102, 253, 3,
    401, 402, 403, 404, 405, 2,   11,  500, 501, 502, 504, 503, 505, 607, 600, 609, 601, 400,
    602, 608, 603, 605, 606, 901, 902, 701, 703, 700, 707, 702, 705, 706, 708, 800, 802, 801,
    803, 804, 805, 806, 950, 210, 211, 214, 212, 213, 201, 200, 250, 251, 252};

} // namespace

CMyPresetStylePage::CMyPresetStylePage(QWidget *parent, PresetPageHost *host)
    : CMyPropertyPage(388, 0, parent)
    , m_host(host)
{
    // These limits bound each font size row that the builders make from them, so they must be set
    // before OnInitDialog runs.
    m_nMinFontSize = 6;
    m_nMaxFontSize = 32;
    m_style.Reset();
    m_annoDefaults.Reset();
    m_bLargeToolbar = m_bLargeQuickAccessToolbar = m_bLargeRibbonIcon = m_bTooltips = false;
}

CMyPresetStylePage::~CMyPresetStylePage() = default;

// Read in OnInitDialog, so a page already built keeps the names it gathered; set it before the
// first show.
void CMyPresetStylePage::SetFontEnumerator(std::function<bool(QStringList *)> enumerate)
{
    fontEnumerator() = std::move(enumerate);
}

bool CMyPresetStylePage::OnInitDialog()
{
    // The names come first because each font name row is given this list as its choices. The
    // enumerator's return value is not looked at: whatever it left in the list is what the rows
    // offer.
    m_fontNames.clear();
    if (fontEnumerator())
        fontEnumerator()(&m_fontNames);
    else
        EnumerateFontNames(&m_fontNames);

    // Qt layouts stand in for the page's template: lists and display on the left, the tools in
    // the middle, the ribbon and the kept tools on the right, in the template's proportions.
    const auto grid = [this](int id) {
        // The id is captured for each grid because data ids repeat between grids: 1000 is the
        // viewer's font name in the display grid and the anchor size in the tool grid.
        CMyPropertyGridCtrl *made = CreatePresetPageGrid(this, id);
        connect(made, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, id](CMyPropertyGridProperty *p) { OnPropertyChanged(id, p); });
        return made;
    };
    m_wndListGrid = grid(kListGridId);
    m_wndDisplayGrid = grid(kDisplayGridId);
    m_wndToolGrid = grid(kToolGridId);
    m_wndRibbonGrid = grid(kRibbonGridId);
    m_wndKeptToolsCaption = new QLabel(this);
    m_wndKeptToolsCaption->setObjectName(QStringLiteral("id%1").arg(kKeptToolsCaptionId));
    m_wndKeptTools = new QTreeWidget(this);
    m_wndKeptTools->setObjectName(QStringLiteral("id%1").arg(kKeptToolsListId));
    m_wndKeptTools->setRootIsDecorated(false);
    m_wndKeptTools->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndKeptTools->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndKeptTools->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wndKeptTools->setSortingEnabled(false);
    m_wndKeptTools->header()->setSectionsClickable(false);
    m_wndKeptTools->header()->setStretchLastSection(false);
    // Mouse events of an item view arrive at its viewport, so double-clicks are watched here; the
    // resize is watched on the list itself, further down.
    m_wndKeptTools->viewport()->installEventFilter(this);

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(7, 7, 7, 7);
    columns->setSpacing(7);
    auto *left = new QVBoxLayout;
    // The numbers are stretch factors, not pixels: the list grid and the display grid share the
    // left column's height as 97 to 218.
    left->addWidget(m_wndListGrid, 97);
    left->addWidget(m_wndDisplayGrid, 218);
    auto *right = new QVBoxLayout;
    right->addWidget(m_wndRibbonGrid, 167);
    right->addWidget(m_wndKeptToolsCaption);
    right->addWidget(m_wndKeptTools, 133);
    columns->addLayout(left, 1);
    columns->addWidget(m_wndToolGrid, 1);
    columns->addLayout(right, 1);
    // Applies the layout now instead of at the next event, ahead of the column sizing below that
    // reads the list's width.
    columns->activate();

    AddListStyleGroup(m_wndListGrid);
    AddViewerStyleGroup(m_wndDisplayGrid);
    AddPrintStyleGroup(m_wndDisplayGrid);
    AddStitchStyleGroup(m_wndDisplayGrid);
    AddCommonOptionsGroup(m_wndToolGrid);
    AddAnnotationStyleGroup(m_wndToolGrid);
    AddMeasurementStyleGroup(m_wndToolGrid);
    AddVeterinaryStyleGroup(m_wndToolGrid);
    AddFragmentStyleGroup(m_wndToolGrid);

    m_wndKeptTools->setColumnCount(2);
    m_wndKeptTools->setHeaderLabels({Translate(QStringLiteral("Use")), Translate(QStringLiteral("Tool Name"))});
    m_wndKeptTools->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    m_wndKeptTools->installEventFilter(this);
    sizeKeptToolsColumns();
    FillKeptToolsList();

    AddRibbonStyleGroup(m_wndRibbonGrid);
    SetControlTexts();
    return true;
}

// May run before the first show, when the caption does not exist yet; OnInitDialog calls it again
// once it does.
void CMyPresetStylePage::SetControlTexts()
{
    if (m_wndKeptToolsCaption)
        m_wndKeptToolsCaption->setText(Translate(QStringLiteral("Keep annotation tools after creating.")));
}

// An unknown grid id, or a row its handler refuses, returns false and leaves the changed flag as
// it was.
bool CMyPresetStylePage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    switch (gridId) {
    case kListGridId:
        handled = OnListStyleChanged(property);
        break;
    case kDisplayGridId:
        handled = OnDisplayStyleChanged(property);
        break;
    case kToolGridId:
        handled = OnToolStyleChanged(property);
        break;
    case kRibbonGridId:
        handled = OnRibbonStyleChanged(property);
        break;
    default:
        break;
    }
    if (handled)
        SetModified(true);
    return handled;
}

void CMyPresetStylePage::ApplyListFont()
{
    if (m_host)
        m_host->ApplyStudyListFont(m_style);
}

// --- Kept tools ---------------------------------------------------------------------------------

void CMyPresetStylePage::FillKeptToolsList()
{
    if (!m_wndKeptTools)
        return;
    m_wndKeptTools->clear();
    // The names come from the annotation framework, which answers through an annotation.
    const CAnnoRect names(0);
    const auto &kept = m_style.KeepingAnnotationTools;
    for (const int type : kKeptToolSequence) {
        const QString name = names.GetTypeName(type);
        // A tool without a name gets no row, and as the kept list is later rebuilt from rows, it
        // cannot be kept from here.
        if (name.isEmpty())
            continue;
        const bool marked = std::find(kept.begin(), kept.end(), unsigned(type)) != kept.end();
        auto *row = new QTreeWidgetItem(m_wndKeptTools);
        row->setText(0, marked ? QStringLiteral("O") : QString());
        row->setTextAlignment(0, Qt::AlignCenter);
        row->setText(1, name);
        // The tool's id travels with the row, so the rebuild after a double-click does not depend
        // on the name or the position.
        row->setData(0, Qt::UserRole, type);
    }
}

void CMyPresetStylePage::OnKeptToolsDblClk(QTreeWidgetItem *item)
{
    if (!m_wndKeptTools)
        return;
    // With a null item no mark flips, but the list below is still rebuilt, which gives the same
    // marks back in row order.
    if (item)
        item->setText(0, item->text(0).isEmpty() ? QStringLiteral("O") : QString());
    // Rebuilt from the marks in row order; the page does not count this as a change.
    auto &kept = m_style.KeepingAnnotationTools;
    kept.clear();
    for (int i = 0; i < m_wndKeptTools->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_wndKeptTools->topLevelItem(i);
        if (!row->text(0).isEmpty())
            kept.push_back(row->data(0, Qt::UserRole).toUInt());
    }
}

void CMyPresetStylePage::sizeKeptToolsColumns()
{
    // A tenth for the mark, the rest for the name, of the client width inside the frame (the
    // viewport learns its size only after the list's own resize).
    const float width = float(m_wndKeptTools->contentsRect().width());
    // Both products are cut to whole pixels: a width of 205 gives 20 and 184, one pixel short of
    // the full width and not over it.
    m_wndKeptTools->setColumnWidth(0, int(width * 0.1f));
    m_wndKeptTools->setColumnWidth(1, int(width * 0.9f));
}

bool CMyPresetStylePage::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed; it still goes on to the base class, unlike the double-click
    // below, which ends here.
    if (m_wndKeptTools && watched == m_wndKeptTools && event->type() == QEvent::Resize)
        sizeKeptToolsColumns();
    if (m_wndKeptTools && watched == m_wndKeptTools->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<QMouseEvent *>(event);
        // The click's position is relative to the viewport, which is what itemAt expects; it
        // returns null below the last row.
        OnKeptToolsDblClk(m_wndKeptTools->itemAt(click->position().toPoint()));
        return true;
    }
    return CMyPropertyPage::eventFilter(watched, event);
}
