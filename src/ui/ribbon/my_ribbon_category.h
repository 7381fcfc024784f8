#pragma once

// Qt
#include <QRect>
#include <QString>
// std
#include <memory>
#include <vector>
// Local
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonPanel;

// One tab of a ribbon with its panels, or the hidden main category behind the application button.
// Carries the key its builder gives it (10850 to 10853 view modes, 10860 print, 10870 stitch,
// others for other categories), its image strips, and hidden elements (commands known to the
// quick-access toolbar and the frame toolbars without a place on a panel). Owns its panels and
// hidden elements. Its layout gives panels their widths from the right and scrolls when even
// collapsed panels do not fit.
class CMyRibbonCategory {
public:
    CMyRibbonCategory(const QString &name = QString(), const RibbonImageStrips &images = {});
    virtual ~CMyRibbonCategory();
    CMyRibbonCategory(const CMyRibbonCategory &) = delete;
    CMyRibbonCategory &operator=(const CMyRibbonCategory &) = delete;

    int GetKey() const { return m_key; }
    void SetKey(int key) { m_key = key; }
    QString GetName() const { return m_name; }
    // The tab's key tip: the part of the name after a line break.
    QString GetKeys() const { return m_keys; }
    const RibbonImageStrips &GetImages() const { return m_images; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    void SetOwner(RibbonElementOwner *owner);
    RibbonElementOwner *GetOwner() const { return m_owner; }

    // Appends a panel; an empty name is refused (null). A line break in the name puts the
    // collapsed button's key tip after it.
    CMyRibbonPanel *AddPanel(const QString &name, const QImage &icon = QImage());
    // Appends a panel made by the caller (a main panel); null is refused.
    CMyRibbonPanel *AddPanel(std::unique_ptr<CMyRibbonPanel> panel);
    int GetPanelCount() const { return int(m_panels.size()); }
    CMyRibbonPanel *GetPanel(int index) const;
    int GetPanelIndex(const CMyRibbonPanel *panel) const;

    // A command without a place on a panel; returns it.
    CMyRibbonBaseElement *AddHidden(std::unique_ptr<CMyRibbonBaseElement> element);
    std::vector<CMyRibbonBaseElement *> GetHiddenElements() const;
    // Removes and deletes the first hidden element with the id; false when none has it.
    bool RemoveElementById(int id);

    // The first element with the id on a panel (sub-items included); hidden elements when
    // includeHidden.
    CMyRibbonBaseElement *FindByID(int id, bool visibleOnly, bool includeHidden = false);
    // Every element of the panels (sub-items included).
    std::vector<CMyRibbonBaseElement *> GetAllElements() const;

    // Copies key, name and images (not panels).
    void CopyFrom(const CMyRibbonCategory &source);

    // Layout in the category rectangle of the bar (or of its popup).
    void InvalidateWidths() { m_widthsValid = false; }
    // Panels or elements came or went: widths and height are measured again.
    void InvalidateContents()
    {
        m_widthsValid = false;
        m_panelHeight = -1;
    }
    void Reposition(const RibbonMetrics &m, const QRect &rect);
    QRect GetRect() const { return m_rect; }
    // The height its panels need. Measured once for given metrics (font, image scale, options)
    // and kept until they or the contents change: it measures every element's label, and the
    // bar asks at every layout and size hint.
    int PanelHeight(const RibbonMetrics &m);
    bool IsScrollable() const { return m_scroll; }
    int GetScrollOffset() const { return m_scrollOffset; }
    bool CanScrollLeft() const { return m_scroll && m_scrollOffset > 0; }
    bool CanScrollRight() const;
    QRect ScrollLeftRect() const;
    QRect ScrollRightRect() const;
    // One step (a panel) left (-1) or right (+1); false when it cannot scroll that way.
    bool Scroll(int direction);
    // Scrolls until the element's panel is shown; nothing when it is shown already.
    void EnsureVisible(CMyRibbonBaseElement *element);
    void SetDisplayWidget(QWidget *widget);

    void Draw(platform::Graphics &g, const RibbonMetrics &m);
    CMyRibbonBaseElement *HitTest(QPoint point);
    CMyRibbonPanel *PanelAt(QPoint point) const;

    // rect limited horizontally to the work area (screen coordinates).
    static QRect ClampPopupRect(QRect rect, const QRect &workArea);

    static constexpr int kScrollButtonWidth = 12;

private:
    void layoutPanels(const RibbonMetrics &m);

    int m_key = 0;
    QString m_name;
    QString m_keys;
    RibbonImageStrips m_images;
    bool m_visible = true;
    RibbonElementOwner *m_owner = nullptr;
    std::vector<std::unique_ptr<CMyRibbonPanel>> m_panels;
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_hidden;
    QRect m_rect;
    bool m_widthsValid = false;
    int m_widthsHeight = -1;
    int m_panelHeight = -1; // for m_panelHeightMetrics; -1 unknown
    RibbonMetrics m_panelHeightMetrics;
    bool m_scroll = false;
    int m_scrollOffset = 0; // panels scrolled out at the left
    int m_contentWidth = 0;
    RibbonMetrics m_lastMetrics;
};
