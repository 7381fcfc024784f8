/*
 * Draws one thumbnail as a reduced copy of the picture in the cell its instance names as image
 * view, and turns mouse input into selection, group and open actions. Paint fetches that main
 * cell's display image through drawPicture, which keeps the reduced result in m_picture, then lays
 * the notice, group text, expand button, group frame and veil over it in that order. Presses,
 * sweeps and group toggles go to the study, which may be absent; a double click goes to the main
 * cell or, for a non-image object, to the study's sink. The view-state setters at most copy
 * geometry and lay the cell out again.
 */
#include "view/layout/ui_instance_viewer_thumb.h"

// std
#include <algorithm>
// Qt
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QHash>
#include <QPainter>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/qpainter_graphics.h"
#include "ui/symbol_draw_utils.h"
#include "view/cell/cell_text_style.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/mammo_view_codes.h"
#include "view/layout/thumb_geometry.h"
#include "view/layout/thumb_picture.h"
#include "view/layout/ui_series_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"

namespace {

unsigned flagsOf(const QMouseEvent *event)
{
    return MouseKeyFlags(event->buttons(), event->modifiers());
}

// The picture scaled to fit the area, centred, aspect kept.
QRectF fitted(const QSize &picture, const platform::Rect &area)
{
    // An empty rectangle tells the callers there is nothing to draw, and the test also keeps the
    // divisions below away from a zero width or height.
    if (picture.isEmpty() || area.isEmpty())
        return QRectF();
    // The smaller ratio wins so that both sides fit: a 2000 x 1000 picture in a 100 x 100 area
    // gives min(0.05, 0.1) = 0.05, so 100 x 50, placed 25 below the area's top.
    const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return QRectF(area.left + (area.width() - w) / 2, area.top + (area.height() - h) / 2, w, h);
}

} // namespace

CUIInstanceViewerThumb::CUIInstanceViewerThumb(QWidget *parent)
    : CUIInstanceBase(parent)
{
    setObjectName(QStringLiteral("UIInstanceThumb"));
    // The kind code marks the cell as a thumbnail to the code shared with viewer cells, and the
    // flag locks the cine.
    m_status.kindCode = kCellKindThumbnail;
    m_status.thumbnailFlag = 1;
}

CUIInstanceViewerThumb::~CUIInstanceViewerThumb() = default;

bool CUIInstanceViewerThumb::Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow)
{
    return CUIInstanceBase::Create(studyWindow, seriesWindow);
}

CUIStudyViewerThumb *CUIInstanceViewerThumb::GetThumbStudy() const
{
    return qobject_cast<CUIStudyViewerThumb *>(GetStudyCell());
}

CUISeriesViewerThumb *CUIInstanceViewerThumb::GetThumbSeries() const
{
    return dynamic_cast<CUISeriesViewerThumb *>(GetSeriesCell());
}

// Found again at each call rather than stored, so a main cell that was replaced or closed is
// noticed at the next paint or click. The thumbnail itself and cells that are no longer live are
// refused; callers must cope with null.
CUIInstanceBase *CUIInstanceViewerThumb::GetMainCell() const
{
    if (!m_instance)
        return nullptr;
    auto *cell = dynamic_cast<CUIInstanceBase *>(m_instance->GetImageView());
    return cell && cell != this && cell->IsLive() ? cell : nullptr;
}

// Compares the study window's sides, not this cell's: a strip wider than it is high runs
// horizontally, which decides the direction of the expand symbol and the shape of the group frame.
// A square strip, or none, counts as upright.
bool CUIInstanceViewerThumb::isWide() const
{
    const QWidget *study = GetStudyCell();
    return study && study->width() > study->height();
}

// --- groups ---

QString CUIInstanceViewerThumb::GetGroupText() const
{
    const CUISeriesViewerThumb *series = GetThumbSeries();
    const CInstance *shown = GetInstance();
    if (m_nGroupPosition != thumbgeometry::kGroupFirst || !series || !shown)
        return QString();
    // Series number 3 with 12 cells reads "3 / 12"; the count is that of the series' cells,
    // whether the group is open or closed.
    return QStringLiteral("%1 / %2").arg(shown->GetAttributeInfo()->seriesNumber).arg(series->GetCellCount());
}

// True only for a group's first thumbnail, when the manager shows expand buttons and the group
// holds more than one image. Painting, hit testing and the hover state all depend on this answer,
// so the button reacts only where it is drawn.
bool CUIInstanceViewerThumb::HasExpandButton() const
{
    if (m_nGroupPosition != thumbgeometry::kGroupFirst)
        return false;
    const CUIStudyViewerThumb *study = GetThumbStudy();
    const CUIStudyViewerThumbManager *manager = study ? study->GetThumbManager() : nullptr;
    if (!manager || !manager->ShowsExpandButtons())
        return false;
    // A manager was found, so study is not null here. In linked view mode 60 the groups go by
    // mammography view and not by series, so the size is asked of the study for this image's view
    // code.
    if (study->GetLinkedViewMode() == 60) {
        const CInstance *shown = GetInstance();
        return shown && study->GetMammoGroupCount(::GetMammoViewIndex(shown->GetAttributeInfo()->viewCode)) > 1;
    }
    const CUISeriesViewerThumb *series = GetThumbSeries();
    return series && series->GetCellCount() > 1;
}

platform::Rect CUIInstanceViewerThumb::ExpandButtonRect() const
{
    if (!HasExpandButton())
        return platform::Rect();
    return thumbgeometry::expandButtonRect(m_status.clientRect);
}

// The state lives in the study (view mode 60) or in the series, never in the thumbnail, so only
// the strip's new layout makes the change visible.
bool CUIInstanceViewerThumb::ToggleGroupExpanded(int how)
{
    if (how != 2 || m_nGroupPosition != thumbgeometry::kGroupFirst)
        return false;
    CUIStudyViewerThumb *study = GetThumbStudy();
    if (!study)
        return false;
    bool toggled = false;
    if (study->GetLinkedViewMode() == 60) {
        if (const CInstance *shown = GetInstance())
            toggled = study->ToggleMammoGroup(::GetMammoViewIndex(shown->GetAttributeInfo()->viewCode));
    } else if (CUISeriesViewerThumb *series = GetThumbSeries()) {
        toggled = series->SetExpanded(!series->IsExpanded());
    }
    // A refused toggle leaves the strip alone and saves a full layout.
    if (toggled)
        study->Relayout();
    return toggled;
}

// --- instance and view state ---

int CUIInstanceViewerThumb::AttachInstance(CInstance *instance)
{
    // An instance without a valid pixel descriptor is turned away before anything is changed, so
    // the cell keeps its former instance and geometry.
    if (!instance)
        return 0;
    const _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    if (!pixels || !pixels->Info.IsValid())
        return 0;
    {
        // Instance, geometry, pan and zoom change together under the lock, so code that takes it
        // never sees the new instance with the old geometry. The block ends before the layout and
        // the repaint request.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_geometry = pixels->Info;
        m_instance = instance;
        m_status.pan = QPointF();
        m_status.zoomFactor = 1.0;
    }
    RecalcLayout();
    update();
    return 1;
}

// Puts the whole picture back into the cell: no pan, zoom 1. It takes no lock itself; its callers
// hold m_lock around it.
int CUIInstanceViewerThumb::fitCell()
{
    m_status.pan = QPointF();
    m_status.zoomFactor = 1.0;
    const int result = LayoutCell(m_geometry);
    update();
    return result;
}

int CUIInstanceViewerThumb::SetWindowLevel(const _IMAGE_PIXEL_INFO_ &geometry)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Only the window limits are copied. The grey levels seen here come from the main cell's
    // already rendered image, so the repaint just picks that up.
    m_geometry.WindowLow = geometry.WindowLow;
    m_geometry.WindowHigh = geometry.WindowHigh;
    update();
    return 1;
}

// The requested zoom is ignored: a thumbnail shows the whole picture, so any zoom request ends in
// a fitted cell. Unlike its neighbours it hands back the layout's own result.
int CUIInstanceViewerThumb::SetZoom(double)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return fitCell();
}

// The offset is ignored for the same reason, and the cell is fitted again.
int CUIInstanceViewerThumb::SetPan(int, int)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    fitCell();
    return 1;
}

int CUIInstanceViewerThumb::ResetGeometry(const _IMAGE_PIXEL_INFO_ &geometry)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Size and window limits are taken over one by one; the other fields of m_geometry stay as
    // AttachInstance set them.
    m_geometry.Width = geometry.Width;
    m_geometry.Height = geometry.Height;
    m_geometry.WindowLow = geometry.WindowLow;
    m_geometry.WindowHigh = geometry.WindowHigh;
    fitCell();
    return 1;
}

// Nothing is stored, as the inversion is already in the main cell's picture or colour table; a
// repaint is enough.
int CUIInstanceViewerThumb::SetInvert(const _IMAGE_PIXEL_INFO_ &)
{
    update();
    return 1;
}

int CUIInstanceViewerThumb::ResetZoomPan()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    fitCell();
    return 1;
}

int CUIInstanceViewerThumb::SetOrientation(const _IMAGE_PIXEL_INFO_ &geometry)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A quarter turn swaps the sides, for example 512 x 256 to 256 x 512, so the cell must be laid
    // out for the new proportions. Pan and zoom are not touched here, since the other setters keep
    // them at their fitted values.
    m_geometry.Width = geometry.Width;
    m_geometry.Height = geometry.Height;
    LayoutCell(m_geometry);
    update();
    return 1;
}

// --- painting ---

QRectF CUIInstanceViewerThumb::PictureRect() const
{
    CUIInstanceBase *main = GetMainCell();
    if (!main)
        return QRectF();
    // The image belongs to the main cell, so even its size is read under that cell's lock.
    main->LockDisplayBuffer();
    const QSize size = main->GetDisplayImage().size();
    main->UnlockDisplayBuffer();
    return fitted(size, m_status.cellRect);
}

void CUIInstanceViewerThumb::drawPicture(QImage &target)
{
    CUIInstanceBase *main = GetMainCell();
    if (!main) {
        // Without a main cell the kept picture is dropped too, so the thumbnail stays black and
        // holds no memory for an image that is no longer shown.
        m_picture = QImage();
        return;
    }
    QImage picture;
    QList<QRgb> table;
    // The lock covers just the two cheap copies. Reducing the picture happens after it is
    // released, so the main cell is not held up by the slow part.
    main->LockDisplayBuffer();
    picture = main->GetDisplayImage(); // shared until one side writes
    table = main->GetColorTable();
    main->UnlockDisplayBuffer();
    // A main cell with no image yet leaves the background black but keeps m_picture, which is
    // checked against the source keys before it is used again.
    if (picture.isNull())
        return;
    const QRectF fit = fitted(picture.size(), m_status.cellRect);
    // QRect built from two points includes both corners, hence the -1: edges at 0 and 100 give the
    // pixels 0 to 99, a width of 100.
    const QRect dest(QPoint(qRound(fit.left()), qRound(fit.top())),
                     QPoint(qRound(fit.right()) - 1, qRound(fit.bottom()) - 1));
    if (dest.isEmpty())
        return;
    // The picture is reduced again only when the main cell changed its pixels or palette (a
    // render or a new buffer gives its image a new cache key) or this cell its size: a wheel
    // step repaints the thumbnails it selects, and reducing a radiograph at each of those
    // paints cost more than the step's own image.
    const size_t tableKey = qHashRange(table.cbegin(), table.cend());
    if (m_picture.size() != dest.size() || m_pictureSource != picture.cacheKey() || m_pictureTable != tableKey) {
        m_picture = thumbpicture::reduce(picture, table, dest.size());
        m_pictureSource = picture.cacheKey();
        m_pictureTable = tableKey;
    }
    // The temporary painter ends with this statement. That matters because Paint opens its own
    // painter on the same image next, and a QImage takes only one active painter at a time.
    if (!m_picture.isNull())
        QPainter(&target).drawImage(dest.topLeft(), m_picture);
}

// Returns 0 with a plain black cell when there is no instance, no pixel data, or deferred pixels
// that have not been loaded; otherwise 1, even if the main cell had no picture to give.
int CUIInstanceViewerThumb::Paint(QImage &target)
{
    target.fill(Qt::black);
    CInstance *shown = GetInstance();
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (!shown || !pixels || (pixels->Deferred && !pixels->Loaded))
        return 0;
    drawPicture(target);

    QPainter painter(&target);
    platform::QPainterGraphics g(painter);
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    if (record->IsNonImageObject())
        DrawObjectNotice(g);

    const platform::Rect &client = m_status.clientRect;
    CUIStudyViewerThumb *study = GetThumbStudy();
    const CUISeriesViewerThumb *series = GetThumbSeries();
    const QColor style = GetStyleSelectedColor(m_style, kCellKindThumbnail);

    if (m_nGroupPosition == thumbgeometry::kGroupFirst && series) {
        // Sizes are in tenths of a point, so the floor of 60 keeps the text at 6 points or more: a
        // size of 80 at a scale of 0.5 would give 40 and is raised to 60.
        const int tenths = std::max(int(GetTextFontSizeForKind(m_style, kCellKindViewer) * m_status.textScale), 60);
        platform::Font font = platform::Font::fromPointTenths(GetTextFontNameForKind(m_style, kCellKindViewer), tenths);
        const QString text = GetGroupText();
        const QSize extent = g.gdiTextExtent(text, font);
        const QPoint at(client.right - extent.width() - 2, client.top + 2);
        // Four black copies, each one pixel off, form an outline that keeps the text readable on
        // bright images.
        for (const QPoint &d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            g.gdiTextOut(at + d, text, font, Qt::black);
        g.gdiTextOut(at, text, font, GetStyleTextColor(m_style, kCellKindThumbnail));
    }

    const bool wide = isWide();
    if (HasExpandButton()) {
        const thumbgeometry::ExpandButton button = thumbgeometry::expandButton(client);
        // The button does not light up while a mouse button is down, so a sweep across the strip
        // leaves it unlit.
        const bool hot = m_hover && !(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton));
        if (hot) {
            QColor fill = style;
            fill.setAlpha(128);
            g.fillRectangle(platform::Brush::solid(fill), button.square);
        }
        // Stays true when neither the study nor a series can answer. The mode test must match the
        // one in ToggleGroupExpanded, or the symbol would show another group's state than the one
        // a click changes.
        bool expanded = true;
        if (study && study->GetLinkedViewMode() == 60)
            expanded = study->IsMammoGroupExpanded(::GetMammoViewIndex(record->viewCode));
        else if (series)
            expanded = series->IsExpanded();
        CSymbolDrawUtils symbols;
        if (wide && expanded)
            symbols.DrawSymbol548Rotated180(g, button.square);
        else if (wide)
            symbols.DrawSymbol548(g, button.square);
        else if (expanded)
            symbols.DrawSymbol548RotatedLeft(g, button.square);
        else
            symbols.DrawSymbol548RotatedRight(g, button.square);
        if (hot)
            g.drawRectangle(platform::Pen::of(style, 3), button.square);
    }

    // The group frame: on selected thumbnails, and on the groups of series the viewer marks.
    const CUIStudyDisplayStatus *linked = study ? study->GetLinkedStatus() : nullptr;
    // -1 without a study; GetMarked is then not reached, as there is no linked layout either.
    const int seriesIndex = study ? study->GetSeriesIndexOfCell(this) : -1;
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *linkedLayout = linked ? linked->CurrentLayout() : nullptr;
    const bool marked = linkedLayout && linkedLayout->GetMarked(seriesIndex);
    if (m_status.selected || marked) {
        QColor colour = style;
        // A series that is marked but not selected gets the same frame at about a quarter of full
        // opacity (64 of 255), so real selection stands out.
        if (!m_status.selected)
            colour.setAlpha(64);
        const bool open = series && series->IsExpanded() && series->GetCellCount() > 1;
        for (const std::vector<QPointF> &line :
             thumbgeometry::groupFrame(client, m_status.cellRect, m_nGroupPosition, wide, open))
            g.drawLines(platform::Pen::of(colour, 2), QPolygonF(QList<QPointF>(line.begin(), line.end())));
    }

    // Drawn last so that it dims the picture and everything on top of it. A focused series of -1
    // means no focus, and then nothing is dimmed.
    if (linked && linked->m_nFocusedSeries != -1 && seriesIndex != linked->m_nFocusedSeries)
        g.gdiFillRect(client.toQRect(), QColor(0, 0, 0, 125));
    return 1;
}

// --- mouse ---

void CUIInstanceViewerThumb::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    CUIStudyViewerThumb *study = GetThumbStudy();
    if (event->button() == Qt::LeftButton) {
        // The expand button comes first and ends the press: it neither selects the thumbnail nor
        // reports the button as held, so opening a group does not start a sweep.
        if (ExpandButtonRect().contains(p)) {
            ToggleGroupExpanded(2);
            return;
        }
        // Reported before the study handles the press, because mouseMoveEvent sweeps only while
        // the manager says the left button is held.
        if (CUIStudyViewerThumbManager *manager = study ? study->GetThumbManager() : nullptr) {
            ThumbRawMouseState state;
            state.buttonFlags = ThumbRawMouseState::kLeftButtonDown;
            manager->SetRawMouseState(&state);
        }
        m_pressed = true;
        // Handling the press can run a lot of code outside this cell; the guard skips the base
        // handler if the thumbnail was destroyed meanwhile.
        QPointer<CUIInstanceViewerThumb> self(this);
        if (study)
            study->OnThumbPressed(this, flagsOf(event) | MkLButton);
        if (self)
            CUIInstanceBase::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton)
        return; // the release opens the pane's menu
    CUIInstanceBase::mousePressEvent(event);
}

void CUIInstanceViewerThumb::mouseReleaseEvent(QMouseEvent *event)
{
    CUIStudyViewerThumb *study = GetThumbStudy();
    if (event->button() == Qt::RightButton) {
        if (study)
            study->OnThumbContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // Ends the sweep that the press made possible. The press and release reports must stay
        // paired, or later moves would be judged by a stale button state.
        if (CUIStudyViewerThumbManager *manager = study ? study->GetThumbManager() : nullptr) {
            ThumbRawMouseState state;
            state.buttonFlags = ThumbRawMouseState::kLeftButtonUp;
            manager->SetRawMouseState(&state);
        }
    }
    CUIInstanceBase::mouseReleaseEvent(event);
}

void CUIInstanceViewerThumb::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    CUIStudyViewerThumb *study = GetThumbStudy();
    // The pressed thumbnail keeps the mouse while the button is down (the implicit grab): the
    // study finds the thumbnail actually under the cursor.
    if (study && (event->buttons() & Qt::LeftButton)) {
        const CUIStudyViewerThumbManager *manager = study->GetThumbManager();
        if (manager && manager->IsLeftButtonHeld())
            study->SweepTo(mapTo(study, p));
    }
    // The cursor and the repaint change only when the pointer crosses the button's edge, not at
    // each move. Without a button the rectangle is empty and hover stays false.
    const bool hover = ExpandButtonRect().contains(p);
    if (hover != m_hover) {
        m_hover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void CUIInstanceViewerThumb::leaveEvent(QEvent *event)
{
    // Leaving the cell sends no further move events, so the highlight has to be cleared here.
    if (m_hover) {
        m_hover = false;
        update();
    }
    CUIInstanceBase::leaveEvent(event);
}

void CUIInstanceViewerThumb::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CInstance *shown = GetInstance();
    // A non-image object has no picture to enlarge, so it goes to the study's sink; without a sink
    // the double click is swallowed.
    if (shown && shown->GetAttributeInfo()->IsNonImageObject()) {
        if (CUIStudyViewerThumb *study = GetThumbStudy()) {
            if (LayoutFrameSink *sink = study->GetNotifyWnd())
                sink->OnOpenNonImageObject(this);
        }
        return;
    }
    // The main cell does the real work, so it gets a double click of its own at its centre, (200,
    // 150) in a 400 x 300 cell, with the same button and modifiers. sendEvent returns after
    // delivery, so the event can live on the stack.
    if (CUIInstanceBase *main = GetMainCell()) {
        QMouseEvent forwarded(QEvent::MouseButtonDblClick, QPointF(main->width() / 2.0, main->height() / 2.0),
                              main->mapToGlobal(QPointF(main->width() / 2.0, main->height() / 2.0)),
                              event->button(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(main, &forwarded);
    }
}
