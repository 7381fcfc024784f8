#pragma once

// Qt
#include <QHashFunctions>
#include <QSet>
#include <QString>
// std
#include <cstdint>
#include <iosfwd>

// A text of a study-list entry in one pointer: an immutable buffer, Latin-1 when every
// character fits (as DICOMDIR UIDs, dates and most names do), else UTF-16, that copies share.
// An empty text holds no buffer. It reads as a QString; a medium of a million image records
// holds a million of these, so each costs its characters and little more.
// Copies may live on different threads (the count is atomic); the text never changes.
class DicomText {
public:
    DicomText() = default;
    DicomText(const QString &text); // NOLINT: stands in for a QString field
    DicomText(const DicomText &other);
    DicomText(DicomText &&other) noexcept
        : d(other.d)
    {
        other.d = nullptr;
    }
    DicomText &operator=(const DicomText &other);
    DicomText &operator=(DicomText &&other) noexcept;
    DicomText &operator=(const QString &text) { return *this = DicomText(text); }
    ~DicomText();

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT
    bool isEmpty() const { return !d; }
    qsizetype size() const;
    // Whether both hold the one buffer (a shared copy).
    bool sharesWith(const DicomText &other) const { return d == other.d; }

    friend bool operator==(const DicomText &a, const DicomText &b);
    friend bool operator==(const DicomText &a, const QString &b) { return a.toString() == b; }
    friend bool operator==(const QString &a, const DicomText &b) { return a == b.toString(); }
    friend size_t qHash(const DicomText &text, size_t seed);

private:
    struct Data;
    Data *d = nullptr;
};

// For GoogleTest and debugging output.
void PrintTo(const DicomText &text, std::ostream *out);

// The texts of one read, each value kept once: an entry's field set through it shares the
// buffer of every earlier equal value (the patient of each study, the modality of each series,
// the SOP class and transfer syntax of each image). Values that are unique by nature (instance
// UIDs, file paths) are better made as plain DicomText. One thread at a time.
class DicomTextPool {
public:
    DicomText intern(const QString &text);
    qsizetype size() const { return m_texts.size(); }

private:
    QSet<DicomText> m_texts;
};
