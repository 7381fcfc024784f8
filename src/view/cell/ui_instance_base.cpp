/*
 * Turns an instance's pixels into the picture a cell shows. Layout works out the rectangles and
 * scales in m_status, a render windows the samples into the 8-bit m_buffer, and painting stretches
 * that buffer into a frame and draws the texts, annotations and marks over it. Rows of the buffer
 * may be left unrendered and listed in m_unwindowed, so code that reads the buffer first has
 * windowRows or windowAllRows fill in what it needs. Layout has to run before painting, because
 * the paint takes its rectangles from m_status. The const getters can therefore write to the
 * buffer too.
 */
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
// Qt
#include <QFile>
#include <QHashFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QResizeEvent>
// Local
#include "app/image_layouts.h"
#include "app/style_info.h"
#include "model/anno_container_interface.h"
#include "model/cell_host.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_kernels.h"
#include "platform/color_ref.h"
#include "platform/pointer_motion.h"
#include "platform/qpainter_graphics.h"
#include "platform/widget_ancestors.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_interaction.h"
#include "view/cell/cell_layout_stamp.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/corner_texts.h"
#include "view/cell/cell_owners.h"
#include "view/cell/display_blit.h"
#include "view/cell/filtered_image_cache.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/cell_surface.h"
#include "view/cell/region_extractor.h"
#include "view/cell/touch_hold_gesture.h"
#include "view/cell/window_palette.h"

// The cell is a QObject child of the parent window and is deleted with it. The grey ramp gives
// allocBuffer a colour table to use before UpdateWindowPalette has run.
CUIInstanceBase::CUIInstanceBase(QWidget *parent) : QObject(parent), m_colorTable(windowpalette::grayRamp())
{
    setObjectName(QStringLiteral("UIInstanceBase"));
    m_geometry.Reset();
}

CUIInstanceBase::~CUIInstanceBase()
{
    m_closing = true;
    platform::keepEveryPointerMotion(this, false);
    celllayout::changed();
    releaseSurface();
    FreeDisplayBuffer();
    DestroyFrameToolBar();
    if (m_instance) {
        // A viewer cell of an image written to a temporary file for this view removes the file.
        const _INSTANCE_ATTRIBUTE_INFO_ *record = m_instance->GetAttributeInfo();
        const _INSTANCE_PIXEL_DATA_ *pixels = m_instance->GetPixelData();
        if (isViewerKind() && record && record->sourceKind == 3 && pixels && !pixels->FilePath.isEmpty())
            QFile::remove(pixels->FilePath);
    }
    // The cell may be attached to either instance and to frames of both. A link is undone only
    // where it still points at this cell, since another cell may have taken that place meanwhile.
    for (CInstance *instance : {m_instance, m_alternate}) {
        if (!instance)
            continue;
        if (instance->GetImageView() == this)
            instance->DetachImageView();
        if (instance->GetThumbView() == this)
            instance->DetachThumbView();
        for (CInstance *frame : instance->GetFrameList()) {
            if (frame && frame->GetImageView() == this)
                frame->DetachImageView();
        }
    }
}

bool CUIInstanceBase::Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow)
{
    // The window, if any, belongs to the old parent.
    if (studyWindow && parentWidget() != studyWindow)
        releaseSurface();
    // GetStudyOwner and GetSeriesOwner answer from these two fields, so they are set before
    // adoptOwner and OnCellCreated, which may need an owner.
    m_studyWindow = studyWindow;
    m_seriesWindow = seriesWindow;
    adoptOwner();
    OnCellCreated();
    // Cells of other kinds get no list here, which is why resizeEvent tests m_items before using
    // it.
    if (isViewerKind() || isPrintKind())
        m_items = std::make_unique<OverlayItemList>();
    show();
    return true;
}

// Searched from the parent on each call, so a cell moved to another window finds the sink of its
// new ancestors.
CellNotifySink *CUIInstanceBase::GetNotifyWnd() const
{
    return platform::nearestAncestor<CellNotifySink>(parentWidget());
}

// Without a study owner there is nobody to translate, and the text comes back as it was given.
QString CUIInstanceBase::FormatCellText(const QString &text) const
{
    if (const CellStudyOwner *study = GetStudyOwner())
        return study->TranslateText(text);
    return text;
}

bool CUIInstanceBase::SetFrameToolBar(int flag)
{
    m_status.frameToolbarFlag = flag;
    return true;
}

// Null when there is no study window or when it does not implement CellStudyOwner. Callers have to
// test the result.
CellStudyOwner *CUIInstanceBase::GetStudyOwner() const
{
    return dynamic_cast<CellStudyOwner *>(m_studyWindow.data());
}

CellSeriesOwner *CUIInstanceBase::GetSeriesOwner() const
{
    return dynamic_cast<CellSeriesOwner *>(m_seriesWindow);
}

// The host is the instance's annotation container seen through another interface. The result is
// null without an instance, and also when the container is not a CellAnnotationHost.
CellAnnotationHost *CUIInstanceBase::GetAnnotationHost() const
{
    return m_instance ? dynamic_cast<CellAnnotationHost *>(m_instance->GetAnnoContainer()) : nullptr;
}

// An open text edit is ended before the layout moves the image under it. The layout runs for an
// empty size as well.
void CUIInstanceBase::resizeEvent(QResizeEvent *)
{
    if (width() > 0 && height() > 0) {
        if (CellAnnotationHost *host = GetAnnotationHost())
            host->EndTextEdit();
    } else {
        // A cell moved off its page keeps no picture of itself: a study of thousands of
        // images would otherwise hold one back buffer per image ever shown. The buffer is
        // kept a while for the next cell shown in its place.
        letGoOfFrame();
    }
    RecalcLayout();
    if (m_items)
        m_items->ClearRects();
}

// --- layout ---

void CUIInstanceBase::layoutClient()
{
    // With windowFlag the size is the widget's own, otherwise storedSize, so a cell can be laid
    // out at a size its widget does not have. A client of 400 x 300 with a border of 2 gives a
    // cellRect from 2, 2 to 398, 298.
    m_status.clientRect = m_status.windowFlag ? platform::Rect(0, 0, width(), height())
                                              : platform::Rect(QPoint(0, 0), m_status.storedSize);
    m_status.cellRect = m_status.clientRect;
    m_status.cellRect.deflate(m_status.borderWidth, m_status.borderWidth);
    m_status.contentRect = m_status.cellRect;
}

// Lays out the whole cell and applies the study's initial fit, with initialFit remembering that it
// has been done. Rule 1 acts before the layout and rule 2 after it.
int CUIInstanceBase::RecalcLayout()
{
    layoutClient();
    const CellStudyOwner *study = GetStudyOwner();
    const int rule = study ? study->GetInitialFitRule() : 0;
    // The zoom is reset ahead of LayoutCell, which fits the image with whatever zoom it finds.
    if (rule == 1 && !m_status.initialFit && m_status.zoomFactor != 1.0) {
        m_status.zoomFactor = 1.0;
        m_status.initialFit = 1;
    }
    LayoutCell(m_geometry);
    // Operation 15 comes after the layout, so that it finds current rectangles. Only a successful
    // run sets initialFit; after a failure the next layout tries again.
    if (rule == 2 && !m_status.initialFit && ApplyImageOperation(15))
        m_status.initialFit = 1;
    return 1;
}

// Works inwards from contentRect, which layoutClient must have set: the close button, the tool
// bar, the image area, then the image in it. An invalid geometry returns -10 and leaves the
// previous rectangles standing; otherwise the result is the code of the fit.
int CUIInstanceBase::LayoutCell(_IMAGE_PIXEL_INFO_ geometry)
{
    if (!geometry.IsValid())
        return -10;
    m_closeButtonRect = cellgeometry::closeButtonRect(m_status.contentRect, CloseButtonSize());
    LayoutFrameToolBar();
    m_status.imageArea = m_status.contentRect;
    m_status.imageArea.deflate(m_status.imageMargin, m_status.imageMargin);
    // A button that does not fit beside the image area is hidden, and DrawCellFrame then skips it.
    m_closeButtonHidden = !cellgeometry::closeButtonFits(m_closeButtonRect, m_status.imageArea);
    // The button may have moved away from the pointer, so its pressed and hot states do not
    // outlive a layout.
    m_status.closeButtonPressed = 0;
    m_status.closeButtonHot = 0;

    // Copied before CalcImageRect overwrites them. Comparing them afterwards tells whether the
    // image really moved, and the hover is only worked out again if it did.
    const platform::Rect shownOn = m_status.imageScreenRect, shown = m_status.imageRect;
    const int result = CalcImageRect(geometry);
    CalcZoomPercent(geometry);
    CalcTextScale();
    const bool annotated = isViewerKind() || isPrintKind() || isCellKind(m_status.kindCode, kCellKindEnlarged);
    if (annotated && m_instance) {
        if (CellAnnotationHost *host = GetAnnotationHost()) {
            host->SetDisplayRect(m_status.imageScreenRect);
            host->SetImageRect(m_status.imageRect);
            if (m_status.imageScreenRect != shownOn || m_status.imageRect != shown)
                hoverAfterViewChange(*host);
        }
    }
    return result;
}

// The geometry is a parameter because RenderImage also calls this with the size of a turned copy,
// not just with m_geometry. The result goes into m_status either way.
int CUIInstanceBase::CalcImageRect(_IMAGE_PIXEL_INFO_ geometry)
{
    cellgeometry::FitInput in;
    in.width = geometry.Width;
    in.height = geometry.Height;
    in.imageArea = m_status.imageArea;
    in.zoom = m_status.zoomFactor;
    in.pan = m_status.pan;
    const CellStudyOwner *study = GetStudyOwner();
    if (study && m_instance) {
        in.viewMode = study->GetViewMode();
        if (const _INSTANCE_ATTRIBUTE_INFO_ *record = m_instance->GetAttributeInfo())
            in.side = cellgeometry::lateralitySide(record->imageLaterality);
    }
    // The orientation is that of the instance on display, which may differ from m_instance, while
    // the side above is taken from m_instance.
    if (const CInstance *shown = GetDisplayedInstance()) {
        if (const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData())
            in.orientationState = pixels->Info.OrientationState;
    }
    return applyFit(cellgeometry::calcImageRect(in), geometry);
}

// Stores a fit in m_status. The zoom is taken over even when the image or its area is empty, but
// the rectangles and scales then keep their last usable values.
int CUIInstanceBase::applyFit(const cellgeometry::FitResult &out, const _IMAGE_PIXEL_INFO_ &geometry)
{
    m_status.zoomFactor = out.zoom;
    if (geometry.Width > 0 && geometry.Height > 0 && !m_status.imageArea.isEmpty()) {
        m_status.imageRect = out.imageRect;
        m_status.imageScreenRect = out.screenRect;
        m_status.displayScale = out.displayScale;
        m_status.axisScale = out.axisScale;
    }
    return out.code;
}

// The step is converted with the scales the last layout left, which belong to the picture being
// dragged. The layout that follows brings them up to date.
void CUIInstanceBase::PanBy(QPoint delta)
{
    m_status.pan += cellinteraction::panStep(delta, m_status.axisScale, m_status.zoomFactor);
    LayoutCell(m_geometry);
}

// When no percentage can be worked out, the last one stays.
void CUIInstanceBase::CalcZoomPercent(_IMAGE_PIXEL_INFO_ geometry)
{
    if (const auto percent
        = cellgeometry::calcZoomPercent(m_status.imageArea, geometry.Width, geometry.Height, m_status.zoomFactor))
        m_status.zoomPercent = *percent;
}

// Sets the scale from the image area alone and hands it to the annotations. PaintLayers relies on
// this to start each paint from an unenlarged value.
void CUIInstanceBase::CalcTextScale()
{
    m_status.textScale = cellgeometry::calcTextScale(m_status.imageArea);
    if (CellAnnotationHost *host = GetAnnotationHost())
        host->SetScale(m_status.textScale);
}

// --- display buffer ---

bool CUIInstanceBase::allocBuffer(QImage &buffer, const _IMAGE_PIXEL_INFO_ &g, bool blank) const
{
    // Only grey and three-sample images have a display format here. Every failure returns before
    // buffer is assigned, so the caller's image survives it.
    if (g.Width <= 0 || g.Height <= 0 || (g.SamplesPerPixel != 1 && g.SamplesPerPixel != 3))
        return false;
    // Both formats keep rows 4-byte aligned, as the renderers expect of a display buffer.
    QImage image(g.Width, g.Height, g.SamplesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    // The renderers get a bare pointer and work out the row length themselves, so the two must
    // agree or rows would be written askew. A colour row of 101 pixels uses 303 bytes and takes
    // 304.
    if (image.bytesPerLine() != _IMAGE_PIXEL_INFO_::CalcAlignedRowBytes(unsigned(g.Width * g.SamplesPerPixel), 8))
        return false;
    // Without blank only the padding is cleared, which is one byte per row in the case of 303 out
    // of 304. The pixels then hold whatever the memory held until a render writes them.
    if (blank) {
        image.fill(0);
    } else if (const qsizetype used = qsizetype(g.Width) * g.SamplesPerPixel; used < image.bytesPerLine()) {
        // The render writes the pixels; the rows' alignment bytes are set here once.
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y) + used, 0, size_t(image.bytesPerLine() - used));
    }
    if (g.SamplesPerPixel == 1)
        image.setColorTable(m_colorTable);
    buffer = image;
    return true;
}

// Allocates for the size in m_geometry. On failure the old buffer stays together with its row
// marks; on success the marks go, since they described the buffer just replaced.
int CUIInstanceBase::AllocDisplayBuffer()
{
    QImage buffer;
    if (!allocBuffer(buffer, m_geometry))
        return 0;
    m_buffer = buffer;
    m_unwindowed = UnwindowedRows();
    return 1;
}

// The row marks and the smoothed copy both derive from the buffer, so the three are dropped
// together.
void CUIInstanceBase::FreeDisplayBuffer()
{
    m_buffer = QImage();
    m_unwindowed = UnwindowedRows();
    m_smoothed = Smoothed();
}

// Renders the rows still put off before giving out the pointer, which points into m_buffer and is
// good only until that buffer is replaced or freed.
const uint8_t *CUIInstanceBase::GetDisplayBuffer() const
{
    windowAllRows();
    return m_buffer.isNull() ? nullptr : m_buffer.constBits();
}

const QImage &CUIInstanceBase::GetDisplayImage() const
{
    windowAllRows();
    return m_buffer;
}

// Renders the listed rows that were put off earlier, with the window the rest of the buffer got.
// Rows should be listed in ascending order and once each: neighbours are joined into runs, and
// each listing is taken off the count of rows left.
void CUIInstanceBase::windowRows(const std::vector<int> &rows) const
{
    // u.rows has one flag per buffer row, true once the row is windowed, and u.count is the number
    // still to do.
    UnwindowedRows &u = m_unwindowed;
    if (u.count == 0 || rows.empty())
        return;
    const int height = int(u.rows.size());
    // The runs of rows asked for that are not windowed yet, each of rows that follow one
    // another: nothing is written (and the buffer stays the same image to its users) when all
    // are windowed already.
    std::vector<std::pair<int, int>> runs;
    // For rows 4, 5, 6 and 9 with row 5 already done, the runs are one row at 4, one at 6 and one
    // at 9. With none done they are three rows from 4 and one from 9.
    for (size_t i = 0; i < rows.size();) {
        if (rows[i] < 0 || rows[i] >= height || u.rows[size_t(rows[i])]) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1 && !u.rows[size_t(rows[j])])
            ++j;
        runs.emplace_back(rows[i], int(j - i));
        i = j;
    }
    if (runs.empty())
        return;
    // The rows take the pixels the rest of the buffer was rendered from. Where those changed
    // since (another view of them turned or inverted them in place), the whole buffer is
    // rendered again, so that it never shows two images at once.
    CInstance *shown = GetDisplayedInstance();
    // Null when the cell has since come to show another instance than the one the rows were put
    // off for. The render below then blackens the rows.
    _INSTANCE_PIXEL_DATA_ *pixels = shown && shown == u.instance ? shown->GetPixelData() : nullptr;
    // A slot's own pixels go before the common ones, but only for slots 0 to 3 that hold any. It
    // must not be called while pixels is null.
    const auto samplesOf = [&]() -> const uint8_t * {
        if (u.slot >= 0 && u.slot < 4 && !pixels->SlotPixels[size_t(u.slot)].empty())
            return pixels->SlotPixels[size_t(u.slot)].data();
        return pixels->Pixels.data();
    };
    // Compares what decides the layout and meaning of the samples. The window is left out, as the
    // rows are rendered with the stored u.low and u.high in any case.
    const auto sameSamples = [](const _IMAGE_PIXEL_INFO_ &a, const _IMAGE_PIXEL_INFO_ &b) {
        return a.Width == b.Width && a.Height == b.Height && a.BitsPerSample == b.BitsPerSample
            && a.BytesPerSample == b.BytesPerSample && a.SamplesPerPixel == b.SamplesPerPixel
            && a.RowBytes == b.RowBytes && a.Photometric == b.Photometric && a.Invert == b.Invert
            && a.OrientationState == b.OrientationState;
    };
    if (m_buffer.width() != u.destination.Width || m_buffer.height() != height) {
        u = UnwindowedRows(); // not the buffer the rows belong to
        return;
    }
    // The address shows that the storage is the same, and the description reveals a turn or
    // inversion made in place. Without pixels this counts as the same, so that only the missing
    // rows go black and the rendered ones stay.
    const bool same = !pixels || (samplesOf() == u.samples && sameSamples(pixels->Info, u.source));
    // bits() detaches a shared image and gives it a new cacheKey, so it is called only once there
    // is work to do. The worker threads then share this one pointer and never call it themselves.
    uchar *bits = m_buffer.bits();
    const qsizetype stride = m_buffer.bytesPerLine();
    const auto render = [&](int first, int count) {
        if (!pixels || !pixels->RenderFrameRows(u.slot, bits, u.destination, u.low, u.high, first, count)) {
            // Nothing to window them from (the cell shows another instance that was not rendered
            // yet): black, never what the memory held.
            std::memset(bits + first * stride, 0, size_t(count) * size_t(stride));
        }
    };
    // A render of every row leaves nothing put off, so the marks are dropped as a whole.
    if (!same) {
        render(0, height);
        u = UnwindowedRows();
        return;
    }
    // In pieces the kernel threads share, each small enough to be windowed by the thread that
    // takes it: a reduced view shows rows far apart.
    const long perRow = long(u.destination.Width) * u.destination.SamplesPerPixel;
    // The largest number of whole rows that stays below the parallel limit. If the limit were
    // 1000000 elements, grey rows of 2048 would give 999999 / 2048 = 488 rows. A row longer than
    // the limit still makes a piece of one.
    const int pieceRows = int(std::max(1L, (kKernelParallelElements - 1) / std::max(1L, perRow)));
    std::vector<std::pair<int, int>> pieces;
    long elements = 0;
    for (const auto &[first, count] : runs) {
        // With 488 rows to a piece, a run of 1000 rows from 10 is split into 488 from 10, 488 from
        // 498 and 24 from 986.
        for (int r = first; r < first + count; r += pieceRows)
            pieces.emplace_back(r, std::min(pieceRows, first + count - r));
        // The flags and the count change here on the calling thread, before the pieces are shared
        // out, so the workers write to nothing but their own rows of the buffer.
        for (int r = first; r < first + count; ++r)
            u.rows[size_t(r)] = true;
        u.count -= size_t(count);
        elements += perRow * count;
    }
    ForEachRowBand(int(pieces.size()), elements, [&](int from, int to) {
        for (int i = from; i < to; ++i)
            render(pieces[size_t(i)].first, pieces[size_t(i)].second);
    });
    // With the last row done the whole record is cleared, and later calls return at the first
    // test.
    if (u.count == 0)
        u = UnwindowedRows();
}

// Collects the missing rows in ascending order, once each, as windowRows needs them.
void CUIInstanceBase::windowAllRows() const
{
    if (m_unwindowed.count == 0)
        return;
    std::vector<int> all;
    all.reserve(m_unwindowed.count);
    for (size_t r = 0; r < m_unwindowed.rows.size(); ++r)
        if (!m_unwindowed.rows[r])
            all.push_back(int(r));
    windowRows(all);
}

// Renders the whole displayed instance with the window in m_geometry, then filters it. The result
// is 0 without pixels or a buffer, or when the render fails.
int CUIInstanceBase::renderDisplayed()
{
    CInstance *shown = GetDisplayedInstance();
    _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (!pixels || m_buffer.isNull())
        return 0;
    // Into the display buffer itself: a render checks everything before its first write, so a
    // failed one leaves the last image, and no second buffer of the image's size is kept.
    const _IMAGE_PIXEL_INFO_ dest = m_geometry.MakeDisplayInfo8();
    // RenderFrame gets a raw pointer and dest but not the buffer's real size, so m_geometry must
    // still have the size the buffer was allocated for. After a change of size,
    // RefreshDisplayBuffer has to be called with reallocate set.
    const int ok = pixels->RenderFrame(shown->GetScreenIndex(), m_buffer.bits(), dest, m_geometry.WindowLow,
                                       m_geometry.WindowHigh);
    m_renderFailed = !ok;
    if (!ok) {
        qWarning("image cell: rendering the display buffer failed; the last image stays");
        return 0;
    }
    // Reached only after a successful render, which wrote every row. After a failure the marks
    // stay, because they still describe the old image.
    m_unwindowed = UnwindowedRows();
    applyFilters(shown, m_buffer);
    if (m_buffer.format() == QImage::Format_Indexed8)
        m_buffer.setColorTable(m_colorTable);
    return 1;
}

void CUIInstanceBase::applyFilters(const CInstance *shown, QImage &buffer) const
{
    // The image's filters work on what is shown: the windowed samples.
    if (shown && shown->HasFilters() && (isViewerKind() || isPrintKind()))
        filteredimage::ApplyCached(shown->GetFilterArray(), buffer);
}

// Renders the displayed instance again and tells its views, even when the render failed. With
// reallocate the buffer is first rebuilt for the present m_geometry and the cell laid out.
int CUIInstanceBase::RefreshDisplayBuffer(int reallocate)
{
    CInstance *shown = GetDisplayedInstance();
    if (!m_instance || !shown)
        return 0;
    if (reallocate) {
        {
            // RenderImage holds the same lock while it smooths from the buffer, so the buffer is
            // not swapped under it. The lock is released before the layout.
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            FreeDisplayBuffer();
            AllocDisplayBuffer();
        }
        LayoutCell(m_geometry);
    }
    const int ok = renderDisplayed();
    shown->NotifyViews(1);
    return ok;
}

// The palette is brought up to date before the paint that uses it. Flag 0 paints before returning,
// while other values leave the paint to the event loop.
void CUIInstanceBase::Redraw(int flag)
{
    UpdateWindowPalette();
    update();
    if (flag == 0)
        repaint();
}

// Brings the colour table in line with the window or with the instance's colour map, which is read
// as 256 triples of red, green and blue. Only colours change here; the samples in the buffer stay
// as rendered.
int CUIInstanceBase::UpdateWindowPalette()
{
    QList<QRgb> colours;
    const QList<QRgb> *table = nullptr;
    if (m_instance && m_instance->HasColorMap()) {
        const unsigned char *map = m_instance->GetColorMap();
        colours.resize(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(map[i * 3], map[i * 3 + 1], map[i * 3 + 2]);
        table = &colours;
    }
    bool applied = m_status.rampApplied != 0;
    // The window as the renderer rounds it, so that a ramp shows what a render would.
    const float low = std::trunc(m_geometry.WindowLow + 0.5f);
    // Truncation goes towards zero, so 40.6 becomes 41 but -10.4 becomes -9. std::round would give
    // -10 for the latter and no longer match.
    const float high = std::trunc(m_geometry.WindowHigh + 0.5f);
    // The buffer takes the table only when it changed. Setting one gives the image a new cacheKey,
    // and the smoothed copy would be thrown away for nothing.
    if (windowpalette::update(m_colorTable, m_status.paletteWindowDrag != 0, applied, m_geometry.BitsPerSample, low,
                              high, table)) {
        if (m_buffer.format() == QImage::Format_Indexed8)
            m_buffer.setColorTable(m_colorTable);
    }
    m_status.rampApplied = applied ? 1 : 0;
    return 1;
}

// --- painting ---

namespace {
// One list for the whole program, shared by the cells and created on first use.
std::vector<std::function<void()>> &firstImagePainted()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
} // namespace

// An empty function is not stored, since calling it later would throw.
void CUIInstanceBase::AddFirstImagePaintedHandler(std::function<void()> handler)
{
    if (handler)
        firstImagePainted().push_back(std::move(handler));
}

// The picture is put together in m_frame and then drawn to the surface in one step, so no
// half-drawn state shows. The frame is kept between paints while the size stays the same.
void CUIInstanceBase::paintEvent(QPaintEvent *)
{
    if (m_frame.size() != size()) {
        // A frame that another cell let go of is used first, and a new one is allocated only if
        // there is none.
        m_frame = CellSurface::TakeFrame(parentWidget(), size());
        if (m_frame.isNull())
            m_frame = QImage(size(), QImage::Format_RGB32);
    }
    // The frame is null for an empty cell or when memory ran out, and there is nothing to draw on.
    if (m_frame.isNull())
        return;
    Paint(m_frame);
    QPainter painter(m_surface);
    painter.drawImage(0, 0, m_frame);
    // The first viewer cell painted with a buffer runs the handlers. The list is emptied before
    // the calls, so each handler runs once.
    if (!firstImagePainted().empty() && !m_buffer.isNull() && isViewerKind()) {
        // A handler may add another: that one waits for the next image.
        const std::vector<std::function<void()>> handlers = std::exchange(firstImagePainted(), {});
        for (const std::function<void()> &handler : handlers)
            handler();
    }
}

int CUIInstanceBase::RenderShownImage(QImage &target, int interpolate)
{
    return RenderImage(target, m_status.imageScreenRect, m_status.imageRect, interpolate, &m_status.imageArea);
}

// Draws the part imageRect of the buffer onto dest, cut to shownArea, in one of three ways:
// smoothed, freely rotated or plainly stretched. If smoothing fails, the plain stretch takes over.
// The result is 0 when nothing was drawn.
int CUIInstanceBase::RenderImage(QImage &target, const platform::Rect &dest, const platform::Rect &imageRect,
                                 int interpolate, const platform::Rect *shownArea)
{
    if (target.isNull() || m_buffer.isNull())
        return 0;
    const platform::Rect clip = shownArea ? shownArea->intersected(dest) : dest;
    if (clip.isEmpty())
        return 0;
    const int samples = m_geometry.SamplesPerPixel;
    // Colour samples need no table. The rows are windowed right after this, ahead of any use of
    // cacheKey or constBits: writing rows changes the key and may move the pixels to other memory.
    const QList<QRgb> *table = samples == 1 ? &m_colorTable : nullptr;

    // The smoothing and rotation paths read the whole buffer; the plain stretch the rows it shows.
    if (interpolate || m_geometry.HasFreeRotation())
        windowAllRows();
    else if (m_unwindowed.count > 0)
        windowRows(stretchedRows(target, dest, m_geometry.Height, imageRect, &clip));
    // The smoothing path knows no angle: it would show a freely rotated image upright, so such
    // an image always takes the rotation path.
    if (interpolate && !m_geometry.HasFreeRotation()) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Resampled for the shown part only: the image rect lies on dest, which may reach past it.
        const QSize area(clip.width(), clip.height());
        // Dest is moved so that the clip's corner becomes 0, 0. With a dest from -90, 10 to 910,
        // 610 and a clip from 10, 10 to 810, 610, onArea runs from -100, 0 to 900, 600. An exact
        // cover is passed on as an empty rect.
        platform::Rect onArea = dest;
        onArea.offset(-clip.left, -clip.top);
        if (onArea == platform::Rect(QPoint(0, 0), area))
            onArea = platform::Rect();
        Smoothed &kept = m_smoothed;
        // The copy is reused only while everything that shaped it is unchanged: the buffer, the
        // area, both rects and the mode. A setting that comes to influence the extraction has to
        // be added here and where kept is filled.
        if (!kept.bits.empty() && kept.bufferKey == m_buffer.cacheKey() && kept.area == area
            && kept.imageRect == imageRect && kept.imageScreenRect == onArea
            && kept.mode == m_status.interpolationMode) {
            const DisplayBufferView view {kept.bits.data(), kept.output.width(), kept.output.height(),
                                          kept.output.width() * samples, samples, table};
            stretchDisplayBuffer(target, platform::Rect(clip.topLeft(), kept.blit.size()), view, kept.blit, &clip);
            return 1;
        }
        // Empty bits mark the copy as absent, so a failed extraction cannot leave an old picture
        // to be matched later.
        kept.bits.clear();
        RegionExtractor::Source source;
        source.buffer = m_buffer.constBits();
        source.width = m_geometry.Width;
        source.height = m_geometry.Height;
        source.samples = samples;
        source.areaWidth = clip.width();
        source.areaHeight = clip.height();
        source.imageRect = imageRect;
        source.imageScreenRect = onArea;
        source.mode = m_status.interpolationMode;
        RegionExtractor extractor(source);
        if (extractor.Extract()) {
            const platform::Rect out = extractor.GetOutputRect();
            const platform::Rect blit = extractor.GetBlitSourceRect();
            DisplayBufferView view{extractor.GetOutputBits(), out.width(), out.height(), out.width() * samples,
                                   samples, table};
            // One output pixel per screen pixel, from the top-left corner of the image area.
            const platform::Rect to(clip.topLeft(), blit.size());
            stretchDisplayBuffer(target, to, view, blit, &clip);
            kept.bufferKey = m_buffer.cacheKey();
            kept.area = area;
            kept.imageRect = imageRect;
            kept.imageScreenRect = onArea;
            kept.mode = m_status.interpolationMode;
            kept.output = out;
            kept.blit = blit;
            // Taken last, because the view drawn above points into the extractor's output.
            kept.bits = extractor.TakeOutput();
            return 1;
        }
    }

    // The stride is the buffer's own and includes the padding, unlike the tightly packed rows of
    // the smoothed and turned copies.
    const DisplayBufferView whole{m_buffer.constBits(), m_geometry.Width, m_geometry.Height,
                                  int(m_buffer.bytesPerLine()), samples, table};
    if (m_geometry.HasFreeRotation()) {
        if (!m_instance)
            return 0;
        const QSize rotated = m_geometry.GetRotatedSize();
        const float rw = float(rotated.width()), rh = float(rotated.height());
        if (rw <= 0 || rh <= 0)
            return 0;
        // The scale at which the turned image's bounding box fits the clip. The sides are then cut
        // to multiples of 4, which keeps the packed rows 4-byte aligned. A box of 1000 x 800 in a
        // clip of 602 x 600 gives 0.602 and a copy of 600 x 480.
        const float s = std::min(float(clip.width()) / rw, float(clip.height()) / rh);
        const int tw = (int(rw * s) / 4) * 4;
        const int th = (int(rh * s) / 4) * 4;
        if (tw <= 0 || th <= 0)
            return 0;
        std::vector<uint8_t> turned;
        try {
            turned.assign(size_t(tw) * th * samples, 0);
        } catch (const std::bad_alloc &) {
            // Without memory for the copy nothing is drawn, and m_status has not been touched yet.
            return 0;
        }
        ResampleRotated(turned.data(), tw, th, tw * samples, whole.bits, whole.width, whole.height, whole.stride,
                        samples, tw / 2.0f, th / 2.0f, whole.width / 2.0f, whole.height / 2.0f,
                        m_geometry.GetRotationRadians(), s);
        // From here to the restore, m_status is borrowed to fit the turned copy. There must be no
        // return in between, or the cell would be left with the copy's rectangles and zoom.
        const double savedZoom = m_status.zoomFactor;
        const double kx = double(rw) / m_geometry.Width, ky = double(rh) / m_geometry.Height;
        const CInstance *shown = GetDisplayedInstance();
        const bool transposed = shown && shown->GetPixelData() && shown->GetPixelData()->Info.IsTransposed();
        // For an image of 1000 x 800 whose turned box is 1200 x 1100, the ratios are 1.2 and
        // 1.375. The zoom is 1.2, or 1.375 when the pixels are transposed.
        m_status.zoomFactor = transposed ? std::max(kx, ky) : std::min(kx, ky);
        _IMAGE_PIXEL_INFO_ turnedGeometry = m_geometry;
        turnedGeometry.Width = tw;
        turnedGeometry.Height = th;
        // This overwrites imageRect and imageScreenRect, to which dest and imageRect refer when
        // RenderShownImage made the call. Neither may be read after this point; clip is a copy and
        // stays valid.
        CalcImageRect(turnedGeometry);
        const platform::Rect source = m_status.imageRect;
        const platform::Rect on = m_status.imageScreenRect;
        const DisplayBufferView view{turned.data(), tw, th, tw * samples, samples, table};
        stretchDisplayBuffer(target, on, view, source, &clip);
        // The zoom goes back first, since CalcImageRect computes the cell's own rectangles from
        // it.
        m_status.zoomFactor = savedZoom;
        CalcImageRect(m_geometry);
        return 1;
    }

    stretchDisplayBuffer(target, dest, whole, imageRect, &clip);
    return 1;
}

// Fills the target with black, draws the image into its pixels and lays the overlays on top. It
// returns 0 without an instance, leaving the target black.
int CUIInstanceBase::Paint(QImage &target)
{
    target.fill(Qt::black);
    if (!m_instance)
        return 0;
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;

    m_textAlign = platform::TaLeft | platform::TaTop;
    if (pixels && pixels->Deferred && !pixels->Loaded) {
        // Still loading: the frame and the value texts only.
        m_font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale);
        QPainter painter(&target);
        platform::QPainterGraphics g(painter);
        if (m_status.showTexts)
            DrawValueTexts(g);
        DrawCellFrame(g);
        if (m_status.showAnnotations)
            DrawCalibrationNote(g);
        return 1;
    }

    // A thumbnail's own playing state does not count, but a study playing in cine view makes any
    // of its cells count as playing.
    bool playing = !m_status.thumbnailFlag && m_status.isPlaying();
    if (const CellStudyOwner *study = GetStudyOwner()) {
        if (study->GetViewMode() == cellgeometry::kViewModeCine && study->IsCinePlaying())
            playing = true;
    }
    // Smoothing is left out while playing, when each new image would have to be resampled.
    const bool interpolate = m_status.interpolationFlag != 0 && !playing;
    // The image goes straight into the pixels; the overlays follow through the surface.
    RenderShownImage(target, interpolate ? 1 : 0);
    QPainter painter(&target);
    platform::QPainterGraphics layers(painter);
    layers.setPixelsChangeEveryPaint(playing);
    // What the annotations are drawn over, told by what made it rather than read from the
    // pixels: the image as rendered and the layers drawn on it before them. Not told where one
    // of those layers follows the pointer (the magnifier, the rotation indicator) or where the
    // cell shows a notice instead of an image.
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    if (m_status.interactionMode != 10 && m_status.interactionMode != 12 && !(record && record->IsNonImageObject())
        && !m_buffer.isNull()) {
        const CellStudyOwner *study = GetStudyOwner();
        const bool hatched = m_status.selected && study && study->IsSelectionHatchOn();
        QByteArray under;
        // Copies the raw bytes of a value, so it suits plain values only: a type with pointers or
        // padding would add bytes that do not stand for what it holds.
        const auto add = [&under](const auto &value) {
            under.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof(value)));
        };
        // The key changes whenever the buffer is written or replaced, and so stands for its
        // pixels. A new layer drawn before the annotations has to add its own state to this print.
        add(m_buffer.cacheKey());
        under.append(reinterpret_cast<const char *>(m_colorTable.constData()),
                     m_colorTable.size() * qsizetype(sizeof(QRgb)));
        for (const platform::Rect &r : {m_status.imageScreenRect, m_status.imageRect, m_status.imageArea})
            for (const int edge : {r.left, r.top, r.right, r.bottom})
                add(edge);
        add(target.size());
        add(interpolate);
        add(m_status.interpolationMode);
        add(m_geometry.RotationAngle);
        add(hatched);
        // The colour matters only while the hatch is drawn, so a change of style does not alter
        // the print of other cells.
        if (hatched)
            add(GetStyleSelectedColor(m_style, m_status.kindCode).rgba());
        layers.setUnderPrint(qHash(under));
    }
    PaintLayers(layers);
    return 1;
}

// Draws everything above the image, and the order decides what covers what. The cell's texts are
// placed before the annotations are drawn, though written after them, so that annotation values
// can avoid their boxes.
void CUIInstanceBase::PaintLayers(platform::Graphics &layers)
{
    if (!m_instance)
        return;
    m_textAlign = platform::TaLeft | platform::TaTop;
    const CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    if (record && record->IsNonImageObject())
        DrawObjectNotice(layers);
    DrawSelectionHatch(layers);
    if (m_status.interactionMode == 10) {
        if (m_status.leftDrag)
            OnSetCursor();
        DrawMagnifier(layers);
    } else if (m_status.interactionMode == 12) {
        DrawRotationIndicator(layers);
    }
    // Worked out afresh in each paint, or the factor below would build up from paint to paint. A
    // scale of 0.5 becomes 1.6 for the cell's texts in the full-mouth view, while the annotations
    // keep 0.5.
    CalcTextScale();
    // The annotations keep the cell's scale (CalcTextScale gave it them); the cell's own texts
    // are larger in the full-mouth view.
    if (const CellStudyOwner *study = GetStudyOwner()) {
        if (study->GetViewMode() == cellgeometry::kViewModeFullMouth)
            m_status.textScale *= 3.2f;
    }
    m_font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale);
    // What the cell writes on itself is placed first: the annotations' values keep off it.
    const std::vector<QRect> *written = &LayoutCellTexts(layers);
    if (noteRoomMadeHolds() && m_textPlacement->firmLines < m_noteRoomFirmLines) {
        // There the note's room would cost a line that goes last: the cell does without it.
        m_noteRoomMade = QRect();
        written = &LayoutCellTexts(layers);
    }
    if (!m_status.lensVisible && m_status.showAnnotations) {
        if (CellAnnotationHost *host = GetAnnotationHost()) {
            host->SetShownArea(m_status.imageArea);
            host->SetWrittenBoxes(*written);
            // Room already kept for the note is used while it holds; otherwise a place is looked
            // for among the boxes written. The host must know the area, the boxes and the room
            // before it draws.
            const QRect noteRoom = noteRoomMadeHolds() ? m_noteRoomMade : HiddenNoteRoom(layers, *written);
            host->SetHiddenNoteRoom(noteRoom);
            host->Draw(layers, m_status.imageScreenRect, m_status.imageRect);
            if (host->HiddenNoteShown()) {
                m_hiddenValues = host->HiddenValues();
                m_hiddenNoteRoom = noteRoom;
            } else {
                // No values are reported as hidden while the note is not shown. The timer below
                // asks for another paint after this one has ended, and with the cell as its
                // context it does not fire once the cell is gone.
                m_hiddenValues = 0;
                // The paint that first leaves values out has values over the note's room: the
                // next keeps it free and says how many, without waiting for the pointer.
                if (host->HiddenValues() > 0 && !noteRoom.isEmpty())
                    QTimer::singleShot(0, this, [this] { update(); });
            }
            settleNoteRoom(layers, host->HiddenValues(), noteRoom);
            tellUnshownRecords(*host);
        }
    } else {
        m_hiddenValues = 0;
    }
    if (m_status.showScaleBar)
        DrawScaleBarLayer(layers);
    else
        m_status.scaleBarBox.setEmpty();
    if (m_status.showTexts) {
        DrawValueTexts(layers);
        DrawOrientationLabels(layers, m_status.onScreen);
        DrawHiddenValuesNote(layers);
        DrawCrossReferenceLines(layers);
        DrawCrossReferenceLine(layers);
        DrawControlCursorMarks(layers);
        DrawMatchedCursorMarks(layers);
        DrawOtherCrossReferenceLines(layers);
    }
    if (m_status.interactionMode == 0)
        DrawSelectionBand(layers);
    else if (m_status.interactionMode >= 4 && m_status.interactionMode <= 7)
        DrawRegionShape(layers);
    DrawCellFrame(layers);
    if (m_status.showAnnotations)
        DrawCalibrationNote(layers);
    DrawDropInsertMark(layers);
    DrawHoverButtons(layers);
    DrawFullMouthMark(layers);
    // The placement counts as fresh only while the layers of this paint are drawn.
    if (m_textPlacement)
        m_textPlacement->fresh = false;
}

// Draws the cell into a picture of its own, without smoothing and without the marks of interaction
// such as selection, hover buttons and cursors. It changes the text scale in m_status, which the
// next paint on screen works out again.
bool CUIInstanceBase::PaintTo(QImage &target)
{
    // This painter is a temporary that ends with the statement, so none is open on the target when
    // the image is written into its pixels.
    QPainter(&target).fillRect(m_status.clientRect.toQRect(), Qt::black);
    if (!m_instance)
        return false;
    RenderShownImage(target, 0);
    QPainter painter(&target);
    platform::QPainterGraphics layers(painter);
    const CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    if (record && record->IsNonImageObject())
        DrawObjectNotice(layers);
    // The text scale of printing follows the area's width only.
    float scale = float(m_status.imageArea.width()) / 512.0f;
    // The scale is damped when large and raised when small: a width of 2048 gives 4 and then 2.8,
    // a width of 256 gives 0.5 and then 0.65, and a width of 512 stays at 1.
    if (scale > 2)
        scale *= 0.7f;
    if (scale < 1)
        scale *= 1.3f;
    if (scale <= 0)
        scale = 1;
    m_status.textScale = scale;
    CellAnnotationHost *host = GetAnnotationHost();
    if (host)
        host->SetScale(scale);
    CalcZoomPercent(m_geometry);
    if (m_status.showAnnotations && host) {
        host->SetShownArea(m_status.imageArea);
        host->Draw(layers, m_status.imageScreenRect, m_status.imageRect);
    }
    m_status.scaleBarBox.setEmpty();
    m_font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale);
    m_textAlign = platform::TaLeft | platform::TaTop;
    // The bar and the lines share the picture as they share the cell.
    LayoutCellTexts(layers);
    if (m_status.showScaleBar)
        DrawScaleBarLayer(layers);
    if (m_status.showTexts)
        DrawValueTexts(layers);
    // LayoutCellTexts has run above, so the placement exists here and needs no test.
    m_textPlacement->fresh = false;
    return true;
}

// The outline is drawn for selected cells only, in the style's colour when the cell is active and
// in black when it is not. The close button does not depend on the selection.
void CUIInstanceBase::DrawCellFrame(platform::Graphics &g)
{
    const platform::Rect &c = m_status.contentRect;
    if (m_status.selected) {
        QColor colour = Qt::black;
        if (m_status.active)
            colour = GetStyleSelectedColor(m_style, m_status.kindCode);
        const int w = c.right - c.left, h = c.bottom - c.top;
        g.gdiPolyline(colour, m_status.outlineWidth,
                      QPolygon({QPoint(c.left + 1, c.top + 1), QPoint(w, c.top), QPoint(w, h), QPoint(c.left + 1, h),
                                QPoint(c.left + 1, c.top)}));
    }
    if (!m_status.closeButtonFlag || m_closeButtonHidden)
        return;
    // A copy, so that the shift of a pressed button does not move the rect kept by the layout.
    platform::Rect button = m_closeButtonRect;
    const bool pressed = m_status.closeButtonPressed != 0;
    const bool hot = m_status.closeButtonHot != 0;
    if (pressed)
        button.offset(1, 1);
    // A caption button: a plain cross, grey until the mouse is over it, white on a face when hot.
    if (pressed || hot)
        g.gdiRectangle(QColor(0x80, 0x80, 0x80), 1, button.toQRect(), QColor(0x40, 0x40, 0x40));
    // The cross is inset by 4 at the sides and 3 above and below, so a button of 20 x 18 gets a
    // cross of 12 x 12.
    const QColor glyph = (pressed || hot) ? QColor(Qt::white) : QColor(0x90, 0x90, 0x90);
    const QRectF r(button.left + 4, button.top + 3, button.width() - 8, button.height() - 6);
    const platform::Pen pen = platform::Pen::of(glyph, 1.5f);
    g.drawLine(pen, r.topLeft(), r.bottomRight());
    g.drawLine(pen, r.topRight(), r.bottomLeft());
}

// Paint repeats this condition when it builds the under-print, so the two have to change together.
// Otherwise the print would not tell whether the hatch lies under the annotations.
void CUIInstanceBase::DrawSelectionHatch(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!m_status.selected || !study || !study->IsSelectionHatchOn())
        return;
    QColor selected = GetStyleSelectedColor(m_style, m_status.kindCode);
    // An alpha of 32 out of 255 is about an eighth, so the selection colour only tints the
    // pattern.
    selected.setAlpha(32);
    g.fillRectangle(platform::Brush::hatched(platform::HatchStyle::Percent60, selected, Qt::black),
                    QRectF(m_status.imageArea.toQRect()));
}
