#include "dialogs/settings/style_page_properties.h"

// Local
#include "app/process_objects.h"
#include "ui/my_property_grid_property.h"

namespace style_property {

CMyPropertyGridProperty *group(const QString &label)
{
    return new CMyPropertyGridProperty(label, quintptr(0), false);
}

CMyPropertyGridProperty *fontName(const QString &label, const QString &face, const QStringList &fonts, int id)
{
    auto *row = new CMyPropertyGridProperty(label, face, QString(), quintptr(id));
    for (const QString &name : fonts)
        row->AddOption(name, true);
    row->AllowEdit(false);
    return row;
}

CMyPropertyGridProperty *number(const QString &label, int value, int min, int max, int id)
{
    auto *row = new CMyPropertyGridProperty(label, QVariant(value), QString(), quintptr(id));
    row->EnableSpinControl(true, min, max);
    row->AllowEdit(false);
    return row;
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

bool isYes(const CMyPropertyGridProperty &property)
{
    return textOf(property).compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
}

COLORREF colorOf(const CMyPropertyGridProperty &property)
{
    const auto *colour = dynamic_cast<const CMyPropertyGridColorProperty *>(&property);
    const QColor value = property.GetValue().value<QColor>();
    if (!value.isValid())
        return platform::refFromColor(colour ? colour->GetAutomaticColor() : QColor());
    return platform::refFromColor(value);
}

int intOf(const CMyPropertyGridProperty &property)
{
    return property.GetValue().toInt();
}

QString textOf(const CMyPropertyGridProperty &property)
{
    return property.GetValue().toString();
}

} // namespace style_property
