#include "platform/font_config_preload.h"

// fontconfig
#include <fontconfig/fontconfig.h>

namespace platform {

FontConfigPreload::FontConfigPreload()
    : m_worker([] { FcInit(); })
{ }

FontConfigPreload::~FontConfigPreload()
{
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace platform
