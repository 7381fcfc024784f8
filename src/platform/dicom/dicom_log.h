#pragma once

#include <QLoggingCategory>

namespace platform::dicom {

// Debug-log category of the DICOM adapter ("zavrix.platform.dicom"): load failures and
// refused conversions are reported here, beside the status the caller gets.
Q_DECLARE_LOGGING_CATEGORY(lcDicomAdapter)

} // namespace platform::dicom
