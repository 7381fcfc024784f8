// Self
#include "platform/pointer_motion.h"

// std
#include <set>
// Qt
#include <QCoreApplication>

namespace platform {

namespace {

struct Holders {
    std::set<const void *> asking;
    bool folded = true; // the application's choice before the first holder asked
};

Holders &holders()
{
    static Holders h;
    return h;
}

} // namespace

// Holders form a set: asking twice counts once, and a single release undoes it. Only the change
// between no holder and some holder touches the application attribute.
void keepEveryPointerMotion(const void *holder, bool keep)
{
    Holders &h = holders();
    const bool before = !h.asking.empty();
    if (keep)
        h.asking.insert(holder);
    else
        h.asking.erase(holder);
    const bool now = !h.asking.empty();
    if (now == before)
        return;
    if (now) {
        // Saved only as the first holder arrives; a second one would read the false set below and
        // lose the application's own choice.
        h.folded = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    } else {
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, h.folded);
    }
}

bool keepsEveryPointerMotion()
{
    return !holders().asking.empty();
}

} // namespace platform
