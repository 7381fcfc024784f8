#include "application/first_image_paint_hold.h"

// Qt
#include <QWidget>
// std
#include <utility>
// Local
#include "application/application_log.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// How often a hold without an image looks whether the opening is over.
constexpr int kOpeningCheckMs = 250;

} // namespace

FirstImagePaintHold::FirstImagePaintHold(QObject *parent)
    : QObject(parent)
{
    m_check.setInterval(kOpeningCheckMs);
    connect(&m_check, &QTimer::timeout, this, [this] {
        if (!m_opening || !m_opening())
            Release();
    });
    // An opening that never ends (a medium that stalls, a walk of a huge folder) must not keep
    // the study list and the viewer's parts blank for as long.
    m_backstop.setSingleShot(true);
    connect(&m_backstop, &QTimer::timeout, this, [this] {
        qCInfo(lcApplication) << "no first image in time: the held windows paint";
        Release();
    });
}

FirstImagePaintHold::~FirstImagePaintHold()
{
    letGo(false);
}

void FirstImagePaintHold::HoldViewerBackground()
{
    m_background = true;
    CUIStudyViewerManager::HoldBackground(true);
}

void FirstImagePaintHold::Hold(const QList<QWidget *> &widgets, std::function<bool()> opening,
                               std::function<void()> released, int backstopMs)
{
    for (QWidget *widget : widgets) {
        if (!widget || !widget->updatesEnabled())
            continue;
        widget->setUpdatesEnabled(false);
        m_held.emplace_back(widget);
    }
    m_opening = std::move(opening);
    m_released = std::move(released);
    if (!IsHeld()) {
        Release();
        return;
    }
    const QPointer<FirstImagePaintHold> self(this);
    // Released after the round of painting that showed the image: that round reaches the
    // screen first.
    CUIInstanceBase::AddFirstImagePaintedHandler([self] {
        if (self)
            QTimer::singleShot(0, self, [self] { self->Release(); });
    });
    m_check.start();
    m_backstop.start(backstopMs);
}

void FirstImagePaintHold::Release()
{
    letGo(true);
    m_opening = {};
    if (const std::function<void()> released = std::exchange(m_released, {}))
        released();
}

void FirstImagePaintHold::letGo(bool paintNow)
{
    m_check.stop();
    m_backstop.stop();
    const std::vector<QPointer<QWidget>> held = std::exchange(m_held, {});
    for (const QPointer<QWidget> &widget : held) {
        if (!widget)
            continue;
        widget->setUpdatesEnabled(true);
        if (paintNow && widget->isWindow())
            widget->repaint();
    }
    if (std::exchange(m_background, false))
        CUIStudyViewerManager::HoldBackground(false);
}
