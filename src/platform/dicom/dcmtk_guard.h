#pragma once

// std
#include <exception>
#include <new>
// Qt
#include <QString>

// DCMTK reports failures through OFCondition, but some of its parsers throw standard
// exceptions on damaged input: DcmByteString::verify, run on the record type of every
// DICOMDIR record while the file is read, throws std::out_of_range from
// std::string::erase when the element's length runs past its value. Every adapter call
// into DCMTK goes through one of these, so that no exception leaves the adapter.
namespace platform::dicom {

// The text of the exception being handled; call only inside a catch block.
inline QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return QStringLiteral("out of memory");
    } catch (const std::exception &e) {
        const char *what = e.what();
        return what && *what ? QString::fromLocal8Bit(what) : QStringLiteral("unknown failure");
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// body() or, when it throws, fallback.
template<typename R, typename F> R guardDcmtk(R fallback, F &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

// body() or, when it throws, a value-initialised result (nullptr, nullopt, 0, empty).
template<typename F> auto guardDcmtk(F &&body) noexcept -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        return decltype(body())();
    }
}

} // namespace platform::dicom
