#include "app/my_config_manager.h"

// The two loader passes. Until the file readers are in place, both leave the record as its
// reset made it, which is what an empty configuration folder gives.

bool CMyConfigManager::ReadConfigFiles(_USER_PARAM_ *param)
{
    if (!param)
        return false;
    param->Config.StyleInfo.ScaleValue = param->Config.FontSizeRatio;
    return true;
}

bool CMyConfigManager::ReadUserConfigFiles(_USER_PARAM_ *param)
{
    if (!param)
        return false;
    param->Config.StyleInfo.ScaleValue = param->Config.FontSizeRatio;
    return true;
}
