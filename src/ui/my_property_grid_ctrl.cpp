/*
 * Shows property rows in a two-column tree and lets one of them at a time be edited in place.
 * EditItem puts the row's editor over its value cell and remembers the row in m_edited;
 * EndEditItem takes or drops the text and clears it. Mouse, Tab and selection changes go through
 * this pair, so a row that refuses its text keeps its editor open and stops the move. Keys reach
 * handleKey from the grid's own events and, through an event filter, from the editor's widgets.
 * Geometry, colours and the description label are refreshed separately when the view scrolls,
 * resizes or changes its current row.
 */
#include "ui/my_property_grid_ctrl.h"

// Qt
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
// std
#include <algorithm>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_property_grid_property.h"

namespace {

// The cast is unchecked: each item in the tree must be a CMyPropertyGridProperty, which
// AddProperty ensures by its parameter type. Null passes through as null.
CMyPropertyGridProperty *propertyOf(QTreeWidgetItem *item)
{
    return static_cast<CMyPropertyGridProperty *>(item);
}

// Draws the value column through the row, and makes every row the grid's row height.
class PropertyDelegate : public QStyledItemDelegate {
public:
    explicit PropertyDelegate(CMyPropertyGridCtrl *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The grid turns on uniform row heights, so every index must report this same height.
        size.setHeight(m_grid->GetRowHeight());
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The value of a row being edited is left unpainted, since its editor lies over the cell.
        CMyPropertyGridProperty *row = propertyOf(m_grid->itemFromIndex(index));
        if (!row || row->IsInPlaceEditing())
            return;
        platform::QPainterGraphics g(*painter);
        row->OnDrawValue(g, option.rect);
    }

private:
    CMyPropertyGridCtrl *m_grid;
};

// Every item of the tree under (and including) item.
void collect(QTreeWidgetItem *item, std::vector<QTreeWidgetItem *> &out)
{
    // A parent goes in before its children, and FindItemByData relies on this order to return the
    // first match in grid order.
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

// The first (last) row under a group, following nested groups down to five levels.
CMyPropertyGridProperty *firstOrLastRow(CMyPropertyGridProperty *group, bool last)
{
    CMyPropertyGridProperty *row = group;
    // Each pass steps into the first or last child, so a value two groups down is found on the
    // second pass. An empty group on the way, or a group still reached after five steps, gives
    // null; a row that is no group is returned as it is.
    for (int level = 0; level < 5 && row && row->IsGroup(); ++level) {
        if (row->GetSubItemsCount() == 0)
            return nullptr;
        row = row->GetSubItem(last ? row->GetSubItemsCount() - 1 : 0);
    }
    return row && !row->IsGroup() ? row : nullptr;
}

} // namespace

CMyPropertyGridCtrl::CMyPropertyGridCtrl(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemDelegate(new PropertyDelegate(this));
    connect(this, &QTreeWidget::currentItemChanged, this, &CMyPropertyGridCtrl::onCurrentChanged);
}

CMyPropertyGridCtrl::~CMyPropertyGridCtrl()
{
    m_edited = nullptr;
}

int CMyPropertyGridCtrl::AddProperty(CMyPropertyGridProperty *property, bool redraw, bool adjustLayout)
{
    // A row that already has a parent belongs to another group and is refused, as is one that sits
    // in a tree. The whole subtree is checked before anything is inserted, so a refusal leaves the
    // grid unchanged.
    if (!property || property->treeWidget() || property->parent())
        return -1;
    std::vector<QTreeWidgetItem *> items;
    collect(property, items);
    for (QTreeWidgetItem *item : items)
        if (item->treeWidget())
            return -1;
    addTopLevelItem(property);
    // Expansion is kept by the tree view, so groups can be opened only after they have been
    // inserted.
    for (QTreeWidgetItem *item : items)
        if (propertyOf(item)->IsGroup())
            item->setExpanded(true);
    // Only a name column under 40 pixels is widened: a grid 300 wide gives it 150, one 100 wide
    // gives it the minimum of 80.
    if (adjustLayout && columnWidth(0) < 40)
        setColumnWidth(0, std::max(width() / 2, 80));
    if (redraw)
        viewport()->update();
    return topLevelItemCount() - 1;
}

CMyPropertyGridProperty *CMyPropertyGridCtrl::GetProperty(int index) const
{
    return propertyOf(topLevelItem(index));
}

CMyPropertyGridProperty *CMyPropertyGridCtrl::GetCurSel() const
{
    // Qt makes a row current on focus without selecting it: only a selected row counts.
    QTreeWidgetItem *item = currentItem();
    return item && item->isSelected() ? propertyOf(item) : nullptr;
}

void CMyPropertyGridCtrl::SetCurSel(CMyPropertyGridProperty *property)
{
    setCurrentItem(property);
}

int CMyPropertyGridCtrl::GetRowHeight() const
{
    return QFontMetrics(font()).height() + 8;
}

void CMyPropertyGridCtrl::SetCustomColors(const QColor &background, const QColor &text, const QColor &groupBackground,
                                          const QColor &groupText, const QColor &descriptionBackground,
                                          const QColor &descriptionText, const QColor &line)
{
    m_background = background;
    m_text = text;
    m_groupBackground = groupBackground;
    m_groupText = groupText;
    m_line = line;
    m_descriptionBackground = descriptionBackground;
    m_descriptionText = descriptionText;
    // The label reads its colours from the members, so they are stored first; enabling it again
    // with the same row count only refreshes it.
    if (m_description)
        EnableDescriptionArea(true, m_descriptionRows);
    QPalette p = palette();
    if (background.isValid())
        p.setColor(QPalette::Base, background);
    if (text.isValid())
        p.setColor(QPalette::Text, text);
    setPalette(p);
    // Room for the two-pixel border drawn in the custom colours (over the frame's own drawing).
    setFrameShape(Panel);
    setFrameShadow(Plain);
    setLineWidth(2);
    update();
}

void CMyPropertyGridCtrl::EnableHeaderCtrl(bool enable, const QString &nameTitle, const QString &valueTitle)
{
    setHeaderLabels({nameTitle, valueTitle});
    setHeaderHidden(!enable);
}

void CMyPropertyGridCtrl::EnableDescriptionArea(bool enable, int rows)
{
    if (!enable) {
        delete m_description;
        m_description = nullptr;
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // At least one row is kept, so a count of 0 or less still leaves a visible strip.
    m_descriptionRows = std::max(rows, 1);
    if (!m_description) {
        m_description = new QLabel(this);
        m_description->setObjectName(QStringLiteral("description"));
        m_description->setWordWrap(true);
        m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_description->setTextFormat(Qt::RichText);
        m_description->setMargin(4);
        m_description->setAutoFillBackground(true);
    }
    QPalette p = m_description->palette();
    if (m_descriptionBackground.isValid())
        p.setColor(QPalette::Window, m_descriptionBackground);
    if (m_descriptionText.isValid())
        p.setColor(QPalette::WindowText, m_descriptionText);
    m_description->setPalette(p);
    // The margin takes the strip from the viewport, and the label is a child of the grid itself,
    // so it stays put while the rows scroll. With rows 24 pixels high and three of them, 72 pixels
    // are reserved.
    setViewportMargins(0, 0, 0, GetRowHeight() * m_descriptionRows);
    placeDescription();
    showDescription(currentItem());
    m_description->show();
}

QString CMyPropertyGridCtrl::GetDescriptionText() const
{
    return m_description ? m_description->text() : QString();
}

void CMyPropertyGridCtrl::placeDescription()
{
    if (!m_description)
        return;
    const QRect inner = contentsRect();
    const int height = GetRowHeight() * m_descriptionRows;
    // QRect::bottom() is the last row of pixels inside, hence the + 1: an inner area from 2 to 301
    // and a height of 72 put the label at 230 to 301.
    m_description->setGeometry(inner.left(), inner.bottom() + 1 - height, inner.width(), height);
}

void CMyPropertyGridCtrl::showDescription(QTreeWidgetItem *current)
{
    if (!m_description)
        return;
    CMyPropertyGridProperty *row = current ? propertyOf(current) : nullptr;
    // The label shows rich text, so both strings are escaped to keep a "<" in a name from being
    // read as markup. Filling both places in one arg() call keeps a "%2" inside the name from
    // being replaced.
    m_description->setText(row ? QStringLiteral("<b>%1</b><br>%2")
                                     .arg(row->GetName().toHtmlEscaped(), row->GetDescription().toHtmlEscaped())
                               : QString());
}

void CMyPropertyGridCtrl::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    CMyPropertyGridProperty *item = propertyOf(itemFromIndex(index));
    if (item && item->IsGroup()) {
        // The fill comes before the base class draws, so the group's text lands on top of it. The
        // text colour and bold font go into a copy of the option, which leaves other rows
        // untouched.
        if (m_groupBackground.isValid())
            painter->fillRect(option.rect, m_groupBackground);
        if (m_groupText.isValid())
            row.palette.setColor(QPalette::Text, m_groupText);
        row.font.setBold(true);
    }
    QTreeWidget::drawRow(painter, row, index);
}

// --- Editing -------------------------------------------------------------------------------------

bool CMyPropertyGridCtrl::EditItem(CMyPropertyGridProperty *property)
{
    // Asking again for the row already being edited succeeds and keeps its editor and typed text.
    // For another row the open edit must be taken first, and its refusal means no new editor is
    // made.
    if (!property || property->treeWidget() != this || property->IsGroup() || !property->IsEnabled())
        return false;
    if (m_edited == property)
        return true;
    if (m_edited && !EndEditItem(true))
        return false;
    QWidget *editor = property->CreateInPlaceEdit(viewport());
    if (!editor)
        return false;
    // m_edited has to be set before placeEditor, which positions the editor of that row.
    m_edited = property;
    property->OnEdit();
    // The key may go to a widget inside the editor, such as the line edit of a combo box, so the
    // children are filtered as well as the editor.
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->installEventFilter(this);
    editor->installEventFilter(this);
    placeEditor();
    editor->show();
    if (QWidget *focus = property->GetInPlaceEdit() ? static_cast<QWidget *>(property->GetInPlaceEdit())
                                                    : static_cast<QWidget *>(property->GetComboBox()))
        focus->setFocus();
    viewport()->update();
    return true;
}

bool CMyPropertyGridCtrl::EndEditItem(bool updateData)
{
    CMyPropertyGridProperty *row = m_edited;
    // Without an edit there is nothing to refuse, so the answer is true. m_ending gives the same
    // answer to a nested call made while OnUpdateValue or OnDestroyWindow runs, so one edit is not
    // ended twice.
    if (!row || m_ending)
        return true;
    m_ending = true;
    if (updateData && !row->OnUpdateValue()) {
        m_ending = false;
        if (QLineEdit *edit = row->GetInPlaceEdit())
            edit->setFocus();
        return false;
    }
    // Cleared before the editor is destroyed, so that code running during the destruction finds no
    // edited row. The focus then goes to the grid, which keeps the keyboard working there.
    m_edited = nullptr;
    row->OnDestroyWindow();
    m_ending = false;
    setFocus();
    viewport()->update();
    return true;
}

CMyPropertyGridProperty *CMyPropertyGridCtrl::FindItemByData(quintptr data, bool searchSubItems) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        std::vector<QTreeWidgetItem *> items;
        if (searchSubItems)
            collect(topLevelItem(i), items);
        else
            items.push_back(topLevelItem(i));
        for (QTreeWidgetItem *item : items)
            if (propertyOf(item)->GetData() == data)
                return propertyOf(item);
    }
    return nullptr;
}

void CMyPropertyGridCtrl::RemoveAll()
{
    // m_edited is a plain pointer, so the edit must end before clear() deletes the rows.
    // EndEditItem does nothing while another end is in progress, which is why the pointer is reset
    // here as well.
    EndEditItem(false);
    m_edited = nullptr;
    clear();
}

bool CMyPropertyGridCtrl::CheckSpinRange(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetInPlaceEdit() || !property->HasSpinControl())
        return true;
    // One unset bound is enough to skip the check.
    const int min = property->GetSpinMin(), max = property->GetSpinMax();
    if (min == kUnsetSpinBound || max == kUnsetSpinBound)
        return true;
    bool ok = false;
    // With bounds 0 and 100, "100" and " 42 " pass, while "250", "abc" and an empty text fail. The
    // 64-bit type lets a number too large for int be compared instead of failing to parse.
    const qlonglong number = property->GetEditText().trimmed().toLongLong(&ok);
    if (ok && number >= min && number <= max)
        return true;
    // The value goes back before the text is formatted again. The editor stays open, and Enter
    // stops here without calling EndEditItem.
    property->SetValue(property->GetValueBeforeEdit());
    property->SetEditText(property->FormatProperty());
    OnPropertyChanged(property);
    return false;
}

void CMyPropertyGridCtrl::OnPropertyChanged(CMyPropertyGridProperty *property)
{
    emit propertyChanged(property);
}

void CMyPropertyGridCtrl::placeEditor()
{
    if (!m_edited || !m_edited->GetInPlaceWnd())
        return;
    // Viewport coordinates fit because the editor is a child of the viewport. It reaches from the
    // value column to the right edge: a column starting at 120 in a viewport 300 wide gives 180
    // pixels.
    const QRect row = visualItemRect(m_edited);
    const int left = columnViewportPosition(1);
    m_edited->GetInPlaceWnd()->setGeometry(QRect(left, row.top(), viewport()->width() - left, row.height()));
}

void CMyPropertyGridCtrl::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
    // Follows the base call so that the row's rectangle is already the scrolled one.
    placeEditor();
}

void CMyPropertyGridCtrl::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    placeEditor();
    placeDescription();
}

void CMyPropertyGridCtrl::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    showDescription(current);
    if (!m_edited || current == m_edited)
        return;
    if (!EndEditItem(true)) {
        // The edited row refused its text: it keeps the selection.
        const QSignalBlocker block(this);
        // The signals are blocked so that going back to the previous row does not enter this
        // handler again.
        setCurrentItem(previous);
    }
}

void CMyPropertyGridCtrl::mousePressEvent(QMouseEvent *event)
{
    // The base class changes the current row first, and an open edit may refuse that. Comparing
    // with currentItem() afterwards opens an editor only if the clicked row really became current,
    // and only for a click in the value column.
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (item && item == currentItem() && columnAt(event->position().toPoint().x()) == 1)
        EditItem(propertyOf(item));
}

// --- Keyboard ------------------------------------------------------------------------------------

bool CMyPropertyGridCtrl::event(QEvent *event)
{
    // Tab must be caught here, because QWidget::event would use it to move the focus to another
    // widget.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event), this))
        return true;
    if (event->type() == QEvent::Paint && (m_line.isValid() || m_background.isValid())) {
        const bool handled = QTreeWidget::event(event);
        // The border: a line in the line colour, and inside it one in the background colour.
        QPainter painter(this);
        platform::QPainterGraphics g(painter);
        const QColor background = m_background.isValid() ? m_background : palette().color(QPalette::Base);
        // Drawn after the base class so the frame does not cover it. In a grid 200 pixels wide the
        // outer line runs from 0 to 199 and the inner one from 1 to 198; without a line colour
        // both take the background.
        g.gdiRectangle(m_line.isValid() ? m_line : background, 1, rect());
        g.gdiRectangle(background, 1, rect().adjusted(1, 1, -1, -1));
        return handled;
    }
    return QTreeWidget::event(event);
}

bool CMyPropertyGridCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // The watched widget is passed on as the target, which lets the arrow keys tell whether they
    // were already heading for the line edit.
    if (event->type() == QEvent::KeyPress && m_edited && handleKey(static_cast<QKeyEvent *>(event), watched))
        return true;
    return QTreeWidget::eventFilter(watched, event);
}

bool CMyPropertyGridCtrl::handleKey(QKeyEvent *key, QObject *target)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, and both go
        // backwards.
        tab(key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_edited) {
            if (!CheckSpinRange(m_edited))
                return true;
            EndEditItem(true);
            return true;
        }
        if (CMyPropertyGridProperty *row = GetCurSel()) {
            if (row->IsGroup())
                row->setExpanded(!row->isExpanded());
            else
                EditItem(row);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Without an edit Escape is not consumed and goes on to the base class.
        if (!m_edited)
            return false;
        EndEditItem(false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        CMyPropertyGridProperty *row = GetCurSel();
        // Consumed even with no row selected, since the tree's own handling would move the current
        // row.
        if (!row)
            return true;
        QComboBox *combo = row->GetComboBox();
        if (combo && combo->view()->isVisible())
            return false; // the open list moves its own selection
        // A row with two or more options steps through them only while it is edited; otherwise the
        // key is swallowed.
        if (row->GetOptionCount() >= 2) {
            if (m_edited == row)
                stepOption(key->key() == Qt::Key_Down);
            return true;
        }
        if (m_edited == row && row->GetInPlaceEdit()) {
            // Returning false lets the line edit receive the key itself. A key aimed at another
            // widget is sent to it instead, and then counts as consumed.
            if (target == row->GetInPlaceEdit())
                return false; // on its way there
            QApplication::sendEvent(row->GetInPlaceEdit(), key);
        }
        return true;
    }
    default:
        return false;
    }
}

void CMyPropertyGridCtrl::stepOption(bool down)
{
    CMyPropertyGridProperty *row = m_edited;
    const int count = row->GetOptionCount();
    // A text that matches no option leaves -1, from which Down goes to the first option and Up to
    // the last. With three options, Down from 2 wraps to 0 and Up from 0 wraps to 2. The caller
    // has checked that there are at least two, so the remainder never divides by zero.
    int index = -1;
    const QString text = row->GetEditText();
    for (int i = 0; i < count; ++i)
        if (row->GetOption(i) == text)
            index = i;
    index = down ? (index + 1) % count : (index <= 0 ? count - 1 : index - 1);
    // Only the editor's text is set here; the row takes it when the edit ends with updateData.
    row->SetEditText(row->GetOption(index));
}

void CMyPropertyGridCtrl::tab(bool backwards)
{
    CMyPropertyGridProperty *selected = GetCurSel();
    // The first Tab in a grid without a selection just selects the top row and opens no editor.
    if (!selected) {
        if (topLevelItemCount() == 0)
            return;
        setCurrentItem(topLevelItem(0));
        scrollToTop();
        return;
    }
    // These calls walk the rows as shown, so children of a collapsed group are passed over.
    CMyPropertyGridProperty *next = propertyOf(backwards ? itemAbove(selected) : itemBelow(selected));
    if (next && next->IsGroup()) {
        if (!backwards) {
            next = firstOrLastRow(next, false);
        } else {
            // The last row of the group before it at the same level.
            QTreeWidgetItem *parentItem = next->parent();
            // Going up from the first row of a second group meets that group's own header, so the
            // target is the last row of the group before it. A plain value row in that place is
            // taken itself. At index 0 there is no predecessor, and selection and edit stay as
            // they are.
            const int index = parentItem ? parentItem->indexOfChild(next) : indexOfTopLevelItem(next);
            QTreeWidgetItem *before = index <= 0 ? nullptr
                : parentItem                     ? parentItem->child(index - 1)
                                                 : topLevelItem(index - 1);
            next = before ? firstOrLastRow(propertyOf(before), true) : nullptr;
        }
    }
    if (!next)
        return;
    // Ended before the selection moves, so a refused text leaves the current row alone and
    // onCurrentChanged finds no open edit.
    if (m_edited && !EndEditItem(true))
        return;
    setCurrentItem(next);
    // Scrolling comes before EditItem so that the editor is placed at the row's final position. A
    // disabled row is selected but gets no editor.
    scrollToItem(next);
    if (next->IsEnabled())
        EditItem(next);
}
