/*
 * Builds the property rows of the style page and reads their values back. The makers allocate a
 * row, store the caller's id in it as its data and set how it may be edited; the readers at the
 * end turn a row's value into a bool, colour, number or text. Both sides rely on the same
 * untranslated "Yes" and "No".
 */
#include "dialogs/settings/style_page_properties.h"

// std
#include <algorithm>
// Local
#include "app/process_objects.h"
#include "ui/my_property_grid_property.h"

namespace style_property {

// A group gets 0 as its data, where the value rows carry the id passed in.
CMyPropertyGridProperty *group(const QString &label)
{
    return new CMyPropertyGridProperty(label, quintptr(0), false);
}

CMyPropertyGridProperty *fontName(const QString &label, const QString &face, const QStringList &fonts, int id)
{
    auto *row = new CMyPropertyGridProperty(label, face, QString(), quintptr(id));
    for (const QString &name : fonts)
        row->AddOption(name, true);
    // Set after the options are in: the face is picked from the list and cannot be typed.
    row->AllowEdit(false);
    return row;
}

CMyPropertyGridProperty *number(const QString &label, int value, int min, int max, int id)
{
    auto *row = new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
    row->EnableSpinControl(true, min, max);
    row->AllowEdit(false);
    // Not typed, but stepped: the spin buttons and Up/Down still change it.
    row->SetSpinOnly(true);
    return row;
}

CMyPropertyGridProperty *typedNumber(const QString &label, int value, int min, int max, int id)
{
    auto *row = new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
    row->EnableSpinControl(true, min, max);
    return row;
}

CMyPropertyGridProperty *text(const QString &label, const QString &value, int id)
{
    return new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
}

// Copies the format one character at a time: "%d%% of %d" with {50, 8} gives "50% of 8". Surplus
// numbers are ignored.
QString formatNumbers(const QString &format, std::initializer_list<int> numbers)
{
    QString out;
    auto next = numbers.begin();
    for (int i = 0; i < format.size(); ++i) {
        // The length test keeps format[i + 1] within the string, so a lone "%" at the very end is
        // copied as it is.
        if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
            out += format[i];
        } else if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (format[i + 1] == QLatin1Char('d') && next != numbers.end()) {
            out += QString::number(*next++);
            ++i;
        } else {
            // Only the "%" is copied here; the character after it follows on the next pass. That
            // way "%s", or a "%d" with no number left, comes out unchanged.
            out += format[i];
        }
    }
    return out;
}

CMyPropertyGridColorProperty *color(const QString &label, COLORREF value, COLORREF automatic, int id)
{
    auto *row = new CMyPropertyGridColorProperty(label, platform::colorFromRef(value), QString(), quintptr(id));
    row->EnableAutomaticButton(Translate(QStringLiteral("Default")), platform::colorFromRef(automatic));
    row->EnableOtherButton(Translate(QStringLiteral("Other...")));
    row->AllowEdit(false);
    return row;
}

CMyPropertyGridProperty *yesNo(const QString &label, bool on, int id)
{
    // These words must stay untranslated, since isYes compares the row's text with "Yes".
    return options(label, on ? QStringLiteral("Yes") : QStringLiteral("No"),
                   {QStringLiteral("Yes"), QStringLiteral("No")}, id);
}

CMyPropertyGridProperty *options(const QString &label, const QString &value, const QStringList &choices, int id)
{
    auto *row = new CMyPropertyGridProperty(label, value, QString(), quintptr(id));
    for (const QString &choice : choices)
        row->AddOption(choice, true);
    row->AllowEdit(false);
    return row;
}

int indexIn(const QStringList &names, const QString &text, Qt::CaseSensitivity cs, int from)
{
    // A negative start counts as 0 and one past the end finds nothing. Passing the last hit plus
    // one finds the next equal name.
    for (int i = std::max(from, 0); i < names.size(); ++i)
        if (names[i].compare(text, cs) == 0)
            return i;
    return -1;
}

bool isYes(const CMyPropertyGridProperty &property)
{
    return textOf(property).compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
}

COLORREF colorOf(const CMyPropertyGridProperty &property)
{
    // The pointer form of the cast gives null for a row of another kind instead of throwing; such
    // a row has no automatic colour to fall back on.
    const auto *colour = dynamic_cast<const CMyPropertyGridColorProperty *>(&property);
    const QColor value = property.GetValue().value<QColor>();
    if (!value.isValid())
        return platform::refFromColor(colour ? colour->GetAutomaticColor() : QColor());
    return platform::refFromColor(value);
}

int intOf(const CMyPropertyGridProperty &property)
{
    // A value that does not convert to a number reads as 0, which callers cannot tell from a real
    // 0.
    return property.GetValue().toInt();
}

QString textOf(const CMyPropertyGridProperty &property)
{
    return property.GetValue().toString();
}

} // namespace style_property
