#pragma once

// std
#include <vector>
// Qt
#include <QHash>
#include <QString>

#include "model/cell_host.h"

class CInstance;
class CStudyManager;
class QObject;
class QWidget;
struct _ANNO_DEFAULT_DATA_;
struct _COMMON_IMAGE_LAYOUT_DATA_;
struct _DEFAULT_MODALITY_LAYOUT_;
struct _DEFAULT_STUDY_VIEW_MODE_SET_;
struct _DEFAULT_VIEW_OPTIONS_;
struct _IMAGE_INTERPOLATION_SET_;
struct _STUDY_BASE_MANAGER_PARAM_;
struct _STYLE_INFO_;
struct _TOOLBAR_PARAM_;
struct _USER_CLOCK_FACE_DATA_;

// What every manager window of the screens shares: the substitution texts of its
// TranslateText, and the flag that the first image of some study has been activated. One
// object, owned by whoever creates the screens (the viewer manager), handed to each window.
struct ScreenSharedState {
    QHash<QString, QString> textMap;
    int anyFirstImageActivated = 0;
};

// A screen's manager window as the viewer manager creates, wires and closes it: the study
// viewer manager (thumbnail false) or the thumbnail manager. The layout windows implement it
// and register a factory (CMyViewerManager::SetScreenWindowFactory), so that the model never
// includes them.
//
// The configuration records arrive by address and must outlive the window; the setters refuse
// null. User-interface thread only. A window made here has no parent until CreateWindow.
class ScreenWindow : public StudyManagerWindow {
public:
    // The window as an object, so that its owner notices when a parent deleted it.
    virtual QObject *GetWindowObject() = 0;
    // Creates the window as a child of parent: false (nothing shown) when it cannot.
    virtual bool CreateWindow(QWidget *parent) = 0;
    // Lets go of the studies' windows (they let go of the model at once) and of the model;
    // the object is deleted by its owner afterwards.
    virtual void DestroyWindow() = 0;

    virtual void SetScreenIndex(int index) = 0;
    virtual int GetScreenIndex() const = 0;
    // Stores the screen's study list; false (null kept) for null.
    virtual bool SetStudyManager(CStudyManager *manager) = 0;
    virtual CStudyManager *GetStudyManager() const = 0;
    virtual void SetSharedState(ScreenSharedState *state) = 0;

    virtual void SetGridPresets(const std::vector<_COMMON_IMAGE_LAYOUT_DATA_> *presets) = 0;
    virtual bool SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options) = 0;
    virtual bool SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults) = 0;
    virtual bool SetStyleInfo(const _STYLE_INFO_ *style) = 0;
    virtual bool SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation) = 0;
    virtual bool SetDefaultViewModes(const _DEFAULT_STUDY_VIEW_MODE_SET_ *modes) = 0;
    virtual bool SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces) = 0;
    // Copies the layouts (the first record of a modality wins); an empty list changes nothing.
    virtual void SetDefaultLayouts(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts) = 0;
    // The screen's grid, remembered grid, display switches and pop-up rectangle, in and out.
    virtual bool SetScreenSettings(const _STUDY_BASE_MANAGER_PARAM_ *settings) = 0;
    virtual bool GetScreenSettings(_STUDY_BASE_MANAGER_PARAM_ *settings) const = 0;
    // The screen's study-toolbar record (its studies-present word is written here); null ignored.
    virtual void SetToolbarElements(_TOOLBAR_PARAM_ *elements) = 0;

    // Requests the viewer manager forwards to the screen.
    virtual bool SetTool(int toolId, const QString &parameter) = 0;
    virtual bool ResetTool() = 0;
    virtual bool RunImageOperation(int operation) = 0;
    virtual bool CollectInstances(std::vector<CInstance *> &instances, bool selectedOnly) = 0;
    virtual bool FocusActiveStudy() = 0;
    virtual int GetToolId() const = 0;
    // Closes every study of the screen, with the frame's notifications or without.
    virtual int CloseAllStudies(bool notify) = 0;
};
