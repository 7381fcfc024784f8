#pragma once

// Qt
#include <QDateTime>
#include <QString>
// std
#include <optional>
#include <vector>

// A date and time as the date/time edit holds it: six components and a validity mark. Unlike a
// QDateTime it has no time zone, so no local-time gap makes a real calendar date invalid.
struct DateTimeValue {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool valid = false;

    // The zero date (30 December 1899 00:00:00), valid: what an element without a window answers.
    static DateTimeValue zero();
    static DateTimeValue of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTimeValue fromQDateTime(const QDateTime &local);
    // Local time; invalid when this value is.
    QDateTime toQDateTime() const;
    // Whether the six components form a real date and time.
    static bool isRealDate(int year, int month, int day, int hour, int minute, int second);
    bool operator==(const DateTimeValue &) const = default;
};

// The rules of a masked date/time text, free of widgets. A format is a string in which a run of
// one of the letters Y, M, D, h, m, s is one field as wide as the run (year, month, day, hour,
// minute, second); every other character is a separator that must appear literally. Ranges:
// year 1900 to 9990, month 1 to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59.
//
// Positions are character indexes into the text (the caret stands before the character at its
// index). "now" is the local date and time that fills the components a format lacks; callers
// pass it so that results do not depend on the clock.
class DateTimeMask {
public:
    static constexpr const char *kDefaultFormat = "YYYY-MM-DD hh:mm:ss";

    explicit DateTimeMask(const QString &format = QString::fromLatin1(kDefaultFormat));

    const QString &format() const { return m_format; }
    bool hasFields() const;
    // Whether the format has a field letter at pos (false outside it).
    bool isFieldAt(int pos) const;

    // The text read by the format from its front: each field takes up to its width in characters
    // (trimmed, digits only, a sign allowed first) and is clamped to its range; each separator
    // must match. Invalid for a piece that is no number, a wrong separator, a short text or a
    // date that does not exist (31 April); text beyond the format is ignored.
    DateTimeValue parse(const QString &text, const DateTimeValue &now) const;
    // The value written into the format, each field zero-filled to its width and clamped to its
    // range; nullopt for an invalid value.
    std::optional<QString> render(const DateTimeValue &value) const;

    // The first position at or after pos that is no separator of the format (pos itself past
    // the format).
    int nextFieldPosition(int pos) const;

    // A character typed in masked mode at caret: the text never grows or shrinks. Backspace
    // ('\b') and '&' move left; a digit over a field character replaces it when the result
    // parses (and is rendered, so an out-of-range field is clamped); any character then moves
    // right onto the next field position. A digit that would make an impossible date leaves the
    // text as it was.
    struct Edit {
        QString text;
        int caret = 0;
    };
    Edit typeMasked(const QString &text, int caret, QChar ch, const DateTimeValue &now) const;

    // Up (+1) or down (-1) on the field at the caret (or the one left of it), wrapping within its
    // range and carrying into the larger units; the new text, or nullopt when no field is there,
    // the text does not parse or the step lands on an impossible date.
    std::optional<QString> step(const QString &text, int caret, int delta, const DateTimeValue &now) const;

    // Where Tab moves the caret from the selection's end: the start of the next field, or -1 for
    // the standard Tab (a short text, or the last field).
    int tabTarget(const QString &text, int selectionEnd) const;

    // An entry that does not parse, mended: its digits laid in order into the field positions.
    // The rendered text when that parses, else nullopt.
    std::optional<QString> salvage(const QString &text, const DateTimeValue &now) const;

    // Free entry after a typed character: the rendered text when the text is complete (the
    // format's length) and parses, and the character was neither Backspace nor '.'; nullopt
    // otherwise (the hint balloon then shows).
    std::optional<QString> completeFreeEntry(const QString &text, QChar typed, const DateTimeValue &now) const;

    // The step of one unit with its carries, on components (exposed for tests).
    static DateTimeValue stepComponents(DateTimeValue value, QChar letter, int delta);

private:
    struct Field {
        QChar letter;
        int start = 0;
        int width = 0;
    };
    static bool isFieldLetter(QChar c);
    QString m_format;
    std::vector<Field> m_fields;
};
