#pragma once

// Qt
#include <QString>
// Local
#include "platform/dicom/dicom_data_set.h"

// Why a DICOM file could not be read, in the words a reader of a message box understands (the
// language table's, through TranslateUiText); empty for Failure::None.
QString DicomReadFailureReason(platform::dicom::DicomDataSet::Failure failure);

// "Failed to open DICOM file." naming the file, then the reason on a line of its own when one
// is known.
QString DicomFileFailureMessage(const QString &path, platform::dicom::DicomDataSet::Failure failure);
