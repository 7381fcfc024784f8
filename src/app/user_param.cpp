/*
 * Puts the settings record back to its defaults and turns the stored print node index into a node.
 * The record's constructor calls Reset() as well, so a new setting that needs a default after a
 * reset must be added there too.
 */
#include "app/user_param.h"

#include <iterator>

void _USER_CONFIG_DATA_::Reset()
{
    MinTrackSize = Size();
    FontSizeRatio = 1.0f;
    FontName = QStringLiteral("Segoe UI");
    UseLargeToolbar = 0;
    UseLargeQuickAccessToolbar = 0;
    UseLargeRibbonIcon = 0;
    EnableTooltips = 1;
    QuickAccessToolbarChanged = 0;
    Language = QStringLiteral("English");
    DateFormat = 0;
    TimeFormat = 0;

    DisplayConfig.Reset(true);
    HangingProtocolList.Reset();

    Worklist.Reset();
    for (_VIEWER_FRAME_PARAM_ &frame : ViewerFrames)
        frame.Reset();
    ReportFrame.Reset();
    PrintFrame.Reset();

    PrinterConfigSet.Reset();
    PrintScpList.clear();
    // Cleared together with the list, so an old index cannot select a node from a list filled
    // later.
    SelectedPrintScp = -1;
    FilmPrintableAreas.Reset();
    AutoStitch.Reset();

    DefaultModalityLayouts.clear();
    CommonImageLayouts.clear();
    ImageInterpolation.Reset();
    DefaultStudyViewModes.Reset();

    StorageScpList.Reset();
    PresentationContexts.Reset();
    QueryRetrieveScpList.Reset();
    LocalScu.Reset();
    DicomOptions.Reset();

    DisplayImageInfoLayouts.RemoveAll();
    PrintImageInfoLayouts.RemoveAll();

    DefaultViewOptions.Reset();
    AnnoDefaultData.Reset();
    StyleInfo.Reset();
    StitchOptions.Reset();
    MiscOptions.Reset();
    EmailOptions.Reset();
    AnnotationTemplates.clear();
    WindowLevelPresets.Reset();
}

const _PRINTER_CONFIG_ *_USER_CONFIG_DATA_::SelectedPrinter() const
{
    if (SelectedPrintScp < 0 || SelectedPrintScp >= static_cast<int>(PrintScpList.size()))
        return nullptr;
    // A std::list has no indexing, so this walks from the front. The pointer refers to the list's
    // own element and ends with it.
    return &*std::next(PrintScpList.begin(), SelectedPrintScp);
}
