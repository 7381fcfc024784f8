/*
 * Holds one opener and one open flag for the whole process; OpenFrameRatePopup reads the flag but
 * never raises it, so SetFrameRatePopupOpen must report both changes.
 */
#include "view/layout/frame_rate_request.h"

namespace {

FrameRatePopupOpener &opener()
{
    static FrameRatePopupOpener f;
    return f;
}

bool g_open = false;

} // namespace

void SetFrameRatePopupOpener(FrameRatePopupOpener f)
{
    opener() = std::move(f);
}

bool OpenFrameRatePopup(QObject *view, CMyToolBar *toolbar)
{
    if (g_open || !view || !toolbar || !opener())
        return false;
    return opener()(view, toolbar);
}

void SetFrameRatePopupOpen(bool open)
{
    g_open = open;
}

bool IsFrameRatePopupOpen()
{
    return g_open;
}
