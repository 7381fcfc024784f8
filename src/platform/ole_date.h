#pragma once

// Qt
#include <QDateTime>

// Dates as the program's records store them: an "OLE date", the number of days since
// 30 December 1899 00:00 with the time of day as the fraction, in local time. Negative
// values (before the epoch) keep the fraction's sign convention of that format: -1.25 is
// 29 December 1899 06:00, the whole part counting back and the fraction counting forward.
namespace platform {

// The OLE date of a local date and time; 0 for an invalid one.
double toOleDate(const QDateTime &local);

// The local date and time of an OLE date, to the millisecond; invalid for a value that is
// not finite or lies outside the years 100 to 9999.
QDateTime fromOleDate(double oleDate);

// Now, as an OLE date.
double currentOleDate();

} // namespace platform
