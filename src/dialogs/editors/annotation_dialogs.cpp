/*
 * Installs three callbacks through which the viewer frame and the annotation container open their
 * dialogs. Each one builds its dialog on the stack, runs it modally and treats only the result 1
 * as confirmed.
 */
#include "dialogs/editors/annotation_dialogs.h"

// Local
#include "anno/core/anno_container.h"
#include "dialogs/editors/my_anno_property_dlg.h"
#include "dialogs/editors/my_anno_spine_analysis_dlg.h"
#include "dialogs/editors/my_specified_image_height_dlg.h"
#include "frames/viewer/main_frame_viewer.h"

void RegisterAnnotationDialogs()
{
    CMainFrameViewer::SetAnnotationPropertyDialog([](QWidget *parent, CUIInstanceBase *cell, CAnno *) {
        CMyAnnoPropertyDlg dialog(parent);
        dialog.SetInstanceView(cell);
        return dialog.DoModal() == 1;
    });
    CMainFrameViewer::SetImageHeightDialog([](QWidget *parent, int startHeight) {
        CMySpecifiedImageHeightDlg dialog(parent);
        // A start height of 0 or less leaves the height the dialog was constructed with.
        if (startHeight > 0)
            dialog.m_nHeight = startHeight;
        dialog.SetApplyDefaultFont(true);
        return dialog.DoModal() == 1 ? dialog.m_nHeight : 0;
    });
    // The answer is optional because 0 is itself a usable index, as the preset check shows, so no
    // plain number from 0 up could stand for Cancel.
    CAnnoContainer::SetFirstVertebraChooser(
        [](QWidget *parent, const CAnnoContainer::FirstVertebraRequest &request) -> std::optional<int> {
            CMyAnnoSpineAnalysisDlg dialog(parent, request.withDiscs);
            dialog.SetExtraVertebrae(request.includeC8, request.includeL6);
            // A new annotation has no index yet: the dialog starts at C1.
            if (request.preset >= 0)
                dialog.SetFirstSpine(request.preset);
            dialog.SetApplyDefaultFont(true);
            if (dialog.DoModal() != 1)
                return std::nullopt;
            return dialog.GetFirstSpine();
        });
}
