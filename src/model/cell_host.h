#pragma once

// std
#include <vector>

#include "model/anno_container_interface.h"

class CInstance;
class CSeries;
class CStudy;
class ImageCellWindow;
class StudyCellWindow;
class SeriesCellWindow;

// The windows of the study viewer that hold the model's cells: a screen's study manager
// windows hold study cells, a study cell holds series cells, a series cell holds image
// cells. Each level exists twice, once in the study viewer and once in the thumbnail strip.
//
// Contract for every operation here:
// - The model calls them on the user-interface thread only; a loading worker hands the call
//   over and waits (model/user_interface_thread.h).
// - An add operation creates the cell, which attaches itself to the model object
//   (CStudy::AttachCell, CSeries::AttachCell, CInstance::AttachView), and answers 1 when
//   done or 0 when it refused. An exception the window caught while creating the cell is
//   thrown on to the model, which undoes its own change and lets it continue.
// - The model calls a window only while IsLive() holds and never owns one.
class CellHost
{
public:
    virtual ~CellHost() = default;
    // The window exists and may be called.
    virtual bool IsLive() const = 0;
    // The thumbnail-strip side (true) or the study-viewer side (false).
    virtual bool IsThumbnail() const = 0;
};

// Display status of a study cell, as far as the model reads and writes it. The study cell's
// own display status implements it, so every answer is read from the status itself.
class StudyCellStatus
{
public:
    virtual ~StudyCellStatus() = default;
    // A viewer cell has (KindCode() & 0xFF000001) == 0xFF000001.
    virtual unsigned int KindCode() const = 0;
    virtual int ViewMode() const = 0;
    virtual int LoadRequest() const = 0;
    virtual int CurrentImage() const = 0;
    // -1 none, else the order code the study cell's SortSeriesCells takes.
    virtual int SeriesCellOrder() const = 0;
    virtual void SetSeriesCellOrder(int order) = 0;
    // Flags shared between the study cells of one manager; either may be null.
    virtual int *FirstSelection() const = 0;
    virtual int *SecondSelection() const = 0;
};

// The same words kept as plain values, for study cells that stand in for the layout's.
struct PlainStudyCellStatus : StudyCellStatus
{
    unsigned int kindCode = 0;
    int viewMode = 0;
    int loadRequest = 0;
    int currentImage = 0;
    int seriesCellOrder = -1;
    int *firstSelection = nullptr;
    int *secondSelection = nullptr;

    unsigned int KindCode() const override { return kindCode; }
    int ViewMode() const override { return viewMode; }
    int LoadRequest() const override { return loadRequest; }
    int CurrentImage() const override { return currentImage; }
    int SeriesCellOrder() const override { return seriesCellOrder; }
    void SetSeriesCellOrder(int order) override { seriesCellOrder = order; }
    int *FirstSelection() const override { return firstSelection; }
    int *SecondSelection() const override { return secondSelection; }
};

// A screen's study manager window (viewer side) or thumbnail manager window.
class StudyManagerWindow : public CellHost
{
public:
    virtual int AddStudyCell(CStudy *study) = 0;
    virtual void RemoveStudyCell(StudyCellWindow *cell) = 0;
    // full: update the whole cell, not only its frame.
    virtual void UpdateStudyCell(StudyCellWindow *cell, bool full) = 0;
    // Repaint now (the add path shows a new study at once).
    virtual void UpdateWindow() = 0;
    virtual StudyCellWindow *GetActiveStudyCell() const = 0;
    virtual bool IsSingleStudyLayout() const = 0;
    virtual void RefreshScrollBars() = 0;
    // The study cell becomes the active one of the window; focus: it also takes the keyboard
    // focus. 1 when the cell is one of this window's, else 0 (nothing changes).
    virtual int ActivateStudyCell(StudyCellWindow *cell, bool focus) { return 0; }
};

// A study cell: holds the series cells of one study.
class StudyCellWindow : public CellHost
{
public:
    virtual int AddSeriesCell(CSeries *series) = 0;
    virtual void RemoveSeriesCell(SeriesCellWindow *cell) = 0;
    // Takes the image cell into the study cell's lists and updates its status texts; false when
    // the study cell already shows the image where it was and needs no new layout.
    virtual bool RegisterImageCell(SeriesCellWindow *seriesCell, ImageCellWindow *imageCell) = 0;
    // Drops a series cell from the study cell's list without destroying it.
    virtual void DropSeriesCell(SeriesCellWindow *cell) = 0;

    virtual StudyManagerWindow *GetManager() const = 0;
    virtual CStudy *GetStudy() const = 0;
    virtual int GetIndexInManager() const = 0;
    // Index of an image cell in its series cell's image-cell array; -1 when none.
    virtual int GetCellIndex(ImageCellWindow *cell) const = 0;
    virtual int GetImageCellCount() const = 0;
    virtual StudyCellStatus &GetDisplayStatus() = 0;

    virtual void SelectCurrentImage() = 0;
    virtual void Relayout() = 0;
    virtual void UpdateStatusText() = 0;
    virtual void RelayoutSeriesCells() = 0;
    // The study's first image is shown: the frame window finishes the first display
    // (posted, so it runs after the loading step that showed it).
    virtual void PostFirstImageShown(int indexInManager) = 0;

    virtual void SetLoadRequestMode(int flag) = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual int BeginMarkMode(int mode) = 0;
    virtual int EndMarkMode() = 0;
    virtual void SetSeriesOption(int value) = 0;
    virtual void SortSeriesCells(int order) = 0;
    virtual void LockUpdates() = 0;
    virtual void UnlockUpdates() = 0;
    virtual void SetRedraw(bool on) = 0;
    // The study became the active one of its screen (true) or stopped being it.
    virtual void SetActive(bool active) = 0;
};

// A series cell: holds the image cells of one series.
class SeriesCellWindow : public CellHost
{
public:
    virtual int AddImageCell(CInstance *instance) = 0;
    // Removes the cell and selects its neighbour.
    virtual void RemoveImageCell(ImageCellWindow *cell) = 0;
    virtual void ActivateCell(ImageCellWindow *cell) = 0;
    // The cell's image cells in display order; the model moves entries between series
    // cells when it separates or rejoins scout images.
    virtual std::vector<ImageCellWindow *> &GetImageCells() = 0;
    virtual AnnoPropertyDefaults GetAnnotationStyle() const = 0;
    virtual void SetSelected(int selected) = 0;
};
