/*
 * Ties a line edit to its combo box element, which gets the text on focus loss, Enter and Escape
 * rather than on each keystroke. The element pointer is null after Detach, so each use tests it.
 */
#include "ui/ribbon/my_ribbon_rich_edit_ctrl.h"

// Qt
#include <QKeyEvent>
// Local
#include "ui/ribbon/my_ribbon_combo_box.h"

CMyRibbonRichEditCtrl::CMyRibbonRichEditCtrl(CMyRibbonComboBox *element, QWidget *parent)
    : QLineEdit(parent)
    , m_element(element)
{
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: none; }"));
}

void CMyRibbonRichEditCtrl::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_focusText = text();
    if (m_element) {
        m_element->SetFocused(true);
        m_element->Redraw();
    }
}

void CMyRibbonRichEditCtrl::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    setCursorPosition(0);
    m_focusText = text();
    if (m_element) {
        m_element->SetFocused(false);
        m_element->SetEditTextNoUpdate(text());
        m_element->Redraw();
    }
}

void CMyRibbonRichEditCtrl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_element) {
            // Text first, then the command, so a handler reading the element finds the new entry.
            m_element->SetEditText(text());
            m_element->NotifyCommand();
        }
        if (window())
            window()->setFocus();
        return;
    case Qt::Key_Escape:
        // Restored before the focus moves, because focusOutEvent hands the box's current text to
        // the element.
        setText(m_focusText);
        if (m_element)
            m_element->SetEditText(m_focusText);
        if (window())
            window()->setFocus();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
