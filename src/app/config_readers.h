#pragma once

#include "app/user_param.h"

#include <QString>

class CIni;

// Readers of the configuration files. Each takes the open file and the member it fills, keeps the
// member's current value wherever a key is missing (the key tables name the few literal
// defaults), and returns 1, or 0 only when handed a null file or member or when a reader it calls
// returns 0. A missing file reads as an empty one.

using DefaultModalityLayoutArray = decltype(_USER_CONFIG_DATA_::DefaultModalityLayouts);
using CommonImageLayoutArray = decltype(_USER_CONFIG_DATA_::CommonImageLayouts);
using AnnotationTemplateArray = decltype(_USER_CONFIG_DATA_::AnnotationTemplates);
using ViewerFrameArray = decltype(_USER_CONFIG_DATA_::ViewerFrames);

// display_config.ini
int ReadDisplayConfig(const CIni *ini, _DISPLAY_CONFIG_ *config);

// worklist.ini and search_cond_info.ini
int ReadWorklistParam(const CIni *ini, _WORKLIST_PARAM_ *param);
int ReadWorklistPlacement(const CIni *ini, _WORKLIST_PARAM_ *param);
int ReadRibbonParam(const CIni *ini, _RIBBON_PARAM_ *param, const QString &section);
// WORKLIST_MAINFRAME_PARAM's placement and WORKLIST_RIBBON_PARAM; with `presentOnly`, a section
// the file lacks leaves its members alone.
int ReadWorklistWindowState(const CIni *ini, _WORKLIST_PARAM_ *param, bool presentOnly);
int ReadDirHeader(const CIni *ini, _WORKLIST_PARAM_ *param);
int ReadSearchCondInfo(const CIni *ini, _SEARCH_COND_INFO_ *cond);

// Shared by the placement and toolbar readers of worklist.ini and viewer.ini.
bool IsExcludedToolId(std::uint32_t id);
void ReadPlacementSection(const CIni &ini, const QString &section, _WINDOW_PLACEMENT_PARAM_ &placement,
                          bool normaliseMaximum);

// viewer.ini
int ReadViewerSuperFrame(const CIni *ini, _WINDOW_PLACEMENT_PARAM_ *placement);
int ReadViewerFrames(const CIni *ini, ViewerFrameArray &frames);
// The sections of the frames' window state (WriteWindowStates): placement, ribbon, thumbnail
// pane, docking layout and thumbnail layout of screens 0 to 3. With `presentOnly`, a section the
// file lacks leaves its members alone.
int ReadViewerWindowStates(const CIni *ini, ViewerFrameArray &frames, bool presentOnly);
int ReadViewerRibbonParam(const CIni *ini, _VIEWER_RIBBON_PARAM_ *param, const QString &section);
int ReadPaneLayoutData(const CIni *ini, _PANE_LAYOUT_DATA_ *layout, const QString &section);
int SetDefaultPaneLayout(_PANE_LAYOUT_DATA_ *layout);
int ReadStudyViewerToolbar(const CIni *ini, _TOOLBAR_PARAM_ *toolbar, const QString &section);
int ReadRealSizeViewerToolbar(const CIni *ini, _TOOLBAR_PARAM_ *toolbar, const QString &section);
// Where a frame's study (or real-size) toolbar buttons are kept in viewer.ini, and the list as
// it is written there: the command ids joined by ";".
struct ViewerToolbarListPlace {
    QString section;
    QString key;
};
ViewerToolbarListPlace ViewerToolbarPlace(int screen, bool realSize);
QString ViewerToolbarIdList(const _TOOLBAR_PARAM_ &toolbar);
// The buttons the user put on each frame's study and real-size toolbars, from the user copy of
// viewer.ini (WriteWindowStates writes them): a list the copy holds, also an empty one, replaces
// the frame's; a list it lacks leaves the frame's alone.
int ReadViewerToolbarButtons(const CIni *ini, ViewerFrameArray &frames);
// Largest docking layout a file may ask for; a larger "DataSize" is taken as damage.
constexpr int kMaxPaneLayoutBytes = 1 << 20;

// misc.ini and its user item lists
int ReadMiscParam(const CIni *ini, _MISC_PARAM_ *misc);
int ReadModalityList(const CIni *ini, QStringList *list, const QString &section);
int ReadSourceAETitleList(const CIni *ini, QStringList *list, const QString &section);

// default_layout.ini, image_interpolation.ini, default_study_view_mode.ini
int ReadDefaultModalityLayouts(const CIni *ini, DefaultModalityLayoutArray *layouts);
int ReadCommonImageLayouts(const CIni *ini, CommonImageLayoutArray *layouts);
int ReadImageInterpolation(const CIni *ini, _IMAGE_INTERPOLATION_SET_ *set);
int ReadDefaultStudyViewModes(const CIni *ini, _DEFAULT_STUDY_VIEW_MODE_SET_ *set);

// dicom_local.ini, dicom_options.ini
int ReadDicomLocal(const CIni *ini, _DICOM_SCP_ *local);
int ReadDicomOptions(const CIni *ini, _DICOM_OPTIONS_ *options);

// display_image_info_layout.ini (display flag 1) and print_image_info_layout.ini (flag 0)
int ReadImageInfoLayouts(const CIni *ini, CImageInfoLayoutList *list, int display);

// style_info.ini
int ReadStyleInfo(const CIni *ini, _STYLE_INFO_ *style);
int ReadKeepingAnnotationTools(const CIni *ini, std::vector<unsigned> *tools, const QString &section);

// default_view_options.ini (with its older places), anno_default_data.ini, misc_options.ini
int MigrateViewOptions(const _USER_PARAM_ *param, _DEFAULT_VIEW_OPTIONS_ *options);
int ReadDefaultViewOptions(const CIni *ini, _DEFAULT_VIEW_OPTIONS_ *options);
int ReadAnnoDefaultData(const CIni *ini, _ANNO_DEFAULT_DATA_ *data);
int ReadMiscOptions(const CIni *ini, _MISC_OPTIONS_ *options);

// annotation_template.ini, window_level_presets.ini
int ReadAnnotationTemplates(const CIni *ini, AnnotationTemplateArray *templates);
// Writes every template under its command id, as ReadAnnotationTemplates reads them; false when
// the file could not be written (the previous file then stays as it was).
bool WriteAnnotationTemplates(const QString &path, const AnnotationTemplateArray &templates);
// The frames' window state into the user copies "worklist.ini" and "viewer.ini" of `folder`, as
// ReadWorklistWindowState, ReadViewerSuperFrame, ReadViewerWindowStates and
// ReadViewerToolbarButtons read it, for the
// viewer frames 0 to viewerFrames - 1; only values that differ from the file are written, and
// every other line of the files stays. False when a value could not be written.
bool WriteWindowStates(const QString &folder, const _USER_CONFIG_DATA_ &config, int viewerFrames);
int ReadWindowLevelPresets(const CIni *ini, _WINDOW_LEVEL_PRESET_LIST_ *presets);
