// GoogleTest
#include <gtest/gtest.h>
// std
#include <memory>
// Qt
#include <QImage>
#include <QWidget>
// Local
#include "platform/text_measurer.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_panel.h"

namespace {

// Fixed metrics, and a count of the questions asked.
class CountingMeasurer : public platform::FixedTextMeasurer {
public:
    qreal advance(const platform::Font &font, const QString &text) const override
    {
        ++asked;
        return FixedTextMeasurer::advance(font, text);
    }
    platform::FontMetrics metrics(const platform::Font &font) const override
    {
        ++asked;
        return FixedTextMeasurer::metrics(font);
    }
    mutable int asked = 0;
};

// One small and one large picture; the large ones 64 pixels, taller than three rows of small
// buttons.
RibbonImageStrips pictures()
{
    RibbonImageStrips strips;
    strips.largeSize = QSize(64, 64);
    strips.small = QImage(16, 16, QImage::Format_ARGB32);
    strips.large = QImage(64, 64, QImage::Format_ARGB32);
    return strips;
}

} // namespace

// The bar asks a category for its height at every layout and size hint, many times while the
// windows are built: it is measured once for a font, and measured again when the font or the
// panels change.
TEST(RibbonCategory, HeightIsMeasuredOncePerFontAndFollowsThePanels)
{
    CountingMeasurer measurer;
    const RibbonMetrics regular = RibbonMetrics::withMeasurer(measurer, platform::Font::of(QStringLiteral("Sans"), 12));
    const RibbonMetrics larger = RibbonMetrics::withMeasurer(measurer, platform::Font::of(QStringLiteral("Sans"), 24));
    CMyRibbonCategory category(QStringLiteral("Viewer"), pictures());
    CMyRibbonPanel *panel = category.AddPanel(QStringLiteral("Tools"));
    ASSERT_TRUE(panel);
    for (int i = 0; i < 3; ++i)
        panel->Add(std::make_unique<CMyRibbonButton>(14800 + i, QStringLiteral("Small %1").arg(i), 0, -1));

    const int first = category.PanelHeight(regular);
    EXPECT_GT(first, 0);
    EXPECT_GT(measurer.asked, 0);
    measurer.asked = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(category.PanelHeight(regular), first);
    EXPECT_EQ(measurer.asked, 0) << "measured again for the same font";

    // Another font: its own height; back to the first font, the first height.
    const int taller = category.PanelHeight(larger);
    EXPECT_GT(taller, first);
    EXPECT_EQ(category.PanelHeight(regular), first);

    // A large button added to the panel makes the category taller.
    panel->Add(std::make_unique<CMyRibbonButton>(14810, QStringLiteral("Large one"), 0, 0));
    EXPECT_GT(category.PanelHeight(regular), first);
    // So does a panel with one.
    CMyRibbonCategory second(QStringLiteral("Print"), pictures());
    second.AddPanel(QStringLiteral("Print"))
        ->Add(std::make_unique<CMyRibbonButton>(16000, QStringLiteral("Small"), 0, -1));
    const int small = second.PanelHeight(regular);
    auto extra = std::make_unique<CMyRibbonPanel>(QStringLiteral("More"));
    extra->Add(std::make_unique<CMyRibbonButton>(16010, QStringLiteral("Large"), 0, 0));
    second.AddPanel(std::move(extra));
    EXPECT_GT(second.PanelHeight(regular), small);
}
