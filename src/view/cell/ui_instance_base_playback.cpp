// What CUIInstanceBase offers the frame playback of the viewer cell: the rate rule, the
// viewer options and the switch to one frame of a multi-frame instance.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
// Local
#include "app/option_records.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"

int CUIInstanceBase::PlaybackRate(int framesPerSecond, const _DEFAULT_VIEW_OPTIONS_ *options)
{
    int rate = framesPerSecond;
    if (rate < 1 && options)
        rate = options->DefaultFPS;
    // A rate of 0 (a "DefaultFPS" of 0 too) gives no timer period: one frame a second instead.
    return std::clamp(rate, 1, 99);
}

int CUIInstanceBase::SetViewerOptions(const _DEFAULT_VIEW_OPTIONS_ *options)
{
    if (!options)
        return 0;
    m_viewerOptions = options;
    return 1;
}

int CUIInstanceBase::SwitchToFrame(int frame)
{
    if (!m_instance || !isViewerKind())
        return 0;
    CInstance *target = frame < 0 ? m_instance : m_instance->GetFrame(frame);
    const _INSTANCE_PIXEL_DATA_ *pixels = target ? target->GetPixelData() : nullptr;
    // The frames of one object share its size; another size would not fit the cell's buffer.
    if (!pixels || !pixels->Loaded || pixels->Info.Width != m_geometry.Width
        || pixels->Info.Height != m_geometry.Height)
        return 0;
    CInstance *previous = m_alternate;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_alternate = target == m_instance ? nullptr : target;
        if (!renderDisplayed()) {
            m_alternate = previous;
            return 0;
        }
    }
    m_status.frameIndex = frame < 0 ? -1 : frame;
    Redraw(1);
    return 1;
}
