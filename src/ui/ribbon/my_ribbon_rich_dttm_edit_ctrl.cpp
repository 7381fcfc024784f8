/*
 * Edits a date/time text under a DateTimeMask, either overwriting it in place or, in free entry,
 * checking it after each typed character and showing a hint until it is complete. Keys and the
 * wheel ask the mask for a new text, which is set with the caret put back. Text changes reach the
 * element through textChanged; losing the focus repairs the text and hands it over once more. The
 * element is a plain pointer that Detach clears, so each use tests it first.
 */
#include "ui/ribbon/my_ribbon_rich_dttm_edit_ctrl.h"

// Qt
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QWheelEvent>
// Local
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ui_text.h"

CMyRibbonRichDttmEditCtrl::CMyRibbonRichDttmEditCtrl(CMyRibbonDttmEdit *element, QWidget *parent)
    : QLineEdit(parent)
    , m_element(element)
{
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: none; }"));
    setMaxLength(m_mask.format().size());
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Elements with the same id follow this window's text.
        if (m_element)
            m_element->SetEditText(text);
    });
}

DateTimeValue CMyRibbonRichDttmEditCtrl::now() const
{
    return m_now.valid ? m_now : DateTimeValue::fromQDateTime(QDateTime::currentDateTime());
}

DateTimeValue CMyRibbonRichDttmEditCtrl::ParseDateTime(const QString &text) const
{
    return m_mask.parse(text, now());
}

void CMyRibbonRichDttmEditCtrl::setTextKeepCaret(const QString &text, int caret)
{
    // setText moves the caret to the end, so it is placed again, held within the new text in case
    // that is shorter.
    setText(text);
    setCursorPosition(std::clamp(caret, 0, int(text.size())));
}

void CMyRibbonRichDttmEditCtrl::SetDateTime(const DateTimeValue &value)
{
    if (const std::optional<QString> rendered = m_mask.render(value))
        setTextKeepCaret(*rendered, cursorPosition());
}

void CMyRibbonRichDttmEditCtrl::SetFormat(const QString &format)
{
    // The value is read first because GetDateTime parses with m_mask, which the next line
    // replaces. The length limit is renewed before the text is set, since QLineEdit cuts longer
    // text to it.
    const DateTimeValue value = GetDateTime();
    m_mask = DateTimeMask(format);
    setMaxLength(std::max(1, int(format.size())));
    if (m_freeEntry)
        setText(format);
    else if (const std::optional<QString> rendered = m_mask.render(value))
        setText(*rendered);
}

void CMyRibbonRichDttmEditCtrl::SetFreeEntry(bool on)
{
    m_freeEntry = on;
    if (on)
        setText(m_mask.format());
}

QString CMyRibbonRichDttmEditCtrl::formattedHint() const
{
    QString text = m_hintText;
    return text.replace(QStringLiteral("%s"), m_mask.format());
}

void CMyRibbonRichDttmEditCtrl::ShowHint(const QString &title, const QString &text, bool activate)
{
    if (text.isEmpty())
        return;
    m_hintShown = activate;
    if (activate)
        QToolTip::showText(mapToGlobal(QPoint(0, height())),
                           QStringLiteral("<b>%1</b><br>%2").arg(TranslateUiText(title).toHtmlEscaped(),
                                                                  text.toHtmlEscaped()),
                           this, rect(), 18928);
    else
        QToolTip::hideText();
}

void CMyRibbonRichDttmEditCtrl::step(int delta)
{
    const int caret = cursorPosition();
    // An empty result leaves the text as it is. The caret is kept so that repeated steps work on
    // the same field.
    if (const std::optional<QString> stepped = m_mask.step(text(), caret, delta, now()))
        setTextKeepCaret(*stepped, caret);
}

void CMyRibbonRichDttmEditCtrl::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Handled here only: a key without a field at the caret does nothing (no second pass).
        step(key == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_Tab:
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            // selectionEnd() is -1 without a selection, and the caret is used then. A negative
            // target means there is no field to jump to, and the key goes on to the code below.
            const int target = m_mask.tabTarget(text(), selectionEnd() >= 0 ? selectionEnd() : cursorPosition());
            if (target >= 0) {
                setCursorPosition(std::min(target, int(text().size())));
                return;
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_element) {
            // The element gets the text before the command goes out, so a handler that reads it
            // finds the new entry. Moving the focus to the window then runs focusOutEvent.
            m_element->SetEditText(text());
            m_element->NotifyCommand();
        }
        if (window())
            window()->setFocus();
        return;
    case Qt::Key_Escape:
        // setText signals only a real change, so the element is also given the old text directly.
        setText(m_focusText);
        if (m_element)
            m_element->SetEditText(m_focusText);
        if (window())
            window()->setFocus();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (m_freeEntry) {
        // QLineEdit applies the key first, so the mask judges the text with the new character in
        // it. Keys without text, such as the arrows, leave the hint alone.
        const QString typed = event->text();
        QLineEdit::keyPressEvent(event);
        const QChar ch = key == Qt::Key_Backspace ? QChar(u'\b') : (typed.isEmpty() ? QChar() : typed[0]);
        if (ch.isNull())
            return;
        if (const std::optional<QString> complete = m_mask.completeFreeEntry(text(), ch, now())) {
            ShowHint(m_hintTitle, formattedHint(), false);
            setTextKeepCaret(*complete, cursorPosition());
        } else {
            ShowHint(m_hintTitle, formattedHint(), true);
        }
        return;
    }
    // Masked: the text never grows or shrinks; each key is handled here once.
    QChar ch;
    if (key == Qt::Key_Backspace)
        ch = u'\b';
    else if (!event->text().isEmpty() && event->text()[0].isPrint())
        ch = event->text()[0];
    if (ch.isNull()) {
        if (key == Qt::Key_Delete)
            return; // deleting would break the mask
        QLineEdit::keyPressEvent(event);
        return;
    }
    const DateTimeMask::Edit edit = m_mask.typeMasked(text(), cursorPosition(), ch, now());
    setTextKeepCaret(edit.text, edit.caret);
}

void CMyRibbonRichDttmEditCtrl::wheelEvent(QWheelEvent *event)
{
    if (!isReadOnly())
        step(event->angleDelta().y() > 0 ? 1 : -1);
    // Accepted even when read-only, so the wheel does not scroll a parent as well.
    event->accept();
}

void CMyRibbonRichDttmEditCtrl::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_element) {
        m_element->SetFocused(true);
        m_element->Redraw();
    }
    // Saved before the placeholder is cleared below, so Escape brings the format back rather than
    // an empty box.
    m_focusText = text();
    setCursorPosition(0);
    if (m_freeEntry) {
        // An untouched format is a placeholder and is emptied for typing. Only a full-length text
        // that fails to parse brings the hint at once; a shorter one waits for the next key.
        if (text() == m_mask.format())
            setText(QString());
        else if (text().size() == m_mask.format().size() && !GetDateTime().valid)
            ShowHint(m_hintTitle, formattedHint(), true);
    }
}

void CMyRibbonRichDttmEditCtrl::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_freeEntry) {
        // The repair comes before m_focusText and the element are updated, so both get the final
        // text.
        if (text().isEmpty()) {
            setText(m_mask.format());
        } else if (!GetDateTime().valid) {
            if (const std::optional<QString> salvaged = m_mask.salvage(text(), now()))
                setText(*salvaged);
        }
        ShowHint(m_hintTitle, formattedHint(), false);
    }
    // Also after the hint came back: the element must not keep a stale focus mark or text.
    setCursorPosition(0);
    m_focusText = text();
    if (m_element) {
        m_element->SetFocused(false);
        m_element->SetEditTextNoNotify(text());
        m_element->Redraw();
    }
    update();
}

void CMyRibbonRichDttmEditCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting without opening anything suppresses QLineEdit's standard menu.
    event->accept();
}
