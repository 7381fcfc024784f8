#pragma once

#include "platform/graphics.h"
#include "platform/kept_picture.h"
#include "platform/layer_blend.h"

#include <functional>
#include <optional>
#include <vector>

#include <QPainterPath>
#include <QRect>
#include <QRectF>

class QPainter;

namespace platform {

// The surface on a QPainter: widgets in paintEvent, and the QImage back buffers of the cells.
// Surface coordinates are the painter's logical coordinates when the surface is made: its
// transform and clip at that moment stay under everything drawn. The painter must stay active
// for the surface's lifetime and must not be used directly while the surface draws (the
// surface keeps its transform, clip and hints applied between calls); they are restored when
// the surface is destroyed.
class QPainterGraphics : public Graphics
{
public:
    // measurer: null measures with the installed fonts (QtTextMeasurer::instance()).
    explicit QPainterGraphics(QPainter &painter, const TextMeasurer *measurer = nullptr);
    ~QPainterGraphics() override;

    // Reads the QImage the painter paints on (the cells' back buffers); other devices read
    // black.
    QImage readBack(const QRect &rect) override;

    // Draws what paint draws. On an image under a whole-pixel translation, with no world
    // transform, paint draws into a layer of its own, kept in kept under key: while key and the
    // painter's transform stay the same, later calls blend the kept layer through the surface's
    // clip and do not call paint (the same pixels but for rounding). paint must draw nothing
    // that reads the pixels under it, and may be called twice (once to find what it covers).
    void drawKept(KeptPicture &kept, const QByteArray &key, const std::function<void(Graphics &)> &paint);
    // Draws what paint draws, which may read the pixels under it (readBack) and blend with them.
    // Once paint has been drawn twice under key with the same placement and clip, kept holds the
    // device pixels it left and a print of those it found; while key, placement and clip stay
    // and the pixels under it print the same, later calls copy the kept pixels back and do not
    // call paint (the very pixels paint would leave). Same conditions on the device as drawKept.
    // `under`, where given, stands for the print of the pixels under it: the caller's word for
    // what was drawn there, which spares reading them.
    void drawKeptOver(KeptPicture &kept, const QByteArray &key, const std::function<void(Graphics &)> &paint,
                      const std::optional<KeptPicture::Print> &under = std::nullopt);
    // Whether drawKept under key would blend what kept holds, without calling its paint.
    bool blendsKept(const KeptPicture &kept, const QByteArray &key) const;
    // A print of what was drawn on the device before the drawings of the paint at hand (the
    // image, and what lies on it), given by whoever drew it; none where that is not known.
    void setUnderPrint(std::optional<KeptPicture::Print> print) { m_underPrint = print; }
    std::optional<KeptPicture::Print> underPrint() const { return m_underPrint; }
    // The pixels under the drawings change at every paint (a cell playing cine): a picture
    // over them would never be copied back, only made and dropped again, so drawKeptOver
    // draws and keeps none.
    void setPixelsChangeEveryPaint(bool changing) { m_pixelsChangeEveryPaint = changing; }
    // Until endKeptGroups, pictures drawKept blends from what it kept, one after another with
    // nothing drawn, read or cut between them, are blended as one picture kept in groups
    // (KeptPictureGroups). groups must outlive the call to endKeptGroups.
    void beginKeptGroups(KeptPictureGroups &groups);
    void endKeptGroups();
    // The drawings drawKept and drawKeptOver ran in the process so far (each call of their
    // paint), where they did not show what they kept: a repaint that changes nothing runs none.
    static quint64 keptDrawingsRun();

protected:
    void render(const Primitive &primitive) override;

private:
    // A kept picture's blend waiting for the next one, or for what else the surface does.
    struct PendingBlend {
        Primitive primitive;
        const KeptPicture *picture = nullptr;
    };
    void renderNow(const Primitive &primitive);
    // Whether the device and the state let kept be drawn and blended under key.
    bool keepsOnDevice(const KeptPicture &kept, const QByteArray &key) const;
    // Blends the pictures waiting, as one where they make a group.
    void blendPending();
    void stroke(const Primitive &primitive);
    void fill(const Primitive &primitive);
    void renderText(const Primitive &primitive);
    void renderRaster(const Primitive &primitive);
    // Blends the kept layer primitive draws by m_blendingRuns; false where the device or the
    // state do not allow it and Qt draws it.
    bool blendRunsOf(const Primitive &primitive);
    // Runs `paint` once, or once per band of device rows for a translucent colour (see the
    // .cpp). `outline`: what paint fills or strokes; `bounds`: what that covers, in the
    // painter's logical coordinates.
    // A large translucent solid fill drawn from a kept layer (see the .cpp); false where it
    // does not apply and the fill is the caller's.
    bool fillFromLayer(const QPainterPath &outline, const QColor &colour);
    // A smoothed solid fill of a long outline of straight segments, blended from its coverage
    // (see the .cpp); false where it does not apply and the fill is the caller's.
    bool fillByCoverage(const QPainterPath &outline, const QColor &colour);
    void paintInBands(const QColor &colour, const QPainterPath &outline, const QRectF &bounds,
                      const std::function<void()> &paint);
    // The areas a figure is cut to before Qt draws it (platform/outline_clip.h), in the
    // painter's logical coordinates: what shows of the device widened by reach (logical
    // units), and that with room to spare. None under a transform that cannot be undone.
    struct CutAreas {
        QRectF within;
        QRectF near;
    };
    std::optional<CutAreas> cutAreas(qreal reach);

    QPainter &m_painter;
    QTransform m_baseTransform;
    std::optional<QPainterPath> m_baseClip; // device coordinates
    int m_appliedState = -1;
    int m_appliedSpace = -1;
    QRectF m_shown;             // device pixels the applied state lets show: the device, within the clips
    bool m_shownIsClip = false; // the clips are rectangles of whole pixels: m_shown is what shows
    const LayerRuns *m_blendingRuns = nullptr; // of the kept layer being drawn
    std::optional<CutAreas> m_shownArea;       // m_shown in the painter's logical coordinates, once asked
    quint64 m_usesBefore = 0;                  // the kept pictures' use clock when the surface was made
    // The device pixels the primitives rendered since drawKeptOver began may cover, and those
    // read back meanwhile: a kept picture holds only while both stay as they were.
    std::optional<QRect> m_touched;
    bool m_pixelsChangeEveryPaint = false;
    std::optional<KeptPicture::Print> m_underPrint;
    KeptPictureGroups *m_groups = nullptr;
    size_t m_groupsUsed = 0;                   // the groups of this paint so far
    const KeptPicture *m_blendingKept = nullptr; // its picture being blended (drawKept)
    std::vector<PendingBlend> m_pending;
};

} // namespace platform
