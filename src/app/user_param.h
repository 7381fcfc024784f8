#pragma once

#include "app/review_study_table.h"

#include "app/dicom_nodes.h"
#include "app/display_config.h"
#include "app/frame_params.h"
#include "app/image_layouts.h"
#include "app/misc_param.h"
#include "app/option_records.h"
#include "app/print_settings.h"
#include "app/style_info.h"
#include "app/user_item_lists.h"

#include <QString>

#include <list>
#include <vector>

// Every setting of the program. A member that an ini key fills bears the key's name. Each
// sub-record is built by its constructor in its reset state; Reset() sets them again in a fixed
// order and leaves ViewerSuperFrame and Misc alone (misc.ini has its own reset before a re-read).
struct _USER_CONFIG_DATA_ {
    struct Size {
        int Width = 640;
        int Height = 480;
        bool operator==(const Size &) const = default;
    };

    Size MinTrackSize;
    float FontSizeRatio = 1.0f;
    QString FontName = QStringLiteral("Segoe UI");
    int UseLargeToolbar = 0;
    int UseLargeQuickAccessToolbar = 0;
    int UseLargeRibbonIcon = 0;
    int EnableTooltips = 1;
    // Set to 1 when the quick-access toolbar size was chosen in the settings; nothing reads it.
    int QuickAccessToolbarChanged = 0;
    QString Language = QStringLiteral("English");
    int DateFormat = 0;
    int TimeFormat = 0;
    _DISPLAY_CONFIG_ DisplayConfig;
    _HANGING_PROTOCOL_LIST_ HangingProtocolList;
    _WORKLIST_PARAM_ Worklist;
    _WINDOW_PLACEMENT_PARAM_ ViewerSuperFrame;
    _VIEWER_FRAME_PARAM_ ViewerFrames[4];
    _REPORT_FRAME_PARAM_ ReportFrame;
    _PRINT_FRAME_PARAM_ PrintFrame;
    _MISC_PARAM_ Misc;
    _AUTO_STITCH_SET_ AutoStitch;
    _PRINTER_CONFIG_SET_ PrinterConfigSet;
    std::list<_PRINTER_CONFIG_> PrintScpList;
    int SelectedPrintScp = -1;
    _FILM_PRINTABLE_AREA_SET_ FilmPrintableAreas;
    CDicomScpList StorageScpList;
    _DICOM_SCP_LIST_ QueryRetrieveScpList;
    _PRESENTATION_CONTEXT_LIST_ PresentationContexts;
    _DICOM_SCP_ LocalScu;
    _DICOM_OPTIONS_ DicomOptions;
    std::vector<_DEFAULT_MODALITY_LAYOUT_> DefaultModalityLayouts;
    std::vector<_COMMON_IMAGE_LAYOUT_DATA_> CommonImageLayouts;
    _IMAGE_INTERPOLATION_SET_ ImageInterpolation;
    _DEFAULT_STUDY_VIEW_MODE_SET_ DefaultStudyViewModes;
    CImageInfoLayoutList DisplayImageInfoLayouts;
    CImageInfoLayoutList PrintImageInfoLayouts;
    _DEFAULT_VIEW_OPTIONS_ DefaultViewOptions;
    _ANNO_DEFAULT_DATA_ AnnoDefaultData;
    _STYLE_INFO_ StyleInfo;
    _STITCH_OPTIONS_ StitchOptions;
    _MISC_OPTIONS_ MiscOptions;
    _EMAIL_CONFIG_ EmailOptions;
    std::vector<_ANNOTATION_TEMPLATE_DATA_> AnnotationTemplates;
    _WINDOW_LEVEL_PRESET_LIST_ WindowLevelPresets;
    // review_study.ini: the user's measurements and view states. Reset never touches it;
    // only its own construction and an explicit user action empty it.
    _REVIEW_STUDY_TABLE_ ReviewStudyTable;

    _USER_CONFIG_DATA_() { Reset(); }
    void Reset();
    // The print node the user selected, or null when the stored index names none.
    const _PRINTER_CONFIG_ *SelectedPrinter() const;

    bool operator==(const _USER_CONFIG_DATA_ &) const = default;
};

struct _USER_PARAM_ {
    QString ConfigFolder; // where the ini files are read from, ending with '/'
    _USER_CONFIG_DATA_ Config;
    QString UserName = QStringLiteral("service");

    _USER_PARAM_() { Reset(); }
    void Reset()
    {
        ConfigFolder.clear();
        UserName = QStringLiteral("service");
        Config.Reset();
    }

    bool operator==(const _USER_PARAM_ &) const = default;
};
