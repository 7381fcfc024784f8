#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <optional>
// Local
#include "ui/my_flat_color_button.h"

class QWidget;

// The checks every list editor applies to the names and texts typed into it, and the messages
// they show. Pure functions except ShowItemMessage; texts pass through the language table.
namespace itemtext {

// The limits an editor's opener sets (0 = none for the counts and the length).
struct Settings {
    QString invalidCharacters;
    int minItemCount = 0;
    int maxItemCount = 0;
    int maxItemLength = 0;
    bool allowSameItem = true;
};

// A message to show: its text and the icon (platform::MB_ICONWARNING or MB_ICONERROR).
struct Message {
    QString text;
    unsigned icon = 0;
    bool isEmpty() const { return text.isEmpty(); }
};

// Of a text already translated.
Message Warning(const QString &text);
Message Error(const QString &text);
// The warnings every editor shows alike.
Message CannotAddAnymore();    // "Cannot add anymore."
Message CannotDeleteAnymore(); // "Cannot delete anymore."
Message NoSelectedItem();      // "No selected item."
// Shows it through the message-box service with an OK button; nothing for an empty message.
void ShowItemMessage(const Message &message, QWidget *parent);

// "An item name can't contain any of the following characters:" and a line of the characters,
// each after a blank: "\t ' \" |".
QString InvalidCharactersMessage(const QString &characters);
// "An item length can't exceed 16 characters."
QString LengthMessage(int maxLength);
bool HasInvalidCharacter(const QString &text, const QString &characters);
// False when no maximum is set.
bool IsTooLong(const QString &text, int maxLength);

// What the end of an in-place edit of a list row does with the row.
struct EditEnd {
    enum Action { Remove, Keep, SetText };
    Action action = Keep;
    QString text;    // the row's new text with SetText
    Message message; // shown before the row changes
};
// The steps at the end of an in-place edit, whatever ended it (Enter, Escape, focus):
// `before` is the row's text when editing began (the placeholder for a new row), `typed` the
// editor's text, `otherRows` the texts of the other rows, `rowCount` all rows including this
// one. The placeholder (any case) removes the row; a forbidden character or too long a text
// refuses (a new row is removed, an old one keeps its text); with same items refused a change
// of case alone is not taken, another row's text (any case, blanks around ignored) is refused,
// and the trimmed text is taken, a blank one removing the row; with same items allowed the text
// is taken as typed. An old row is never removed below the minimum count: "Cannot delete
// anymore." and it keeps its text.
EditEnd EndItemEdit(const QString &before, const QString &typed, const QString &placeholder,
                    const QStringList &otherRows, int rowCount, const Settings &settings);

// True when the text is a decimal integer written as "%d" writes it: "-40" and "0", not "+40",
// "040", "4.5", "40a", "-0", "" or "2147483648" (outside 32 bits).
bool IsValidIntegerText(const QString &text);
// The value of a trimmed valid integer text (" 400 " is 400); nullopt otherwise.
std::optional<int> ItemInteger(const QString &text);

// A thickness typed as digits, kept within 1 to 5 (too many digits for a number give 5);
// nullopt for an empty text, which changes nothing.
std::optional<int> ThicknessFromText(const QString &digits);

// The colours of an editor's flat buttons on its background (the toolkit's rule).
FlatButtonColors EditorButtonColors(const QColor &background, const QColor &buttonText);

} // namespace itemtext
