// The two configuration passes. Until the file readers are in place, both leave the record as its
// reset made it, which is what an empty configuration folder gives.
#include "app/config_loader.h"

#include "app/user_param.h"

namespace {

ReviewStudyFileReader &reviewReaderSlot()
{
    static ReviewStudyFileReader reader = nullptr;
    return reader;
}

int finishPass(_USER_PARAM_ *param)
{
    if (!param || param->ConfigFolder.isEmpty())
        return 0;
    param->Config.StyleInfo.ScaleValue = param->Config.FontSizeRatio;
    return 1;
}

} // namespace

void SetReviewStudyFileReader(ReviewStudyFileReader reader)
{
    reviewReaderSlot() = reader;
}

int ReadConfigFiles(_USER_PARAM_ *param)
{
    return finishPass(param);
}

int ReadUserConfigFiles(_USER_PARAM_ *param)
{
    return finishPass(param);
}
