#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QWidget;

// Conversions between numbers and texts as records and ini readers use them. Numbers
// are written and read in the "C" locale whatever the user's locale.
QString IntToString(int value);
QString LongToString(long value);
// "%f": six decimals.
QString FloatToString(float value);
// "1" for non-zero, "0" for zero.
QString BoolToString(int value);
// The low eight bits in decimal.
QString ByteToString(int value);
// Leading blanks, optional sign, digits up to the first other character; no digits
// give 0; saturates at the range of int.
int StringToInt(QStringView text);
// Decimal floating point with '.'; no number gives 0.0.
double StringToDouble(QStringView text);
// Empties the list, then appends StringToInt of every non-empty piece between '|'.
bool ParseIntList(QStringView text, QList<int> *list);
// Replaces tabs, CR LF pairs, LFs, vertical tabs and form feeds, in that order, by the
// replacement; a lone CR stays.
void ReplaceControlChars(QString &text, const QString &replacement);
// A message with "%d" and "%s" placeholders, as the language table gave it, with the
// values in place of its placeholders in order: a translated text never acts as a format
// itself. Placeholders beyond the values stay; values beyond the placeholders are dropped.
QString FillPlaceholders(QString text, const QStringList &values);

// Fills the list with the usable font families in ordinal order (symbol fonts named
// Wingdings or Webdings left out); false when there is no graphical application.
bool EnumerateFontNames(QStringList *names);
// Runs a program without a shell, hidden; the parameters are split like a command line
// (double quotes group). With `wait`, blocks until it ends. True when it was started.
// `mask` is accepted for the callers' sake; nothing here needs it.
bool RunShellCommand(const QString &file, const QString &parameters, unsigned mask, bool wait);
// The icon of the file at that size; a null icon when the file cannot be read.
QIcon LoadIconFromFile(const QString &path, int size);
// The system's text for an errno code.
QString GetSystemErrorText(int code);
// There is no taskbar pinning to prevent here; true for any window.
bool PreventTaskbarPinning(QWidget *window);
// Appends the IPv4 addresses of the network interfaces (loopback left out) in the
// system's order, "0.0.0.0" for an interface without one; returns the list's size,
// or 0 without a list.
int GetLocalIPv4Addresses(QStringList *addresses);
// The address at that index of a fresh list; empty outside the list.
QString GetLocalIPv4Address(int index);
int GetLocalIPv4Count();

// Folder of the custom resources ("#Custom" lies in it); empty, so relative to the
// current directory.
extern QString CustomResourceFolder;
QString GetCustomIconFolder();
