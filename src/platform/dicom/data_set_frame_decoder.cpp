/*
 * Checks that a data set holds content before handing it to a new FrameDecoder, so callers must
 * test the result for null.
 */
#include "platform/dicom/data_set_frame_decoder.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
// Local
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/frame_decoder.h"

namespace platform::dicom {

std::unique_ptr<FrameDecoder> makeFrameDecoder(const DicomDataSet &dataSet)
{
    if (!dataSet.dataset())
        return nullptr;
    return std::make_unique<FrameDecoder>(dataSet);
}

} // namespace platform::dicom
