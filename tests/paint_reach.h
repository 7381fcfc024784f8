#pragma once

// Qt
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QTransform>
// std
#include <algorithm>

// A paint device that draws nothing and keeps how far the figures handed to its engine reach,
// in device pixels: the rows and dashes Qt's rasteriser would walk for them. A paint costs what
// shows when that stays near the device, whatever coordinates the drawing was given.
class PaintReach : public QPaintDevice {
public:
    explicit PaintReach(QSize size)
        : m_size(size)
    { }
    ~PaintReach() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    // The box of everything handed to the engine so far (device pixels); empty before that.
    QRectF reached() const { return m_engine.reached; }
    int figures() const { return m_engine.figures; }
    void clear()
    {
        m_engine.reached = QRectF();
        m_engine.figures = 0;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Every feature, so that QPainter hands over paths and pens as they are.
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        void drawPath(const QPainterPath &path) override { note(path.controlPointRect()); }
        void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
        {
            QPolygonF polygon;
            for (int i = 0; i < count; ++i)
                polygon << points[i];
            note(polygon.boundingRect());
        }
        void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override { note(target); }
        void drawImage(const QRectF &target, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        {
            note(target);
        }

        QRectF reached;
        int figures = 0;

    private:
        void note(const QRectF &box)
        {
            const QRectF onDevice = m_transform.mapRect(box);
            // QRectF's union drops a box without width or height (a level line's).
            reached = figures == 0
                ? onDevice
                : QRectF(QPointF(std::min(reached.left(), onDevice.left()), std::min(reached.top(), onDevice.top())),
                         QPointF(std::max(reached.right(), onDevice.right()),
                                 std::max(reached.bottom(), onDevice.bottom())));
            ++figures;
        }
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};
