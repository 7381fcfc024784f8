#pragma once

// Qt
#include <QString>
// std
#include <memory>
// Local
#include "ui/toolbar/toolbar_button.h"

// The program's own class of spin-edit box button: a toolbar button that keeps its class when a
// toolbar copies it and that a toolbar restoring buttons can make from its class name. It adds
// nothing to the button it derives from.
class CMyToolBarSpinEditBoxButton : public ToolBarButton {
public:
    static constexpr const char *kClassName = "CMyToolBarSpinEditBoxButton";

    CMyToolBarSpinEditBoxButton() = default;
    CMyToolBarSpinEditBoxButton(int id, int image, const QString &text = QString())
        : ToolBarButton(id, image, text)
    { }
    std::unique_ptr<ToolBarButton> CreateSame() const override;
};

// A new, empty button of the toolbar button class with that name; null for a name no class
// registers here.
std::unique_ptr<ToolBarButton> CreateToolBarButtonByClassName(const QString &className);
