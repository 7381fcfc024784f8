#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <functional>
#include <vector>

class CMainFrameViewer;
class QWidget;
struct KSTUDYInfo;
struct _USER_CLOCK_FACE_DATA_;
struct _USER_FREE_LINE_DATA_;
struct _WINDOW_LEVEL_PRESET_LIST_;

// What a viewer frame's commands call that lives above the frames or outside the viewer: the
// dialogs (filled by the dialogs at start-up), the file opening, the study list. An empty entry means the part is not there: its
// commands stay on the ribbon, disabled, and do nothing. One process-wide set; user-interface
// thread only.
struct ViewerFrameHooks {
    // The list editors: the dialog edits the given copy (parent, title) and returns true for OK.
    std::function<bool(QWidget *parent, QStringList &marks)> editMarks;
    std::function<bool(QWidget *parent, _USER_FREE_LINE_DATA_ &lines, const QString &title)> editLines;
    std::function<bool(QWidget *parent, _USER_CLOCK_FACE_DATA_ &faces)> editClockFaces;
    std::function<bool(QWidget *parent, _WINDOW_LEVEL_PRESET_LIST_ &presets)> editPresets;
    // The "Presets" sheet (10350).
    std::function<void(QWidget *parent)> presets;

    // The main viewer window's opening of files (14100) on a screen. True when it acted.
    std::function<bool(CMainFrameViewer &main, int screen)> openFiles;
    // The study list brought forward (14010).
    std::function<bool()> showStudyList;
    // Files dropped on a screen (DICOM files only, in drop order) opened there.
    std::function<bool(CMainFrameViewer &main, int screen, const QStringList &files)> openDroppedFiles;
    // The study switch: the study list opens the study of the key, or is told the index of an
    // entry the switch list does not hold.
    std::function<bool(int studyKey)> openStudyByKey;
    std::function<bool(int index)> openStudyByIndex;
    // The study list's open studies the study-switch menu offers, in list order; null while
    // there is no study list. The list stays valid until the menu is built.
    std::function<const std::vector<KSTUDYInfo> *()> openStudyList;
    // The program is to end once a loading run has stopped (the window's close during the run).
    std::function<void()> programEnding;
    // Which of the main viewer window's commands exist (for their states).
    std::function<bool(int id)> hasMainCommand;
};

ViewerFrameHooks &viewerFrameHooks();
