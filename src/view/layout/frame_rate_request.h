#pragma once

// std
#include <functional>

class CMyToolBar;
class QObject;

// The frame-rate pop-up of a cine toolbar: a viewer cell (its button 20199) or a study viewer
// (its button 19915) asks for it with the view and the toolbar the pop-up lies over. The module
// that builds the pop-up registers the opener at start-up; without one nothing opens. A second
// request while a pop-up is open is ignored, as is one with a missing view or toolbar.
// User-interface thread only.
using FrameRatePopupOpener = std::function<bool(QObject *view, CMyToolBar *toolbar)>;
void SetFrameRatePopupOpener(FrameRatePopupOpener opener);
// True when a pop-up opened.
bool OpenFrameRatePopup(QObject *view, CMyToolBar *toolbar);
// The opener tells when its pop-up has gone, so that the next request opens again.
void SetFrameRatePopupOpen(bool open);
bool IsFrameRatePopupOpen();
