// The image context menu and the annotation clipboard of the main viewer window.
#include "frames/viewer/main_frame_viewer.h"

// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "platform/cursor_service.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "view/cell/ui_instance_base.h"

namespace {

// Yields null for a null instance and also when the instance's container is of another class, so
// callers have one test for both cases.
CAnnoContainer *containerOf(const CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

// Items the frame has no action for show disabled.
void applyCommandStates(std::vector<MenuSpec::Item> &items, platform::CommandTarget &target)
{
    // Descends into submenus by recursion. A submenu entry itself is never put to the target, so
    // its own enabled flag stays as the menu builder set it.
    for (MenuSpec::Item &item : items) {
        if (item.isSubmenu) {
            applyCommandStates(item.submenu, target);
            continue;
        }
        if (item.isSeparator())
            continue;
        // The query starts from the item's present check mark. The item ends up enabled only if
        // the target both answers for the id and leaves the state enabled; a change the target
        // makes to the check mark is not copied back.
        platform::CommandState state;
        state.checked = item.checked;
        item.enabled = target.updateCommand(item.id, state) && state.enabled;
    }
}

// Keeps the order of the entries, so the name at position n belongs to entry n of the settings
// list.
QStringList itemNames(const _USER_FREE_LINE_DATA_ &list)
{
    QStringList names;
    for (const _USER_FREE_LINE_PROPERTY_ &entry : list.Entries)
        names.append(entry.Name);
    return names;
}

// A mask whose bits must all be present for a cell to have no menu: 0xFF000021 matches, while
// 0xFF000011 lacks bit 0x20 and does not.
constexpr unsigned kNoMenuKind = 0xFF000020u;

} // namespace

// Returns 1 once there is a cell that may have a menu, even if the menu stays empty because
// nothing is selected and the cell is not of the viewer kind. Callers therefore test the menu as
// well as the result.
int CMainFrameViewer::BuildContextMenu(CUIInstanceBase *cell, unsigned kindCode, MenuSpec &menu,
                                       CSubFrameViewer **owner)
{
    // Both outputs are reset first, so that the early return below cannot leave a caller with the
    // menu or owner of an earlier request.
    menu = MenuSpec();
    if (owner)
        *owner = nullptr;
    if (!cell || (kindCode & kNoMenuKind) == kNoMenuKind) {
        setContextCell(nullptr);
        return 0;
    }
    // Remembered before the menu is shown, because the annotation commands and the image height
    // command look up their cell through GetContextCell when they run.
    setContextCell(cell);
    CSubFrameViewer *frame = GetSubFrame(cell->GetDisplayStatus().baseWord);
    if (owner)
        *owner = frame;
    const auto translate = [](const QString &text) { return Translate(text); };
    const CAnnoContainer *container = containerOf(cell->GetInstance());
    // Selected annotations take precedence over the image: the image menu is built only when the
    // cell's image has no selection.
    if (container && container->HasSelection()) {
        menu = BuildAnnotationContextMenu(QueryAnnotationMenuState(*container), translate);
    } else if (isCellKind(cell->GetDisplayStatus().kindCode, kCellKindViewer)) {
        ImageMenuUserItems items;
        if (m_config) {
            items.marks = m_config->Config.Misc.UserMarks;
            items.freeLines = itemNames(m_config->Config.Misc.UserFreeLines);
            items.curveLines = itemNames(m_config->Config.Misc.UserCurveLines);
        }
        menu = BuildImageContextMenu(items, translate);
    }
    // Without a frame there is nobody to ask, and the items keep the states their builder gave
    // them.
    if (frame)
        applyCommandStates(menu.items, *frame);
    return 1;
}

// Both members change together, also when the context is cleared with null, so that they do not
// name different cells.
void CMainFrameViewer::setContextCell(CUIInstanceBase *cell)
{
    m_contextCell = cell;
    m_contextCellWindow = cell;
}

int CMainFrameViewer::OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode)
{
    MenuSpec menu;
    CSubFrameViewer *owner = nullptr;
    const int result = BuildContextMenu(cell, kindCode, menu, &owner);
    // A menu without an owning frame is not shown, yet the result of BuildContextMenu is still
    // returned.
    if (result && owner && !menu.IsEmpty()) {
        const QPoint at = CursorService::instance().position();
        GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), owner, true, true, false);
    }
    return result;
}

bool CMainFrameViewer::CanPasteAnnotations() const
{
    return !m_clipboard->IsEmpty() || !m_clipboardContainers.empty();
}

// Both stores have to go: PasteAnnotationsInto prefers the per-image containers, so old ones left
// here would hide a newer copy in the single clipboard.
void CMainFrameViewer::ClearAnnotationClipboard()
{
    m_clipboard->DeleteAll();
    m_clipboardContainers.clear();
}

// Stores one container per selected image, where CopyAnnotations fills the single clipboard from
// the context cell. With no image selected the old clipboard survives; with images but no selected
// annotation it is emptied and nothing replaces it.
void CMainFrameViewer::CopySelectedAnnotations(bool cut)
{
    CSubFrameViewer *frame = GetActiveSubFrame();
    if (!frame)
        return;
    std::vector<CInstance *> selected;
    frame->GetSelectedInstances(selected);
    if (selected.empty())
        return;
    ClearAnnotationClipboard();
    const bool anySelection = std::any_of(selected.begin(), selected.end(), [](const CInstance *instance) {
        const CAnnoContainer *container = containerOf(instance);
        return container && container->HasSelection();
    });
    if (!anySelection)
        return;
    for (CInstance *instance : selected) {
        CAnnoContainer *source = containerOf(instance);
        if (!source)
            continue;
        // An image without selected annotations still adds its container, as long as one of the
        // selected images has a selection.
        auto copy = std::make_unique<CAnnoContainer>();
        copy->CloneSelectedAnnotationsFrom(*source);
        copy->CloneSelectedShuttersFrom(*source);
        copy->SetDisplayRect(source->GetDisplayRect());
        copy->SetImageRect(source->GetImageRect());
        // The size of the source goes with the copy, since the paste rescales the points to the
        // size of its target.
        const QSize size = ImageSizeOf(*instance);
        copy->SetImageSizeInt(size.width(), size.height());
        // Deleting has to follow the cloning above, which reads the same selection.
        if (cut) {
            source->DeleteSelected();
            instance->NotifyViews(1);
        }
        m_clipboardContainers.push_back(std::move(copy));
    }
    // A plain copy changes no image, so there is nothing to save for it.
    if (cut)
        m_reviewRecords.Save(selected);
}

// Pastes every source into every target: two copied images and three targets make six passes.
// Targets without an annotation container are skipped.
void CMainFrameViewer::PasteAnnotationsInto(const std::vector<CInstance *> &instances)
{
    std::vector<const CAnnoContainer *> sources;
    for (const auto &container : m_clipboardContainers)
        sources.push_back(container.get());
    // The single clipboard serves only when there are no per-image containers.
    if (sources.empty() && !m_clipboard->IsEmpty())
        sources.push_back(m_clipboard.get());
    if (sources.empty())
        return;
    for (CInstance *instance : instances) {
        CAnnoContainer *target = containerOf(instance);
        if (!target)
            continue;
        for (const CAnnoContainer *source : sources) {
            // Rescaling and spacing are applied to a fresh copy for each target, so the clipboard
            // keeps its original points for the next image and the next paste.
            CAnnoContainer pasted;
            pasted.CopyFrom(*source);
            const QSize size = ImageSizeOf(*instance);
            // An unknown image size leaves the points in the coordinates of the source instead of
            // scaling them to nothing.
            if (!size.isEmpty())
                pasted.RescalePoints(size.width(), size.height());
            double x = 0;
            double y = 0;
            // The spacing of the frame the image is turned to now, as its own annotations have.
            if (instance->GetPixelSpacingInCurrentFrame(&x, &y))
                pasted.SetPixelSpacing(float(x), float(y));
            target->DeselectAll();
            for (const auto &annotation : pasted.GetAnnotations()) {
                target->OffsetUntilUnique(*annotation, 25);
                target->PasteAnnotation(*annotation);
            }
            for (const auto &shutter : pasted.GetShutters())
                target->PasteShutter(*shutter);
        }
        // Sent after the last source, so the views hear of one change per image however many
        // sources were pasted.
        instance->NotifyViews(1);
    }
    m_reviewRecords.Save(instances);
}

QSize CMainFrameViewer::ImageSizeOf(const CInstance &instance)
{
    // The pixels know the size before any cell has drawn the image; the annotations follow it.
    if (const _INSTANCE_PIXEL_DATA_ *pixels = instance.GetPixelData(); pixels && pixels->Info.Width > 0)
        return QSize(pixels->Info.Width, pixels->Info.Height);
    // An image with neither pixels nor a container gives an invalid QSize, for which isEmpty() is
    // true; PasteAnnotationsInto tests for that before it rescales.
    const CAnnoContainer *container = containerOf(&instance);
    return container ? container->GetImageSize() : QSize();
}
