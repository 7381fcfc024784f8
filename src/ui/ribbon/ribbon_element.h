#pragma once

// Qt
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget> // QPointer<QWidget> needs the complete type
// std
#include <functional>
#include <memory>
#include <vector>
// Local
#include "platform/graphics.h"

namespace platform {
struct CommandState;
}
class QPainter;
class QWidget;
struct MenuSpec;
class CMyRibbonBar;
class CMyRibbonCategory;
class CMyRibbonPanel;
class CMyRibbonBaseElement;

// What measuring and drawing an element needs of its surroundings: the text measurer and font,
// the ribbon image scale and the two large-size settings (copied from GetRibbonOptions()).
struct RibbonMetrics {
    const platform::TextMeasurer *measurer = nullptr; // never null when used
    platform::Font font;
    double imageScale = 1.0;
    bool largeQuickAccess = false;
    bool largeRibbonIcon = false;

    // The installed fonts, the global regular font and the current options.
    static RibbonMetrics current();
    // A fixed measurer and font for layout arithmetic (tests, a window not yet shown).
    static RibbonMetrics withMeasurer(const platform::TextMeasurer &measurer, const platform::Font &font);
    int textWidth(const QString &text) const;
    int textHeight() const; // one line, even
};

// Draws picture `index` of a set at `size` pixels square, on a painter whose origin is the
// picture's corner.
using RibbonPicturePainter = std::function<void(QPainter &, int index, int size)>;

// The strips of images elements index into: small and large images side by side in one picture
// each. An index past the strip has no image.
struct RibbonImageStrips {
    QImage small;
    QImage large;
    QSize smallSize {16, 16};
    QSize largeSize {32, 32};

    bool hasImage(int index, bool large) const;
    QImage image(int index, bool large) const; // null when absent

    // In place of the strips: `count` pictures, each drawn when first asked for and kept, at the
    // sizes above (large ones only `withLarge`). Most pictures sit on categories that are never
    // opened, and drawing every strip whole made up a good part of the program's start. Copies
    // share what was drawn. User-interface thread only.
    void SetDrawnPictures(int count, RibbonPicturePainter painter, bool withLarge);

private:
    struct DrawnPictures;
    std::shared_ptr<DrawnPictures> m_drawn;
};

// Who an element belongs to: the ribbon bar or the status bar. It carries the element's commands
// to the frame and answers the frame's state for them.
class RibbonElementOwner {
public:
    virtual ~RibbonElementOwner() = default;
    virtual void SendCommand(int id) = 0;
    // The frame's state for a command; false when the frame does not know it.
    virtual bool QueryCommandState(int id, platform::CommandState &state) = 0;
    virtual CMyRibbonBar *RibbonBar() { return nullptr; }
    // The element's size may have changed: lay out again.
    virtual void ElementResized(CMyRibbonBaseElement *) { }
    // Opens an element's drop-down at a screen point; the item chosen goes to the frame. False
    // when nothing opened.
    virtual bool ShowElementMenu(CMyRibbonBaseElement *, const MenuSpec &, QPoint, bool) { return false; }
};

// One element of a ribbon or status bar: a command with its text, key tip, images, tooltip and
// states, measured, laid out, drawn and clicked by the window that shows it. Elements are no
// widgets; the few that need one (the edit boxes) make a child window of the widget showing them.
// Rects are in that widget's coordinates. User-interface thread only.
class CMyRibbonBaseElement {
public:
    enum class SizeMode { Large, Intermediate, Compact };

    CMyRibbonBaseElement();
    virtual ~CMyRibbonBaseElement();
    CMyRibbonBaseElement(const CMyRibbonBaseElement &) = delete;
    CMyRibbonBaseElement &operator=(const CMyRibbonBaseElement &) = delete;

    // The run-time class: its name, and a new element of the same class.
    virtual const char *ClassName() const = 0;
    virtual std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const = 0;
    // A new element of the same class that copies this one.
    std::unique_ptr<CMyRibbonBaseElement> Clone() const;
    // Identity, texts, images, states and parents; not the rectangle or the windows.
    virtual void CopyFrom(const CMyRibbonBaseElement &source);

    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    QString GetText() const { return m_text; }
    // The text before the first line break is the label, the text after it the key tip.
    virtual void SetText(const QString &text);
    QString GetKeys() const { return m_keys; }
    void SetKeys(const QString &keys) { m_keys = keys; }
    QString GetToolTip() const { return m_toolTip; }
    void SetToolTip(const QString &text) { m_toolTip = text; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString &text) { m_description = text; }
    int GetImageIndex(bool large) const { return large ? m_largeImage : m_smallImage; }
    void SetImageIndex(int index, bool large);

    bool IsDisabled() const { return m_disabled; }
    void SetDisabled(bool on) { m_disabled = on; }
    // Shown in the tool tip, in place of the description, while the element is disabled.
    QString GetDisabledReason() const { return m_disabledReason; }
    void SetDisabledReason(const QString &text) { m_disabledReason = text; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool on) { m_checked = on; }
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool on) { m_highlighted = on; }
    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool on) { m_pressed = on; }
    bool IsFocused() const { return m_focused; }
    void SetFocused(bool on) { m_focused = on; }
    bool IsDroppedDown() const { return m_droppedDown; }
    void SetDroppedDown(bool on) { m_droppedDown = on; }
    // Shown at all (a hidden element is skipped by visible-only searches and gets no room).
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }

    QRect GetRect() const { return m_rect; }
    virtual void SetRect(const QRect &rect) { m_rect = rect; }

    SizeMode GetSizeMode() const { return m_mode; }
    void SetSizeMode(SizeMode mode) { m_mode = mode; }
    // The mode the element starts a layout in.
    virtual SizeMode InitialMode() const { return SizeMode::Intermediate; }
    virtual bool HasLargeMode() const { return false; }
    virtual bool HasIntermediateMode() const { return true; }
    virtual bool HasCompactMode() const { return false; }
    virtual QSize GetRegularSize(const RibbonMetrics &m) { return GetIntermediateSize(m); }
    virtual QSize GetIntermediateSize(const RibbonMetrics &m) = 0;
    virtual QSize GetCompactSize(const RibbonMetrics &m) { return GetIntermediateSize(m); }
    // The size in the current mode (quick-access copies: compact).
    virtual QSize GetSize(const RibbonMetrics &m);
    // Stands alone in a column of the panel's full height (separators).
    virtual bool IsWholeRowHeight() const { return false; }
    virtual bool IsSeparator() const { return false; }
    virtual bool CanBeAddedToQuickAccessToolBar() const { return m_id > 0 && !IsSeparator(); }

    // Tree
    CMyRibbonCategory *GetParentCategory() const { return m_category; }
    virtual void SetParentCategory(CMyRibbonCategory *category);
    CMyRibbonPanel *GetParentPanel() const { return m_panel; }
    void SetParentPanel(CMyRibbonPanel *panel) { m_panel = panel; }
    CMyRibbonBaseElement *GetParentElement() const { return m_parentElement; }
    void SetParentElement(CMyRibbonBaseElement *parent) { m_parentElement = parent; }
    RibbonElementOwner *GetOwner() const { return m_owner; }
    virtual void SetOwner(RibbonElementOwner *owner);
    CMyRibbonBar *GetTopLevelRibbonBar() const;
    virtual std::vector<CMyRibbonBaseElement *> GetSubItems() const { return {}; }
    // This element or one of its sub-items with the id; visibleOnly skips hidden ones.
    virtual CMyRibbonBaseElement *FindByID(int id, bool visibleOnly);
    void GetElementsByID(int id, std::vector<CMyRibbonBaseElement *> &out);
    // This element and all its sub-items, depth first.
    void CollectAll(std::vector<CMyRibbonBaseElement *> &out);

    // Quick access: a copy on the quick-access toolbar, and the element it was copied from.
    bool IsQuickAccessMode() const { return m_quickAccess; }
    virtual void SetQuickAccessMode(bool on) { m_quickAccess = on; }
    CMyRibbonBaseElement *GetOriginal() const { return m_original; }
    void SetOriginal(CMyRibbonBaseElement *original) { m_original = original; }
    // Shown as an item of a menu (text right of a small image, full width).
    bool IsMenuMode() const { return m_menuMode; }
    void SetMenuMode(bool on) { m_menuMode = on; }

    // The widget the element is shown in; edit windows become its children.
    QWidget *DisplayWidget() const { return m_display; }
    virtual void SetDisplayWidget(QWidget *widget) { m_display = widget; }
    void Redraw() const;
    // After the layout gave the element its rectangle: place (or hide) windows it owns.
    virtual void OnAfterChangeRect(const RibbonMetrics &) { }

    virtual void Draw(platform::Graphics &g, const RibbonMetrics &m) = 0;
    // The element (this or a sub-item) under the point, or null.
    virtual CMyRibbonBaseElement *HitTest(QPoint point);

    virtual void OnLButtonDown(QPoint) { }
    // The release of a click that began on this element: sends its command by default.
    virtual void OnLButtonUp(QPoint point);
    virtual void OnMouseMove(QPoint) { }
    virtual void OnLButtonDblClk(QPoint) { }
    // Run by its key tip: a click by default. True when a popup opened (key tips go on in it).
    virtual bool OnKeyTip();
    virtual bool HasMenu() const { return false; }
    // The command repeats while the mouse stays pressed on it, after the delay.
    virtual bool IsAutoRepeatMode(int &delayMs) const { return false; }
    virtual void OnAutoRepeat() { }

    // Sends the element's command (or another id) through its owner.
    void NotifyCommand() { NotifyCommand(m_id); }
    virtual void NotifyCommand(int id);
    // The frame's state applied: enabled, checked and, when given, the text.
    virtual void ApplyCommandState(const platform::CommandState &state);

protected:
    // The category strip image for the element's index; large selects the large strip.
    QImage StripImage(bool large) const;
    QSize StripImageSize(bool large) const;

    int m_id = 0;
    QString m_text;
    QString m_keys;
    QString m_toolTip;
    QString m_disabledReason;
    QString m_description;
    int m_smallImage = -1;
    int m_largeImage = -1;
    bool m_disabled = false;
    bool m_checked = false;
    bool m_highlighted = false;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_droppedDown = false;
    bool m_visible = true;
    bool m_quickAccess = false;
    bool m_menuMode = false;
    QRect m_rect;
    SizeMode m_mode = SizeMode::Intermediate;
    CMyRibbonCategory *m_category = nullptr;
    CMyRibbonPanel *m_panel = nullptr;
    CMyRibbonBaseElement *m_parentElement = nullptr;
    RibbonElementOwner *m_owner = nullptr;
    CMyRibbonBaseElement *m_original = nullptr;
    QPointer<QWidget> m_display;
};
