/*
 * Puts user-defined buttons on the toolbars of study windows and takes them off again. One method
 * fills a single study's toolbar from the manager's element list; the other two add or remove one
 * button across the open studies. The command id ties these together: it is given to the button on
 * creation and is the key for finding it at removal. A study without a CMyToolBar is passed over.
 */
#include "view/layout/ui_study_base_manager.h"

// Local
#include "app/frame_params.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "view/layout/study_viewer_artwork.h"
#include "view/layout/ui_study_base.h"

namespace {

// A button the user added: its picture from the study toolbar's set when the set has one at
// its index, else its text.
std::unique_ptr<CMyToolBarButton> customButton(const _CUSTOM_TOOLBAR_ELEMENT_ &element, bool large)
{
    const int image = large ? element.LargeImageIndex : element.SmallImageIndex;
    auto button = std::make_unique<CMyToolBarButton>(int(element.CommandId), image, element.Text);
    // With no picture file for the index, image -1 and text display replace it, so the button is
    // not left blank.
    if (!StudyToolbarPictureFile(image)) {
        button->SetImage(-1);
        button->SetShowText(true);
        button->SetShowImage(false);
    }
    return button;
}

CMyToolBar *studyToolBar(CUIStudyBase *study)
{
    return study ? qobject_cast<CMyToolBar *>(study->GetStudyToolbar()) : nullptr;
}

} // namespace

void CUIStudyBaseManager::AddCustomToolbarButtons(CUIStudyBase *study)
{
    CMyToolBar *bar = studyToolBar(study);
    if (!m_pToolbarElements || !bar)
        return;
    const bool large = study->GetDisplayStatus().m_bLargeToolbarIcons != 0;
    for (const _CUSTOM_TOOLBAR_ELEMENT_ &element : m_pToolbarElements->Buttons) {
        if (element.CommandId != 0)
            bar->InsertButton(customButton(element, large));
    }
    bar->AdjustLayout();
}

bool CUIStudyBaseManager::AddToolbarButtonToAll(const _CUSTOM_TOOLBAR_ELEMENT_ *element)
{
    // True means the request was accepted, even when no study had a toolbar. The element is not
    // put into m_pToolbarElements, so AddCustomToolbarButtons will not repeat it for a later
    // study.
    if (!element || !isCellKind(m_status.kindCode, kCellKindViewer))
        return false;
    for (CUIStudyBase *study : m_studies) {
        if (CMyToolBar *bar = studyToolBar(study)) {
            bar->InsertButton(customButton(*element, study->GetDisplayStatus().m_bLargeToolbarIcons != 0));
            bar->AdjustLayout();
        }
    }
    return true;
}

bool CUIStudyBaseManager::RemoveToolbarButtonFromAll(unsigned commandId)
{
    if (commandId == 0)
        return false;
    for (CUIStudyBase *study : m_studies) {
        CMyToolBar *bar = studyToolBar(study);
        if (!bar)
            continue;
        const int index = bar->CommandToIndex(int(commandId));
        if (index >= 0) {
            bar->RemoveButton(index);
            bar->AdjustLayout();
        }
    }
    return true;
}
