#pragma once

#include "ui/ribbon/ribbon_element.h"

// A slider with optional zoom buttons (minus at the left, plus at the right). Every change of its
// position sends its command: on release over the part pressed (a zoom button steps by the page
// size, the channel jumps to the point), while the thumb is dragged, and on each auto-repeat of a
// held zoom button. A copy on the quick-access toolbar sends its id plus 1.
class CMyRibbonSlider : public CMyRibbonBaseElement {
public:
    CMyRibbonSlider() = default;
    CMyRibbonSlider(int id, int width = 100);
    const char *ClassName() const override { return "CMyRibbonSlider"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;

    void SetQuickAccessCopy(bool on) { m_quickAccessCopy = on; }
    bool IsQuickAccessCopy() const { return m_quickAccessCopy; }
    // A minimum above the maximum takes the maximum for both.
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // Clamped to the range.
    void SetPos(int position, bool redraw = true);
    int GetPos() const { return m_pos; }
    void SetPageSize(int page) { m_page = page; }
    int GetPageSize() const { return m_page; }
    void SetZoomButtons(bool on = true) { m_zoomButtons = on; }
    bool HasZoomButtons() const { return m_zoomButtons; }

    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    QSize GetCompactSize(const RibbonMetrics &m) override { return GetIntermediateSize(m); }
    void SetRect(const QRect &rect) override;
    QRect ChannelRect() const { return m_channel; }
    QRect ThumbRect() const;
    QRect ZoomOutRect() const { return m_zoomOut; }
    QRect ZoomInRect() const { return m_zoomIn; }
    // The position under a point of the channel.
    int PositionAt(QPoint point) const;

    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    void OnMouseMove(QPoint point) override;
    bool IsAutoRepeatMode(int &delayMs) const override;
    void OnAutoRepeat() override;
    bool OnKeyTip() override { return false; }
    void NotifyCommand(int id) override;
    using CMyRibbonBaseElement::NotifyCommand;

private:
    enum class Part { None, Thumb, Channel, ZoomIn, ZoomOut };
    Part partAt(QPoint point) const;
    void sendChange();

    int m_width = 100;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_page = 10;
    bool m_zoomButtons = false;
    bool m_quickAccessCopy = false;
    Part m_pressedPart = Part::None;
    QRect m_channel;
    QRect m_zoomIn;
    QRect m_zoomOut;
};
