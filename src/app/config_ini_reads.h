#pragma once

#include "app/font_style.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CIni;

// Value reads shared by the configuration readers. Each keeps the member's current value where
// the file has no usable value, so a missing file or key leaves the defaults in place.
namespace configread {

QStringList sectionNames(const CIni &ini);
QStringList keyNames(const CIni &ini, const QString &section);

QString readText(const CIni &ini, const QString &section, const QString &key, const QString &current);
int readInt(const CIni &ini, const QString &section, const QString &key, int current);
std::uint32_t readUInt(const CIni &ini, const QString &section, const QString &key, std::uint32_t current);
int readBool(const CIni &ini, const QString &section, const QString &key, int current);
double readDouble(const CIni &ini, const QString &section, const QString &key, double current);

// Read into a member in place.
void readInto(const CIni &ini, const QString &section, const QString &key, QString &member);
void readInto(const CIni &ini, const QString &section, const QString &key, int &member);
void readBoolInto(const CIni &ini, const QString &section, const QString &key, int &member);

// A colour: the exact text "-1", an empty value and a missing key keep the member; any other
// text is a decimal COLORREF (a word gives 0, black).
void readColorInto(const CIni &ini, const QString &section, const QString &key, COLORREF &member);

// Items between separators; empty items are skipped, the others are kept untrimmed.
QStringList splitSkipEmpty(const QString &text, const QString &separator);

// Decimal number at the start of a text as the C library reads it: leading white space, an
// optional sign, digits up to the first other character; no digits give 0. Out-of-range values
// wrap to 32 bits.
int leadingInt(QStringView text);

// The items of a "|" or ";" list read as signed decimals, empty items skipped.
std::vector<std::uint32_t> parseIdList(const QString &text, const QString &separator);

} // namespace configread
