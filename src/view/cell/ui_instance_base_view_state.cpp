// The view-state operations of CUIInstanceBase: how the instance, the layout windows and the
// linked cells read and change what a cell shows.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
// Local
#include "app/image_layouts.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_layout_stamp.h"
#include "view/cell/cell_owners.h"
#include "view/cell/window_palette.h"

namespace {

// From this many rows an image is windowed as it is shown: a cell shows a few hundred rows of
// it at the first paint, and the rest waits until it is shown or asked for. Below it windowing
// the whole costs less than keeping count.
constexpr int kRowsWindowedAsShown = 1024;

} // namespace

CInstance *CUIInstanceBase::GetDisplayedInstance() const
{
    if (isViewerKind() && m_alternate)
        return m_alternate;
    return m_instance;
}

void CUIInstanceBase::propagate(const std::function<void(CInstance *)> &change)
{
    if (!isViewerKind() || !m_instance)
        return;
    CInstance *shown = GetDisplayedInstance();
    // While the change runs the instance has no image view, so it does not come back here.
    if (m_instance != shown) {
        m_instance->DetachImageView();
        change(m_instance);
        m_instance->SetImageView(this);
    }
    ImageCellWindow *thumb = m_instance->GetThumbView();
    for (CInstance *frame : m_instance->GetFrameList()) {
        if (!frame || frame == shown)
            continue;
        frame->DetachImageView();
        change(frame);
        frame->SetImageView(this);
        frame->DetachThumbView();
        if (thumb)
            frame->SetThumbView(thumb);
    }
}

void CUIInstanceBase::NotifyCellEvent(unsigned value)
{
    if (CellSeriesOwner *series = GetSeriesOwner())
        series->OnCellEvent(value, this);
}

int CUIInstanceBase::PropagateViewChange(unsigned code)
{
    if (CellSeriesOwner *series = GetSeriesOwner())
        return series->OnViewChange(code, this);
    return 0;
}

int CUIInstanceBase::SetWindowLevel(const _IMAGE_PIXEL_INFO_ &g)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_geometry.WindowLow = g.WindowLow;
    m_geometry.WindowHigh = g.WindowHigh;
    if (GetDisplayedInstance() && renderDisplayed()) {
        const _IMAGE_PIXEL_INFO_ window = m_geometry;
        propagate([&](CInstance *instance) { instance->RescaleWindowToBits(window); });
    }
    return 1;
}

int CUIInstanceBase::SetZoom(double zoom)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status.zoomFactor = zoom;
    return LayoutCell(m_geometry);
}

int CUIInstanceBase::SetPan(int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status.pan = QPointF(x, y);
    LayoutCell(m_geometry);
    return 1;
}

int CUIInstanceBase::ResetZoomPan()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_status.pan = QPointF();
    m_status.zoomFactor = 1.0;
    m_status.zoomReference = 1.0;
    LayoutCell(m_geometry);
    return 1;
}

int CUIInstanceBase::ResetGeometry(const _IMAGE_PIXEL_INFO_ &g)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const QSize before(m_geometry.Width, m_geometry.Height);
    m_geometry.Width = g.Width;
    m_geometry.Height = g.Height;
    m_geometry.WindowLow = g.WindowLow;
    m_geometry.WindowHigh = g.WindowHigh;
    m_geometry.RotationAngle = g.RotationAngle;
    m_geometry.OrientationState = g.OrientationState;
    m_geometry.LastOrientationOp = g.LastOrientationOp;
    m_colorTable = windowpalette::grayRamp();
    if (m_buffer.format() == QImage::Format_Indexed8)
        m_buffer.setColorTable(m_colorTable);
    m_status.pan = QPointF();
    m_status.zoomFactor = 1.0;
    m_status.zoomReference = 1.0;
    m_status.polygonPoints.clear();
    // A buffer of the old size would be overrun by a render of the new one.
    if (before != QSize(m_geometry.Width, m_geometry.Height))
        AllocDisplayBuffer();
    LayoutCell(m_geometry);
    if (GetDisplayedInstance() && renderDisplayed())
        propagate([](CInstance *instance) { instance->ResetImage(); });
    return 1;
}

int CUIInstanceBase::SetInvert(const _IMAGE_PIXEL_INFO_ &g)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_geometry.Invert = g.Invert;
    if (GetDisplayedInstance() && renderDisplayed()) {
        // The other frames take this cell's value; toggling them would let frames that were
        // out of step stay out of step.
        const int invert = g.Invert;
        propagate([invert](CInstance *instance) {
            const _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
            if (pixels && (pixels->Info.Invert != 0) != (invert != 0))
                instance->ToggleInvert();
        });
    }
    return 1;
}

int CUIInstanceBase::SetOrientation(const _IMAGE_PIXEL_INFO_ &g)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const QSize before(m_geometry.Width, m_geometry.Height);
    m_geometry.Width = g.Width;
    m_geometry.Height = g.Height;
    m_geometry.OrientationState = g.OrientationState;
    m_geometry.LastOrientationOp = g.LastOrientationOp;
    m_geometry.RotationAngle = g.RotationAngle;
    // Turning a non-square image changes the row stride: the buffer is made anew.
    if (before != QSize(m_geometry.Width, m_geometry.Height))
        AllocDisplayBuffer();
    LayoutCell(m_geometry);
    CInstance *shown = GetDisplayedInstance();
    if (shown && renderDisplayed()) {
        const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData();
        const unsigned op = pixels ? pixels->Info.LastOrientationOp : unsigned(kOpNone);
        if (op != kOpNone)
            propagate([op](CInstance *instance) { instance->RotateOrFlip(op); });
    }
    return 1;
}

int CUIInstanceBase::SetRotationAngle(const _IMAGE_PIXEL_INFO_ &g)
{
    m_geometry.RotationAngle = g.RotationAngle;
    if (GetDisplayedInstance()) {
        const float angle = g.RotationAngle;
        propagate([angle](CInstance *instance) { instance->SetRotationAngle(angle); });
    }
    return 1;
}

int CUIInstanceBase::ClearFilters()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return 1;
    shown->ClearFilters();
    if (renderDisplayed() && (isViewerKind() || isPrintKind()) && m_instance) {
        if (m_instance != shown)
            m_instance->ClearFilters();
        for (CInstance *frame : m_instance->GetFrameList())
            if (frame && frame != shown)
                frame->ClearFilters();
    }
    return 1;
}

int CUIInstanceBase::AddFilter(int type)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return 0;
    // The shown image keeps the code itself: its render filters the display from its list,
    // and its view state carries the list into the review file.
    int result = shown->AddFilter(type, 0);
    if (!result)
        return 0;
    if (renderDisplayed() && (isViewerKind() || isPrintKind()) && m_instance) {
        if (m_instance != shown)
            m_instance->AddFilter(type, 0);
        for (CInstance *frame : m_instance->GetFrameList()) {
            if (!frame || frame == shown)
                continue;
            result = result && frame->AddFilter(type, 0);
            if (!result)
                break;
        }
    }
    return result;
}

int CUIInstanceBase::ZoomIn(int fine)
{
    const double step = fine ? 0.01 : 0.01 * 10;
    m_status.zoomFactor = std::clamp(m_status.zoomFactor + step, cellgeometry::kMinZoom, cellgeometry::kMaxZoom);
    LayoutCell(m_geometry);
    Redraw(1);
    return 1;
}

int CUIInstanceBase::ZoomOut(int fine)
{
    const double step = fine ? 0.01 : 0.01 * 10;
    m_status.zoomFactor = std::clamp(m_status.zoomFactor - step, cellgeometry::kMinZoom, cellgeometry::kMaxZoom);
    LayoutCell(m_geometry);
    Redraw(1);
    return 1;
}

bool CUIInstanceBase::InvokeCellCallback(const std::function<bool(QWidget *, SeriesCellWindow *)> &callback)
{
    return callback ? callback(m_studyWindow, m_seriesWindow) : false;
}

int CUIInstanceBase::DestroyCell()
{
    m_closing = true;
    celllayout::changed();
    hide();
    deleteLater();
    return 1;
}

int CUIInstanceBase::AttachInstance(CInstance *instance)
{
    if (!instance)
        return 0;
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    if (!pixels || !pixels->Info.IsValid())
        return 0;
    const bool same = instance == m_instance;

    // Prepare the new buffer completely before anything of the cell changes, so that a
    // refusal leaves the cell showing what it showed.
    const _IMAGE_PIXEL_INFO_ geometry = pixels->Info;
    QImage buffer;
    if (!allocBuffer(buffer, geometry, !pixels->Loaded))
        return 0;
    QList<QRgb> colours = windowpalette::grayRamp();
    if (instance->HasColorMap()) {
        const unsigned char *map = instance->GetColorMap();
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(map[i * 3], map[i * 3 + 1], map[i * 3 + 2]);
    }
    // A large image is windowed as it is shown (m_unwindowed): its first row now, which tells
    // whether it can be rendered at all, the others as paints show them. A filtered image is
    // rendered whole, its filters working on the whole of it.
    UnwindowedRows unwindowed;
    if (pixels->Loaded) {
        const _IMAGE_PIXEL_INFO_ dest = geometry.MakeDisplayInfo8();
        const bool asShown = geometry.Height >= kRowsWindowedAsShown && !instance->HasFilters();
        if (!pixels->RenderFrameRows(instance->GetScreenIndex(), buffer.bits(), dest, geometry.WindowLow,
                                     geometry.WindowHigh, 0, asShown ? 1 : geometry.Height)) {
            m_renderFailed = true;
            return 0;
        }
        if (asShown) {
            unwindowed.rows.assign(size_t(geometry.Height), false);
            unwindowed.rows[0] = true;
            unwindowed.count = size_t(geometry.Height) - 1;
            unwindowed.instance = instance;
            unwindowed.slot = instance->GetScreenIndex();
            unwindowed.low = geometry.WindowLow;
            unwindowed.high = geometry.WindowHigh;
            unwindowed.destination = dest;
            unwindowed.source = pixels->Info;
            const int slot = unwindowed.slot;
            unwindowed.samples = slot >= 0 && slot < 4 && !pixels->SlotPixels[size_t(slot)].empty()
                ? pixels->SlotPixels[size_t(slot)].data()
                : pixels->Pixels.data();
        } else {
            // Filters kept with the image (the review file) show from the first paint on.
            applyFilters(instance, buffer);
        }
    }

    // A figure under construction ends with the view of its image.
    if (!same)
        if (CellAnnotationHost *host = GetAnnotationHost())
            host->DropFigureUnderWay();
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_geometry = geometry;
        m_colorTable = colours;
        if (buffer.format() == QImage::Format_Indexed8)
            buffer.setColorTable(m_colorTable);
        m_buffer = buffer;
        m_unwindowed = std::move(unwindowed);
        m_renderFailed = false;
        m_dragRangeOf = nullptr;
        m_instance = instance;
        if (!same) {
            m_alternate = nullptr;
            m_status.pan = QPointF();
            m_status.zoomFactor = 1.0;
            m_status.zoomReference = 1.0;
            m_status.zoomPercent = 0;
        }
    }
    LayoutCell(m_geometry);

    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance->GetAttributeInfo();
    if (instance->IsMultiFrame())
        m_status.frameRate = PlaybackRate(record ? record->framesPerSecond : 0, m_viewerOptions);
    if (record && (record->sourceKind == 2 || record->sourceKind == 3 || record->sourceKind == 4))
        m_status.closeButtonFlag = 0;
    if (instance->IsMultiFrame())
        SetFrameToolBar(m_status.frameToolbarFlag);
    if (instance->GetImageView() != this && instance->GetThumbView() != this)
        instance->AttachView(this);
    UpdateInterpolation();
    if (m_status.windowFlag)
        Redraw(1);
    if (!same)
        RebuildOverlayItems();
    return 1;
}

void CUIInstanceBase::DetachInstance()
{
    if (CellAnnotationHost *host = GetAnnotationHost())
        host->DropFigureUnderWay();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (CInstance *instance : {m_instance, m_alternate}) {
        if (instance && instance->GetImageView() == this)
            instance->DetachImageView();
        if (instance && instance->GetThumbView() == this)
            instance->DetachThumbView();
    }
    m_instance = nullptr;
    m_alternate = nullptr;
    FreeDisplayBuffer();
    update();
}

int CUIInstanceBase::SetImageGeometry(const _IMAGE_PIXEL_INFO_ *geometry)
{
    if (!geometry)
        return 0;
    m_geometry = *geometry;
    return 1;
}

int CUIInstanceBase::ForwardSelectionFlags(int selected, int lastSelected)
{
    if (m_instance)
        m_instance->SetSelectionState(selected, lastSelected);
    return 1;
}

int CUIInstanceBase::SetSelectionState(int selected, int focused)
{
    SetSelectionFlags(selected, focused);
    return 1;
}

namespace {

quint64 g_layoutStamp = 0;

} // namespace

quint64 celllayout::stamp()
{
    return g_layoutStamp;
}

void celllayout::changed()
{
    ++g_layoutStamp;
}

void CUIInstanceBase::SetSelectionFlags(int selected, int lastSelected)
{
    if (m_status.selected == selected && m_status.lastSelected == lastSelected)
        return;
    celllayout::changed();
    m_status.selected = selected;
    m_status.lastSelected = lastSelected;
    // The cell draws its mark: it no longer waits for its study window to lay out again.
    update();
}

int CUIInstanceBase::GetStudyLayoutType() const
{
    const CellStudyOwner *study = GetStudyOwner();
    return study ? study->GetViewMode() : 0;
}

void CUIInstanceBase::ApplyColorPalette(const unsigned char *table)
{
    if (!table || !m_instance)
        return;
    const _INSTANCE_PIXEL_DATA_ *pixels = m_instance->GetPixelData();
    if (!pixels || !pixels->Info.IsGrayscale())
        return;
    m_instance->SetColorMap(table);
    for (int i = 0; i < 256; ++i)
        m_colorTable[i] = qRgb(table[i * 3], table[i * 3 + 1], table[i * 3 + 2]);
    if (m_buffer.format() == QImage::Format_Indexed8)
        m_buffer.setColorTable(m_colorTable);
    RefreshDisplayBuffer(0);
    m_instance->NotifyViews(1);
}

int CUIInstanceBase::SetStyleRecord(const _STYLE_INFO_ *style)
{
    if (!style)
        return 0;
    m_style = style;
    return 1;
}

int CUIInstanceBase::SetInterpolationSettings(const _IMAGE_INTERPOLATION_SET_ *settings)
{
    if (!settings)
        return 0;
    m_interpolation = settings;
    return 1;
}

int CUIInstanceBase::SetMessageBox(CellMessageBox *box)
{
    if (!box)
        return 0;
    m_messageBox = box;
    return 1;
}

void CUIInstanceBase::UpdateInterpolation()
{
    if (!m_interpolation)
        return;
    m_status.interpolationFlag = 0;
    if (!m_instance || !m_instance->GetAttributeInfo())
        return;
    const QString modality = m_instance->GetAttributeInfo()->modality;
    if (m_interpolation->ApplyAll) {
        m_status.interpolationFlag = 1;
        m_status.interpolationMode = m_interpolation->InterpolationMode;
        return;
    }
    const auto it = m_interpolation->Lookup.find(modality);
    if (it != m_interpolation->Lookup.end() && it->second.Mode != 0) {
        m_status.interpolationFlag = 1;
        m_status.interpolationMode = it->second.Mode;
    }
}

int CUIInstanceBase::ApplyViewChangeFrom(int code, CUIInstanceBase *source)
{
    if (!source)
        return 1;
    if (code >= 1 && code <= 7) {
        if (CInstance *shown = GetDisplayedInstance()) {
            shown->RescaleWindowToBits(source->m_geometry);
            shown->NotifyViews(1);
        }
    } else if (code == 8) {
        // A fixed zoom scale keeps its size on the patient whatever the linked cells do.
        const _INSTANCE_ATTRIBUTE_INFO_ *record = m_instance ? m_instance->GetAttributeInfo() : nullptr;
        if (m_instance && !(record && record->fixedZoomScale != 0)) {
            m_instance->SetZoom(source->m_status.zoomFactor);
            m_instance->NotifyViews(1);
        }
    } else if (code == 9) {
        if (m_instance) {
            QPointF pan = source->m_status.pan;
            const _INSTANCE_ATTRIBUTE_INFO_ *mine = m_instance->GetAttributeInfo();
            const _INSTANCE_ATTRIBUTE_INFO_ *theirs =
                source->m_instance ? source->m_instance->GetAttributeInfo() : nullptr;
            // The two sides of a mammography pair face each other: a pan to the chest wall
            // of one is a pan to the chest wall of the other.
            if (GetStudyLayoutType() == cellgeometry::kViewModeMammography && mine && theirs
                && mine->imageLaterality != theirs->imageLaterality)
                pan.setX(-pan.x());
            // Taken as exact as the dragged cell has it, here and not through the image (whose
            // pan is whole pixels at zoom 1): the dragged cell takes its own change too, and a
            // rounded pan moved its image off the pointer at the release, by up to half a pixel
            // at zoom 1, many screen pixels on a zoomed small image. A thumbnail shows no pan.
            {
                std::lock_guard<std::recursive_mutex> guard(m_lock);
                m_status.pan = pan;
                LayoutCell(m_geometry);
            }
            m_instance->NotifyViews(1);
        }
    } else if (code == 12) {
        // The linked cell ends with the rotation of the cell that was turned.
        const float angle = source->m_geometry.RotationAngle;
        if (m_instance && angle != m_geometry.RotationAngle) {
            if (m_instance->SetRotationAngle(angle))
                m_instance->NotifyViews(1);
        }
    } else if (code == 105) {
        if (m_instance) {
            if (CellAnnotationHost *host = GetAnnotationHost())
                host->ResetTool();
            m_instance->NotifyViews(1);
        }
    }
    return 1;
}

void CUIInstanceBase::OnImageResetStart()
{
    m_status.polygonPoints.clear();
    // The image returns to its stored orientation: so do the cursor points and the line.
    CrossPointToImageFrame();
    SecondCrossPointToImageFrame();
    CrossLineToImageFrame();
}

void CUIInstanceBase::RemapPanForOrientation(unsigned int op)
{
    // The pan is a screen offset of the image: it turns and mirrors with the image.
    const QPointF p = m_status.pan;
    switch (op) {
    case kOpMirrorLeftRight:
        m_status.pan = QPointF(-p.x(), p.y());
        break;
    case kOpMirrorTopBottom:
        m_status.pan = QPointF(p.x(), -p.y());
        break;
    case kOpTurnRight:
        m_status.pan = QPointF(-p.y(), p.x());
        break;
    case kOpTurnLeft:
        m_status.pan = QPointF(p.y(), -p.x());
        break;
    default:
        break;
    }
}
