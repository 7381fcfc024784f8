/*
 * Decides what a text typed into a list row does to that row, and builds the translated messages
 * for a refusal. EndItemEdit tests in a fixed order, placeholder, forbidden characters, length,
 * then equal items, and returns an action with an optional message; it changes no list and shows
 * nothing itself. The caller shows the message with ShowItemMessage and carries out the action.
 * The number helpers report unusable text through their return value.
 */
#include "dialogs/editors/item_text_checks.h"

// std
#include <algorithm>
#include <climits>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"

namespace itemtext {

Message Warning(const QString &text)
{
    return {text, platform::MB_ICONWARNING};
}

Message Error(const QString &text)
{
    return {text, platform::MB_ICONERROR};
}

Message CannotAddAnymore()
{
    return Warning(Translate(QStringLiteral("Cannot add anymore.")));
}

Message CannotDeleteAnymore()
{
    return Warning(Translate(QStringLiteral("Cannot delete anymore.")));
}

Message NoSelectedItem()
{
    return Warning(Translate(QStringLiteral("No selected item.")));
}

void ShowItemMessage(const Message &message, QWidget *parent)
{
    if (!message.isEmpty())
        platform::messageBox(message.text, platform::MB_OK | message.icon, parent);
}

QString InvalidCharactersMessage(const QString &characters)
{
    QString text = Translate(QStringLiteral("An item name can't contain any of the following characters:\r\n"));
    text += u'\t';
    for (const QChar c : characters) {
        text += u' ';
        text += c;
    }
    return text;
}

QString LengthMessage(int maxLength)
{
    // The number is put in after translation, so a translated text has to keep its %d.
    return Translate(QStringLiteral("An item length can't exceed %d characters.")).replace(QLatin1String("%d"), QString::number(maxLength));
}

bool HasInvalidCharacter(const QString &text, const QString &characters)
{
    for (const QChar c : characters)
        if (text.contains(c))
            return true;
    return false;
}

bool IsTooLong(const QString &text, int maxLength)
{
    return maxLength > 0 && text.size() > maxLength;
}

EditEnd EndItemEdit(const QString &before, const QString &typed, const QString &placeholder,
                    const QStringList &otherRows, int rowCount, const Settings &settings)
{
    // A row counts as new only by its text, compared exactly, case included; the list keeps no
    // other mark for it here.
    const bool isNew = before == placeholder;
    // Emptying or re-typing the placeholder over a row the list already counted would take it
    // below the minimum the Delete button keeps.
    const auto removal = [&]() -> EditEnd {
        // With a minimum of 1 and one row left, an old row stays and the warning is returned. A
        // new row may go whatever the count.
        if (!isNew && settings.minItemCount > 0 && rowCount <= settings.minItemCount)
            return {EditEnd::Keep, QString(), CannotDeleteAnymore()};
        return {EditEnd::Remove, QString(), Message()};
    };
    const auto refusal = [&](const Message &message) -> EditEnd {
        return {isNew ? EditEnd::Remove : EditEnd::Keep, QString(), message};
    };
    if (typed.compare(placeholder, Qt::CaseInsensitive) == 0)
        return removal();
    if (HasInvalidCharacter(typed, settings.invalidCharacters))
        return refusal(Error(InvalidCharactersMessage(settings.invalidCharacters)));
    if (IsTooLong(typed, settings.maxItemLength))
        return refusal(Error(LengthMessage(settings.maxItemLength)));
    if (settings.allowSameItem)
        return {EditEnd::SetText, typed, Message()};
    // Compared without the blanks around: " ct " would otherwise slip past "CT" and be stored
    // as "ct" beside it.
    const QString trimmed = typed.trimmed();
    // Row "CT" retyped as " ct " trims to "ct", matches in any case and keeps "CT" without a
    // message.
    if (!isNew && trimmed.compare(before, Qt::CaseInsensitive) == 0 && !trimmed.isEmpty())
        return {EditEnd::Keep, QString(), Message()};
    // A blank text matches no row, not even another blank one, so it falls through to the removal
    // below.
    for (const QString &other : otherRows)
        if (!trimmed.isEmpty() && trimmed.compare(other.trimmed(), Qt::CaseInsensitive) == 0)
            return refusal(Error(Translate(QStringLiteral("Do not allow same item."))));
    if (trimmed.isEmpty())
        return removal();
    return {EditEnd::SetText, trimmed, Message()};
}

bool IsValidIntegerText(const QString &text)
{
    bool ok = false;
    // Read as 64 bits so that 2147483648 arrives as itself and fails the range test instead of
    // wrapping.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < INT_MIN || value > INT_MAX)
        return false;
    // Writing the number back exposes other spellings: "040" reads as 40 but prints "40", so the
    // texts differ.
    return QString::number(int(value)) == text;
}

std::optional<int> ItemInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!IsValidIntegerText(trimmed))
        return std::nullopt;
    return trimmed.toInt();
}

std::optional<int> ThicknessFromText(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // "0" gives 1 and "9" gives 5. Any text that fails to parse gives 5 too, so callers must pass
    // digits only.
    return ok ? int(std::clamp<qlonglong>(value, 1, 5)) : 5;
}

FlatButtonColors EditorButtonColors(const QColor &background, const QColor &buttonText)
{
    return FlatButtonColors::on(background, buttonText);
}

} // namespace itemtext
