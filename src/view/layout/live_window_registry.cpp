/*
 * Gives windows numbers and finds them again through one process-wide map of guarded pointers. The
 * map and the window's property must agree before an old number is used again.
 */
#include "view/layout/live_window_registry.h"

// Qt
#include <QVariant>

namespace {
const char *const kIdProperty = "zavrixLiveWindowId";
}

LiveWindowRegistry &LiveWindowRegistry::instance()
{
    static LiveWindowRegistry registry;
    return registry;
}

int LiveWindowRegistry::idOf(QObject *window)
{
    if (!window)
        return 0;
    // The id rides on the window itself, so a new window at a freed address gets a new one.
    const QVariant stored = window->property(kIdProperty);
    if (stored.isValid()) {
        const int id = stored.toInt();
        // A stored number that the map does not tie to this very window is dropped and replaced
        // below.
        if (m_windows.value(id) == window)
            return id;
    }
    // Dead entries are swept just when a new id is due, which keeps lookups cheap.
    if (m_windows.size() > 256)
        prune();
    const int id = m_next++;
    m_windows.insert(id, window);
    window->setProperty(kIdProperty, id);
    return id;
}

QObject *LiveWindowRegistry::resolve(int id) const
{
    const auto found = m_windows.constFind(id);
    return found == m_windows.constEnd() ? nullptr : found->data();
}

void LiveWindowRegistry::prune()
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->isNull())
            it = m_windows.erase(it);
        else
            ++it;
    }
}
