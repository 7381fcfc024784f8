#pragma once

// Qt
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
// std
#include <functional>
#include <map>
#include <memory>
#include <vector>
// Local
#include "platform/graphics.h"

class CMyToolBar;

// Style bits of a toolbar button.
enum ToolBarButtonStyle : unsigned {
    TBBS_SEPARATOR = 0x0001,
    TBBS_CHECKED = 0x0100,
    TBBS_PRESSED = 0x0200,
    TBBS_DISABLED = 0x0400,
    TBBS_WRAPPED = 0x0800, // the next button starts a new row
};

// The images of a toolbar: those cut from its strips, then those drawn when first asked for
// (a large set of which a toolbar shows a few; drawing all of them up front slowed the start).
// Index -1, past the end or of a picture drawn empty is no image. Copies share the drawn ones.
// User-interface thread only.
struct ToolBarImages {
    std::vector<QImage> images;
    QSize size {16, 15};
    struct Drawn {
        int count = 0;
        std::function<QImage(int)> draw; // index from 0 within the drawn ones
        std::map<int, QImage> pictures;   // nodes stay put: callers keep pointers
    };
    std::shared_ptr<Drawn> drawn;

    int count() const { return int(images.size()) + (drawn ? drawn->count : 0); }
    const QImage *at(int index) const;
};

// What a button is laid out and drawn with: its bar's sizes, images and font, and the state the
// bar gives it for one paint.
struct ToolBarButtonContext {
    const ToolBarImages *images = nullptr;
    QSize buttonSize {23, 22};
    int rowHeight = 22;
    bool horizontal = true;
    bool textLabels = false; // the bar shows labels under the images
    platform::Font font;
    int textHeight = 0;
    // Menu mode: the button is an item of a popup menu bar.
    bool menuMode = false;
    QSize menuImageSize {16, 16};
    int menuGutter = 20; // width of the menu's image column
    // One paint.
    bool highlighted = false;
    bool drawBorder = true;
    bool grayDisabled = true;
};

// A button of a toolbar or an item of a toolbar's popup menu bar: a command id, an image index
// into its bar's images, a text and style bits. The bar owns its buttons and places them
// (SetRect). Buttons are copied by class: CreateSame makes an empty button of the same class and
// CopyFrom fills it. User-interface thread only.
class ToolBarButton {
public:
    ToolBarButton();
    ToolBarButton(int id, int image, const QString &text = QString(), bool userImage = false, bool locked = false);
    virtual ~ToolBarButton();
    ToolBarButton(const ToolBarButton &) = delete;
    ToolBarButton &operator=(const ToolBarButton &) = delete;

    // A separator: id 0, its own style bit.
    static std::unique_ptr<ToolBarButton> Separator();

    virtual std::unique_ptr<ToolBarButton> CreateSame() const;
    // A new button of the same class holding a copy of this one.
    std::unique_ptr<ToolBarButton> Clone() const;
    // Id, image, text, style and display flags; not the place or the parent.
    virtual void CopyFrom(const ToolBarButton &source);

    // The size the button takes on its bar (or as a menu item in menu mode).
    virtual QSize OnCalculateSize(const ToolBarButtonContext &ctx) const;
    virtual void OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx);
    // A click on the button; true when the button acted itself (it opened something), so that no
    // command goes to the owner. parent: the bar it lies on.
    virtual bool OnClick(QWidget *parent, bool delay) { return false; }
    // True for buttons that act on the press (drop-downs) rather than on the release.
    virtual bool OpensOnPress() const { return false; }
    // A right-button release over the button; true when the button handled it.
    virtual bool OnClickUp() { return false; }
    // The bar the button now lies on (a toolbar or a popup menu bar).
    virtual void OnChangeParentWnd(QWidget *parent) { m_pWndParent = parent; }
    // The image box of the button as a menu item.
    virtual QSize MenuImageBox(const ToolBarButtonContext &ctx) const { return ctx.menuImageSize; }

    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    int GetImage() const { return m_iImage; }
    void SetImage(int image) { m_iImage = image; }
    const QString &Text() const { return m_strText; }
    void SetText(const QString &text) { m_strText = text; }
    unsigned GetStyle() const { return m_nStyle; }
    void SetStyle(unsigned style) { m_nStyle = style; }
    bool IsSeparator() const { return m_nStyle & TBBS_SEPARATOR; }
    bool IsDisabled() const { return m_nStyle & TBBS_DISABLED; }
    bool IsChecked() const { return m_nStyle & TBBS_CHECKED; }
    bool IsUserButton() const { return m_bUserButton; }
    bool IsLocked() const { return m_bLocked; }
    bool ShowsText() const { return m_bText; }
    void SetShowText(bool show) { m_bText = show; }
    bool ShowsImage() const { return m_bImage; }
    void SetShowImage(bool show) { m_bImage = show; }

    // Where the bar placed the button, in the bar's coordinates; hidden buttons (in the overflow)
    // have an empty rect.
    QRect Rect() const { return m_rect; }
    void SetRect(const QRect &rect) { m_rect = rect; }
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool hidden) { m_bHidden = hidden; }

    QWidget *GetParentWnd() const { return m_pWndParent; }
    CMyToolBar *GetParentToolBar() const;

    // Expires when the button is destroyed: what a popup holds to reach its button safely.
    std::weak_ptr<void> AliveToken() const { return m_alive; }

protected:
    // The pieces of the bar's own button drawing, for subclasses that change one of them.
    void DrawImage(platform::Graphics &g, const QRect &box, const ToolBarButtonContext &ctx) const;
    void DrawMenuItem(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx, QSize imageBox);
    QColor TextColor() const;

    int m_nID = 0;
    int m_iImage = -1;
    QString m_strText;
    unsigned m_nStyle = 0;
    bool m_bText = false;
    bool m_bImage = true;
    bool m_bUserButton = false;
    bool m_bLocked = false;

private:
    QRect m_rect;
    bool m_bHidden = false;
    QPointer<QWidget> m_pWndParent;
    std::shared_ptr<int> m_alive;
};

// A pointer to a button that reads null once the button is gone.
template<class T> class ButtonRef {
public:
    ButtonRef() = default;
    ButtonRef(T *button)
        : m_button(button)
        , m_alive(button ? button->AliveToken() : std::weak_ptr<void>())
    { }
    T *get() const { return m_alive.expired() ? nullptr : m_button; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_button = nullptr;
    std::weak_ptr<void> m_alive;
};

// The width of a text in a font, in whole pixels.
int ToolBarTextWidth(const QString &text, const platform::Font &font);
