/*
 * Keeps command texts and shortcuts in two hash tables keyed by command id, and cuts tips out of
 * the joined text on each request.
 */
#include "ui/toolbar/command_text_table.h"

namespace {
// The tip is read into a buffer of 256 characters, terminator included.
constexpr int kMaxTipLength = 255;
} // namespace

CommandTextTable &CommandTextTable::instance()
{
    static CommandTextTable table;
    return table;
}

void CommandTextTable::setText(int id, const QString &text)
{
    m_texts.insert(id, text);
}

void CommandTextTable::setShortcut(int id, const QString &shortcut)
{
    if (shortcut.isEmpty())
        m_shortcuts.remove(id);
    else
        m_shortcuts.insert(id, shortcut);
}

void CommandTextTable::clear()
{
    m_texts.clear();
    m_shortcuts.clear();
}

QString CommandTextTable::toolTip(int id) const
{
    // An unknown id yields an empty string, which has no line break and so ends in the same empty
    // result.
    const QString text = m_texts.value(id);
    const qsizetype brk = text.indexOf(QLatin1Char('\n'));
    if (brk < 0)
        return QString();
    // Further line breaks stay in the tip, unlike in secondLine.
    return text.mid(brk + 1, kMaxTipLength);
}

std::optional<QString> CommandTextTable::secondLine(int id) const
{
    const auto it = m_texts.constFind(id);
    if (it == m_texts.constEnd())
        return std::nullopt;
    const qsizetype brk = it->indexOf(QLatin1Char('\n'));
    if (brk < 0)
        return std::nullopt;
    const qsizetype next = it->indexOf(QLatin1Char('\n'), brk + 1);
    // For "a\nb\nc" the breaks are at 1 and 3, giving mid(2, 1) = "b". A text ending in its first
    // break gives an empty string, not nullopt.
    return next < 0 ? it->mid(brk + 1) : it->mid(brk + 1, next - brk - 1);
}
