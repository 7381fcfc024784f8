#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <bitset>
#include <cstdint>
#include <vector>

namespace platform {
struct CommandState;
}

// What the states of a viewer frame's commands depend on, gathered once per state pass: the
// screen's mode and display switches, the user items, the layout, the real-size window, the
// image under the last context menu and what exists of the tools and dialogs. Plain data.
struct ViewerStateSnapshot {
    bool ready = false;
    bool hasManager = false; // the screen has a study viewer manager
    int mode = 106;
    bool showImageInfo = true;
    bool showAnnotations = true;
    bool showScaleBar = true;
    std::uint32_t displayKind = 0xFF000001u;
    QString toolName; // the active mark's text
    QStringList marks;
    int freeLineSelected = -1;
    int curveLineSelected = -1;
    int clockFaceSelected = -1;
    int layoutCode = -1;
    std::vector<int> offeredLayouts; // the layout codes the monitors can show
    bool thumbnailPaneVisible = false;
    bool magnifierRunning = false;
    bool magnifierProgram = false; // the magnifier program lies beside the viewer
    bool hasStudy = false;         // the screen shows a study
    int currentStudyCommand = 0;

    // The real-size window (never shown until it exists).
    bool realSizeShown = false;
    int realSizeMode = 106;
    int realSizeDisplayMode = 1; // 3 and 4 show the image fitted
    QString realSizeToolName;

    // The image under the last context menu.
    int selectedAnnotations = 0;
    int selectedShutters = 0;
    bool drawingToolActive = false;
    bool calibrationSelected = false;
    bool singleSawBladeShown = false; // one osteotomy selected and its saw blade can show
    bool singleSpineShapeShown = false; // one sagittal alignment selected with its outlines shown
    bool pixelSpacingZero = false;
    int studySelectedImages = 0;
    bool canPaste = false;

    // The active study window's enable flags (all on without one).
    bool enableFlags[5] = {true, true, true, true, true};
    // The current image of the viewer holds a specified image height (the zoom commands wait).
    bool specifiedImageHeight = false;

    // What exists: the modes whose annotation tool creates something, the dialogs registered.
    std::bitset<128> creatingModes;
    bool presetsDialog = false;
    bool presetEditor = false;
    bool markEditor = false;
    bool freeLineEditor = false;
    bool clockFaceEditor = false;
    bool propertiesDialog = false;
    bool specifiedHeightDialog = false;
    bool firstVertebraDialog = false;
    bool openFile = false; // the main window can open files
    int presetCount = 0;   // presets of the current modality
};

// The state of one command for the snapshot: enabled and checked. `splitButton` says that the
// element asking is a ribbon split button (a user-item family's face shows checked while its
// tool is active). False for an id without a rule: it keeps the state it was given. Pure.
bool computeState(int id, const ViewerStateSnapshot &snapshot, platform::CommandState &state,
                  bool splitButton = false);
