/*
 * Shows one image enlarged on a private copy of its instance, so that edits made here reach the
 * source only when they are written back. Attaching takes the copy and resets the view; closing,
 * or attaching another image, replays the copy's turns, filters, window and annotations on the
 * source and drops the copy. The base cell points at the copy without owning it, so it is detached
 * before the copy is freed. Right-button drags are handled here, while other mouse input goes
 * largely to the base cell.
 */
#include "view/layout/ui_expansive_viewer.h"

// std
#include <algorithm>
#include <cmath>
#include <new>
// Qt
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
// Local
#include "anno/core/anno_container.h"
#include "app/image_layouts.h"
#include "app/option_records.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/color_ref.h"
#include "platform/mouse_flags.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_interaction.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/overlay_geometry.h"
#include "view/layout/expansive_window.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

unsigned flagsOf(const QMouseEvent *event)
{
    return MouseKeyFlags(event->buttons(), event->modifiers());
}

// Null for a missing instance as well as for a view that is not an instance cell.
CUIInstanceBase *viewOf(const CInstance *instance)
{
    return instance ? dynamic_cast<CUIInstanceBase *>(instance->GetImageView()) : nullptr;
}

} // namespace

CUIExpansiveViewer::CUIExpansiveViewer(QWidget *parent)
    : CUIInstanceViewer(parent)
{
    setObjectName(QStringLiteral("UIExpansiveViewer"));
    m_status.SetDefaults();
    m_status.kindCode = kCellKindEnlarged;
    m_status.frameToolbarAllowed = 0;
}

CUIExpansiveViewer::~CUIExpansiveViewer()
{
    // The base cell still points at the copy while it is destroyed.
    DetachInstance();
    m_copy.reset();
}

// The manager may be missing: texts then stay as they are, the fitted mode is off and a double
// click closes nothing.
void CUIExpansiveViewer::SetManager(CUIStudyViewerManager *manager)
{
    m_manager = manager;
}

ExpansiveWindow *CUIExpansiveViewer::GetHostWindow() const
{
    return dynamic_cast<ExpansiveWindow *>(parentWidget());
}

QString CUIExpansiveViewer::FormatCellText(const QString &text) const
{
    return m_manager ? m_manager->TranslateText(text) : text;
}

bool CUIExpansiveViewer::SetFrameToolBar(int)
{
    // The window steps through images, not frames: it never has a cine toolbar.
    return false;
}

bool CUIExpansiveViewer::IsFittedSizeMode() const
{
    return m_manager && m_manager->IsFittedSizeMode();
}

// Without view options the mode counts as 0, and the image is fitted to the window.
bool CUIExpansiveViewer::IsRealSizeMode() const
{
    const _DEFAULT_VIEW_OPTIONS_ *options = GetViewerOptions();
    const int mode = options ? options->MouseEventLeftButtonDoubleClick : 0;
    return mode == 1 || mode == 2;
}

bool CUIExpansiveViewer::HasSpecifiedImageHeight() const
{
    const CInstance *shown = GetDisplayedInstance();
    return shown && shown->GetAttributeInfo() && shown->GetAttributeInfo()->specifiedImageHeight != 0;
}

// --- the copy ---

int CUIExpansiveViewer::AttachInstance(CInstance *instance)
{
    // Taken out before the checks below, so the start window serves one attach even when that
    // attach is refused and cannot leak into the next image.
    const std::optional<std::pair<float, float>> window = std::exchange(m_startWindow, std::nullopt);
    const _INSTANCE_PIXEL_DATA_ *pixels = instance ? instance->GetPixelData() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance ? instance->GetAttributeInfo() : nullptr;
    // Nothing to copy yet while the pixels load, and nothing to measure on a non-image object.
    if (!pixels || !pixels->Info.IsValid() || pixels->Pixels.empty() || (pixels->Deferred && !pixels->Loaded)
        || !record || record->IsNonImageObject())
        return 0;
    // The same source again keeps the copy with the edits made so far. The copy is tested too,
    // because CommitToSource frees it but leaves m_source set.
    if (instance == m_source && m_copy)
        return 1;
    // The previous image gets its edits before its copy is replaced. If a later step fails, the
    // viewer is left without a copy, and the write-back calls then return false.
    CommitToSource();

    std::unique_ptr<CInstance> copy;
    try {
        copy = std::make_unique<CInstance>(instance->GetScreenIndex(), nullptr);
        copy->CopyFrom(*instance);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    _INSTANCE_PIXEL_DATA_ *own = copy->GetPixelData();
    if (!own || own->Pixels.empty())
        return 0;
    // Turns and mirrors made here are counted from the picture as it was.
    own->Info.OrientationState = 1;
    own->Info.LastOrientationOp = kOpNone;
    // The source cell's window is the copy's own: the pixel data the source shares with other
    // cells keeps its window.
    if (window) {
        own->Info.WindowLow = window->first;
        own->Info.WindowHigh = window->second;
    }

    // A source that no instance viewer shows counts as zoom 1.
    m_sourceZoom = 1.0;
    if (const auto *view = dynamic_cast<const CUIInstanceViewer *>(viewOf(instance)))
        m_sourceZoom = view->GetDisplayStatus().zoomFactor;

    // Called on the base class by name, since this override would take a copy of the copy.
    if (!CUIInstanceBase::AttachInstance(copy.get()))
        return 0;
    // The move keeps the address, so the pointer handed to the base cell stays good for as long as
    // m_copy holds the object.
    m_copy = std::move(copy);
    m_source = instance;

    // With this flag set, RecalcLayout takes the widget's own size instead of the stored one.
    m_status.windowFlag = 1;
    // Mode 9 pans. The saved mode is set alike, so that the end of a drag does not bring back a
    // mode from the previous image.
    m_status.interactionMode = 9;
    m_status.savedInteractionMode = 9;
    m_status.temporaryMode = 0;
    m_status.zoomFactor = 1.0;
    m_status.pan = QPointF();
    // Outside the fitted mode the copy starts at zoom 1. In it, a specified image height decides
    // the zoom, and otherwise the zoom of the source cell is taken over.
    if (IsFittedSizeMode()) {
        if (HasSpecifiedImageHeight())
            m_copy->SetImageHeightZoom(m_copy->GetAttributeInfo()->specifiedImageHeight);
        else
            m_status.zoomFactor = m_sourceZoom;
    }
    RecalcLayout();
    m_status.closeButtonFlag = 0;
    m_doubleClickPending = false;
    Redraw(1);
    return 1;
}

// Both the copy and the source must be set; the two callers check this. Returns the source's cell,
// or null when no instance viewer shows it, and leaves its repaint to the caller, because the
// callers treat the copy differently before that repaint.
CUIInstanceBase *CUIExpansiveViewer::writeBack()
{
    CInstance *source = m_source;
    CInstance *copy = m_copy.get();
    const _INSTANCE_PIXEL_DATA_ *copied = copy->GetPixelData();
    CUIInstanceBase *view = dynamic_cast<CUIInstanceViewer *>(viewOf(source));

    // The turns and mirrors of the copy, replayed on the source through the model, so that its
    // annotations and cells follow as they do for the same commands on the source itself.
    if (copied) {
        // The state was set to 1 when the copy was taken, so this list holds what was done on the
        // copy and not the turns the source already had.
        for (unsigned op : CInstance::OrientationOpsFromFirstState(copied->Info.OrientationState))
            source->RotateOrFlip(op);
        const _INSTANCE_PIXEL_DATA_ *original = source->GetPixelData();
        // Inversion is a toggle, so it is applied only when the two differ; a second write-back
        // without a change must not flip the source again.
        if (original && (original->Info.Invert != 0) != (copied->Info.Invert != 0))
            source->ToggleInvert();
    }
    if (copy->HasColorMap())
        source->SetColorMap(copy->GetColorMap());
    else
        source->ClearColorMap();
    if (view) {
        // The source's filters are cleared first, since adding the copy's full list to them would
        // apply the shared ones twice.
        view->ClearFilters();
        for (int filter : copy->GetFilterArray())
            view->AddFilter(filter);
    } else {
        source->ClearFilters();
        source->AppendFilters(copy->GetFilterArray());
    }

    // The window reaches the source cell alone: the pixel data stays as other cells share it.
    if (view) {
        // The values come from this cell's own geometry, where window drags are kept, and not from
        // the copy's pixel data.
        _IMAGE_PIXEL_INFO_ *geometry = view->GetImageGeometry();
        geometry->WindowLow = m_geometry.WindowLow;
        geometry->WindowHigh = m_geometry.WindowHigh;
        view->RefreshDisplayBuffer(0);
    }

    // Annotations and shutters, the source's tool and edit state kept.
    auto *target = dynamic_cast<CAnnoContainer *>(source->GetAnnoContainer());
    const auto *made = dynamic_cast<const CAnnoContainer *>(copy->GetAnnoContainer());
    if (target && made) {
        const int tool = target->GetCurrentTool();
        target->CloneAnnotationsFrom(*made);
        target->CloneShuttersFrom(*made);
        target->SetTool(tool);
    } else if (source->GetAnnoContainer() && copy->GetAnnoContainer()) {
        // When either container is of another class, shutters and annotations travel through their
        // saved form instead of being cloned.
        source->GetAnnoContainer()->LoadShutters(copy->GetAnnoContainer()->SaveShutters());
        source->GetAnnoContainer()->LoadAnnotations(copy->GetAnnoContainer()->SaveAnnotations());
    }
    // Compared first, so an unchanged calibration does not set off a new one on the source.
    const double calibration = copy->GetAttributeInfo()->userCalibration;
    if (calibration != source->GetAttributeInfo()->userCalibration)
        source->SetCalibration(float(calibration));
    return view;
}

// Brings the source up to date while the viewer stays open on the same copy. False means there was
// nothing to write.
bool CUIExpansiveViewer::WriteBackToSource()
{
    if (!m_copy || !m_source)
        return false;
    CUIInstanceBase *view = writeBack();
    // The source now stands as the copy does: the turns and mirrors from here on are counted
    // afresh, so that none is replayed twice.
    if (_INSTANCE_PIXEL_DATA_ *own = m_copy->GetPixelData()) {
        own->Info.OrientationState = 1;
        own->Info.LastOrientationOp = kOpNone;
    }
    if (view) {
        view->Redraw(1);
        view->update();
    }
    return true;
}

// Writes the edits back and ends the copy. m_source stays set, so a second call finds no copy and
// returns false instead of writing twice.
bool CUIExpansiveViewer::CommitToSource()
{
    if (!m_copy || !m_source)
        return false;
    CUIInstanceBase *view = writeBack();
    // The copy goes before the source cell repaints: nothing may point at it afterwards.
    if (m_instance == m_copy.get())
        DetachInstance();
    m_copy.reset();
    if (view) {
        view->Redraw(1);
        // Paints at once, unlike the update() in WriteBackToSource, so the source cell is current
        // when this returns.
        view->repaint();
    }
    return true;
}

// Drops the picture without writing anything back; a caller that wants the edits kept must commit
// first. The base cell lets go of the copy before the copy is freed.
void CUIExpansiveViewer::releasePicture()
{
    if (m_instance == m_copy.get())
        DetachInstance();
    m_copy.reset();
    m_source = nullptr;
    FreeDisplayBuffer();
    update();
}

// Commits before releasePicture clears m_source, which the write-back needs. The commit runs even
// when the window is already hidden. The viewer itself is returned only when this call hid a
// visible window, and null otherwise.
CUIExpansiveViewer *CUIExpansiveViewer::CloseView()
{
    QWidget *host = parentWidget();
    if (!host)
        return nullptr;
    CommitToSource();
    if (!host->isVisible())
        return nullptr;
    host->hide();
    releasePicture();
    return this;
}

// Edits on the copy are discarded, and the source object is not touched, only the pointer to it
// cleared.
void CUIExpansiveViewer::ForgetSource()
{
    releasePicture();
}

// --- layout ---

int CUIExpansiveViewer::RecalcLayout()
{
    platform::Rect window = m_status.windowFlag ? platform::Rect(0, 0, width(), height())
                                                : platform::Rect(QPoint(0, 0), m_status.storedSize);
    // A widget that has no size yet borrows its parent's.
    if (window.isEmpty() && parentWidget())
        window = platform::Rect(0, 0, parentWidget()->width(), parentWidget()->height());
    // Without any size the rectangles of the last layout stay as they were.
    if (window.isEmpty())
        return 0;
    m_status.clientRect = window;
    m_status.cellRect = window;
    m_status.cellRect.deflate(m_status.borderWidth, m_status.borderWidth);
    m_status.contentRect = m_status.cellRect;
    LayoutCell(m_geometry);
    return 1;
}

// The base layout runs first because it settles the image area that the real-size zoom is computed
// from. That zoom is written over the current one, so code that changes the zoom itself has to
// call the base layout directly.
int CUIExpansiveViewer::LayoutCell(_IMAGE_PIXEL_INFO_ geometry)
{
    int result = CUIInstanceBase::LayoutCell(geometry);
    const platform::Rect &area = m_status.imageArea;
    if (area.isEmpty() || !GetDisplayedInstance() || !geometry.IsValid())
        return result;
    if (IsRealSizeMode()) {
        // One image pixel on one screen pixel: the zoom undoes the fit.
        const double r = std::max(double(geometry.Width) / area.width(), double(geometry.Height) / area.height());
        // An image of 3000 x 2000 in an area of 1000 x 1000 is fitted at a third of its size; r =
        // max(3, 2) = 3 brings it back to full size. An image smaller than the area gets a factor
        // below 1.
        m_status.zoomFactor = r;
        // The second pass places the image again with the new zoom.
        result = CUIInstanceBase::LayoutCell(geometry);
    }
    return result;
}

// Collects the inputs of the shared fit calculation from the display status, the host window and
// the copy. What is missing, such as a host of another class or an attribute record, leaves its
// field at the default.
int CUIExpansiveViewer::CalcImageRect(_IMAGE_PIXEL_INFO_ geometry)
{
    cellgeometry::FitInput in;
    in.width = geometry.Width;
    in.height = geometry.Height;
    in.imageArea = m_status.imageArea;
    in.zoom = m_status.zoomFactor;
    in.pan = m_status.pan;
    // Mammography images align their chest wall as in the study view they came from.
    if (const ExpansiveWindow *host = GetHostWindow())
        in.viewMode = host->GetSourceViewMode();
    const CInstance *shown = GetDisplayedInstance();
    if (shown) {
        if (const _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo())
            in.side = cellgeometry::lateralitySide(record->imageLaterality);
        if (const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData())
            in.orientationState = pixels->Info.OrientationState;
    }
    return applyFit(cellgeometry::calcImageRect(in), geometry);
}

// --- painting ---

int CUIExpansiveViewer::Paint(QImage &target)
{
    // Filled before the check, so a viewer without an image still paints black.
    target.fill(Qt::black);
    if (!m_instance)
        return 0;
    RenderShownImage(target, m_status.interpolationFlag);
    QPainter painter(&target);
    platform::QPainterGraphics layers(painter);
    if (m_status.interactionMode == 10) {
        if (m_status.leftDrag)
            OnSetCursor();
        DrawMagnifier(layers);
    }
    // Must come before the fonts below, which are made from the text scale.
    CalcTextScale();
    // Annotations are left out while the lens is visible.
    if (!m_status.lensVisible && m_status.showAnnotations) {
        if (CellAnnotationHost *host = GetAnnotationHost()) {
            // The host is told the shown area before it draws.
            host->SetShownArea(m_status.imageArea);
            host->Draw(layers, m_status.imageScreenRect, m_status.imageRect);
        }
    }
    // The style record has no fonts of the real-size kind: the window writes as the screen does.
    SetOverlayFont(CreateTextFontForKind(m_style, kCellKindViewer, m_status.textScale));
    if (m_status.showTexts)
        DrawWindowZoomText(layers);
    if (m_status.showTexts) {
        // Replaces the overlay font just used for the window and zoom lines, so those have to be
        // drawn before the larger orientation labels.
        SetOverlayFont(CreateTextFontForKind(m_style, kCellKindViewer, m_status.textScale * 1.3f));
        DrawOrientationLabels(layers, m_status.onScreen);
    }
    if (m_status.showAnnotations)
        DrawCalibrationNote(layers);
    return 1;
}

// Builds the texts for window centre, window width and zoom, in the wording of the image's own
// corner texts where one corner supplies them all. Empty without a copy, and then nothing is
// drawn.
QStringList CUIExpansiveViewer::WindowZoomLines() const
{
    if (!m_copy)
        return {};
    // Limits of 100 and 1100 give a centre of 600 and a width of 1000. The conversion to int drops
    // fractions towards zero.
    const QString centre = QString::number(int((m_geometry.WindowLow + m_geometry.WindowHigh) / 2));
    const QString width = QString::number(int(m_geometry.WindowHigh - m_geometry.WindowLow));
    double zoom = m_status.zoomPercent;
    if (!IsRealSizeMode()) {
        const _DEFAULT_VIEW_OPTIONS_ *options = GetViewerOptions();
        // Unless the option asks for the ratio to the image, the zoom is relative to the fit: a
        // factor of 1.5 reads 150.00%.
        if (!options || !options->DisplayZoomRatioBasedOnImage)
            zoom = m_status.zoomFactor * 100;
    }
    const QString zoomText = QString::asprintf("%4.2f%%", zoom);

    // The lines of the image's corner texts that carry the values, the first corner that has
    // them all; without one, plain lines.
    const _INSTANCE_ATTRIBUTE_INFO_ *record = m_copy->GetAttributeInfo();
    for (int corner = 0; record && corner < 4; ++corner) {
        // Declared inside the loop, so lines from different corners are not mixed.
        QString centreLine, widthLine, combined, zoomLine;
        for (const IMAGE_TEXT &item : const_cast<_INSTANCE_ATTRIBUTE_INFO_ *>(record)->displayTexts(corner)) {
            const auto tag = [&](std::uint32_t t) { return QString::number(t); };
            // The texts carry the tag's decimal number as a placeholder. The tests form one chain,
            // so an item fills a single line, and a later item of the same kind replaces an
            // earlier one.
            if (item.Value.contains(tag(pseudo_tag::WindowCenter)))
                centreLine = QString(item.Value).replace(tag(pseudo_tag::WindowCenter), centre);
            else if (item.Value.contains(tag(pseudo_tag::WindowWidth)))
                widthLine = QString(item.Value).replace(tag(pseudo_tag::WindowWidth), width);
            else if (item.Value.contains(tag(pseudo_tag::WindowLevel)) || item.Tag == pseudo_tag::WindowLevel)
                combined = QString(item.Value)
                               .replace(tag(pseudo_tag::WindowLevelWidth), width)
                               .replace(tag(pseudo_tag::WindowLevelCentre), centre);
            else if (item.Value.contains(tag(pseudo_tag::DisplayZoom)))
                zoomLine = QString(item.Value).replace(tag(pseudo_tag::DisplayZoom), zoomText);
        }
        if (!centreLine.isEmpty() && !widthLine.isEmpty() && !zoomLine.isEmpty())
            return {centreLine, widthLine, zoomLine};
        // A combined line holds centre and width together, so it needs only the zoom line beside
        // it.
        if (!combined.isEmpty() && !zoomLine.isEmpty())
            return {combined, zoomLine};
    }
    return {QStringLiteral("L ") + centre, QStringLiteral("W ") + width, QStringLiteral("Z ") + zoomText};
}

void CUIExpansiveViewer::DrawWindowZoomText(platform::Graphics &g)
{
    const QStringList lines = WindowZoomLines();
    if (lines.isEmpty())
        return;
    const platform::Rect &area = m_status.onScreen ? m_status.imageArea : m_status.outputImageRect;
    const QColor colour = GetStyleTextColor(m_style, kCellKindViewer);
    const int lineHeight = g.gdiTextExtent(QStringLiteral("0"), OverlayFont()).height();
    // The alignment is a member that other text drawing uses too, so it is put back at the end.
    const unsigned saved = m_textAlign;
    SetTextAlign(platform::TaRight | platform::TaTop);
    int y = area.bottom - 3 * lineHeight - 4;
    for (const QString &line : lines) {
        DrawShadowText(g, area.right - 1, y, colour, Qt::black, line);
        y += lineHeight;
    }
    SetTextAlign(saved);
}

// Draws a note over the image while a tool that calls for one is active, and nothing when the
// pixel spacing is usable.
void CUIExpansiveViewer::DrawCalibrationNote(platform::Graphics &g)
{
    const CInstance *shown = GetDisplayedInstance();
    if (!shown || !IsCalibrationNoteTool(m_status.interactionMode))
        return;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    QString text;
    QColor colour = QColor(191, 30, 46);
    if (!shown->HasAnyPixelSpacing()) {
        text = QStringLiteral("No Pixel Spacing");
        colour = QColor(251, 176, 65);
    } else if (!shown->HasUsablePixelSpacing()) {
        // Either a user calibration or a magnification override counts as calibrated.
        const bool calibrated = (record && record->userCalibration > 0) || shown->HasMagnificationOverride();
        text = calibrated ? QStringLiteral("Not Valid Pixel Spacing but Calibrated")
                          : QStringLiteral("Image Not Calibrated");
    } else {
        return;
    }
    const platform::Font font = platform::Font::fromPointTenths(
        GetTextFontNameForKind(m_style, kCellKindViewer),
        OverlayTextTenths(m_style, kCellKindViewer, m_status.textScale * 1.5f));
    // Translated before it is measured, as the band has to fit the text that is drawn.
    text = FormatCellText(text);
    const QSize extent = g.gdiTextExtent(text, font);
    const QRect band = overlay::calibrationNoteRect(m_status.imageArea, extent);
    g.gdiDrawText(text, font, colour, band,
                  platform::DtCenter | platform::DtVCenter | platform::DtWordBreak | platform::DtEditControl
                      | platform::DtEndEllipsis);
}

// --- mouse ---

int CUIExpansiveViewer::rightDragMode() const
{
    const _DEFAULT_VIEW_OPTIONS_ *options = GetViewerOptions();
    const int option = options ? options->MouseEventRightButtonClick : 0;
    // The results are the modes onRightDrag switches on: 9 pans, 8 zooms and 1 changes the window,
    // which also applies without options.
    return option == 1 ? 9 : option == 2 ? 8 : 1;
}

void CUIExpansiveViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A double click that ends an annotation ends it; any other closes the window on release.
    CellAnnotationHost *host = GetAnnotationHost();
    const bool drawing = host && m_status.interactionMode >= 13 && m_status.interactionMode <= 104
        && host->CurrentAnnotationType() != 0 && EndsByDoubleClick(m_status.interactionMode);
    if (drawing) {
        CUIInstanceBase::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends a release after the double click, and mouseReleaseEvent uses this flag there to
    // close the window.
    m_doubleClickPending = true;
}

void CUIExpansiveViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        CUIInstanceBase::mousePressEvent(event);
        return;
    }
    // A right press during a left drag is ignored. Since rightDrag stays unset, moves go on to the
    // base cell and the later right release does nothing.
    if (event->buttons() & Qt::LeftButton)
        return;
    m_status.leftDrag = 0;
    m_status.rightDrag = 1;
    m_status.rightDragWindow = 0;
    m_status.paletteWindowDrag = 0;
    // The press alone changes no mode; that waits until the pointer has moved beyond the click
    // tolerance.
    m_rightDragStarted = false;
    m_status.lastMousePoint = m_status.pressPoint = event->position().toPoint();
}

void CUIExpansiveViewer::mouseMoveEvent(QMouseEvent *event)
{
    // The held button is checked as well, so a move without it goes to the base cell even if
    // rightDrag is still set.
    if (m_status.rightDrag && (event->buttons() & Qt::RightButton)) {
        onRightDrag(flagsOf(event), event->position().toPoint());
        return;
    }
    CUIInstanceBase::mouseMoveEvent(event);
}

void CUIExpansiveViewer::onRightDrag(unsigned flags, QPoint p)
{
    const QPoint delta = p - m_status.lastMousePoint;
    if (!m_rightDragStarted) {
        // Returns without updating lastMousePoint, so the first step that counts covers the whole
        // way from the press and no movement is lost.
        if (!cellinteraction::beyondClickSlop(p - m_status.pressPoint))
            return;
        m_rightDragStarted = true;
        // onRightRelease puts this mode back, so the drag borrows the mode and the chosen tool
        // survives it.
        m_status.savedInteractionMode = m_status.interactionMode;
        m_status.interactionMode = rightDragMode();
        m_status.rightDragWindow = m_status.interactionMode == 1 ? 1 : 0;
        if (m_status.interactionMode == 1 && GetDisplayedInstance())
            beginWindowDrag();
        OnSetCursor();
    }
    switch (m_status.interactionMode) {
    case 1:
        stepWindowDrag(flags, delta);
        break;
    case 8:
        // A specified image height fixes the zoom, so dragging must not change it.
        if (!HasSpecifiedImageHeight()) {
            m_status.zoomFactor = cellinteraction::dragZoom(m_status.zoomFactor, delta.y(), flags & MkShift);
            // The base layout is called by name, because this class's LayoutCell would overwrite
            // the dragged zoom in real-size mode.
            CUIInstanceBase::LayoutCell(m_geometry);
            Redraw(1);
        }
        break;
    case 9:
        // The step takes the axis scale and the zoom into account, as the pan is not kept in plain
        // screen pixels.
        m_status.pan += cellinteraction::panStep(delta, m_status.axisScale, m_status.zoomFactor);
        CUIInstanceBase::LayoutCell(m_geometry);
        Redraw(1);
        break;
    default:
        break;
    }
    m_status.lastMousePoint = p;
}

void CUIExpansiveViewer::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        onRightRelease(flagsOf(event), p);
        return;
    }
    if (event->button() == Qt::LeftButton && m_doubleClickPending) {
        m_doubleClickPending = false;
        // Posted: the window closes after this release is over.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<CUIExpansiveViewer>(this)] {
                // The guarded pointer turns null if the viewer is destroyed before the posted call
                // runs.
                if (self && self->m_manager)
                    self->m_manager->CloseExpansiveWindow();
            },
            Qt::QueuedConnection);
    }
    CUIInstanceBase::mouseReleaseEvent(event);
}

void CUIExpansiveViewer::onRightRelease(unsigned, QPoint)
{
    if (!m_status.rightDrag)
        return;
    // Kept in a local, since the member is reset before the choice between drag and click is made.
    const bool dragged = m_rightDragStarted;
    m_status.rightDrag = m_status.rightDragWindow = 0;
    m_status.paletteWindowDrag = 0;
    m_rightDragStarted = false;
    m_status.lastMousePoint = QPoint();
    // After a drag this is the borrowed mode; after a plain click it is the mode of the current
    // tool.
    const int mode = m_status.interactionMode;
    // The window drag is ended before the saved mode is restored below, and the image is then
    // rendered with the final window.
    if (mode == 1) {
        endWindowDrag();
        renderDisplayed();
        Redraw(1);
    }
    // A drag ends by restoring the mode saved at its start. A plain click while panning, or while
    // zooming with a free zoom, also stops here and opens no menu.
    if (dragged || mode == 9 || (mode == 8 && !HasSpecifiedImageHeight())) {
        if (dragged)
            m_status.interactionMode = m_status.savedInteractionMode;
        OnSetCursor();
        return;
    }
    if (mode == 1)
        return;
    // Reached by a click without a drag in the remaining modes, including zoom mode when the image
    // height is specified.
    RequestContextMenu();
}
