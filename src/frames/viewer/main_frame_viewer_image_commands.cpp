// Image and study commands of the main viewer window and the requests of image cells it answers:
// tag information, specified image height, key images, operations repeated on the other
// screens, the study-switch menu, the user-item galleries after an editor, the overlay items of
// a cell, and the two frame commands a cell asks for.
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QGuiApplication>
// std
#include <algorithm>
#include <iterator>
// Local
#include "anno/core/anno_container.h"
#include "app/date_time_format.h"
#include "app/misc_param.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/my_viewer_manager.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/ui_text.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// The dialog lives in a function-local static, built on first use, so it can be installed at any
// point of start-up. All windows of this class share it.
CMainFrameViewer::ImageHeightDialog &imageHeightDialog()
{
    static CMainFrameViewer::ImageHeightDialog dialog;
    return dialog;
}

// The orientation operation a mirrored image command stands for; kOpNone for the others.
unsigned orientationOfOperation(int operation)
{
    // MirrorImageOperation uses the kOpNone result to tell 2, 3 and 4, which leave the annotations
    // as they are, from the turns and mirrors 19 to 22.
    switch (operation) {
    case 19:
        return kOpTurnLeft;
    case 20:
        return kOpTurnRight;
    case 21:
        return kOpMirrorLeftRight;
    case 22:
        return kOpMirrorTopBottom;
    default:
        return kOpNone;
    }
}

// Two instances are the same image when UID and frame index agree, so two frames of one
// multi-frame object differ. A missing record or an empty UID never matches, not even another
// empty one.
bool sameImage(const CInstance *a, const CInstance *b)
{
    const _INSTANCE_ATTRIBUTE_INFO_ *ra = a ? a->GetAttributeInfo() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *rb = b ? b->GetAttributeInfo() : nullptr;
    return ra && rb && !ra->sopInstanceUid.isEmpty() && ra->sopInstanceUid == rb->sopInstanceUid
        && ra->frameIndex == rb->frameIndex;
}

// Ten is also as far as the labels of FormatPresetMenuText go, from [1] to [9] and then [0].
constexpr int kMaxPresetItems = 10;

} // namespace

unsigned CMainFrameViewer::AnnotationTransformOfOperation(int operation)
{
    return orientationOfOperation(operation);
}

// Installing an empty function takes the dialog away again; HasImageHeightDialog then reports
// false and ApplySpecifiedImageHeight returns 0 without asking.
void CMainFrameViewer::SetImageHeightDialog(ImageHeightDialog dialog)
{
    imageHeightDialog() = std::move(dialog);
}

bool CMainFrameViewer::HasImageHeightDialog()
{
    return bool(imageHeightDialog());
}

// These ids have to agree with the cases of RunImageCommand, which returns false for others.
bool CMainFrameViewer::IsImageCommand(int id)
{
    return id == 14110 || id == 15691 || id == 15695;
}

// True says that the id belongs here, not that the command had an effect; the results of the three
// methods are dropped. The screen matters to the key image command alone.
bool CMainFrameViewer::RunImageCommand(int id, int screen)
{
    switch (id) {
    case 14110:
        ShowDicomTagInformation();
        return true;
    case 15691:
        ApplySpecifiedImageHeight();
        return true;
    case 15695:
        ToggleKeyImage(screen);
        return true;
    default:
        return false;
    }
}

bool CMainFrameViewer::ShowDicomTagInformation()
{
    std::vector<CInstance *> selected;
    if (CSubFrameViewer *frame = GetActiveSubFrame())
        frame->GetSelectedInstances(selected);
    // Called with an empty list too, when there is no active frame or no selected image, so that
    // case is left to OpenTagInformation.
    return OpenTagInformation(selected);
}

// Returns what SetImageHeightZoom reports, or 0 when there is no dialog, no accepted height or no
// image in the context cell.
int CMainFrameViewer::ApplySpecifiedImageHeight()
{
    CUIInstanceBase *cell = GetContextCell();
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    // The dialog opens with the image's own specified height. When that is 0 or there is no image,
    // it opens with the height last entered, and without settings with 0.
    int start = m_config ? m_config->Config.Misc.LastSpecifiedImageHeight : 0;
    if (instance && instance->GetAttributeInfo() && instance->GetAttributeInfo()->specifiedImageHeight != 0)
        start = instance->GetAttributeInfo()->specifiedImageHeight;
    if (!imageHeightDialog())
        return 0;
    const int height = imageHeightDialog()(this, start);
    // Zero or less counts as no entry: the zoom and the remembered height both stay as they were.
    if (height <= 0)
        return 0;
    int result = 0;
    if (instance) {
        result = instance->SetImageHeightZoom(height);
        // Both codes mean that the zoom stopped at a limit, -2 at the upper and -1 at the lower.
        // The user is told, and the method goes on as after a plain success.
        if (result == -2)
            platform::messageBox(Translate(QStringLiteral(
                                     "Cannot display zoom ratio of the specified image height. because it exceeds the "
                                     "maximum zoom ratio. (2000%)\r\nSo display the maximum zoom ratio.")),
                                 platform::MB_OK | platform::MB_ICONWARNING, this);
        else if (result == -1)
            platform::messageBox(Translate(QStringLiteral(
                                     "Cannot display zoom ratio of the specified image height. because it exceeds the "
                                     "minimum zoom ratio. (10%)\r\nSo display the minimum zoom ratio.")),
                                 platform::MB_OK | platform::MB_ICONWARNING, this);
    }
    // The entered height is remembered even if the zoom met a limit or there was no image to apply
    // it to, and is offered again next time.
    if (m_config)
        m_config->Config.Misc.LastSpecifiedImageHeight = height;
    return result;
}

// Counts changed copies, not images: one selected image that is loaded on three screens gives 3.
int CMainFrameViewer::ToggleKeyImage(int screen)
{
    CSubFrameViewer *frame = GetSubFrame(screen);
    if (!frame || !m_viewerManager)
        return 0;
    std::vector<CInstance *> selected;
    frame->GetSelectedInstances(selected);
    int toggled = 0;
    for (const CInstance *image : selected) {
        const _INSTANCE_ATTRIBUTE_INFO_ *record = image ? image->GetAttributeInfo() : nullptr;
        if (!record)
            continue;
        // Every screen's copy of the image is inverted on its own.
        for (int other = 0; other < GetSubFrameCount(); ++other) {
            // The screen the command came from gets no special treatment. Its copy is found by the
            // record like the others, and a screen without the image is passed over.
            const CStudyManager *studies = m_viewerManager->GetStudyManager(other);
            CInstance *copy = studies ? studies->FindInstance(*record) : nullptr;
            _INSTANCE_ATTRIBUTE_INFO_ *target = copy ? copy->GetAttributeInfo() : nullptr;
            if (!target)
                continue;
            // Any nonzero flag counts as set and becomes 0.
            target->keyImageFlag = target->keyImageFlag == 0 ? 1 : 0;
            copy->NotifyViews(1);
            ++toggled;
        }
    }
    return toggled;
}

// Finds the images of the source screen's active study on the other screens and repeats the
// operation there. The source screen itself is left alone, and operations outside the list below
// are ignored.
void CMainFrameViewer::MirrorImageOperation(int screen, int operation)
{
    static constexpr int kMirrored[] = {2, 3, 4, 19, 20, 21, 22};
    if (std::find(std::begin(kMirrored), std::end(kMirrored), operation) == std::end(kMirrored))
        return;
    CSubFrameViewer *source = GetSubFrame(screen);
    if (!source || !source->IsViewerReady() || GetSubFrameCount() < 2)
        return;
    CUIStudyBase *study = source->GetActiveStudyView();
    if (!study)
        return;
    std::vector<CUIInstanceBase *> sourceCells;
    // Operation 3 collects with false straight away. The others try true first and fall back to
    // false when that yields no cells.
    study->CollectCells(sourceCells, operation != 3);
    if (sourceCells.empty())
        study->CollectCells(sourceCells, false);
    const unsigned transform = orientationOfOperation(operation);
    for (int other = 0; other < int(m_frames.size()); ++other) {
        CUIStudyViewerManager *manager
            = other == screen || !m_frames[other] ? nullptr : m_frames[other]->GetStudyViewerManager();
        if (!manager)
            continue;
        // All studies of the other screen are searched, not just its active one, so a copy in a
        // study behind the front one is brought along too.
        for (int i = 0; i < manager->GetStudyCount(); ++i) {
            std::vector<CUIInstanceBase *> cells;
            if (CUIStudyBase *target = manager->GetStudyAt(i))
                target->CollectCells(cells, false);
            for (CUIInstanceBase *cell : cells) {
                // A match implies two non-null instances, because sameImage needs the record of
                // each. That is why both are used below without a test.
                const auto found = std::find_if(sourceCells.begin(), sourceCells.end(), [&](CUIInstanceBase *s) {
                    return sameImage(s->GetInstance(), cell->GetInstance());
                });
                if (found == sourceCells.end())
                    continue;
                CInstance *image = cell->GetInstance();
                // Compares the pixel objects by address. Images without loaded pixels count as not
                // shared and take the full operation.
                const bool sharesPixels
                    = image->GetPixelData() && image->GetPixelData() == (*found)->GetInstance()->GetPixelData();
                // With shared pixels, operation 19 turns only the annotations of this copy, 2 and
                // 3 are still applied to the cell, and 4 does no more than notify. Applying 19 in
                // full here would turn the same pixels a second time.
                if (!sharesPixels) {
                    cell->ApplyImageOperation(operation);
                    continue;
                }
                // The pixels were turned once for every screen that shows them: this screen's
                // copy only turns its own annotations with them, and an invert is already shown.
                if (transform != kOpNone)
                    image->TransformAnnotations(transform);
                else if (operation != 4)
                    cell->ApplyImageOperation(operation);
                // Needed on the shared path because operation 4 changes nothing on this copy, and
                // its view and thumbnail would otherwise not be told of the new pixels.
                image->NotifyViews(1);
                image->NotifyThumbnail(1);
            }
        }
    }
}

MenuSpec CMainFrameViewer::BuildZoomItemMenu()
{
    MenuSpec menu;
    menu.AppendItem(14802, QStringLiteral("x 0.5"));
    menu.AppendItem(14803, QStringLiteral("x 1.5"));
    menu.AppendItem(14804, QStringLiteral("x 2.0"));
    menu.AppendSeparator();
    menu.AppendItem(14790, QStringLiteral("1:1"));
    return menu;
}

// The number in brackets runs from 1 to 9 and then 0: index 0 gives [1], index 8 gives [9] and
// index 9 gives [0]. A preset CT, Lung, 1500, -600 at index 0 reads "[1] CT - Lung (W:1500
// L:-600)".
QString CMainFrameViewer::FormatPresetMenuText(int index, const _WINDOW_LEVEL_DATA_ &preset)
{
    return QStringLiteral("[%1] %2 - %3 (W:%4 L:%5)")
        .arg(index + 1 < 10 ? index + 1 : 0)
        .arg(preset.Modality, preset.Title)
        .arg(preset.WindowWidth)
        .arg(preset.WindowCenter);
}

// An item's id is 14920 plus its position in the list of GetPresetsOfModality, so the tenth preset
// has 14929. Whatever carries out the id has to count in that same order.
MenuSpec CMainFrameViewer::BuildPresetMenu(const _WINDOW_LEVEL_PRESET_LIST_ &presets)
{
    std::vector<_WINDOW_LEVEL_DATA_> ofModality;
    presets.GetPresetsOfModality(ofModality);
    // Ten command ids are reserved for presets; the ids after them belong to the filters.
    MenuSpec menu;
    const int count = std::min<int>(int(ofModality.size()), kMaxPresetItems);
    for (int i = 0; i < count; ++i)
        menu.AppendItem(14920 + i, EscapeMenuText(FormatPresetMenuText(i, ofModality[i])));
    return menu;
}

// Returns 1 when the click was taken and 0 when it was not. The element selects the behaviour, the
// mouse message what it does: a drag mode, a menu or a direct operation.
int CMainFrameViewer::OnOverlayItemClick(CUIInstanceBase *cell, int element, int mouseMessage)
{
    if (!cell)
        return 0;
    const unsigned kind = cell->GetDisplayStatus().kindCode;
    // The top byte must be 0xFF and at least one of the bits 0x10 and 0x01 set: 0xFF000010 goes
    // on, 0xFF000020 and 0x01000011 return 0.
    if ((kind & 0xFF000000u) != 0xFF000000u || (kind & 0x11u) == 0)
        return 0;
    CSubFrameViewer *owner = GetSubFrame(cell->GetDisplayStatus().baseWord);
    const auto dragMode = [&](int mode) {
        cell->SelectTool(mode, QString());
        CursorService::instance().setVisible(false);
        return 1;
    };
    // The menu belongs to the cell's frame, so its commands go there; without a frame the main
    // window stands in.
    const auto showMenu = [&](const MenuSpec &menu) {
        const QPoint at = CursorService::instance().position();
        GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), owner ? static_cast<QWidget *>(owner) : this,
                                                true, true, false);
    };
    switch (element) {
    case 1:
        if (mouseMessage == kItemLeftPress)
            return dragMode(8);
        if (mouseMessage == kItemRightPress)
            showMenu(BuildZoomItemMenu());
        else if (mouseMessage == kItemDoubleClick)
            cell->ApplyImageOperation(14);
        return 1;
    case 2:
        if (mouseMessage == kItemLeftPress)
            return dragMode(1);
        if (mouseMessage == kItemRightPress) {
            const MenuSpec menu = m_config ? BuildPresetMenu(m_config->Config.WindowLevelPresets) : MenuSpec();
            // Without settings or without presets for the modality there is nothing to show, and
            // the click is reported as not taken.
            if (menu.IsEmpty())
                return 0;
            showMenu(menu);
        }
        return 1;
    case 3:
    case 4:
        // These two elements react to a left press alone. Element 3 starts drag mode 2 and element
        // 4 starts mode 3.
        if (mouseMessage != kItemLeftPress)
            return 0;
        return dragMode(element == 3 ? 2 : 3);
    default:
        return 1;
    }
}

namespace {

// Both ends are included, which leaves room for 35000 - 30001 + 1 = 5000 studies.
constexpr int kFirstStudySwitchId = 30001;
constexpr int kLastStudySwitchId = 35000;

} // namespace

QString CMainFrameViewer::FormatOpenStudyMenuText(const KSTUDYInfo &study)
{
    return FitTextField(study.Names[0], 20) + QLatin1Char(' ') + FitTextField(study.Names[1], 20) + QLatin1Char(' ')
        + FitTextField(study.Texts3[0], 5) + QLatin1Char(' ') + FormatDateTime(study.StudyDateTime);
}

// Direction 0 offers the studies from the start of the list to the current one, other directions
// those from the current one to the end. With five studies and the current one at position 2, the
// first gives ids 30001 to 30003 and the second 30003 to 30005.
MenuSpec CMainFrameViewer::BuildStudySwitchMenu(CSubFrameViewer *frame, int currentId, int direction,
                                                const std::vector<KSTUDYInfo> &studies) const
{
    MenuSpec menu;
    if (!frame)
        return menu;
    // Cleared before anything can return, so that an empty menu does not leave the frame with the
    // studies of an earlier one.
    frame->SetStudySwitchList({});
    frame->SetCurrentStudyCommand(0);
    // Positions past the id range have no command to carry them.
    const int count = std::min<int>(int(studies.size()), kLastStudySwitchId - kFirstStudySwitchId + 1);
    int first = 0;
    int last = count - 1;
    // Only the positions that have an id are searched. A current study beyond them counts as not
    // found, giving index -1.
    const auto current = std::find_if(studies.begin(), studies.begin() + count,
                                      [&](const KSTUDYInfo &s) { return s.Keys[0] == currentId; });
    const int currentIndex = current == studies.begin() + count ? -1 : int(current - studies.begin());
    // If the current study is not in the list, direction 0 offers the whole list, while the other
    // directions have no starting point and return an empty menu.
    if (direction == 0) {
        if (currentIndex >= 0)
            last = currentIndex;
    } else {
        if (currentIndex < 0)
            return menu;
        first = currentIndex;
    }
    // The frame's list keeps every position up to the last one offered, so that item
    // 30001 + n opens the study at position n whichever part of the list the menu shows.
    std::vector<int> keys;
    for (int i = 0; i <= last; ++i)
        keys.push_back(studies[std::size_t(i)].Keys[0]);
    // The list and the current command are handed over before the items are built, because the
    // loop below asks this frame for the state of each item.
    frame->SetStudySwitchList(keys);
    if (currentIndex >= first && currentIndex <= last)
        frame->SetCurrentStudyCommand(kFirstStudySwitchId + currentIndex);
    for (int i = first; i <= last; ++i) {
        const KSTUDYInfo &study = studies[std::size_t(i)];
        const int id = kFirstStudySwitchId + i;
        // The current study is left out of this mark, since the frame already knows it through
        // SetCurrentStudyCommand.
        const bool open = i != currentIndex && m_viewerManager && m_viewerManager->IsStudyLoaded(study.Texts1[3]);
        platform::CommandState state;
        frame->updateCommand(id, state);
        menu.AppendItem(id, EscapeMenuText(FormatOpenStudyMenuText(study)), open, state.enabled);
    }
    return menu;
}

// True only if a menu really came up: a negative id, an empty list, no active frame or an empty
// menu all end in false.
bool CMainFrameViewer::ShowStudySwitchMenu(int currentId, int direction, const std::vector<KSTUDYInfo> *studies)
{
    CSubFrameViewer *frame = GetActiveSubFrame();
    if (currentId < 0 || !studies || studies->empty() || !frame)
        return false;
    const MenuSpec menu = BuildStudySwitchMenu(frame, currentId, direction, *studies);
    if (menu.IsEmpty())
        return false;
    const QPoint at = CursorService::instance().position();
    return GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), frame, true, true, false) != nullptr;
}

// Refreshes the gallery on each screen first and then confirms once, not once per screen.
void CMainFrameViewer::RefreshUserItemGalleries(int id)
{
    for (int screen = 0; screen < GetSubFrameCount(); ++screen)
        if (CSubFrameViewer *frame = GetSubFrame(screen))
            frame->RefreshUserItemGallery(id);
    platform::messageBox(Translate(QStringLiteral("Update Complete")), platform::MB_ICONINFORMATION, this);
}

// Requests other than 0 and 1 are refused before the cursor changes. The command goes to the
// active frame; the cell is only checked for null.
int CMainFrameViewer::OnForwardCommandRequest(QWidget *cell, int which)
{
    CSubFrameViewer *frame = GetActiveSubFrame();
    if (!cell || !frame || (which != 0 && which != 1))
        return 0;
    // Qt keeps override cursors on a stack, so this call and the restore below must stay paired; a
    // return added between them would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    frame->onCommand(which == 0 ? 14131 : 14132);
    QGuiApplication::restoreOverrideCursor();
    return 1;
}
