#pragma once

#include <cstdint>

// A status-bar progress bar of a viewer screen, as the registry sees it. The ribbon's progress
// bar implements it; the study list's stop command asks the active one to stop and waits.
class ProgressBarInterface
{
public:
    virtual ~ProgressBarInterface() = default;
    virtual void RequestStop() = 0;
    virtual bool IsFinished() const = 0;
};

// Flags of long operations and open modal windows: they decide whether the program may close,
// switch windows or open another modal window. Each flag is 0 or 1.
struct _APP_BUSY_STATE_ {
    struct Rect {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    };

    int ClosingApplication = 0;
    int LoadingStudies = 0;
    int LoadingSeries = 0;
    int LoadingImages = 0;
    int LoadingFileList = 0;
    int LoadingOpenedFiles = 0;
    int LoadingDroppedFiles = 0;
    Rect StudyListRect;
    Rect ViewerRect;
    int ModalDialogOpen = 0;
    int MessageBoxOpen = 0;
    int PresetsOpen = 0;
    int OpenDialogOpen = 0;

    bool IsLoading() const
    {
        return LoadingStudies || LoadingSeries || LoadingImages || LoadingFileList || LoadingOpenedFiles
            || LoadingDroppedFiles;
    }
    bool IsNoModalOpen() const { return !ModalDialogOpen && !MessageBoxOpen && !PresetsOpen && !OpenDialogOpen; }
    // Where the cursor goes when the user switches windows with the study list's viewer button
    // or the viewer's "Study List" button: the centre of the other window's button, when both
    // buttons' rectangles are known and their centres lie more than 10 pixels apart across (the
    // windows on different monitors). False: the cursor stays.
    static bool SwitchCursorTarget(const Rect &from, const Rect &to, int *x, int *y);
};

// Snapshot of the memory the process can still use before images are loaded.
struct CMemoryStatus {
    std::uint32_t dwLength = 64;
    std::uint64_t ullTotalPhys = 0;
    std::uint64_t ullAvailPhys = 0;
    std::uint64_t ullAvailVirtual = 0; // what a load may still take: free memory plus free swap

    void Refresh();
    // At least 200 whole MiB available.
    bool HasEnoughVirtualMemory() const;
    static bool IsEnough(std::uint64_t availableBytes) { return availableBytes / 1048576 >= 200; }
};

struct _EDITION_FLAGS_ {
    std::uint32_t PortableMode = 0; // 1 when the viewer runs from the medium with its studies
    std::uint32_t Reserved[5] = {};

    void Clear() { *this = _EDITION_FLAGS_(); }
};

// State every window of the program shares.
class CZavrixClinicGlobal
{
public:
    CZavrixClinicGlobal() = default;
    virtual ~CZavrixClinicGlobal() = default;
    CZavrixClinicGlobal(const CZavrixClinicGlobal &) = delete;
    CZavrixClinicGlobal &operator=(const CZavrixClinicGlobal &) = delete;

    // Screens 0 to 3; another index is ignored and gives 0.
    int SetProgressBar(ProgressBarInterface *bar, int screen);
    // The screen's bar, else the first registered one, else null.
    ProgressBarInterface *FindProgressBar(int screen) const;
    int SetActiveProgressBar(ProgressBarInterface *bar)
    {
        ActiveProgressBar = bar;
        return 1;
    }
    ProgressBarInterface *GetActiveProgressBar() const { return ActiveProgressBar; }
    // A bar going away: clears every slot that holds it, and only those.
    void ForgetProgressBar(const ProgressBarInterface *bar);

    _APP_BUSY_STATE_ *GetBusyState() { return &BusyState; }
    CMemoryStatus *GetMemoryStatus() { return &MemoryStatus; }
    _EDITION_FLAGS_ *GetEditionFlags() { return &EditionFlags; }

private:
    ProgressBarInterface *ProgressBars[4] = {nullptr, nullptr, nullptr, nullptr};
    ProgressBarInterface *ActiveProgressBar = nullptr;
    _APP_BUSY_STATE_ BusyState;
    CMemoryStatus MemoryStatus;
    _EDITION_FLAGS_ EditionFlags;
};
