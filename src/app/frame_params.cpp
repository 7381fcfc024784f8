/*
 * Sets the starting values of the window-state records and supplies the built-in DICOMDIR column
 * tables. The export, study-list, viewer and report constructors call these Reset functions, so
 * they define a new record as well as a cleared one. Nested records are reset first, and
 * exceptions such as hidden panes are then written over them. The column tables are constant and
 * are reached through a lookup by level.
 */
#include "app/frame_params.h"

namespace {

template <typename Grid>
void resetGrid(Grid &grid)
{
    for (auto &plane : grid)
        for (auto &row : plane)
            for (_HEADER_COLUMN_ &column : row)
                column.Reset();
}

const char *const kStudyTitles[] = {"Patient Name", "Patient ID", "Patient Birth Date", "Sex", "Study Date Time",
                                    "Accession Number", "Study ID", "Study Instance UID", "Instance Count"};
const int kStudyWidths[] = {150, 150, 100, 50, 150, 150, 150, 150, 100};
const char *const kSeriesTitles[] = {"Series Number", "Series Date Time", "Modality", "Series Description",
                                     "Series Instance UID"};
const int kSeriesWidths[] = {150, 150, 100, 150, 150};
const char *const kImageTitles[] = {"Instance Number", "SOP Instance UID", "SOP Class UID", "Transfer Syntax UID"};
const int kImageWidths[] = {150, 150, 150, 150};

// Each count must match the length of both arrays beside it, because readers get bare pointers. In
// the study row, index 3 pairs "Sex" with width 50.
const DirHeaderBuiltIn kDirHeaderBuiltIn[3] = {{kStudyTitles, kStudyWidths, 9},
                                                {kSeriesTitles, kSeriesWidths, 5},
                                                {kImageTitles, kImageWidths, 4}};

} // namespace

const DirHeaderBuiltIn &DirHeaderBuiltInColumns(int level)
{
    return kDirHeaderBuiltIn[level >= 0 && level < 3 ? level : 0];
}

// Works field by field because the constructor calls Reset: assigning a fresh _EXPORT_PARAM_ here
// would recurse without end. A field added later needs its own line.
void _EXPORT_PARAM_::Reset()
{
    Value1 = 0;
    Text.clear();
    for (std::uint32_t &word : Words)
        word = 0;
    Value2 = 0;
    FormatNames = {QStringLiteral("DICOM Directory"), QStringLiteral("Windows Bitmap (*.bmp)"),
                   QStringLiteral("JPEG (*.jpg)"), QStringLiteral("TIFF (*.tif)"), QStringLiteral("Raw (*.raw)")};
    CompressionNames = CompressionNameList();
}

void _WORKLIST_PARAM_::Reset()
{
    Placement.Reset();
    Ribbon.Reset();
    HeaderTable1.Reset();
    HeaderTable2.Reset();
    Pane1.Reset();
    StudyListOptions.Reset();
    HeaderTable3.Reset();
    Pane2.Reset();
    Pane3.Reset();
    ShowAllThumbs = 1;
    Pane4.Reset();
    Pane5.Reset();
    Pane6.Reset();
    // Must come after the Reset calls above, which set both flags to 1.
    Pane5.IsVisible = Pane5.IsDockedVisible = 0;
    Pane6.IsVisible = Pane6.IsDockedVisible = 0;
    PaneLayout.Reset();
    resetGrid(HeaderGrid1);
    HeaderGrid1SortType = 0;
    resetGrid(HeaderGrid2);
    // Leaves blank columns of width 0; the built-in titles and widths are not copied in here.
    resetGrid(DirHeader);
    DirSortType = 0;
    Export.Reset();
    SearchCond.Reset();
}

void _VIEWER_FRAME_PARAM_::Reset()
{
    Placement.Reset();
    Ribbon.Reset();
    ThumbPane.Reset();
    GuidePane.ResetHiddenFloating();
    PrintPane.ResetHiddenFloating();
    PrintLayoutPane.ResetHiddenFloating();
    PaneLayout.Reset();
    for (_STUDY_BASE_MANAGER_PARAM_ &manager : StudyBaseManagers)
        manager.Reset();
    RefLayout = 1;
    Toolbar.Reset();
    StudyViewerToolbar.Reset();
    RealSizeViewerToolbar.Reset();
}

void _REPORT_FRAME_PARAM_::Reset()
{
    Placement.Reset();
    Ribbon.Reset();
    Pane.Reset();
    PaneLayout.Reset();
    ReportTemplates.clear();
    FontName = QStringLiteral("Segoe UI");
    FontSize = 10;
}
