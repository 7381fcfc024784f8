#pragma once

#include <QString>
#include <QStringView>

// Numbers as files store them: always in the "C" locale ('.' as the decimal point),
// whatever locale the user runs. The C library's printf and strtod follow the
// process locale, which Qt sets from the environment, so files must not use them.
namespace platform {

// Like printf("%.*f"): fixed notation with `decimals` digits after the point.
QString formatFixed(double value, int decimals = 6);

// The parses below read a leading prefix the way the C library does in the "C"
// locale: blanks skipped, an optional sign, digits up to the first other character.
// `ok` tells whether any digit was read; with none the result is 0.

// Decimal floating point with an optional exponent; no hexadecimal forms, no
// "inf" or "nan". A value beyond the range of double gives +-infinity.
double parseDouble(QStringView text, bool *ok = nullptr);

// Signed decimal integer, saturated to the range of qint64.
qint64 parseInteger(QStringView text, bool *ok = nullptr);

// Unsigned 32-bit conversion in base 2, 8, 10 or 16 (base 16 takes an optional
// "0x"); a '-' negates modulo 2^32; a value beyond 32 bits gives 4294967295.
quint32 parseUInt32(QStringView text, int base, bool *ok = nullptr);

} // namespace platform
