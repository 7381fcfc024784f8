#pragma once

// Qt
#include <QHash>
#include <QString>
// std
#include <optional>

// The texts of the program's commands, by command id: a status text and a tip, joined as
// "status text\ntip", and the keyboard shortcut a command has. The frames fill it when they build
// their commands; toolbars, ribbons and menus read the tip from it. One table for the process
// (instance()); user-interface thread only.
class CommandTextTable {
public:
    static CommandTextTable &instance();

    void setText(int id, const QString &text);
    void setShortcut(int id, const QString &shortcut); // as shown: "Ctrl+C"; empty removes it
    void clear();

    bool contains(int id) const { return m_texts.contains(id); }
    QString text(int id) const { return m_texts.value(id); }
    QString shortcut(int id) const { return m_shortcuts.value(id); }
    // The tip a control shows: everything after the first line break, at most 255 characters;
    // empty when the command has no text or no line break.
    QString toolTip(int id) const;
    // The second line alone (cut before a further line break): what a menu item standing for a
    // hidden button shows. nullopt when the command has no text or no line break.
    std::optional<QString> secondLine(int id) const;

private:
    QHash<int, QString> m_texts;
    QHash<int, QString> m_shortcuts;
};
