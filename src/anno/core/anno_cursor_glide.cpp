// Self
#include "anno/core/anno_cursor_glide.h"

// std
#include <vector>
// Qt
#include <QObject>
#include <QPointer>
#include <QTimer>
// Local
#include "anno/core/anno_geometry.h"
#include "platform/cursor_service.h"

namespace {

// Moves the cursor through a list of positions worked out in advance. startCursorGlide ends the
// owner's running glide, found by its object name, builds the list and makes step 0 itself; each
// later step comes from a single-shot timer, until the last entry schedules the object's deletion.
constexpr const char *kGlideName = "zavrix-cursor-glide";

class CursorGlide : public QObject {
public:
    CursorGlide(QObject *owner, std::vector<QPoint> positions)
        : QObject(owner)
        , m_positions(std::move(positions))
    {
        setObjectName(QLatin1String(kGlideName));
    }

    void step(size_t i)
    {
        CursorService::instance().moveTo(m_positions[i]);
        if (i + 1 >= m_positions.size()) {
            deleteLater();
            return;
        }
        // The wait after step i is 5 * i ms; the last position (the target) follows the last step.
        QTimer::singleShot(int(5 * i), this, [this, i] { step(i + 1); });
    }

private:
    std::vector<QPoint> m_positions;
};

} // namespace

QObject *startCursorGlide(QObject *owner, QPoint target, int steps)
{
    if (!owner || steps <= 0)
        return nullptr;
    // Deleting the object also drops its pending timer call, since it is that timer's context.
    for (QObject *running : owner->findChildren<QObject *>(QLatin1String(kGlideName), Qt::FindDirectChildrenOnly))
        delete running;
    const QPoint start = CursorService::instance().position();
    std::vector<QPoint> positions;
    // With 4 steps the percents are 25, 50, 75 and 100, then comes the target. Even 1 step gives
    // two positions, so step(0) never schedules deletion.
    for (int i = 0; i < steps; ++i) {
        const float percent = float(i + 1) * (100.0f / float(steps));
        positions.push_back(annogeometry::GetPointAtRatio(target, start, percent));
    }
    positions.push_back(target);
    auto *glide = new CursorGlide(owner, std::move(positions));
    glide->step(0);
    return glide;
}
