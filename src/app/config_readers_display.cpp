#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"

#include <QLoggingCategory>

#include <algorithm>
#include <climits>

Q_DECLARE_LOGGING_CATEGORY(lcConfigLoader)

using namespace configread;

namespace {

// The custom rectangles of the screens in use must have an area and must not cover each other:
// frames placed on them would otherwise vanish or hide one another.
bool customDisplaysUsable(const _DISPLAY_CONFIG_ &config)
{
    const int count = std::clamp(config.ScreenCount, 0, 4);
    for (int i = 0; i < count; ++i) {
        const DisplayRect &a = config.CustomizedDisplays[i];
        if (a.Right <= a.Left || a.Bottom <= a.Top)
            return false;
        for (int j = 0; j < i; ++j) {
            const DisplayRect &b = config.CustomizedDisplays[j];
            if (a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                return false;
        }
    }
    return true;
}

// An edge from a position and an extent of the file, without overflowing.
int farEdge(int position, int extent)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(position) + extent, INT_MIN, INT_MAX));
}

} // namespace

int ReadDisplayConfig(const CIni *ini, _DISPLAY_CONFIG_ *config)
{
    if (!ini || !config)
        return 0;
    const std::vector<DesktopRect> monitors = CurrentDesktopGeometry().Monitors;
    const QString layout = QStringLiteral("DISPLAY_LAYOUT_CONFIG");
    // The layout type never keeps an earlier value: a file without it means one screen. A value
    // outside the seven types (a word reads as 0) would give no screens or a count the frames
    // cannot have.
    int type = readInt(*ini, layout, QStringLiteral("DisplayLayoutType"), 1);
    if (type < 1 || type > 7) {
        qCWarning(lcConfigLoader) << "display_config.ini: layout type" << type << "is not one of 1 to 7; using 1";
        type = 1;
    }
    config->SetLayoutType(type);
    readInto(*ini, layout, QStringLiteral("DefaultHangingProtocol"), config->DefaultHangingProtocol);
    readBoolInto(*ini, QStringLiteral("CUSTOM_DISPLAY_LAYOUT"), QStringLiteral("EnableCustomLayout"),
                 config->EnableCustomLayout);
    for (int i = 0; i < 4; ++i) {
        const QString section = QStringLiteral("CUSTOMIZED_DISPLAY_%1").arg(i + 1);
        const DesktopRect monitor = i < static_cast<int>(monitors.size()) ? monitors[i] : DesktopRect();
        const int x = readInt(*ini, section, QStringLiteral("X"), monitor.Left);
        const int y = readInt(*ini, section, QStringLiteral("Y"), monitor.Top);
        const int width = readInt(*ini, section, QStringLiteral("Width"), monitor.Width());
        const int height = readInt(*ini, section, QStringLiteral("Height"), monitor.Height());
        config->CustomizedDisplays[i] = {x, y, farEdge(x, width), farEdge(y, height)};
    }
    // The rectangles stay as written, so that a later edit starts from them; only their use is refused.
    if (config->EnableCustomLayout && !customDisplaysUsable(*config)) {
        qCWarning(lcConfigLoader) << "display_config.ini: a custom display in use is empty or overlaps another;"
                                  << "using the monitors";
        config->EnableCustomLayout = 0;
    }
    return 1;
}
