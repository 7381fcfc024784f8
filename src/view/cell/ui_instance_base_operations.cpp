// The image commands of the frames (reset, invert, fit, zoom steps, turns, filters, presets,
// annotation deletes) as one call on a CUIInstanceBase.
#include "view/cell/ui_instance_base.h"

// Local
#include "app/process_objects.h"
#include "app/user_item_lists.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/message_box_service.h"
#include "view/cell/cell_owners.h"

namespace {

// Runs a change on the displayed instance with both of its views frozen, then lets them
// repaint once.
template <class Change>
int frozen(CInstance *shown, Change change)
{
    // With no image displayed the change is not run and the answer is 1, the same value
    // ApplyImageOperation starts from, so a command on an empty cell does not count as refused.
    if (!shown)
        return 1;
    shown->SetRedraw(false);
    const int result = change(shown);
    shown->SetRedraw(true);
    shown->NotifyViews(1);
    return result;
}

// Prefers the cell's own message box when one is given, and otherwise falls back on the platform
// box, where any answer but Yes counts as no.
bool askYesNo(CellMessageBox *box, QWidget *parent, const QString &text)
{
    if (box)
        return box->AskYesNo(parent, text);
    return platform::messageBox(text, platform::MB_YESNO | platform::MB_ICONQUESTION, parent) == platform::IDYES;
}

} // namespace

// Returns 1 unless a case sets another result. Only the filter codes, 5 and 15 do so; the other
// cases discard what the instance returns, and a code without a case also gives 1.
int CUIInstanceBase::ApplyImageOperation(int code)
{
    CellAnnotationHost *host = GetAnnotationHost();
    // Both ends count: modes 13 and 104 are annotating, 12 and 105 are not. The tool is read
    // before the switch because a command may change it, and is set again after it.
    const bool annotating = m_status.interactionMode >= 13 && m_status.interactionMode <= 104;
    const int tool = annotating && host ? host->GetCurrentTool() : 0;

    int result = 1;
    CInstance *shown = GetDisplayedInstance();
    const auto filter = [&](int type) {
        return frozen(shown, [type](CInstance *i) { return i->ApplyFilterInView(type); });
    };
    switch (code) {
    case 1: {
        if (!shown)
            break;
        // The preset's window, centred on its centre whatever the two numbers are: a centre
        // of 0 (water) or a width of 0 are presets too.
        const _WINDOW_LEVEL_DATA_ &preset = LastWindowLevelPreset();
        // A centre of 40 and a width of 400 give -160 to 240. Dividing by 2.0 keeps the half of an
        // odd width: 401 gives -160.5 to 240.5.
        m_geometry.WindowLow = float(preset.WindowCenter - preset.WindowWidth / 2.0);
        m_geometry.WindowHigh = float(preset.WindowCenter + preset.WindowWidth / 2.0);
        // The image takes the window as a drag gives it (its other frames too), so the review
        // file and a later look at the image keep the preset, not the window it had before.
        shown->RescaleWindowToBits(m_geometry);
        if (shown->GetImageView() != this)
            renderDisplayed();
        shown->NotifyViews(0);
        break;
    }
    case 2:
    case 3:
        frozen(shown, [](CInstance *i) { return i->ResetImage(); });
        break;
    case 4:
        frozen(shown, [](CInstance *i) { return i->ToggleInvert(); });
        break;
    case 5:
        // Changes nothing and only answers: 0 for an image whose pixel data is not grayscale, 1
        // for grayscale and also when there is no instance or no pixel data.
        if (m_instance && m_instance->GetPixelData() && !m_instance->GetPixelData()->Info.IsGrayscale())
            result = 0;
        break;
    case 6:
        frozen(shown, [](CInstance *i) { return i->ClearFiltersInView(); });
        break;
    // Command codes and filter types are numbered separately: code 7 asks for type 10, while code
    // 10 asks for type 0.
    case 7: result = filter(10); break;
    case 8: result = filter(11); break;
    case 9: result = filter(20); break;
    case 10: result = filter(0); break;
    case 11: result = filter(30); break;
    case 12: result = filter(31); break;
    case 13: result = filter(32); break;
    case 14:
        if (shown) {
            // Fitting an image of fixed zoom scale returns to that scale.
            const int scale = shown->GetAttributeInfo() ? shown->GetAttributeInfo()->fixedZoomScale : 0;
            // 0 stands for no fixed scale, and a missing attribute record is treated the same way.
            if (scale != 0) {
                frozen(shown, [scale](CInstance *i) {
                    // The reset comes first; after SetZoomScale it would undo the scale just set.
                    i->ResetZoomPan();
                    return i->SetZoomScale(scale);
                });
            } else {
                shown->ResetZoomPan();
                shown->NotifyViews(1);
            }
        }
        break;
    case 15: {
        if (!m_instance) {
            result = 0;
            break;
        }
        // An image of fixed zoom scale keeps it: nothing is zoomed, yet the result stays 1.
        if (m_instance->GetAttributeInfo() && m_instance->GetAttributeInfo()->fixedZoomScale != 0)
            break;
        // A cell without an image area has no size to zoom to, so it borrows the size of the
        // study's first cell and is laid out from that.
        if (m_status.imageArea.isEmpty()) {
            const CellStudyOwner *study = GetStudyOwner();
            const QSize size = study ? study->GetFirstCellSize() : QSize();
            if (!size.isEmpty()) {
                m_status.clientRect = platform::Rect(QPoint(0, 0), size);
                m_status.cellRect = m_status.clientRect;
                m_status.cellRect.deflate(m_status.borderWidth, m_status.borderWidth);
                m_status.contentRect = m_status.cellRect;
                LayoutCell(m_geometry);
            }
        }
        // Still empty when there is no study owner, its first cell has no size, or the layout left
        // no area. The command then answers 0 instead of zooming to an empty rectangle.
        if (m_status.imageArea.isEmpty()) {
            result = 0;
            break;
        }
        m_instance->ZoomToRect(m_status.imageArea.width(), m_status.imageArea.height());
        m_instance->NotifyViews(1);
        break;
    }
    case 19:
        frozen(shown, [](CInstance *i) { return i->RotateOrFlip(kOpTurnLeft); });
        break;
    case 20:
        frozen(shown, [](CInstance *i) { return i->RotateOrFlip(kOpTurnRight); });
        break;
    case 21:
        frozen(shown, [](CInstance *i) { return i->RotateOrFlip(kOpMirrorLeftRight); });
        break;
    case 22:
        frozen(shown, [](CInstance *i) { return i->RotateOrFlip(kOpMirrorTopBottom); });
        break;
    case 23:
    case 24:
    case 25: {
        const double zoom = code == 23 ? 0.5 : code == 24 ? 1.5 : 2.0;
        frozen(shown, [zoom](CInstance *i) { return i->SetZoom(zoom); });
        break;
    }
    case 27:
        if (m_instance && host) {
            host->SetLocked(!host->IsLocked());
            m_instance->NotifyViews(1);
        }
        break;
    case 28:
        if (m_instance && host) {
            // The question is asked only while faded copies exist. Yes deletes them and leaves the
            // selection alone; no goes on to delete the selection.
            if (host->HasFadedCopies()
                && askYesNo(m_messageBox, DialogParent(),
                            FormatCellText(QStringLiteral("Do you want to delete suspended tool?")))) {
                host->DeleteFadedCopies();
                break;
            }
            host->DeleteSelected();
            m_instance->NotifyViews(1);
        }
        break;
    case 29:
        if (m_instance && host) {
            host->DeleteFadedCopies();
            host->DeleteAll();
            m_instance->NotifyViews(1);
        }
        break;
    case 30:
        if (host)
            host->ResetTool();
        break;
    default:
        break;
    }

    // Cases leave the switch by break, never by return, so the tool is set again after refused and
    // unknown commands too.
    if (annotating && m_instance && host)
        host->SetTool(tool);
    return result;
}
