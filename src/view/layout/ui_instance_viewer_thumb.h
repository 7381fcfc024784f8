#pragma once

// Local
#include "view/cell/ui_instance_base.h"

class CUISeriesViewerThumb;
class CUIStudyViewerThumb;
class CUIStudyViewerThumbManager;

// One thumbnail: the picture of the image cell that shows the same instance in the viewer (its
// main cell), reduced into this cell. The thumbnail renders nothing itself and holds no share
// of the main cell's buffer between paints: each paint takes a shared copy of the main cell's
// display image under that cell's lock, so a main cell that reallocates its buffer or goes away
// leaves the thumbnail with the new picture or black, never with freed memory. It keeps only
// its own reduced picture, made again when the main cell's picture or this cell's size
// changes; off the page it keeps it until the strip lets it go (DropPicture).
//
// On top of the picture: the object notice of a non-image object, "series number / images" on
// a group's first thumbnail, the expand button (groups of several images), the group frame, and
// a dimming veil over series the viewer does not focus. View-state changes of the model are
// stored only: the main cell renders and propagates them.
class CUIInstanceViewerThumb : public CUIInstanceBase {
    Q_OBJECT
public:
    static constexpr int kControlId = 20343;

    explicit CUIInstanceViewerThumb(QWidget *parent = nullptr);
    ~CUIInstanceViewerThumb() override;

    bool Create(QWidget *studyWindow, SeriesCellWindow *seriesWindow) override;
    CUIStudyViewerThumb *GetThumbStudy() const;
    CUISeriesViewerThumb *GetThumbSeries() const;
    // The viewer cell of the same instance, or null.
    CUIInstanceBase *GetMainCell() const;

    // 0 not grouped, 1 first of its group, 2 inner, 3 last of an expanded group.
    int GetGroupPosition() const { return m_nGroupPosition; }
    void SetGroupPosition(int position) { m_nGroupPosition = position; }
    // "series number / images of the series" on a group's first thumbnail, else empty.
    QString GetGroupText() const;
    // The expand button's rectangle in this cell (empty unless the button is shown).
    platform::Rect ExpandButtonRect() const;
    bool HasExpandButton() const;
    // how 2 on a first-of-group thumbnail: its group opens or closes and the strip lays out
    // again. True when it toggled.
    bool ToggleGroupExpanded(int how);

    // Takes the instance without rendering: 1 for an instance with a valid pixel descriptor.
    int AttachInstance(CInstance *instance) override;
    int Paint(QImage &target) override;
    // Where the main cell's current picture goes in this cell (aspect kept, centred in the image
    // area); empty without a main cell or a picture.
    QRectF PictureRect() const;
    // The cache key of the reduced picture kept for the next paint, 0 when none is kept: it
    // stays the same while paints find the picture current.
    qint64 KeptPictureKey() const { return m_picture.cacheKey(); }
    // Lets the kept picture go; the next paint on a page reduces the main cell's picture again.
    void DropPicture() { m_picture = QImage(); }
    int DrawMagnifier(platform::Graphics &) override { return 1; }

    // View-state setters: stored only, never rendered or passed on.
    int SetWindowLevel(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int SetZoom(double zoom) override;
    int SetPan(int x, int y) override;
    int ResetGeometry(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int SetInvert(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int ResetZoomPan() override;
    int SetOrientation(const _IMAGE_PIXEL_INFO_ &geometry) override;
    int ClearFilters() override { return 1; }
    int AddFilter(int) override { return 1; }
    void OnImageChanged() override { update(); }
    void Redraw(int) override { update(); }
    int RefreshDisplayBuffer(int) override { return 1; }
    int AllocDisplayBuffer() override { return 1; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int fitCell();
    bool isWide() const;
    void drawPicture(QImage &target);
    void drawOverlays(QPainter &painter);

    int m_nGroupPosition = 0;
    // The main cell's picture at this cell's size, the cache key of the display image it was
    // made from and a hash of that image's colour table.
    QImage m_picture;
    qint64 m_pictureSource = 0;
    size_t m_pictureTable = 0;
    bool m_hover = false;
    bool m_pressed = false;
};
