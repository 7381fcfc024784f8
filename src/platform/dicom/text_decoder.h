#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::dicom {

// Turns the raw bytes of a text value into Unicode under a data set's Specific Character
// Set (0008,0005), given as its original value: the first value is the base character set,
// later values are the sets that ISO 2022 escape sequences may switch to.
// Not thread-safe: one decoder per thread (cheap to create, costly to select a set, so keep
// one per data set).
class TextDecoder
{
public:
    // An empty value means the default repertoire, read as ISO 8859-1 so that files that
    // carry Latin-1 text without declaring it still show it.
    explicit TextDecoder(const QByteArray &specificCharacterSet = QByteArray());
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // False when the character set is not one DCMTK can convert; decode() then falls back
    // to ISO 8859-1.
    bool isValid() const;
    QByteArray characterSet() const;

    // Decodes a whole value (several values joined by backslashes stay joined). For PN the
    // escape state returns to the base set at every "^" and "=", as the standard requires.
    QString decode(const QByteArray &raw, VrCode vr = 0) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::dicom
