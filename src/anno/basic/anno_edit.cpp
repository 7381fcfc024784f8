// Self
#include "anno/basic/anno_edit.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
// Local
#include "anno/basic/anno_text.h"
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_container.h"
#include "platform/text_measurer.h"

namespace {

bool isRefused(QChar c)
{
    return c == u';' || c == u'|';
}

} // namespace

CAnnoEdit::CAnnoEdit(QWidget *parent, CAnnoContainer *container, CAnnoText *text)
    : QPlainTextEdit(parent)
    , m_container(container)
    , m_text(text)
{
    hide();
    setGeometry(0, 0, 0, 0);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    connect(document(), &QTextDocument::contentsChange, this, &CAnnoEdit::filterChange);
    connect(document(), &QTextDocument::contentsChanged, this, &CAnnoEdit::fitToText);
}

CAnnoEdit::~CAnnoEdit()
{
    // The cell is going while the text is typed: end the edit so that nothing typed is lost.
    m_dying = true;
    if (m_container) {
        CAnnoContainer *container = m_container;
        m_container = nullptr;
        container->EndTextEdit();
    }
}

void CAnnoEdit::Detach()
{
    m_container = nullptr;
    m_text = nullptr;
}

void CAnnoEdit::CommitText()
{
    if (m_text)
        m_text->SetText(toPlainText());
}

void CAnnoEdit::SetEditFont(int tenths, const QString &face)
{
    setFont(platform::QtTextMeasurer::toQFont(platform::Font::fromPointTenths(face, tenths), logicalDpiY()));
}

bool CAnnoEdit::BeginEdit(const platform::Rect &display, const platform::Rect &image)
{
    if (!m_text)
        return false;
    const platform::Rect box = m_text->EditorBox(display, image);
    if (box.isEmpty())
        return false;
    // Over the note as it shows: its text may have grown its box.
    const QRect shown = box.toQRect() | m_text->WrittenBox(display, image).toAlignedRect();
    SetEditFont(m_text->ScaledFontSize(), m_text->GetFontName());
    {
        QScopedValueRollback<bool> quiet(m_filtering, true);
        setPlainText(m_text->GetText());
    }
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
    m_box = shown;
    setGeometry(m_box);
    fitToText();
    show();
    // Shown, it lays its lines out at the width it took: their height is known now.
    fitToText();
    raise();
    setFocus(Qt::OtherFocusReason);
    ensureCursorVisible();
    return true;
}

bool CAnnoEdit::event(QEvent *event)
{
    // Keys typed here are the text's: no window shortcut (Delete, letters) may take them.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CAnnoEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_escape = 1;
        // Ended from the event loop, after this key has been handled.
        QTimer::singleShot(50, this, [this] {
            if (m_container)
                m_container->EndTextEdit();
        });
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && event->key() != Qt::Key_Backspace) {
        if (std::any_of(typed.begin(), typed.end(), isRefused)) {
            QApplication::beep();
            return;
        }
        const bool inserts = typed.at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (inserts && !(event->modifiers() & Qt::ControlModifier) && toPlainText().size() > MaxLength) {
            QApplication::beep();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CAnnoEdit::fitToText()
{
    if (m_box.isEmpty() || m_filtering)
        return;
    const QRect room = parentWidget() ? parentWidget()->rect() : QRect();
    // As wide as the lines typed need within the cell, as the note is shown once typed: they
    // break at words, a word only where it is wider than the cell. A pixel to spare for the
    // caret at a line's end.
    const int chrome = 2 * (frameWidth() + int(std::ceil(document()->documentMargin())));
    const QFontMetricsF metrics(font());
    const auto [line, word] = basicgeo::NoteTextWidths(toPlainText(), [&](const QString &s) {
        return metrics.horizontalAdvance(s);
    });
    QRect box = basicgeo::NoteBoxAcross(m_box, line + chrome + 2, word + chrome + 2, room);
    // The lines the text takes at that width (the widget lays them out as it is resized).
    if (box.width() != width() || box.left() != x())
        setGeometry(QRect(box.topLeft(), QSize(box.width(), std::max(height(), m_box.height()))));
    qreal lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += blockBoundingRect(block).height();
    box.setHeight(std::max(m_box.height(), int(std::ceil(lines)) + chrome));
    // In the cell: a box that would pass its bottom moves up, one taller than the cell scrolls.
    if (!room.isEmpty()) {
        box.setHeight(std::min(box.height(), room.height()));
        if (box.bottom() > room.bottom())
            box.moveBottom(room.bottom());
        if (box.top() < room.top())
            box.moveTop(room.top());
    }
    if (box != geometry())
        setGeometry(box);
    ensureCursorVisible();
}

void CAnnoEdit::filterChange(int position, int removed, int added)
{
    if (m_filtering || added <= 0)
        return;
    QScopedValueRollback<bool> guard(m_filtering, true);
    const QString all = toPlainText();
    position = std::clamp(position, 0, int(all.size()));
    added = std::min(added, int(all.size()) - position);
    if (added <= 0)
        return;
    const QString inserted = all.mid(position, added);
    QString kept;
    kept.reserve(inserted.size());
    for (const QChar c : inserted) {
        if (!isRefused(c))
            kept += c;
    }
    // The rest of the text stays; what was inserted is cut so that the whole holds at most
    // MaxLength + 1 units, never between the halves of a surrogate pair.
    const int room = MaxLength + 1 - (int(all.size()) - added);
    if (kept.size() > room) {
        kept.truncate(std::max(room, 0));
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    if (kept == inserted)
        return;
    if (kept.size() != inserted.size() || kept != inserted)
        QApplication::beep();
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.insertText(kept);
    // The caret follows what was kept, where the user typed or pasted.
    QTextCursor caret = textCursor();
    caret.setPosition(position + int(kept.size()));
    setTextCursor(caret);
}

// --- the container's handle ---

CAnnoEditSession::CAnnoEditSession(QWidget *parent, CAnnoContainer &container, CAnnoText *text)
    : m_edit(parent ? new CAnnoEdit(parent, &container, text) : nullptr)
    , m_text(text)
{ }

CAnnoEditSession::~CAnnoEditSession()
{
    if (m_edit) {
        m_edit->Detach();
        m_edit->deleteLater();
    }
}

int CAnnoEditSession::result() const
{
    return m_edit ? m_edit->GetEscapeFlag() : 0;
}

void CAnnoEditSession::commitText()
{
    if (m_edit)
        m_edit->CommitText();
}

CAnno *CAnnoEditSession::annotation() const
{
    return m_text;
}

bool CAnnoEditSession::isTextEmpty() const
{
    return !m_text || m_text->GetText().isEmpty();
}

void CAnnoEditSession::closeWindow()
{
    if (!m_edit)
        return;
    CAnnoEdit *edit = m_edit;
    m_edit = nullptr;
    edit->Detach();
    if (edit->IsDying())
        return;
    QWidget *cell = edit->parentWidget();
    const bool hadFocus = edit->hasFocus();
    edit->setGeometry(0, 0, 0, 0);
    edit->hide();
    edit->deleteLater();
    if (cell && hadFocus)
        cell->setFocus(Qt::OtherFocusReason);
}

bool CAnnoEditSession::begin(const platform::Rect &display, const platform::Rect &image)
{
    return m_edit && m_edit->BeginEdit(display, image);
}

void InstallAnnoTextEditor()
{
    CAnnoContainer::SetTextEditorFactory(
        [](QWidget *parent, CAnnoContainer &container, CAnno *annotation) -> std::unique_ptr<AnnoTextEditor> {
            auto *text = dynamic_cast<CAnnoText *>(annotation);
            if (!text || !parent)
                return nullptr;
            return std::make_unique<CAnnoEditSession>(parent, container, text);
        });
}
