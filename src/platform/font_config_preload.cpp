/*
 * Runs fontconfig's initialisation on a thread that joins when destroyed.
 */
#include "platform/font_config_preload.h"

// fontconfig
#include <fontconfig/fontconfig.h>

namespace platform {

std::jthread preloadFontConfig()
{
    return std::jthread([] { FcInit(); });
}

} // namespace platform
