/*
 * Joins a tree and a column header into a multi-column list and draws the rows' cells itself. The
 * model goes to the tree, the header decides each column's place and width, and PostPaintRow reads
 * both whenever the row painter is called. Header signals come back here: a click stores the sort
 * state and sorts, while a move or resize refreshes the cached widths and repaints. Columns are
 * addressed by display position in the painting and width methods, and turned into the header's
 * logical index to reach the model.
 */
#include "ui/my_list_ctrl.h"

// Qt
#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>
// std
#include <algorithm>
#include <cmath>
// Local
#include "platform/graphics.h"
#include "ui/my_header_ctrl.h"

// One pointer shared by all lists; nothing here creates or deletes the object.
CMyConfigManager *CMyListCtrl::s_configManager = nullptr;

namespace {

int mulDiv(int number, int numerator, int denominator)
{
    // Rounds to the nearest integer: 10 points at 96 dots per inch give 960 / 72 = 13.33, so 13.
    // The product is formed in double and cannot overflow an int. A zero denominator gives -1.
    return denominator ? int(std::lround(double(number) * numerator / denominator)) : -1;
}

// One pixel taller for the usual negative (character) heights.
LogFont taller(LogFont font)
{
    font.height -= 1;
    return font;
}

} // namespace

CMyListCtrl::CMyListCtrl(QWidget *parent)
    : CMyWnd(parent)
{
    // The list owns the tree as its child, so Qt deletes it with the list.
    m_tree = new CMyTreeCtrl(this);
    m_header = new CMyHeaderCtrl(m_tree);
    m_tree->setHeader(m_header);
    // The tree sets its own terms for a header it is given: the list's are clickable items,
    // every one of them movable.
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(true);
    m_tree->SetRowPainter(this);
    // Keys go to the tree: focusing the list focuses its rows.
    setFocusProxy(m_tree);
    connect(m_tree, &CMyTreeCtrl::notify, this, [this](const TreeNotification &n) { OnTreeNotify(n); });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int item) { OnHeaderItemClick(item); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int item, int, int) { OnColumnResized(item); });
    connect(m_header, &CMyHeaderCtrl::columnOrderChanged, this,
            [this](int mode, int view) { OnColumnOrderChanged(mode, view); });
    connect(m_header, &CMyHeaderCtrl::rightClicked, this, [this](const QPoint &global) { OnHeaderRClick(global); });
    // Needs both children, as it sets their fonts.
    CreateFonts();
    LayoutChildren();
}

CMyListCtrl::~CMyListCtrl()
{
    // The tree is a child widget and is deleted only after this destructor has run, so it must not
    // keep a painter that no longer exists.
    m_tree->SetRowPainter(nullptr);
}

void CMyListCtrl::SetConfigManager(CMyConfigManager *manager)
{
    s_configManager = manager;
}

CMyConfigManager *CMyListCtrl::GetConfigManager()
{
    return s_configManager;
}

bool CMyListCtrl::Create(QWidget *parent, int id)
{
    // OnCreate runs only when the base class succeeded.
    return CMyWnd::Create(parent, id) && OnCreate();
}

void CMyListCtrl::SetModel(QAbstractItemModel *model)
{
    // Drops the list's own connections to the old model; setting the same model twice would
    // otherwise run each handler twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        // Connected before the tree's selection model, so the guard is up when the selection
        // model moves the caret off rows about to go.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] {
            m_deletionGuard = true;
            m_inRemoval = true;
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            m_inRemoval = false;
            // A guard no removal used must not refuse the user's next choice.
            m_removalGuard = m_deletionGuard = false;
            if (m_clearCaretAfterRemoval) {
                m_clearCaretAfterRemoval = false;
                m_tree->selectionModel()->clearCurrentIndex();
            }
        });
    }
    // Setting a model gives the tree a new selection model, so currentChanged can be connected
    // only afterwards, and again for each model.
    m_tree->setModel(model);
    if (model)
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &CMyListCtrl::onCurrentChanged);
}

void CMyListCtrl::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (!m_removalGuard && !m_deletionGuard)
        return;
    // A guard serves for one change. It is lowered before the caret is put back, because
    // setCurrentIndex emits currentChanged again and that call has to return at the test above.
    m_removalGuard = m_deletionGuard = false;
    // While rows are being removed the caret is left alone and cleared once rowsRemoved arrives.
    // Otherwise it returns to the previous row, with the selection unchanged.
    if (m_inRemoval)
        m_clearCaretAfterRemoval = true;
    else
        m_tree->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
}

// A switch, not a counter: after two calls with false, a single true turns updates on again.
void CMyListCtrl::SetRedraw(bool redraw)
{
    if (!redraw && !m_redrawLocked) {
        m_redrawLocked = true;
        setUpdatesEnabled(false);
    } else if (redraw && m_redrawLocked) {
        m_redrawLocked = false;
        setUpdatesEnabled(true);
    }
}

// Both arguments are ignored; the whole list and its header are repainted.
void CMyListCtrl::Refresh(int, int)
{
    RecalcLayout();
    m_tree->viewport()->update();
    m_header->viewport()->update();
}

void CMyListCtrl::RecalcLayout()
{
    UpdateScrollBar();
    LayoutChildren();
}

int CMyListCtrl::GetSortState() const
{
    return m_header->GetSortState();
}

void CMyListCtrl::UpdateScrollBar()
{
    // Without a size there is nothing to compute yet; resizeEvent calls again once there is one.
    if (width() <= 0 || height() <= 0)
        return;
    // The tree keeps range 0 .. content - viewport with a viewport-wide page and clamps the
    // position; it recomputes them here from the header's length.
    m_tree->UpdateScrollBars();
}

void CMyListCtrl::LayoutChildren()
{
    if (width() <= 0 || height() <= 0)
        return;
    // The tree takes the whole area, since the header lies inside it.
    m_tree->setGeometry(rect());
}

void CMyListCtrl::CreateFonts()
{
    const CMyGlobalData &global = GetGlobalData();
    // Row fonts are a pixel taller than the interface font, so -12 becomes -13, while the header
    // keeps the interface's bold font unchanged.
    m_fontRegular = taller(global.fontRegular);
    m_fontItalic = m_fontRegular;
    m_fontItalic.italic = true;
    m_fontBold = taller(global.fontBold);
    m_tree->setFont(m_fontRegular.toQFont());
    m_header->SetHeaderFont(global.fontBold);
    RecalcLayout();
}

void CMyListCtrl::SetListFont(const QString &face, int points)
{
    const CMyGlobalData &global = GetGlobalData();
    // Negative, as character heights are: 9 points at 96 dots per inch give -12. Unlike in
    // CreateFonts, no pixel is added.
    const int height = -mulDiv(points, logicalDpiY(), 72);
    // A longer face name is cut to its first 31 characters.
    const QString name = face.left(31);
    m_fontRegular = global.fontRegular;
    m_fontRegular.face = name;
    m_fontRegular.height = height;
    m_fontItalic = m_fontRegular;
    m_fontItalic.italic = true;
    m_fontBold = global.fontBold;
    m_fontBold.face = name;
    m_fontBold.height = height;
    // The tree's window font ends up the bold one (its rows are that tall).
    m_tree->setFont(m_fontRegular.toQFont());
    m_tree->setFont(m_fontBold.toQFont());
    LogFont headerFont = global.fontBold;
    headerFont.face = name;
    headerFont.height = height;
    m_header->SetHeaderFont(headerFont);
    UpdateScrollBar();
    LayoutChildren();
}

// Caches the widths by display position, with 0 for hidden and absent columns. Columns of 100, a
// hidden 80 and 60 give 100, 0, 60 and a content width of 160. The count returned includes the
// hidden ones.
int CMyListCtrl::UpdateColumnWidths()
{
    const int n = std::min(m_header->count(), int(kMaxColumns));
    m_contentWidth = 0;
    for (int position = 0; position < kMaxColumns; ++position) {
        const int item = position < n ? m_header->logicalIndex(position) : -1;
        m_columnWidths[position] = item >= 0 && !m_header->isSectionHidden(item) ? m_header->sectionSize(item) : 0;
        m_contentWidth += m_columnWidths[position];
    }
    RecalcLayout();
    return n;
}

quintptr CMyListCtrl::GetSelectedItemData() const
{
    // Takes the row of the current index, not of the selection, and reads column 0 whichever cell
    // is current.
    return m_tree->ItemData(m_tree->currentIndex().siblingAtColumn(0));
}

int CMyListCtrl::GetColumnWidth(int position) const
{
    return position >= 0 && position < kMaxColumns ? m_columnWidths[position] : 0;
}

int CMyListCtrl::GetScrollPosition() const
{
    return m_tree->horizontalScrollBar()->value();
}

void CMyListCtrl::OnHeaderItemClick(int item)
{
    // A click on the sorted column reverses the direction; a click on another one keeps it. The
    // state is stored before SortItems is called.
    m_header->SetSortColumn(item, item == m_header->GetSortedColumn());
    SortItems();
    m_header->UpdateSortMark();
}

void CMyListCtrl::OnColumnOrderChanged(int mode, int view)
{
    int currentMode = 0;
    int currentView = 0;
    m_header->GetLayout(&currentMode, &currentView);
    if (mode != currentMode || view != currentView)
        return; // the list switched its columns since the move
    // The order matters: ReapplySortColumn looks the sorted item up in the order just read, and
    // UpdateSortMark then works from both.
    m_header->ReadColumnOrder();
    m_header->ReapplySortColumn();
    m_header->UpdateSortMark();
    UpdateColumnWidths();
    m_tree->viewport()->update();
}

void CMyListCtrl::OnColumnResized(int item)
{
    // Resizes that come while the flag is set leave the cached widths as they were, so
    // UpdateColumnWidths has to run once it is down.
    if (m_rebuildingColumns)
        return;
    UpdateColumnWidths();
    m_tree->viewport()->update();
}

int CMyListCtrl::HeaderItemCount() const
{
    return std::min(m_header->count(), int(kMaxColumns));
}

// The horizontal extent comes from the header, so cells follow its scrolling, order and widths;
// the vertical one comes from the row. Hidden columns give a null rectangle, which the painting
// loops skip.
QRect CMyListCtrl::ColumnBand(int position, const QRect &rowRect) const
{
    if (position < 0 || position >= m_header->count())
        return QRect();
    const int item = m_header->logicalIndex(position);
    if (m_header->isSectionHidden(item))
        return QRect();
    return QRect(m_header->sectionViewportPosition(item), rowRect.top(), m_header->sectionSize(item), rowRect.height());
}

QString CMyListCtrl::CellText(const QModelIndex &row, int position) const
{
    if (!row.isValid() || position < 0 || position >= m_header->count())
        return QString();
    // The header's logical index is the model's column, so moved columns keep their own data.
    return row.siblingAtColumn(m_header->logicalIndex(position)).data(Qt::DisplayRole).toString();
}

// Draws nothing, as PostPaintRow paints all the cells.
void CMyListCtrl::PrePaintRow(platform::Graphics &, const TreeRowPaint &) { }

void CMyListCtrl::PostPaintRow(platform::Graphics &g, const TreeRowPaint &row)
{
    if (row.rowRect.isEmpty())
        return;
    const platform::Font font = m_fontRegular.toFont();
    const QColor gridColor = CMyGlobalData::GetSysColor(COLOR_3DLIGHT);
    const int n = HeaderItemCount();

    // The cells' backgrounds, then the grid: each column's right edge and the row's bottom.
    g.gdiFillRect(row.labelRect, m_tree->GetBkColor());
    const int bottom = row.rowRect.top() + row.rowRect.height() - 1;
    for (int position = 0; position < n; ++position) {
        const QRect band = ColumnBand(position, row.rowRect);
        if (band.isNull())
            continue;
        // The last pixel inside the column: 179 for one that starts at 100 and is 80 wide.
        const int x = band.left() + band.width() - 1;
        g.gdiLine(gridColor, 1, QPoint(x, row.rowRect.top()), QPoint(x, bottom + 1));
    }
    g.gdiLine(gridColor, 1, QPoint(row.rowRect.left(), bottom),
              QPoint(row.rowRect.left() + row.rowRect.width(), bottom));

    const unsigned flags = platform::DtNoPrefix | platform::DtEndEllipsis | platform::DtSingleLine;
    // The first field in the label, as wide as its text and never past its column.
    const QString first = CellText(row.index, 0);
    const QRect firstBand = ColumnBand(0, row.rowRect);
    const int textWidth = g.gdiTextExtent(first, font).width();
    // The 4 added pixels are the 2 of margin on either side of the text. A label at 20 with text
    // 50 wide would end at 74, but in a column from 0 to 60 it stops at 56 and the text is
    // shortened with an ellipsis.
    const int right = std::min(row.labelRect.left() + textWidth + 4, firstBand.left() + firstBand.width() - 4);
    const QRect label(row.labelRect.left(), row.rowRect.top(), right - row.labelRect.left(), row.rowRect.height());
    if (label.width() > 0) {
        if (row.caret)
            g.gdiFillRect(label, m_highlight[0]);
        // The half pixel insets put the one pixel pen on pixel centres, just inside the label.
        if (row.focused)
            g.drawRectangle(platform::Pen::of(m_textColor, 1, platform::DashStyle::Dot),
                            QRectF(label).adjusted(0.5, 0.5, -0.5, -0.5));
        g.gdiDrawText(first, font, m_textColor, label.adjusted(2, 1, -2, -1), flags);
    }
    for (int position = 1; position < n; ++position) {
        const QRect band = ColumnBand(position, row.rowRect);
        const QString text = CellText(row.index, position);
        if (band.isNull() || text.isEmpty())
            continue;
        // A column narrower than its margins gets no text.
        const QRect cell = band.adjusted(m_columnTextMargin, 1, -2, -1);
        if (cell.width() > 0)
            g.gdiDrawText(text, font, m_textColor, cell, flags);
    }
}

void CMyListCtrl::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, then the tree is fitted to the new size.
    CMyWnd::resizeEvent(event);
    UpdateScrollBar();
    LayoutChildren();
}
