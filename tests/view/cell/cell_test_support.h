#pragma once

// std
#include <functional>
#include <memory>
#include <vector>
// Qt
#include <QImage>
#include <QString>
#include <QWidget>
// Local
#include "model/anno_container_interface.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/rect.h"
#include "view/cell/cell_owners.h"
#include "platform/cursor_service.h"
#include "view/cell/ui_instance_base.h"

namespace celltest {

// Moves and visibility as asked; one 1920 x 1080 monitor.
class RecordingCursor : public CursorService
{
public:
    QPoint at{10, 10};
    std::vector<QPoint> moves;
    bool visible = true;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override
    {
        // The position follows each move, so a later position() reads back the place the cell
        // jumped to; the starting point (10, 10) never enters the list of moves.
        at = global;
        moves.push_back(global);
    }
    void setVisible(bool v) override { visible = v; }
    // The box is only remembered: moveTo does not clamp to it.
    void confine(const QRect &r) override { m_box = r; }
    QRect confinement() const override { return m_box; }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }

private:
    QRect m_box;
};

// The service gets a pointer to the member, so the scope has to outlive the cells that use it;
// declare it before them. Scopes do not nest, because the end of an inner one installs null and
// not the outer cursor.
struct CursorScope {
    RecordingCursor cursor;
    CursorScope() { CursorService::install(&cursor); }
    ~CursorScope() { CursorService::install(nullptr); }
};


// An instance with private, loaded 8-bit (or 8-bit RGB) pixels of value(x, y) per sample,
// rows top-down, window 0..255.
inline std::unique_ptr<CInstance> makeInstance(int width, int height, int samples,
                                               const std::function<int(int x, int y, int sample)> &value)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    instance->GetAttributeInfo()->objectKind = 1; // an image, as the series marks loaded images
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(width, height, 8, samples);
    pixels->Info.Photometric = samples == 3 ? kPhotometricRgb : kPhotometricMonochrome2;
    pixels->Pixels.resize(size_t(width) * height * samples);
    // Samples of a pixel lie side by side without row padding: at width 40 with 3 samples, sample
    // 1 of pixel (2, 1) goes to byte (40 + 2) * 3 + 1 = 127. Values are cut to 8 bits, so 256 is
    // stored as 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                pixels->Pixels[(size_t(y) * width + x) * samples + s] = uint8_t(value(x, y, s));
    // Copied only after the format and the photometric are set, so that both records describe the
    // same pixels.
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}

// A grey instance of 16-bit samples with bitsStored bits of value(x, y), window 0..2^bits - 1.
inline std::unique_ptr<CInstance> makeInstance16(int width, int height, int bitsStored,
                                                 const std::function<int(int x, int y)> &value)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    instance->GetAttributeInfo()->objectKind = 1;
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(width, height, bitsStored, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    // Two bytes a sample whatever bitsStored is. The buffer gets its full size before the typed
    // pointer below is taken, since a later resize could move it.
    pixels->Pixels.resize(size_t(width) * height * 2);
    auto *samples = reinterpret_cast<uint16_t *>(pixels->Pixels.data());
    // The index counts samples, not bytes. Values are cut to 16 bits and not to bitsStored, so a
    // caller with 12 bits has to stay within 0..4095 itself.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples[size_t(y) * width + x] = uint16_t(value(x, y));
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}

// What the frame at the root of a cell's window tree was asked.
class RecordingFrame : public QWidget, public CellNotifySink, public CellStudyOwner
{
public:
    // One text per notification, in the order of arrival, so a test can compare the whole
    // sequence; clear it between steps to look at one step alone.
    std::vector<QString> calls;
    int viewMode = 0;
    int fitRule = 0;
    QSize firstCellSize;
    bool hoverButtons = false;

    int OnContextMenuRequest(CUIInstanceBase *, unsigned kind) override
    {
        // The kind is written in hexadecimal without a prefix (26 gives "menu 1a"), whereas the
        // other entries use decimal numbers.
        calls.push_back(QStringLiteral("menu %1").arg(kind, 0, 16));
        return 1;
    }
    int OnNavigate(CUIInstanceBase *, int direction) override
    {
        calls.push_back(QStringLiteral("navigate %1").arg(direction));
        return 1;
    }
    int OnOverlayItemAction(CUIInstanceBase *, int kind, int message) override
    {
        calls.push_back(QStringLiteral("item %1 %2").arg(kind).arg(message));
        return 1;
    }
    void OnInstanceClosing(CInstance *) override { calls.push_back(QStringLiteral("closing")); }
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override { calls.push_back(QStringLiteral("closed")); }
    void OnRepaintCell(CUIInstanceBase *) override { calls.push_back(QStringLiteral("repaint")); }
    void OnAnnotationCompleted(CUIInstanceBase *, int id) override
    {
        calls.push_back(QStringLiteral("completed %1").arg(id));
    }
    void OnAnnotationResized(CUIInstanceBase *, int id) override
    {
        calls.push_back(QStringLiteral("resized %1").arg(id));
    }
    int OnAnnotationDeleted(CUIInstanceBase *, int id) override
    {
        calls.push_back(QStringLiteral("deleted %1").arg(id));
        return 1;
    }

    int GetViewMode() const override { return viewMode; }
    int GetInitialFitRule() const override { return fitRule; }
    bool IsCinePlaying() const override { return false; }
    QString TranslateText(const QString &text) const override { return text; }
    void ForgetHoveredCell(CUIInstanceBase *) override {}
    QSize GetFirstCellSize() const override { return firstCellSize; }
    bool AreHoverButtonsShown() const override { return hoverButtons; }
    // The same switch answers for every button index, so shown buttons are also active.
    bool IsHoverButtonActive(int) const override { return hoverButtons; }
    bool StartContentDrag(CUIInstanceBase *, unsigned) override
    {
        calls.push_back(QStringLiteral("content drag"));
        return true;
    }

    // Cross-reference view: switches, the 3-D cursor and what the cell asked of the study.
    bool crossLinesOn = false;
    bool secondCrossOn = false;
    int sourceIndex = -1;
    int cursorState = 0;
    int dragState = 0;
    int seriesIndex = 3;
    QPoint crossPoint;
    QPoint clickOffset;
    // Indices are only noted here and do not appear in calls; nothing is passed on to other cells.
    std::vector<int> propagated;
    std::vector<int> updated;
    bool IsCrossReferenceLinesOn() const override { return crossLinesOn; }
    bool IsSecondCrossReferenceOn() const override { return secondCrossOn; }
    int GetCurrentSourceIndex() const override { return sourceIndex; }
    int Get3DCursorState() const override { return cursorState; }
    int GetCrossPointDragState() const override { return dragState; }
    void SetCrossPointDragState(int state) override { dragState = state; }
    QPoint GetCrossScreenPoint() const override { return crossPoint; }
    void SetCrossScreenPoint(QPoint p) override { crossPoint = p; }
    QPoint GetClickOffset() const override { return clickOffset; }
    int GetSeriesIndexOfCell(const CUIInstanceBase *) const override { return seriesIndex; }
    void PropagateCrossPoint(int index) override { propagated.push_back(index); }
    void UpdateCrossReferenceLines(int index) override { updated.push_back(index); }
};

// A cell of the given client size in a frame, laid out from its window.
struct CellSetup {
    RecordingFrame frame;
    // Not deleted here: the frame is handed to the cell as its parent. An attached image should be
    // declared before the setup, so that it outlives the cell.
    CUIInstanceBase *cell = nullptr;

    explicit CellSetup(QSize size)
    {
        frame.resize(size);
        cell = new CUIInstanceBase(&frame);
        cell->GetDisplayStatus().windowFlag = 1;
        cell->Create(&frame, nullptr);
        cell->setGeometry(QRect(QPoint(0, 0), size));
        // The layout is computed explicitly after the geometry is set, because Qt holds back
        // resize events while a widget is hidden and this frame is never shown.
        cell->RecalcLayout();
    }
    QImage paint()
    {
        // Painting goes straight into an image, without an event loop. In this format pixels read
        // back with full alpha, so they compare directly with qRgb values.
        QImage target(cell->size(), QImage::Format_RGB32);
        cell->Paint(target);
        return target;
    }
};

} // namespace celltest
