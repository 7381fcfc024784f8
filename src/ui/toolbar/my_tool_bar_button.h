#pragma once

// Local
#include "ui/toolbar/toolbar_button.h"

// The ordinary command button of a toolbar: an image and, where the toolbar shows labels, a text.
class CMyToolBarButton : public ToolBarButton {
public:
    CMyToolBarButton() = default;
    CMyToolBarButton(int id, int image, const QString &text = QString(), bool userImage = false, bool locked = false)
        : ToolBarButton(id, image, text, userImage, locked)
    { }
    std::unique_ptr<ToolBarButton> CreateSame() const override { return std::make_unique<CMyToolBarButton>(); }

    // Stores the text; with redraw, repaints the button at once when it lies on a bar that exists.
    void SetButtonText(const QString &text, bool redraw = true);
};

// A label inside a toolbar (a frame or page counter, a status word): only a text, never drawn
// pressed, checked, hot or framed; a disabled one draws its text greyed. The checked and pressed
// bits are cleared for good when it paints. It counts twice as wide in the uniform size.
class CMyToolBarTextButton : public ToolBarButton {
public:
    CMyToolBarTextButton()
    {
        m_bText = true;
        m_bImage = false;
    }
    CMyToolBarTextButton(int id, int image, const QString &text = QString(), bool userImage = false,
                         bool locked = false)
        : ToolBarButton(id, image, text, userImage, locked)
    {
        m_bText = true;
        m_bImage = false;
    }
    std::unique_ptr<ToolBarButton> CreateSame() const override { return std::make_unique<CMyToolBarTextButton>(); }

    // Stores the text only: the caller repaints or updates the toolbar.
    void SetButtonText(const QString &text) { m_strText = text; }

    void OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx) override;
};

// The menu item that stands for a hidden plain button in a toolbar's overflow menu. As a menu item
// its image box is 32 x 32 (times the ribbon image scale, rounded) when large ribbon icons are on,
// else the menu image size. On a toolbar it draws as a plain button.
class CMyToolBarMenuButton : public ToolBarButton {
public:
    CMyToolBarMenuButton() = default;
    CMyToolBarMenuButton(int id, int image, const QString &text = QString(), bool userTool = false)
        : ToolBarButton(id, image, text, userTool)
    { }
    std::unique_ptr<ToolBarButton> CreateSame() const override { return std::make_unique<CMyToolBarMenuButton>(); }

    QSize MenuImageBox(const ToolBarButtonContext &ctx) const override;
};
