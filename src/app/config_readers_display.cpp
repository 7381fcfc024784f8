#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"

using namespace configread;

int ReadDisplayConfig(const CIni *ini, _DISPLAY_CONFIG_ *config)
{
    if (!ini || !config)
        return 0;
    const std::vector<DesktopRect> monitors = CurrentDesktopGeometry().Monitors;
    const QString layout = QStringLiteral("DISPLAY_LAYOUT_CONFIG");
    // The layout type never keeps an earlier value: a file without it means one screen.
    config->SetLayoutType(readInt(*ini, layout, QStringLiteral("DisplayLayoutType"), 1));
    readInto(*ini, layout, QStringLiteral("DefaultHangingProtocol"), config->DefaultHangingProtocol);
    readBoolInto(*ini, QStringLiteral("CUSTOM_DISPLAY_LAYOUT"), QStringLiteral("EnableCustomLayout"), config->EnableCustomLayout);
    for (int i = 0; i < 4; ++i) {
        const QString section = QStringLiteral("CUSTOMIZED_DISPLAY_%1").arg(i + 1);
        const DesktopRect monitor = i < static_cast<int>(monitors.size()) ? monitors[i] : DesktopRect();
        const int x = readInt(*ini, section, QStringLiteral("X"), monitor.Left);
        const int y = readInt(*ini, section, QStringLiteral("Y"), monitor.Top);
        const int width = readInt(*ini, section, QStringLiteral("Width"), monitor.Width());
        const int height = readInt(*ini, section, QStringLiteral("Height"), monitor.Height());
        config->CustomizedDisplays[i] = {x, y, x + width, y + height};
    }
    return 1;
}
