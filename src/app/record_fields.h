#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Fields of the "|", ";" and "@%#$"-joined records the program stores in its files.
//
// Every field is written followed by the separator, so a record always ends with one.
// Texts a user typed may hold any character, so a field is percent-escaped on write:
// "%", CR, LF and each character of the separator become "%XX" (upper-case hex).
// Reading restores only those escapes; a "%" that does not start one is kept as it
// is, so records written before escaping existed (such as "50% stenosis") still load.
// Only the characters "%|;@#$," may appear in a separator.
//
// Nested records (annotation records inside a review record) are escaped once per
// level; each level's split undoes exactly its own level.
namespace recordfields {

inline constexpr QStringView kBar = u"|";
inline constexpr QStringView kSemicolon = u";";
inline constexpr QStringView kReviewSeparator = u"@%#$";

// The field with "%", CR, LF and the separator's characters escaped.
QString escape(QStringView field, QStringView separator);

// Undoes escape(); unknown or incomplete escapes stay literal.
QString unescape(QStringView field);

// Every field escaped and followed by the separator; an empty list gives an empty text.
QString join(const QStringList &fields, QStringView separator);

// The unescaped fields of a record, empty fields kept in place. A record that ends with
// the separator gives exactly the fields written; text after the last separator is
// returned as one more field and `*unterminated` (when given) is set to true.
QStringList split(QStringView record, QStringView separator, bool *unterminated = nullptr);

// Whole-text number parsing in the C locale: optional surrounding blanks and sign, then
// digits (and for doubles the usual fraction and exponent). Anything else, an empty
// text or a value out of range fails and leaves the output alone.
bool parseInt(QStringView text, int *value);
bool parseDouble(QStringView text, double *value);

} // namespace recordfields
