/*
 * Keeps each non-empty text in one malloc block, a Data header followed by its characters, which
 * copies share through a reference count. The constructor picks the narrowest storage that fits,
 * so equal texts have the same bytes, and comparison, hashing and the pool's lookup build on that.
 * The block is freed by whichever DicomText drops the last reference.
 */
#include "frames/studylist/dicom_text.h"

// std
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

struct DicomText::Data {
    std::atomic<int> ref;
    std::uint32_t size; // characters
    bool wide;          // UTF-16 (char16_t) characters; else Latin-1 bytes
    // The characters follow.
    char *chars() { return reinterpret_cast<char *>(this + 1); }
    const char *chars() const { return reinterpret_cast<const char *>(this + 1); }
};

DicomText::DicomText(const QString &text)
{
    if (text.isEmpty())
        return;
    bool wide = false;
    for (const QChar c : text)
        if (c.unicode() > 0xFF) {
            // One character above 0xFF makes the whole text wide: three Latin-1 characters take 3
            // bytes, but 6 once any of them needs UTF-16.
            wide = true;
            break;
        }
    const std::size_t bytes = std::size_t(text.size()) * (wide ? 2 : 1);
    void *memory = std::malloc(sizeof(Data) + bytes);
    if (!memory)
        throw std::bad_alloc();
    // The count starts at 1 for this object, so the constructor must not add a reference of its
    // own.
    d = new (memory) Data {{1}, std::uint32_t(text.size()), wide};
    if (wide) {
        std::memcpy(d->chars(), text.utf16(), bytes);
    } else {
        char *out = d->chars();
        for (const QChar c : text)
            *out++ = char(c.unicode());
    }
}

DicomText::DicomText(const DicomText &other)
    : d(other.d)
{
    if (d)
        d->ref.fetch_add(1, std::memory_order_relaxed);
}

DicomText &DicomText::operator=(const DicomText &other)
{
    // Taking the new reference before dropping the old one keeps self-assignment from freeing the
    // buffer; the old one goes with the temporary.
    DicomText copy(other);
    std::swap(d, copy.d);
    return *this;
}

DicomText &DicomText::operator=(DicomText &&other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

DicomText::~DicomText()
{
    // Acquire-release ordering makes other threads' last uses of the buffer happen before the
    // free.
    if (d && d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        d->~Data();
        std::free(d);
    }
}

QString DicomText::toString() const
{
    if (!d)
        return QString();
    if (d->wide)
        return QString(reinterpret_cast<const QChar *>(d->chars()), qsizetype(d->size));
    return QString::fromLatin1(d->chars(), qsizetype(d->size));
}

qsizetype DicomText::size() const
{
    return d ? qsizetype(d->size) : 0;
}

bool operator==(const DicomText &a, const DicomText &b)
{
    if (a.d == b.d)
        return true;
    // Only an empty text has no buffer, so here one side is empty and the other is not.
    if (!a.d || !b.d)
        return false;
    if (a.d->wide == b.d->wide)
        return a.d->size == b.d->size
            && std::memcmp(a.d->chars(), b.d->chars(), a.d->size * (a.d->wide ? 2u : 1u)) == 0;
    return a.toString() == b.toString();
}

size_t qHash(const DicomText &text, size_t seed)
{
    // Equal texts are stored alike (Latin-1 whenever they can be), so the bytes decide.
    if (!text.d)
        return seed;
    return qHashBits(text.d->chars(), text.d->size * (text.d->wide ? 2u : 1u), seed);
}

void PrintTo(const DicomText &text, std::ostream *out)
{
    *out << '"' << text.toString().toStdString() << '"';
}

DicomText DicomTextPool::intern(const QString &text)
{
    if (text.isEmpty())
        return DicomText();
    DicomText made(text);
    const auto it = m_texts.constFind(made);
    if (it != m_texts.constEnd())
        return *it;
    // The set's copy holds a reference, so the buffer lives at least as long as the pool.
    m_texts.insert(made);
    return made;
}
