#pragma once

// Qt
#include <QSize>
#include <QString>
// std
#include <cstdint>
// Local
#include "platform/color_ref.h"
#include "platform/rect.h"
#include "view/cell/ui_instance_display_status.h"

// The display state of a screen's study manager window: its grid of study cells over the
// monitors, the page position and texts, the active study, the tool, the display switches it
// hands to every study window and the defaults it gives new ones. A plain value record owned by
// the window (CUIStudyBaseManager), user-interface thread only; copies copy every field.
//
// Of the base record, baseWord is the screen index 0..3 and kindCode the family (viewer
// 0xFF000001, thumbnails 0xFF000002).
struct CUIStudyManagerDisplayStatus : CUIDisplayStatusBase {
    int32_t m_nFillOrder = 2; // the page fills row by row
    int32_t m_nMonitors = 1;  // monitors the screen spans (the frame's display layout writes it)
    int32_t m_nStudyRows = 2;
    int32_t m_nStudyColumns = 2;
    int32_t m_nOldStudyRows = 1; // the grid ShowSingleStudy remembers
    int32_t m_nOldStudyColumns = 1;
    int32_t m_nMargin = 0;
    platform::ColorRef m_crBackground = 0;
    platform::ColorRef m_crUnused = 0xFFFFFF;
    platform::Rect m_rcClient;
    platform::Rect m_rcToolbar;
    platform::Rect m_rcScrollBar; // always empty: the page position has no bar
    QSize m_szCell;               // nominal study cell of the last layout
    int32_t m_bPageByScreen = 0;  // a page step moves a whole page (else one row)
    int32_t m_nScrollPos = 0;
    int32_t m_nMaxPos = 0;
    QString m_strPageText;   // "%d of %d": page position and last position, from 1
    QString m_strActiveText; // "%d of %d": active study and study count, from 1
    int32_t m_nActiveIndex = 0;
    int32_t m_nToolId = 0;
    // Display switches handed to every study window (viewer.ini ShowImageInfo_%d and so on).
    int32_t m_bShowImageInfo = 1;
    int32_t m_bShowAnnotations = 1;
    int32_t m_bShowScaleBar = 1;
    int32_t m_bShowGuide = 0;
    platform::Rect m_rcRealSize; // the real-size pop-up's rectangle
    int32_t m_bUseLargeToolbar = 0;
    int32_t m_bStudyToolbarsEnabled = 1;
    int32_t m_bStudyOption = 1;
    int32_t m_bFirstImageActivated = 0; // the model set it when it activated a first image here
    // Written by the frame from a display protocol: a grid forced on new viewer study windows
    // (0 none), an option word and the series order of new study windows (-1 none).
    int16_t m_nForcedRows = 0;
    int16_t m_nForcedColumns = 0;
    int32_t m_nProtocolOption = 0;
    int32_t m_nNewSeriesSortOrder = 0;
    int32_t m_bSideFlag1 = 0;
    int32_t m_bSideFlag2 = 0;
    int32_t m_bSideFlag3 = 0;
    int32_t m_bSideFlag4 = 0; // the thumbnail manager sets it
};
