/*
 * Turns mouse input on a grid of blocks into selections, merges and order numbers. The block
 * operations are delegated to the customlayout functions, which work on this object as the layout,
 * and the order state they share is m_order; most changes are followed by a repaint here. A press
 * is read in one of two ways, depending on whether order mode is on, and m_bPressed links it to
 * the moves that follow until the release.
 */
#include "dialogs/editors/my_custom_layout_designer.h"

// Qt
#include <QMouseEvent>

CMyCustomLayoutDesigner::CMyCustomLayoutDesigner(QWidget *parent)
    : CMyCustomLayoutElement(parent)
{
    m_bCurrent = true;
    m_bSquareWithCaption = false;
    m_bShowNumbers = true;
}

CMyCustomLayoutDesigner::~CMyCustomLayoutDesigner() = default;

int CMyCustomLayoutDesigner::CountSelectedBlocks() const
{
    return customlayout::CountSelectedBlocks(*this);
}

bool CMyCustomLayoutDesigner::CanMerge() const
{
    return customlayout::CanMerge(*this);
}

// Makes no test of its own and returns true in every case, so the caller has to ask CanMerge
// first. Restore and CanRestore work the same way.
bool CMyCustomLayoutDesigner::Merge()
{
    customlayout::Merge(*this);
    update();
    return true;
}

bool CMyCustomLayoutDesigner::CanRestore() const
{
    return customlayout::CanRestore(*this);
}

bool CMyCustomLayoutDesigner::Restore()
{
    customlayout::Restore(*this, clientEdges(), m_bSquareWithCaption);
    update();
    return true;
}

void CMyCustomLayoutDesigner::BeginOrder()
{
    customlayout::BeginOrder(*this, m_order);
    update();
}

void CMyCustomLayoutDesigner::EndOrder()
{
    customlayout::EndOrder(*this, m_order);
    update();
}

bool CMyCustomLayoutDesigner::AddToOrder(_CUSTOM_IMAGE_LAYOUT_ELEMENT_ &block, int number)
{
    return customlayout::AddToOrder(*this, m_order, block, number);
}

CMyCustomLayoutElement *CMyCustomLayoutDesigner::CreateElement() const
{
    auto *element = new CMyCustomLayoutElement;
    element->Create(parentWidget());
    // The designer passes itself as the layout, so the thumbnail shows the blocks as they are at
    // this moment.
    element->SetLayout(*this);
    return element;
}

void CMyCustomLayoutDesigner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bPressed = true;
    _CUSTOM_IMAGE_LAYOUT_ELEMENT_ *block = HitTest(event->position().toPoint());
    if (block && m_order.orderMode) {
        // The signal goes out after the repaint request and only for the click that completes the
        // numbering; a receiver may end order mode from within it.
        const bool complete = customlayout::OrderClick(*this, m_order, *block);
        update();
        if (complete)
            emit orderCompleted();
    } else if (block) {
        if (event->modifiers() & Qt::ControlModifier) {
            block->Selected = block->Selected ? 0 : 1;
        } else {
            block->Selected = 1;
            SelectBlock(block);
        }
        update();
    }
    QWidget::mousePressEvent(event);
}

void CMyCustomLayoutDesigner::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CMyCustomLayoutDesigner::mouseMoveEvent(QMouseEvent *event)
{
    m_bHovered = true;
    // A drag only grows the selection.
    if (m_bPressed && !m_order.orderMode && !(event->modifiers() & Qt::ControlModifier)
        && (event->buttons() & Qt::LeftButton)) {
        // Between or outside blocks HitTest can give null, and the selection then stays as it is.
        if (_CUSTOM_IMAGE_LAYOUT_ELEMENT_ *block = HitTest(event->position().toPoint()))
            block->Selected = 1;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CMyCustomLayoutDesigner::leaveEvent(QEvent *event)
{
    m_bHovered = false;
    update();
    QWidget::leaveEvent(event);
}
