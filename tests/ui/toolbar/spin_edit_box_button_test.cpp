// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/toolbar/my_tool_bar_spin_edit_box_button.h"

// Checks that a spin edit button can be made from its class name, that a plain button's name and
// an empty one give null, and that a clone made from the button keeps its dynamic type, ID, image
// and text.
TEST(SpinEditBoxButton, MadeByClassNameAndCopiedAsItsClass)
{
    std::unique_ptr<ToolBarButton> made = CreateToolBarButtonByClassName(QStringLiteral("CMyToolBarSpinEditBoxButton"));
    ASSERT_NE(dynamic_cast<CMyToolBarSpinEditBoxButton *>(made.get()), nullptr);
    EXPECT_EQ(CreateToolBarButtonByClassName(QStringLiteral("CMyToolBarButton")), nullptr);
    EXPECT_EQ(CreateToolBarButtonByClassName(QString()), nullptr);

    CMyToolBarSpinEditBoxButton spin(19440, 2, QStringLiteral("Frames"));
    std::unique_ptr<ToolBarButton> copy = spin.Clone();
    ASSERT_NE(dynamic_cast<CMyToolBarSpinEditBoxButton *>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetID(), 19440);
    EXPECT_EQ(copy->GetImage(), 2);
    EXPECT_EQ(copy->Text(), QStringLiteral("Frames"));
}
