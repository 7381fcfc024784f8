#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <initializer_list>
// Local
#include "app/font_style.h"

class CMyPropertyGridColorProperty;
class CMyPropertyGridProperty;

// The kinds of property the style page's groups are made of. Labels come translated; values and
// options ("Yes", "No", fixed lists) stay as given. No kind takes typing: a value is picked from
// its list, its spin or its colour choices. The caller owns what it gets until it adds it.
namespace style_property {

// A group row, expanded once in a grid.
CMyPropertyGridProperty *group(const QString &label);
// A face name offering every installed name once.
CMyPropertyGridProperty *fontName(const QString &label, const QString &face, const QStringList &fonts, int id);
// An integer with spin buttons from min to max (font sizes, thicknesses, transparencies...).
CMyPropertyGridProperty *number(const QString &label, int value, int min, int max, int id);
// An integer that can also be typed; the spin buttons go from min to max.
CMyPropertyGridProperty *typedNumber(const QString &label, int value, int min, int max, int id);
// A free text.
CMyPropertyGridProperty *text(const QString &label, const QString &value, int id);
// A colour with the choices "Other..." and "Default" (translated); "Default" stands for
// `automatic`.
CMyPropertyGridColorProperty *color(const QString &label, COLORREF value, COLORREF automatic, int id);
// "Yes" or "No".
CMyPropertyGridProperty *yesNo(const QString &label, bool on, int id);
// One of fixed, untranslated options.
CMyPropertyGridProperty *options(const QString &label, const QString &value, const QStringList &choices, int id);

// A translated label with printf-style "%d" (and "%%"), filled with the numbers in order.
QString formatNumbers(const QString &format, std::initializer_list<int> numbers);

// The first index from `from` on whose name equals text; -1 when none does.
int indexIn(const QStringList &names, const QString &text, Qt::CaseSensitivity cs, int from = 0);

// "Yes" in any case.
bool isYes(const CMyPropertyGridProperty &property);
// The colour a colour row holds; its "Default" choice gives its automatic colour.
COLORREF colorOf(const CMyPropertyGridProperty &property);
int intOf(const CMyPropertyGridProperty &property);
QString textOf(const CMyPropertyGridProperty &property);

} // namespace style_property
